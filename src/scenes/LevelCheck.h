#pragma once
// Whether a level can be won on its plan's grid: what the task needs lies within the player's
// reach from the start (padlocked doors open only once a key is in reach), and every patrol
// point within the enemy's (which opens every door). The navigation mesh check of the built
// scene comes on top of this; this one needs no scene.
#include <filesystem>
#include <optional>

#include "scenes/LevelFile.h"

namespace hh {

// Nothing when the level is winnable; otherwise the first object out of reach, at its line.
std::optional<LevelError> CheckLevelReach(const LevelDescription& level);

class LocalisationTable;

// The interface layouts in `dataDir`/ui: each file reads, and every text it names is a key of
// `texts`. Nothing when all hold; otherwise the first fault, at its line and column.
std::optional<LevelError> CheckInterfaceLayouts(const std::filesystem::path& dataDir, const LocalisationTable& texts);

}  // namespace hh
