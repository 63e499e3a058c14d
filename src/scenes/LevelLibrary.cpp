/*
 * Finds the game's data directory and loads its house plans and levels into one library, carrying
 * on past files that are refused. Plans are read first, because each level is resolved against
 * them by name; levels then fill one slot per number, and a number left without a level or a fault
 * gets a fault of its own. Faults collect in one list, with a side table linking level numbers to
 * entries in it. A returned library may therefore be incomplete, and only a missing levels
 * directory yields none at all.
 */
#include "scenes/LevelLibrary.h"

#include <fmt/format.h>

#include "game/Levels.h"
#include "scenes/LevelCheck.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

namespace hh {

namespace fs = std::filesystem;

const HousePlan* LevelLibrary::plan(std::string_view name) const {
    // Each plan is held by its own pointer, so the address returned here stays good when the
    // vector grows. Level descriptions depend on that.
    for (const auto& p : plans)
        if (p->name == name) return p.get();
    return nullptr;
}

const LevelDescription* LevelLibrary::level(int number) const {
    for (const auto& l : levels)
        if (l.number == number) return &l;
    return nullptr;
}

const LevelError* LevelLibrary::fault(int number) const {
    // The table stores indices, since pointers into `faults` would dangle once the vector
    // reallocates.
    for (const auto& [n, index] : levelFaults_)
        if (n == number) return &faults[index];
    return nullptr;
}

namespace {

bool HasLevels(const fs::path& dir) {
    std::error_code ec;
    // With the error code overload, a missing or unreadable path counts as "no" and does not
    // throw.
    return fs::is_directory(dir / "levels", ec);
}

std::optional<fs::path> ExecutableDir() {
    std::error_code ec;
    // This link exists on Linux; where it cannot be read, FindDataDir goes on with the built-in
    // paths.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    return exe.parent_path();
}

std::optional<std::string> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Files with `extension` in `dir`, sorted by name so that reports come in a stable order.
std::vector<fs::path> FilesIn(const fs::path& dir, std::string_view extension) {
    std::vector<fs::path> files;
    std::error_code ec;
    // A directory that cannot be opened yields an empty list, so having no plans folder is not an
    // error in itself.
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.is_regular_file() && entry.path().extension() == extension) files.push_back(entry.path());
    // The order also decides which of two files with the same plan name or level number is kept:
    // the first one.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

std::optional<fs::path> FindDataDir() {
    std::vector<fs::path> candidates;
    if (auto exe = ExecutableDir()) {
        candidates.push_back(*exe / "data");
        candidates.push_back(*exe / ".." / "share" / "hushhouse" / "data");
    }
    candidates.emplace_back(HH_SOURCE_DATA_DIR);
    candidates.emplace_back(HH_INSTALL_DATA_DIR);
    // The first candidate with a levels folder wins, so data beside the executable comes before
    // the source and install paths.
    for (const fs::path& dir : candidates)
        if (HasLevels(dir)) return dir.lexically_normal();
    return std::nullopt;
}

namespace {

// The plans of the directory; a faulty one and a second of one name are noted and left out.
void LoadPlans(const fs::path& dir, LevelLibrary& library, std::vector<std::string>& faultyPlanFiles) {
    for (const fs::path& path : FilesIn(dir, ".plan")) {
        LevelError error;
        auto text = ReadFile(path);
        auto plan = text ? ReadHousePlan(*text, path.string(), error) : std::nullopt;
        if (!text) error = {path.string(), 0, 0, "cannot read the file"};
        if (plan)
            if (const HousePlan* other = library.plan(plan->name)) {
                // Resetting the plan sends the duplicate through the same branch as an unreadable
                // one.
                error = {path.string(), 1, 1,
                         fmt::format("a second plan named '{}'; the first is {}", plan->name, other->file)};
                plan.reset();
            }
        if (!plan) {
            library.faults.push_back(std::move(error));
            faultyPlanFiles.push_back(path.string());
            continue;
        }
        library.plans.push_back(std::make_unique<HousePlan>(std::move(*plan)));
    }
}

// The level number a file claims ("level N" on its first line that has words), for a fault
// to be charged to; 0 when it cannot tell.
int ClaimedNumber(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string_view::npos || line[first] == '#') continue;
        line.remove_prefix(first);
        if (!line.starts_with("level ")) return 0;
        int n = 0;
        for (char c : line.substr(6)) {
            // Stopping once `n` passes the last level keeps a long run of digits from overflowing.
            // "level 7x" gives 7, and "level x" gives 0.
            if (c < '0' || c > '9' || n > kLastLevel) break;
            n = n * 10 + (c - '0');
        }
        return IsLevelNumber(n) ? n : 0;
    }
    return 0;
}

}  // namespace

std::optional<LevelLibrary> LoadAllLevels(const fs::path& dataDir, LevelError& error) {
    LevelLibrary library;
    const fs::path levelsDir = dataDir / "levels";
    if (!HasLevels(dataDir)) {
        error = {levelsDir.string(), 0, 0, "no levels directory here"};
        return std::nullopt;
    }
    std::vector<std::string> faultyPlans;
    LoadPlans(levelsDir / "plans", library, faultyPlans);
    const PlanLookup lookup = [&](std::string_view name) { return library.plan(name); };
    std::vector<std::optional<LevelDescription>> byNumber(kLevelCount);
    auto refuse = [&](int number, LevelError e) {
        library.faults.push_back(std::move(e));
        // Only the first fault of a number is linked to it; number 0 means the fault belongs to no
        // level.
        if (number > 0 && !library.fault(number)) library.levelFaults_.emplace_back(number, library.faults.size() - 1);
    };
    for (const fs::path& path : FilesIn(levelsDir, ".level")) {
        LevelError e;
        auto text = ReadFile(path);
        if (!text) {
            refuse(0, {path.string(), 0, 0, "cannot read the file"});
            continue;
        }
        auto level = ReadLevel(*text, path.string(), lookup, e);
        // The reach check is skipped when the slot is taken, so a second file is reported as a
        // duplicate. The index relies on numbers running from 1 to kLevelCount.
        if (level && !byNumber[level->number - 1])
            if (auto unwinnable = CheckLevelReach(*level)) {
                e = *unwinnable;
                level.reset();
            }
        if (!level) {
            // Charging the claimed number keeps the last loop from also reporting that level as
            // having no file.
            refuse(ClaimedNumber(*text), std::move(e));
            continue;
        }
        auto& slot = byNumber[level->number - 1];
        if (slot) {
            refuse(0, {path.string(), 1, 1,
                       fmt::format("a second file for level {}; the first is {}", level->number, slot->file)});
            continue;
        }
        slot = std::move(*level);
    }
    // Walking the slots in order leaves `levels` sorted by number.
    for (int i = 0; i < kLevelCount; ++i) {
        if (byNumber[i]) library.levels.push_back(std::move(*byNumber[i]));
        else if (!library.fault(i + 1))
            refuse(i + 1,
                   {levelsDir.string(), 0, 0,
                    faultyPlans.empty() ? fmt::format("no file for level {}", i + 1)
                                        : fmt::format("no readable file for level {} (see the faulty plans)", i + 1)});
    }
    // `error` can be filled even though a library is returned; it repeats the first fault.
    if (!library.faults.empty()) error = library.faults.front();
    return library;
}

}  // namespace hh
