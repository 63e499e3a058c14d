/*
 * Counts down a random gap, then moves this object to a random spot around the player and plays a
 * random clip from there. Loudness is steered through the voice's fade, using the state of the
 * level's SoundContr, while its volume keeps the setting read at start. Without a voice, a player
 * or clips, update does nothing.
 */
#include "flow/HouseAmbience.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "flow/SoundContr.h"
#include "game/SettingsKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldTable.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/store/SettingsStore.h"

namespace hh {

HH_REGISTER_COMPONENT(HouseAmbience, [](auto& t) { t.field("noises", &HouseAmbience::noises); })

void HouseAmbience::start() {
    voice_ = gameObject().getComponent<AudioSource>();
    if (voice_) voice_->volume = engine().service<SettingsStore>().getFloat(SettingsKeys::Volume);
    if (GameObject* player = scene().findWithTag("Player")) {
        player_ = &player->transform();
        music_ = player->getComponentInChildren<SoundContr>(true);
    }
    // Seeded from the scene's name; the low bit is forced on because a xorshift generator at zero
    // would stay at zero.
    rng_ = static_cast<std::uint32_t>(std::hash<std::string>{}(scene().name())) | 1u;
    untilNext_ = draw(kGapMin, kGapMax);
}

// A xorshift step whose low 24 bits, which a float holds exactly, are scaled to lo..hi with both
// ends possible: draw(5, 14) gives 5 for all zeros and 14 for all ones.
float HouseAmbience::draw(float lo, float hi) {
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    return lo + (hi - lo) * static_cast<float>(rng_ & 0xffffff) / static_cast<float>(0xffffff);
}

void HouseAmbience::update() {
    if (!voice_ || !player_ || noises.empty()) return;
    if (music_ && music_->isStopped()) {
        if (voice_->isPlaying()) voice_->stop();
        return;
    }
    // Ducking moves at the music's own fade rate, so going from 1 to 0.3 takes 0.7 * 0.3 = 0.21 s.
    // The countdown goes on meanwhile, and noises still start during a chase.
    const float level = music_ && music_->isChasing() ? kChaseLevel : 1.0f;
    const float step = time().deltaTime() / SoundContr::kFadeTime;
    voice_->fade = voice_->fade < level ? std::min(level, voice_->fade + step) : std::max(level, voice_->fade - step);
    untilNext_ -= time().deltaTime();
    if (untilNext_ > 0.0f) return;
    untilNext_ = draw(kGapMin, kGapMax);
    playNext();
}

// Needs a non-empty clip list, which update checks first; with none, size() - 1 would wrap around.
void HouseAmbience::playNext() {
    const float angle = draw(0.0f, 2.0f * std::numbers::pi_v<float>);
    const float distance = draw(kNearest, kFarthest);
    // Level with the player or up to a floor above: boards overhead are the house's best creaks.
    const Vector3 offset{std::cos(angle) * distance, draw(0.0f, 3.0f), std::sin(angle) * distance};
    transform().setPosition(player_->position() + offset);
    // Taking off 0.001 keeps the top draw below the count: four clips give 0 to 3.999, which
    // truncates to 0 to 3. The min below covers a float rounded up to the count.
    const auto pick = static_cast<std::size_t>(draw(0.0f, static_cast<float>(noises.size()) - 0.001f));
    voice_->setClip(noises[std::min(pick, noises.size() - 1)]);
    voice_->play();
    ++played_;
}

}  // namespace hh
