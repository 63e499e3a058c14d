/*
 * Mirrors the game-time state of the registered audio sources onto one OpenAL device, and passes
 * caption events to listeners. Sources add and remove themselves; at the end of a frame the
 * listener is moved to the camera, ended voices are collected, and each voice left is given an
 * OpenAL source, if one can be had, and has its settings written anew. Device owns the context,
 * the shared reverb and filter, and a weak list of clip buffers. A null device_ means silence: the
 * bookkeeping still runs and the OpenAL calls are skipped. Voices must be released before the
 * device is destroyed, which shutdown() sees to.
 */
#include "platform/audio/AudioSystem.h"

#include <AL/al.h>
#include <AL/alc.h>
// The browser's OpenAL has no effects extension: there rooms sound dry.
#if __has_include(<AL/efx.h>)
#include <AL/efx.h>
#define HH_AUDIO_EFFECTS 1
#else
#define HH_AUDIO_EFFECTS 0
#endif
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#else
// The browser's OpenAL has the ALC_SOFT_HRTF extension but no header for it: its names, with
// the values of the extension's specification.
#define ALC_HRTF_SOFT 0x1992
#define ALC_HRTF_STATUS_SOFT 0x1993
#define ALC_HRTF_DISABLED_SOFT 0x0000
#define ALC_HRTF_ENABLED_SOFT 0x0001
#define ALC_HRTF_DENIED_SOFT 0x0002
#define ALC_HRTF_REQUIRED_SOFT 0x0003
#define ALC_HRTF_HEADPHONES_DETECTED_SOFT 0x0004
#define ALC_HRTF_UNSUPPORTED_FORMAT_SOFT 0x0005
typedef ALCboolean (*LPALCRESETDEVICESOFT)(ALCdevice* device, const ALCint* attribs);
#endif

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace hh {

struct AudioSystem::Device {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    // Clips hold their buffer through a deleter that checks this token, so that a clip that
    // outlives the device does not delete into a closed context.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
    std::vector<std::weak_ptr<void>> buffers;

    // Effects and buffers go while the context is still current, since their delete calls act on
    // the current context. This also runs for a half-opened device, where the context may be null
    // and the effects not ready.
    ~Device() {
        closeEffects();
        for (auto& weak : buffers)
            if (auto b = weak.lock()) {
                auto* buffer = static_cast<DeviceBuffer*>(b.get());
                alDeleteBuffers(1, &buffer->id);
                // With id 0 the clip's later DeviceBuffer destructor has nothing to delete.
                buffer->id = 0;
            }
        alive.reset();
        alcMakeContextCurrent(nullptr);
        if (context) alcDestroyContext(context);
        if (device) alcCloseDevice(device);
    }

#if HH_AUDIO_EFFECTS
    // The effects extension, where the device has it: one reverb in one slot that every source
    // sends to, and one low-pass whose settings each source copies as its direct path.
    struct Effects {
        LPALGENEFFECTS genEffects = nullptr;
        LPALDELETEEFFECTS deleteEffects = nullptr;
        LPALEFFECTI effecti = nullptr;
        LPALEFFECTF effectf = nullptr;
        LPALGENAUXILIARYEFFECTSLOTS genSlots = nullptr;
        LPALDELETEAUXILIARYEFFECTSLOTS deleteSlots = nullptr;
        LPALAUXILIARYEFFECTSLOTI sloti = nullptr;
        LPALGENFILTERS genFilters = nullptr;
        LPALDELETEFILTERS deleteFilters = nullptr;
        LPALFILTERI filteri = nullptr;
        LPALFILTERF filterf = nullptr;
        ALuint reverb = 0, slot = 0, lowpass = 0;
        bool ready = false;
    } fx;

    template <class F>
    static void Load(F& f, const char* name) {
        f = reinterpret_cast<F>(alGetProcAddress(name));
    }
    void openEffects() {
        if (!alcIsExtensionPresent(device, "ALC_EXT_EFX")) return;
        Load(fx.genEffects, "alGenEffects");
        Load(fx.deleteEffects, "alDeleteEffects");
        Load(fx.effecti, "alEffecti");
        Load(fx.effectf, "alEffectf");
        Load(fx.genSlots, "alGenAuxiliaryEffectSlots");
        Load(fx.deleteSlots, "alDeleteAuxiliaryEffectSlots");
        Load(fx.sloti, "alAuxiliaryEffectSloti");
        Load(fx.genFilters, "alGenFilters");
        Load(fx.deleteFilters, "alDeleteFilters");
        Load(fx.filteri, "alFilteri");
        Load(fx.filterf, "alFilterf");
        if (!fx.genEffects || !fx.deleteEffects || !fx.effecti || !fx.effectf || !fx.genSlots || !fx.deleteSlots ||
            !fx.sloti || !fx.genFilters || !fx.deleteFilters || !fx.filteri || !fx.filterf)
            return;
        // OpenAL keeps the first error until it is read, so an older one is cleared here and the
        // check below covers only these calls.
        alGetError();
        fx.genEffects(1, &fx.reverb);
        fx.effecti(fx.reverb, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
        fx.genSlots(1, &fx.slot);
        fx.genFilters(1, &fx.lowpass);
        fx.filteri(fx.lowpass, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
        fx.ready = alGetError() == AL_NO_ERROR;
        if (!fx.ready) LogWarning("AUDIO: the device's effects extension refused a reverb; rooms sound dry");
    }
    void setReverb(const RoomReverb& r) {
        if (!fx.ready) return;
        fx.effectf(fx.reverb, AL_REVERB_DECAY_TIME, std::clamp(r.decaySeconds, 0.1f, 20.0f));
        fx.effectf(fx.reverb, AL_REVERB_GAIN, std::clamp(r.wet, 0.0f, 1.0f));
        // A slot copies the effect's settings when the effect is attached, so changed values are
        // not heard until it is attached again. Before the first call the slot holds no effect.
        fx.sloti(fx.slot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(fx.reverb));
    }
    // A placed sound is heard in the room, and through walls the highs go first (at full
    // muffle a twentieth of them is left); music and the interface stay dry.
    void route(ALuint source, bool placed, float muffle) {
        if (!fx.ready) return;
        if (!placed) {
            // Filters and sends stay on a source until replaced, so a source whose `spatial` was
            // switched off must be cleared explicitly.
            alSourcei(source, AL_DIRECT_FILTER, AL_FILTER_NULL);
            alSource3i(source, AL_AUXILIARY_SEND_FILTER, AL_EFFECTSLOT_NULL, 0, AL_FILTER_NULL);
            return;
        }
        // Muffle 0.5 gives an overall gain of 0.85 and a high-frequency gain of 0.525; muffle 1
        // gives 0.7 and 0.05.
        fx.filterf(fx.lowpass, AL_LOWPASS_GAIN, 1.0f - 0.3f * muffle);
        fx.filterf(fx.lowpass, AL_LOWPASS_GAINHF, 1.0f - 0.95f * std::clamp(muffle, 0.0f, 1.0f));
        // Attaching copies the filter's current settings, which is why one filter object can serve
        // all sources and must be attached again after a change.
        alSourcei(source, AL_DIRECT_FILTER, static_cast<ALint>(fx.lowpass));
        alSource3i(source, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(fx.slot), 0, AL_FILTER_NULL);
    }
    void closeEffects() {
        if (!fx.ready) return;
        fx.sloti(fx.slot, AL_EFFECTSLOT_EFFECT, AL_EFFECT_NULL);
        // OpenAL refuses to delete a slot that a source still sends to; shutdown() has released
        // the voices by now.
        fx.deleteSlots(1, &fx.slot);
        fx.deleteEffects(1, &fx.reverb);
        fx.deleteFilters(1, &fx.lowpass);
        fx.ready = false;
    }
#else
    struct Effects {
        bool ready = false;
    } fx;
    void openEffects() {}
    void setReverb(const RoomReverb&) {}
    void route(ALuint, bool, float) {}
    void closeEffects() {}
#endif

    // A clip's buffer on the device, deleted with the clip's last reference unless the device
    // went first (its buffers went with it).
    struct DeviceBuffer {
        ALuint id = 0;
        std::weak_ptr<int> device;
        DeviceBuffer(ALuint name, std::weak_ptr<int> alive) : id(name), device(std::move(alive)) {}
        ~DeviceBuffer() {
            if (!device.expired() && id) alDeleteBuffers(1, &id);
        }
        DeviceBuffer(const DeviceBuffer&) = delete;
        DeviceBuffer& operator=(const DeviceBuffer&) = delete;
    };

    // Uploads on first use and keeps the handle in the clip, so that later voices of the same clip
    // share one buffer. Needs the context to be current.
    ALuint bufferOf(const AudioClip& clip) {
        if (clip.deviceBuffer) return static_cast<const DeviceBuffer*>(clip.deviceBuffer.get())->id;
        ALuint id = 0;
        alGenBuffers(1, &id);
        const ALenum format = clip.channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
        alBufferData(id, format, clip.samples().data(),
                     static_cast<ALsizei>(clip.samples().size() * sizeof(std::int16_t)), clip.sampleRate());
        std::shared_ptr<void> handle = std::make_shared<DeviceBuffer>(id, alive);
        clip.deviceBuffer = handle;
        // Weak, so that the list does not keep buffers alive; entries of dead clips stay in it and
        // are skipped at closing.
        buffers.push_back(handle);
        return id;
    }
};

namespace {
void SayAudioIsSilent(std::string_view why) {
    if (log_detail::firstTime("audio-silent")) LogInfo("AUDIO: {}; audio is silent", why);
}
}  // namespace

// Each early return leaves device_ null, and the local Device closes whatever was opened by then.
AudioSystem::AudioSystem(Engine& engine) : engine_(engine) {
    if (engine.headless()) {
        SayAudioIsSilent("headless run");
        return;
    }
    auto device = std::make_unique<Device>();
    device->device = alcOpenDevice(nullptr);
    if (!device->device) {
        SayAudioIsSilent("no audio device opened");
        return;
    }
    device->context = alcCreateContext(device->device, nullptr);
    if (!device->context || !alcMakeContextCurrent(device->context)) {
        SayAudioIsSilent("the audio device refused a context");
        return;
    }
    // At the default rolloff, minDistance 1 and maxDistance 50 give a gain of 1 up to 1 m, 1/2 at
    // 2 m and 1/50 from 50 m on.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    device->openEffects();
    LogInfo("AUDIO: device {}", alcGetString(device->device, ALC_DEVICE_SPECIFIER));
    device_ = std::move(device);
}

AudioSystem::~AudioSystem() { shutdown(); }

// Handles are given back while the context still exists; each becomes 0, so a source that stops
// later makes no device call for them. The destructor may run this again: with device_ null it
// only clears the list.
void AudioSystem::shutdown() {
    for (AudioSource* s : sources_)
        for (auto* v : s->voices()) releaseVoice(*v);
    sources_.clear();
    device_.reset();
}

void AudioSystem::setRoomReverb(RoomReverb reverb) {
    reverb_ = reverb;
    if (device_) device_->setReverb(reverb_);
}

void AudioSystem::preload(const AudioClip& clip) {
    if (device_) device_->bufferOf(clip);
}

bool AudioSystem::hasEffects() const { return device_ && device_->fx.ready; }

void AudioSystem::setMuted(bool muted) {
    muted_ = muted;
    if (device_) alListenerf(AL_GAIN, muted ? 0.0f : 1.0f);
}

bool AudioSystem::setHrtf(bool on) {
    if (!device_ || !alcIsExtensionPresent(device_->device, "ALC_SOFT_HRTF")) return false;
    auto reset = reinterpret_cast<LPALCRESETDEVICESOFT>(alcGetProcAddress(device_->device, "alcResetDeviceSOFT"));
    if (!reset) return false;
    const ALCint attributes[] = {ALC_HRTF_SOFT, on ? ALC_TRUE : ALC_FALSE, 0};
    if (!reset(device_->device, attributes)) {
        LogWarningOnce("audio-hrtf-reset", "AUDIO: the device refused to reset for HRTF {}", on ? "on" : "off");
        return false;
    }
    LogInfo("AUDIO: HRTF asked {}", on ? "on" : "off");
    return true;
}

AudioSystem::HrtfStatus AudioSystem::hrtfStatus() const {
    if (!device_ || !alcIsExtensionPresent(device_->device, "ALC_SOFT_HRTF")) return HrtfStatus::NotAvailable;
    ALCint status = ALC_HRTF_DISABLED_SOFT;
    alcGetIntegerv(device_->device, ALC_HRTF_STATUS_SOFT, 1, &status);
    switch (status) {
        case ALC_HRTF_ENABLED_SOFT: return HrtfStatus::On;
        case ALC_HRTF_HEADPHONES_DETECTED_SOFT: return HrtfStatus::OnHeadphonesDetected;
        case ALC_HRTF_REQUIRED_SOFT: return HrtfStatus::Forced;
        case ALC_HRTF_DENIED_SOFT: return HrtfStatus::Denied;
        case ALC_HRTF_UNSUPPORTED_FORMAT_SOFT: return HrtfStatus::UnsupportedFormat;
        default: return HrtfStatus::Off;
    }
}

int AudioSystem::addSoundListener(SoundListener listener) {
    // Ids count up and are not reused, so an old id cannot remove a newer listener.
    const int id = nextSoundListener_++;
    soundListeners_.emplace_back(id, std::move(listener));
    return id;
}

void AudioSystem::removeSoundListener(int id) {
    std::erase_if(soundListeners_, [id](const auto& entry) { return entry.first == id; });
}

void AudioSystem::notify(const SoundEvent& event) {
    // By id, so that a listener may add or remove listeners while it is called: one removed
    // meanwhile is not called, one added meanwhile hears the next event.
    std::vector<int> ids;
    for (const auto& entry : soundListeners_) ids.push_back(entry.first);
    for (int id : ids) {
        auto it =
            std::find_if(soundListeners_.begin(), soundListeners_.end(), [id](const auto& e) { return e.first == id; });
        if (it == soundListeners_.end() || !it->second) continue;
        SoundListener listener = it->second;  // the call may erase the entry
        listener(event);
    }
}

void AudioSystem::add(AudioSource& source) {
    if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) sources_.push_back(&source);
}

// The list holds bare pointers, so a source must leave it before it dies. Removing one that is not
// listed does nothing, which lets both onDisable() and onDestroy() call this.
void AudioSystem::remove(AudioSource& source) {
    sources_.erase(std::remove(sources_.begin(), sources_.end(), &source), sources_.end());
}

void AudioSystem::releaseVoice(AudioSource::Voice& voice) {
    if (device_ && voice.device) {
        ALuint id = voice.device;
        alSourceStop(id);
        // A buffer cannot be deleted while a source still holds it, so it is detached first.
        alSourcei(id, AL_BUFFER, 0);
        alDeleteSources(1, &id);
    }
    voice.device = 0;
    voice.devicePaused = false;
}

void AudioSystem::endFrame() {
    followListener();
    // Handlers of a later frame may add or remove sources; this pass only reads the list.
    for (AudioSource* s : sources_) {
        // Runs without a device too, so that clips end and their end captions are told in silent
        // runs; doing it before syncSource() keeps ended voices from getting a new OpenAL source.
        s->collectFinished();
        if (device_) syncSource(*s);
    }
}

void AudioSystem::followListener() {
    GameObject* camera = engine_.activeScene().findWithTag("MainCamera");
    if (!camera) return;
    listenerPosition_ = camera->transform().position();
    listenerRotation_ = camera->transform().rotation();
    if (!device_) return;
    const Vector3 forward = listenerRotation_ * kWorldForward;
    const Vector3 up = listenerRotation_ * kWorldUp;
    const ALfloat orientation[6] = {forward.x, forward.y, forward.z, up.x, up.y, up.z};
    alListener3f(AL_POSITION, listenerPosition_.x, listenerPosition_.y, listenerPosition_.z);
    alListenerfv(AL_ORIENTATION, orientation);
}

void AudioSystem::syncSource(AudioSource& source) {
    // Game time stands still at scale 0, so the device must pause too or it would run ahead of the
    // voice's clock.
    const bool paused = engine_.time().timeScale() <= 0.0f;
    const Vector3 p = source.transform().position();
    auto voices = source.voices();
    for (size_t i = 0; i < voices.size(); ++i) {
        AudioSource::Voice& v = *voices[i];
        const bool isMain = &v == source.mainVoice();
        if (!v.device) {
            ALuint id = 0;
            // Clears older errors so that the check sees only alGenSources; after a failure
            // `device` stays 0 and the next frame tries again.
            alGetError();
            alGenSources(1, &id);
            if (alGetError() != AL_NO_ERROR) continue;  // out of device voices: this one is not heard
            alSourcei(id, AL_BUFFER, static_cast<ALint>(device_->bufferOf(*v.clip)));
            v.device = id;
            // Marked paused although it has not started: the end of this loop then plays it now,
            // or once the time scale rises above 0.
            v.devicePaused = true;
        }
        const ALuint id = v.device;
        // OpenAL gives a position only to mono buffers, so stereo clips take the 2D path.
        const bool spatial = source.spatial && v.clip->channels() == 1;
        if (source.spatial && v.clip->channels() != 1)
            LogWarningOnce("audio-stereo3d:" + v.clip->assetName(),
                           "AUDIO: {} is stereo and plays without position on {}", v.clip->assetName(),
                           source.gameObject().name());
        // Volume 0.8, fade 0.5 and scale 0.5 give 0.4, then 0.2. The clamp comes before the scale,
        // so a scale above 1 can still lift a quiet source.
        alSourcef(id, AL_GAIN, std::clamp(source.volume * source.fade, 0.0f, 1.0f) * v.volumeScale);
        alSourcei(id, AL_LOOPING, isMain && source.loop ? AL_TRUE : AL_FALSE);
        device_->route(id, spatial, source.muffle);
        // A 2D sound sits at the origin relative to the listener, so that it moves along and does
        // not fade with distance.
        alSourcei(id, AL_SOURCE_RELATIVE, spatial ? AL_FALSE : AL_TRUE);
        if (spatial) {
            alSource3f(id, AL_POSITION, p.x, p.y, p.z);
            alSourcef(id, AL_REFERENCE_DISTANCE, std::max(0.01f, source.minDistance));
            // Raised to minDistance when maxDistance is smaller: 60 and 50 give 60.
            alSourcef(id, AL_MAX_DISTANCE, std::max(source.minDistance, source.maxDistance));
        } else {
            alSource3f(id, AL_POSITION, 0.0f, 0.0f, 0.0f);
        }
        // The flag limits these calls to changes; alSourcePlay on a source already playing would
        // start it from the beginning every frame.
        if (paused && !v.devicePaused) {
            alSourcePause(id);
            v.devicePaused = true;
        } else if (!paused && v.devicePaused) {
            alSourcePlay(id);
            v.devicePaused = false;
        }
    }
}

}  // namespace hh
