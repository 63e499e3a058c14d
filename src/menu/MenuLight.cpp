#include "menu/MenuLight.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "menu/MenuBackdrop.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldTable.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/render/Renderer.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Ui.h"

namespace hh {

HH_REGISTER_COMPONENT(MenuLight, [](auto& t) { t.field("picture", &MenuLight::picture); })

namespace {

constexpr float kFailSlot = 0.09f;     // seconds: how long one failure of the light lasts
constexpr float kFailChance = 0.025f;  // of each slot
// Steps of strength: the interface is laid out again only on a step.
constexpr float kLevels = 96.0f;
constexpr double kSliceMs = 3.0;  // of a splash frame given to drawing the picture

// 0..1 from a slot number (an integer hash: the same on every machine).
float SlotHash(std::int64_t slot) {
    auto h = static_cast<std::uint32_t>(slot) * 0x9E3779B1u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return static_cast<float>(h & 0xffffu) / 65535.0f;
}

}  // namespace

float MenuLight::Strength(float seconds) {
    constexpr float kTau = 6.2831853f;
    // A slow breathing of the supply, two detuned sines, and a buzz that is barely there.
    float s = 0.86f + 0.06f * std::sin(kTau * 0.11f * seconds) + 0.04f * std::sin(kTau * 0.29f * seconds + 1.7f);
    const auto slot = static_cast<std::int64_t>(std::floor(seconds / kFailSlot));
    // Now and then the light fails for a slot or two, dipping hard, sometimes almost out.
    if (SlotHash(slot) < kFailChance || SlotHash(slot - 1) < kFailChance * 0.4f)
        s *= 0.35f + 0.3f * SlotHash(slot * 7 + 3);
    return std::clamp(s, 0.0f, 1.0f);
}

bool MenuLight::drawn() const {
    const Renderer* renderer = engine().findService<Renderer>();
    return renderer ? renderer->ready() : !engine().options().headless;
}

void MenuLight::update() {
    const ComfortSettings& s = settings_.read(engine().service<SettingsStore>());
    const bool plain = (s.quality && *s.quality == RenderQuality::Low) || !drawn();
    GameObject* shown = picture.get();
    if (!shown) {
        if (!plain && !painted_) painted_ = DrawMenuBackdropSlice(kSliceMs);
        return;
    }
    Image* image = shown->getComponent<Image>();
    if (image && !plain && !image->texture) image->texture = MenuBackdropTexture();
    const bool show = image && !plain;
    if (shown->activeSelf() != show) shown->setActive(show);
    if (!show) return;
    seconds_ += time().unscaledDeltaTime();
    const float level = std::round(Strength(seconds_) * kLevels) / kLevels;
    if (image->color.r != level) image->color = {level, level, level, 1.0f};
}

}  // namespace hh
