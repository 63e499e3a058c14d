#pragma once
// Whether a level can be won on its plan's grid: what the task needs lies within the player's
// reach from the start (padlocked doors open only once a key is in reach), and every patrol
// point within the enemy's (which opens every door). The navigation mesh check of the built
// scene comes on top of this; this one needs no scene.
#include <optional>

#include "scenes/LevelFile.h"

namespace hh {

// Nothing when the level is winnable; otherwise the first object out of reach, at its line.
std::optional<LevelError> CheckLevelReach(const LevelDescription& level);

}  // namespace hh
