#pragma once
// Finds the game's data directory and reads every house plan and level file in it.
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "scenes/LevelFile.h"

namespace hh {

// All plans and the 15 levels, each level pointing at its plan (the plans live as long as this).
struct LevelLibrary {
    std::vector<std::unique_ptr<HousePlan>> plans;
    std::vector<LevelDescription> levels;  // levels[i].number == i + 1

    const HousePlan* plan(std::string_view name) const;
    const LevelDescription* level(int number) const;
};

// The first directory holding "levels/" among: beside the executable ("data" or
// "../share/hushhouse/data"), the source tree's data, the installed data. Nothing when none does.
std::optional<std::filesystem::path> FindDataDir();

// Reads `dataDir`/levels/plans/*.plan and `dataDir`/levels/*.level. Refuses a faulty file, two
// plans of one name, two files for one level, and a missing level of 1..15.
std::optional<LevelLibrary> LoadAllLevels(const std::filesystem::path& dataDir, LevelError& error);

}  // namespace hh
