#include "player/EndingEffects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/FieldTable.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Texture.h"
#include "platform/ui/Ui.h"
#include "player/PlayerTargets.h"

namespace hh {

HH_REGISTER_COMPONENT(EndingEffects, [](auto& t) {
    t.field("screamClip", &EndingEffects::screamClip);
    t.field("winClip", &EndingEffects::winClip);
    t.handler("PlayCatch", &EndingEffects::PlayCatch);
    t.handler("PlayWin", &EndingEffects::PlayWin);
})

namespace {

constexpr int kGrainSize = 96;    // texels a side of the grain, stretched over the screen
constexpr int kGrainField = 192;  // texels a side of the noise the grain is taken from

std::uint32_t NextRandom(std::uint32_t& seed) {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    return seed;
}

// Grey specks, lighter and darker than the picture, made once: each frame's grain is a window
// of it at a fresh random place, which looks as fresh as noise drawn anew for a fiftieth of the
// work.
const std::vector<std::uint8_t>& GrainField() {
    static const std::vector<std::uint8_t> field = [] {
        std::vector<std::uint8_t> texels(static_cast<size_t>(kGrainField) * kGrainField * 4);
        std::uint32_t seed = 1;
        for (size_t i = 0; i < texels.size(); i += 4) {
            const std::uint32_t r = NextRandom(seed);
            const auto v = static_cast<std::uint8_t>(r & 0xff);
            texels[i] = texels[i + 1] = texels[i + 2] = v;
            texels[i + 3] = static_cast<std::uint8_t>((r >> 8) & 0xff);
        }
        return texels;
    }();
    return field;
}

float SmoothStep(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

Image* CanvasImage(Scene& scene, const char* name) {
    GameObject* canvas = scene.find("Canvas");
    GameObject* o = canvas ? canvas->findChild(name) : nullptr;
    return o ? o->getComponent<Image>() : nullptr;
}

}  // namespace

void EndingEffects::start() {
    ownSource_ = gameObject().getComponent<AudioSource>();
    camera_ = Camera::main(scene());
    if (GameObject* enemy = scene().findWithTag("Enemy")) enemy_ = enemy->getComponent<PlayerCatcher>();
    flash_ = CanvasImage(scene(), "CatchFlash");
    grainImage_ = CanvasImage(scene(), "CatchGrain");
    shade_ = CanvasImage(scene(), "EndShade");
    if (camera_) restFieldOfView_ = camera_->fieldOfView;
    if (camera_) torch_ = camera_->gameObject().getComponent<Light>();
}

void EndingEffects::PlayCatch() {
    if (catching_) return;
    catching_ = true;
    catchTime_ = 0.0f;
    if (camera_) viewFrom_ = camera_->transform().rotation();
    if (enemy_ && camera_) enemy_->Lunge(camera_->transform().position());
    if (ownSource_ && screamClip) ownSource_->playOneShot(screamClip);
}

void EndingEffects::PlayWin() {
    if (winning_ || catching_) return;
    winning_ = true;
    if (ownSource_ && winClip) ownSource_->playOneShot(winClip);
    startRoutine(LightUp());
}

Routine EndingEffects::LightUp() {
    auto& light = scene().system<RenderSettings>();
    const Color from = light.ambientColor;
    constexpr float kSeconds = 2.0f;
    for (float t = 0.0f; t < kSeconds; t += time().deltaTime()) {
        const float up = 1.0f + kWinLightUp * SmoothStep(t / kSeconds);
        light.ambientColor = {from.r * up, from.g * up, from.b * up, from.a};
        co_await NextFrame{};
    }
}

void EndingEffects::lateUpdate() {
    if (!catching_) return;
    catchTime_ += time().deltaTime();
    turnView();
    duckOtherSounds();
    drawOverlays();
}

// Onto the face within kTurnTime and held there, the view narrowing as the figure comes; the
// lunge's strike jolts it into a shake that dies away.
void EndingEffects::turnView() {
    if (!camera_) return;
    Transform& view = camera_->transform();
    Quaternion target = viewFrom_;
    if (enemy_) {
        enemy_->Lunge(view.position());  // the eye may still sink as the player falls or ducks
        const Vector3 toFace = enemy_->facePosition() - view.position();
        if (glm::length(toFace) > 0.05f) target = LookRotation(toFace);
        // The hand brings the torch onto the face, so the figure is lit as it fills the view.
        if (torch_) torch_->aimDistance = glm::length(toFace);
    }
    Quaternion rotation = glm::slerp(viewFrom_, target, SmoothStep(catchTime_ / kTurnTime));
    const float sinceStrike = catchTime_ - PlayerCatcher::kLungeStrike;
    const float shake = sinceStrike > 0.0f ? 2.5f * std::exp(-sinceStrike / 0.6f) : 0.0f;
    rotation = rotation * YawRotation(shake * std::sin(catchTime_ * 61.0f)) *
               PitchRotation(shake * std::sin(catchTime_ * 47.0f + 1.3f));
    view.setRotation(rotation);
    camera_->fieldOfView = restFieldOfView_ - 20.0f * SmoothStep(catchTime_ / 0.35f);
}

void EndingEffects::duckOtherSounds() {
    const float step = time().deltaTime() / kDuckTime;
    for (AudioSource* source : scene().findComponents<AudioSource>())
        if (source != ownSource_.get()) source->fade = std::max(0.0f, source->fade - step);
}

// The flash and the grain wait for the lunge to strike, so the figure is seen coming first.
void EndingEffects::drawOverlays() {
    const float t = catchTime_ - kFlashStart;
    const float hit = t < 0.0f ? 0.0f : t < kFlashRise ? t / kFlashRise : std::exp(-(t - kFlashRise) / 0.3f);
    if (flash_) flash_->color = {0.7f, 0.02f, 0.01f, 0.65f * hit};
    if (grainImage_) {
        paintGrain();
        const float afterHit = t < kFlashRise ? hit : std::exp(-(t - kFlashRise) / 0.8f);
        grainImage_->color = {1.0f, 1.0f, 1.0f, 0.1f + 0.45f * afterHit};
    }
    // The last picture darkens before the game-over window comes over it.
    if (shade_) shade_->color = {0.0f, 0.0f, 0.0f, 0.6f * SmoothStep((catchTime_ - 1.6f) / 1.5f)};
}

// Fresh grain every frame.
void EndingEffects::paintGrain() {
    if (!grain_) {
        grain_ = std::make_shared<Texture>();
        grain_->width = grain_->height = kGrainSize;
        grain_->pixels.resize(kGrainSize * kGrainSize * 4);
        grainImage_->texture = grain_;
    }
    const std::vector<std::uint8_t>& field = GrainField();
    const std::uint32_t r = NextRandom(grainSeed_);
    constexpr std::uint32_t kPlaces = kGrainField - kGrainSize + 1;
    const auto x = static_cast<size_t>(r % kPlaces), y = static_cast<size_t>((r >> 16) % kPlaces);
    constexpr size_t kRow = static_cast<size_t>(kGrainSize) * 4;
    for (size_t row = 0; row < static_cast<size_t>(kGrainSize); ++row)
        std::memcpy(grain_->pixels.data() + row * kRow, field.data() + ((y + row) * kGrainField + x) * 4, kRow);
    ++grain_->version;
}

}  // namespace hh
