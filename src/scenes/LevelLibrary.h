#pragma once
// Finds the game's data directory and reads every house plan and level file in it.
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "scenes/LevelFile.h"

namespace hh {

// The plans and levels that read, each level pointing at its plan (the plans live as long as
// this), and why any of the 15 levels is missing. A faulty file costs only what depends on it:
// a bad level that level, a bad plan the levels drawn on it.
struct LevelLibrary {
    std::vector<std::unique_ptr<HousePlan>> plans;
    std::vector<LevelDescription> levels;  // by number, the good ones only
    std::vector<LevelError> faults;        // every refused file and every missing level, in file order

    const HousePlan* plan(std::string_view name) const;
    // Null when the level was refused (then fault() says why).
    const LevelDescription* level(int number) const;
    // Why level `number` is not in the library; null when it is.
    const LevelError* fault(int number) const;

private:
    friend std::optional<LevelLibrary> LoadAllLevels(const std::filesystem::path&, LevelError&);
    std::vector<std::pair<int, std::size_t>> levelFaults_;  // level number, index into `faults`
};

// The first directory holding "levels/" among: beside the executable ("data" or
// "../share/hushhouse/data"), the source tree's data, the installed data. Nothing when none does.
std::optional<std::filesystem::path> FindDataDir();

// Reads `dataDir`/levels/plans/*.plan and `dataDir`/levels/*.level, and checks each level can be
// won on its plan: the one verdict that both the day and --check go by. Refuses a faulty file,
// two plans of one name, two files for one level, and notes a missing level of 1..15, each in
// `faults`. Nothing only when there is no levels directory (`error` says so); otherwise `error`
// is the first fault, if any.
std::optional<LevelLibrary> LoadAllLevels(const std::filesystem::path& dataDir, LevelError& error);

}  // namespace hh
