#pragma once
// A sound: PCM samples in memory, synthesised by code or decoded from an OGG or WAV file.
//
// Positional sources spatialise mono clips only; keep steps, doors and glass mono. Music may be
// stereo. A clip is immutable once made; the audio system uploads it to the device on first use.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Asset.h"

namespace hh {

class AudioClip : public Asset {
public:
    // Samples in -1..1, interleaved when stereo; they are stored as 16-bit PCM.
    static std::shared_ptr<AudioClip> fromFloat(std::string name, int channels, int sampleRate,
                                                std::span<const float> samples);
    static std::shared_ptr<AudioClip> fromPcm16(std::string name, int channels, int sampleRate,
                                                std::vector<std::int16_t> samples);

    int channels() const { return channels_; }
    int sampleRate() const { return sampleRate_; }
    // Interleaved 16-bit samples; frameCount() * channels() of them.
    const std::vector<std::int16_t>& samples() const { return samples_; }
    std::size_t frameCount() const { return channels_ > 0 ? samples_.size() / static_cast<std::size_t>(channels_) : 0; }
    // Length in seconds.
    float length() const {
        return sampleRate_ > 0 ? static_cast<float>(frameCount()) / static_cast<float>(sampleRate_) : 0.0f;
    }
    // Root mean square of all samples, 0..1 (for checks and tools).
    float rms() const;

    // Captions for players who read what they cannot hear: text keys of the game's localisation
    // table, shown when the clip starts and, for a clip that plays on until stopped (a chase
    // loop), when it stops or gives way to another clip on its source. Empty: no caption.
    // Set where the clip is made, before any source plays it.
    const std::string& caption() const { return caption_; }
    const std::string& endCaption() const { return endCaption_; }
    void setCaptions(std::string caption, std::string endCaption = {});

    // The audio system's copy on the device (opaque; empty headless or before first use).
    mutable std::shared_ptr<void> deviceBuffer;

private:
    AudioClip() = default;
    int channels_ = 1;
    int sampleRate_ = 22050;
    std::vector<std::int16_t> samples_;
    std::string caption_, endCaption_;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

// Decoders. Each returns null and logs one line naming the source when the data is not a clip
// it can read (wrong format, truncated, unsupported channel count); none of them throws.
// WAV: 16-bit PCM or 32-bit float, mono or stereo.
AudioClipPtr DecodeWav(std::span<const std::uint8_t> bytes, const std::string& name);
// OGG Vorbis, mono or stereo.
AudioClipPtr DecodeOgg(std::span<const std::uint8_t> bytes, const std::string& name);
// Reads a file and decodes it by its extension (.wav or .ogg).
AudioClipPtr LoadAudioClip(const std::filesystem::path& path);

}  // namespace hh
