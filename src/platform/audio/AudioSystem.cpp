#include "platform/audio/AudioSystem.h"

#include <AL/al.h>
#include <AL/alc.h>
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

    ~Device() {
        for (auto& weak : buffers)
            if (auto b = weak.lock()) {
                ALuint id = *static_cast<ALuint*>(b.get());
                alDeleteBuffers(1, &id);
                *static_cast<ALuint*>(b.get()) = 0;
            }
        alive.reset();
        alcMakeContextCurrent(nullptr);
        if (context) alcDestroyContext(context);
        if (device) alcCloseDevice(device);
    }

    ALuint bufferOf(const AudioClip& clip) {
        if (clip.deviceBuffer) return *static_cast<ALuint*>(clip.deviceBuffer.get());
        ALuint id = 0;
        alGenBuffers(1, &id);
        const ALenum format = clip.channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
        alBufferData(id, format, clip.samples().data(), static_cast<ALsizei>(clip.samples().size() * sizeof(std::int16_t)),
                     clip.sampleRate());
        std::weak_ptr<int> token = alive;
        std::shared_ptr<void> handle(new ALuint(id), [token](void* p) {
            auto* name = static_cast<ALuint*>(p);
            if (!token.expired() && *name) alDeleteBuffers(1, name);
            delete name;
        });
        clip.deviceBuffer = handle;
        buffers.push_back(handle);
        return id;
    }
};

namespace {
void SayAudioIsSilent(std::string_view why) {
    if (log_detail::firstTime("audio-silent")) LogInfo("AUDIO: {}; audio is silent", why);
}
}  // namespace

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
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    LogInfo("AUDIO: device {}", alcGetString(device->device, ALC_DEVICE_SPECIFIER));
    device_ = std::move(device);
}

AudioSystem::~AudioSystem() { shutdown(); }

void AudioSystem::shutdown() {
    for (AudioSource* s : sources_)
        for (auto* v : s->voices()) releaseVoice(*v);
    sources_.clear();
    device_.reset();
}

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
        auto it = std::find_if(soundListeners_.begin(), soundListeners_.end(), [id](const auto& e) { return e.first == id; });
        if (it == soundListeners_.end() || !it->second) continue;
        SoundListener listener = it->second;  // the call may erase the entry
        listener(event);
    }
}

void AudioSystem::add(AudioSource& source) {
    if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) sources_.push_back(&source);
}

void AudioSystem::remove(AudioSource& source) {
    sources_.erase(std::remove(sources_.begin(), sources_.end(), &source), sources_.end());
}

void AudioSystem::releaseVoice(AudioSource::Voice& voice) {
    if (device_ && voice.device) {
        ALuint id = voice.device;
        alSourceStop(id);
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
    const bool paused = engine_.time().timeScale() <= 0.0f;
    const Vector3 p = source.transform().position();
    auto voices = source.voices();
    for (size_t i = 0; i < voices.size(); ++i) {
        AudioSource::Voice& v = *voices[i];
        const bool isMain = &v == source.mainVoice();
        if (!v.device) {
            ALuint id = 0;
            alGetError();
            alGenSources(1, &id);
            if (alGetError() != AL_NO_ERROR) continue;  // out of device voices: this one is not heard
            alSourcei(id, AL_BUFFER, static_cast<ALint>(device_->bufferOf(*v.clip)));
            v.device = id;
            v.devicePaused = true;
        }
        const ALuint id = v.device;
        const bool spatial = source.spatial && v.clip->channels() == 1;
        if (source.spatial && v.clip->channels() != 1)
            LogWarningOnce("audio-stereo3d:" + v.clip->assetName(), "AUDIO: {} is stereo and plays without position on {}",
                           v.clip->assetName(), source.gameObject().name());
        alSourcef(id, AL_GAIN, std::clamp(source.volume, 0.0f, 1.0f) * v.volumeScale);
        alSourcei(id, AL_LOOPING, isMain && source.loop ? AL_TRUE : AL_FALSE);
        alSourcei(id, AL_SOURCE_RELATIVE, spatial ? AL_FALSE : AL_TRUE);
        if (spatial) {
            alSource3f(id, AL_POSITION, p.x, p.y, p.z);
            alSourcef(id, AL_REFERENCE_DISTANCE, std::max(0.01f, source.minDistance));
            alSourcef(id, AL_MAX_DISTANCE, std::max(source.minDistance, source.maxDistance));
        } else {
            alSource3f(id, AL_POSITION, 0.0f, 0.0f, 0.0f);
        }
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
