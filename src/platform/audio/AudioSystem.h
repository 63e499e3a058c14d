#pragma once
// The audio device of the whole run: opened once, shared by every scene.
//
// Windowed runs open the default OpenAL device; headless runs, and runs where no device opens,
// keep every source's state without sound (the log says so once). The listener follows the
// first active object tagged "MainCamera" of the active scene.
#include <functional>
#include <memory>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Math.h"

namespace hh {

// The reverb of the rooms the listener stands in, sent from every source.
struct RoomReverb {
    float decaySeconds = 1.0f;  // 0.1 .. 20
    float wet = 0.0f;           // 0 dry .. 1 as loud as the sound itself
};

// A captioned clip (AudioClip::caption / endCaption) starting or ending on a source.
struct SoundEvent {
    enum class Kind { Started, Ended };
    Kind kind = Kind::Started;
    const AudioClip& clip;
    AudioSource& source;  // its transform says where the sound is; `spatial` whether it is placed
};

class AudioSystem : public Service {
public:
    explicit AudioSystem(Engine& engine);
    ~AudioSystem() override;

    // Audio is after drawing at the end of the frame.
    int order() const override { return 100; }
    void endFrame() override;
    void shutdown() override;

    // No device: sources keep their state, nothing is heard.
    bool silent() const { return !device_; }
    // Puts a clip's samples on the device ahead of its first play, which then starts at once:
    // in the browser a long clip's upload is a good part of a frame.
    void preload(const AudioClip& clip);
    // Master mute (the window lost focus); sources keep playing in game time.
    void setMuted(bool muted);
    bool muted() const { return muted_; }

    // The rooms' reverb; kept without a device, heard where the device has the effects
    // extension (OpenAL Soft's EFX).
    void setRoomReverb(RoomReverb reverb);
    RoomReverb roomReverb() const { return reverb_; }
    // Reverb and muffling reach the device.
    bool hasEffects() const;

    // 3D sound for headphones (head-related transfer functions), where the device offers it.
    enum class HrtfStatus {
        NotAvailable,  // no device, or one without the extension
        Off,
        On,
        OnHeadphonesDetected,  // on by the system's own choice: it found headphones
        Denied,                // the system's audio settings forbid it
        Forced,                // the system's audio settings always use it
        UnsupportedFormat,     // the output (e.g. surround) cannot carry it
    };
    // Asks the device for HRTF on or off (a device reset; sounds play on). False when the
    // device cannot be asked; the status then says why. Until asked, the device follows the
    // system's audio settings (OpenAL Soft's default: on only where it detects headphones).
    bool setHrtf(bool on);
    HrtfStatus hrtfStatus() const;

    // Where the listener stood at the end of the last frame (world space).
    Vector3 listenerPosition() const { return listenerPosition_; }
    Quaternion listenerRotation() const { return listenerRotation_; }

    // Listeners hear every captioned clip that starts (main clip or one-shot) and every main
    // clip with an end caption that stops, is replaced or runs out, whether or not a device is
    // open. A listener is called inside the call that played or stopped the clip; it may add or
    // remove listeners but must not play or stop sounds. Remove it before it dies.
    using SoundListener = std::function<void(const SoundEvent&)>;
    int addSoundListener(SoundListener listener);
    void removeSoundListener(int id);
    std::size_t soundListenerCount() const { return soundListeners_.size(); }

    // For AudioSource.
    void notify(const SoundEvent& event);
    void add(AudioSource& source);
    void remove(AudioSource& source);
    void releaseVoice(AudioSource::Voice& voice);
    std::size_t sourceCount() const { return sources_.size(); }

private:
    struct Device;
    void followListener();
    void syncSource(AudioSource& source);

    Engine& engine_;
    std::unique_ptr<Device> device_;
    std::vector<AudioSource*> sources_;
    Vector3 listenerPosition_{0.0f};
    Quaternion listenerRotation_ = kIdentityRotation;
    bool muted_ = false;
    RoomReverb reverb_;
    std::vector<std::pair<int, SoundListener>> soundListeners_;
    int nextSoundListener_ = 1;
};

}  // namespace hh
