// The one translation unit that compiles stb_vorbis.
#include <cstdlib>
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"

#include <stb_vorbis.h>

namespace hh {

// Decodes a whole Ogg Vorbis file from memory into a 16-bit clip; input it rejects gives a logged
// warning and null.
AudioClipPtr DecodeOgg(std::span<const std::uint8_t> bytes, const std::string& name) {
    // The upper bound keeps the size within the int that the decoder takes.
    if (bytes.size() < 4 || bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
        LogWarning("AUDIO: {}: cannot read OGG: {} bytes", name, bytes.size());
        return nullptr;
    }
    int channels = 0, rate = 0;
    short* output = nullptr;
    const int frames =
        stb_vorbis_decode_memory(bytes.data(), static_cast<int>(bytes.size()), &channels, &rate, &output);
    // The decoder hands back memory of its own, which goes back with free.
    const std::unique_ptr<short, decltype(&std::free)> decoded(output, &std::free);
    // A stream of zero frames with a buffer passes this test and gives empty samples.
    if (frames < 0 || !output) {
        LogWarning("AUDIO: {}: cannot read OGG: not a Vorbis stream or damaged", name);
        return nullptr;
    }
    if (channels < 1 || channels > 2) {
        LogWarning("AUDIO: {}: cannot read OGG: {} channels (1 or 2 wanted)", name, channels);
        return nullptr;
    }
    // Frames count samples per channel, so 1000 stereo frames copy 2000 shorts; widening before
    // multiplying avoids int overflow.
    std::vector<std::int16_t> pcm(output,
                                  output + static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
    return AudioClip::fromPcm16(name, channels, rate, std::move(pcm));
}

}  // namespace hh
