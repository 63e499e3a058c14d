#pragma once
// Every scene of the build list, built from the game's data, and the check of that data.
#include <filesystem>
#include <iosfwd>

#include "platform/core/Scene.h"
#include "scenes/LevelLibrary.h"

namespace hh {

// Registers a builder for every scene of the build list ("Splash", "MainMenu", "Loading",
// "1".."15", "SchoolSceneMenu"). Levels are read from the data directory on first use.
void RegisterGameScenes();

// The levels and plans of the data directory, read once; null (with the fault logged) when a
// file is refused or no data directory is found.
const LevelLibrary* GameLevels();

void BuildSplashScene(Scene& scene);
void BuildMainMenuScene(Scene& scene);
void BuildLoadingScene(Scene& scene);
void BuildSchoolMenuScene(Scene& scene);
// The day of a level whose file could not be read: what happened and the way back to the menu
// (the log names the file, line and fault).
void BuildUnreadableLevelScene(Scene& scene, int level);

// Checks every plan and level file of `dataDir`, builds each level's scene headless and proves
// that the player can walk on the navigation mesh from the start to every object the level's
// task needs and that the enemy can reach every patrol point. Writes "file:line:column: what"
// of the first fault to `err` and returns 1, or a summary to `out` and returns 0.
int CheckGameData(const std::filesystem::path& dataDir, std::ostream& out, std::ostream& err);

}  // namespace hh
