/*
 * Brings float samples, WAV bytes and sound files to one form, interleaved 16-bit PCM. Float
 * samples and decoded WAV data both end in fromPcm16(), which checks the channels and rate and
 * creates the clip. DecodeWav() first walks the whole chunk list and converts samples only after
 * the format has been accepted. LoadAudioClip() reads a file into memory and picks the decoder by
 * extension. Input that is refused gives a logged warning and a null pointer, so callers must test
 * the result.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "platform/core/Log.h"

namespace hh {

AudioClipPtr AudioClip::fromFloat(std::string name, int channels, int sampleRate, std::span<const float> samples) {
    std::vector<std::int16_t> pcm(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Clamping keeps the product within 16 bits: 1.5 becomes 32767 and -1 becomes -32767, so
        // -32768 does not arise here.
        const float s = std::clamp(samples[i], -1.0f, 1.0f);
        pcm[i] = static_cast<std::int16_t>(std::lround(s * 32767.0f));
    }
    return fromPcm16(std::move(name), channels, sampleRate, std::move(pcm));
}

AudioClipPtr AudioClip::fromPcm16(std::string name, int channels, int sampleRate, std::vector<std::int16_t> samples) {
    if (channels < 1 || channels > 2 || sampleRate <= 0) {
        LogWarning("AUDIO: {}: a clip needs 1 or 2 channels and a positive sample rate (got {}, {} Hz)", name, channels,
                   sampleRate);
        return nullptr;
    }
    // The constructor is private, so std::make_shared could not call it.
    auto clip = std::shared_ptr<AudioClip>(new AudioClip());
    clip->setAssetName(std::move(name));
    clip->channels_ = channels;
    clip->sampleRate_ = sampleRate;
    // Cuts an incomplete last frame: 7 stereo samples become 6, so the size stays a multiple of
    // the channel count.
    samples.resize(samples.size() - samples.size() % static_cast<std::size_t>(channels));
    clip->samples_ = std::move(samples);
    return clip;
}

void AudioClip::setCaptions(std::string caption, std::string endCaption) {
    caption_ = std::move(caption);
    endCaption_ = std::move(endCaption);
}

// Dividing by 32768 maps the lowest sample, -32768, to exactly -1, so the result cannot exceed 1.
// An empty clip returns 0 before the division by its size.
float AudioClip::rms() const {
    if (samples_.empty()) return 0.0f;
    double sum = 0.0;
    for (std::int16_t s : samples_) {
        const double v = s / 32768.0;
        sum += v * v;
    }
    return static_cast<float>(std::sqrt(sum / static_cast<double>(samples_.size())));
}

namespace {

// WAV numbers are little-endian; building them byte by byte works on any host and at unaligned
// addresses. The bytes 44 AC 00 00 give 0xAC44, or 44100.
std::uint32_t readU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t readU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

AudioClipPtr refuseWav(const std::string& name, std::string_view why) {
    LogWarning("AUDIO: {}: cannot read WAV: {}", name, why);
    return nullptr;
}

}  // namespace

AudioClipPtr DecodeWav(std::span<const std::uint8_t> bytes, const std::string& name) {
    constexpr std::uint16_t kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return refuseWav(name, "not a RIFF/WAVE file");

    std::uint16_t format = 0, channels = 0, bits = 0;
    std::uint32_t rate = 0;
    bool haveFormat = false;
    std::span<const std::uint8_t> data;
    bool haveData = false;
    // Walk the chunks; a chunk that claims more bytes than the file holds is a fault.
    std::size_t pos = 12;
    // Needs a full 8-byte chunk header; fewer bytes left at the end are ignored.
    while (pos + 8 <= bytes.size()) {
        const std::uint8_t* head = bytes.data() + pos;
        const std::uint32_t size = readU32(head + 4);
        const std::size_t body = pos + 8;
        // The loop condition guarantees body <= bytes.size(), so this subtraction cannot wrap,
        // whereas adding a huge size to body could where size_t is 32 bits.
        if (size > bytes.size() - body) return refuseWav(name, "a chunk runs past the end of the file");
        if (std::memcmp(head, "fmt ", 4) == 0) {
            if (size < 16) return refuseWav(name, "format chunk too short");
            const std::uint8_t* f = bytes.data() + body;
            format = readU16(f);
            channels = readU16(f + 2);
            rate = readU32(f + 4);
            bits = readU16(f + 14);
            if (format == kExtensible) {
                if (size < 26) return refuseWav(name, "extensible format chunk too short");
                format = readU16(f + 24);  // first two bytes of the sub-format GUID
            }
            haveFormat = true;
        } else if (std::memcmp(head, "data", 4) == 0) {
            // A view into the caller's bytes, not a copy. Conversion waits until after the loop,
            // so the data chunk may come before the format chunk; if there are several, the last
            // one counts.
            data = bytes.subspan(body, size);
            haveData = true;
        }
        // A chunk of 5 bytes advances by 6. If the final padding byte is absent, pos lands past
        // the end and the loop stops.
        pos = body + size + (size & 1u);  // chunks are padded to an even size
    }
    if (!haveFormat) return refuseWav(name, "no format chunk");
    if (!haveData) return refuseWav(name, "no data chunk");
    if (channels < 1 || channels > 2) return refuseWav(name, fmt::format("{} channels (1 or 2 wanted)", channels));
    // The upper bound also keeps the later cast to int in range.
    if (rate == 0 || rate > 384000) return refuseWav(name, fmt::format("sample rate {} Hz", rate));

    std::vector<std::int16_t> pcm;
    if (format == kPcm && bits == 16) {
        // Integer division drops an odd last byte, so the reads below stay inside the chunk.
        pcm.resize(data.size() / 2);
        for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<std::int16_t>(readU16(data.data() + 2 * i));
    } else if (format == kFloat && bits == 32) {
        pcm.resize(data.size() / 4);
        for (std::size_t i = 0; i < pcm.size(); ++i) {
            const std::uint32_t u = readU32(data.data() + 4 * i);
            float f;
            std::memcpy(&f, &u, sizeof f);
            // NaN would pass through the clamp and has no meaningful rounding, so it becomes
            // silence; infinities do too, rather than full scale.
            if (!std::isfinite(f)) f = 0.0f;
            pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(f, -1.0f, 1.0f) * 32767.0f));
        }
    } else {
        return refuseWav(name, fmt::format("format {} with {} bits (16-bit PCM or 32-bit float wanted)", format, bits));
    }
    return AudioClip::fromPcm16(name, channels, static_cast<int>(rate), std::move(pcm));
}

AudioClipPtr LoadAudioClip(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        LogWarning("AUDIO: cannot open {}", path.string());
        return nullptr;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string ext = path.extension().string();
    // Lower-casing lets "STEP.WAV" match ".wav". The unsigned char parameter matters because
    // std::tolower is undefined for negative values.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The clip is named after the file without directory or extension: "sounds/door.wav" gives
    // "door".
    const std::string name = path.stem().string();
    if (ext == ".wav") return DecodeWav(bytes, name);
    if (ext == ".ogg") return DecodeOgg(bytes, name);
    LogWarning("AUDIO: {}: unknown sound file type (.wav or .ogg wanted)", path.string());
    return nullptr;
}

}  // namespace hh
