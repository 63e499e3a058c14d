#include "scenes/LevelLibrary.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

namespace hh {

namespace fs = std::filesystem;

const HousePlan* LevelLibrary::plan(std::string_view name) const {
    for (const auto& p : plans)
        if (p->name == name) return p.get();
    return nullptr;
}

const LevelDescription* LevelLibrary::level(int number) const {
    if (number < 1 || number > static_cast<int>(levels.size())) return nullptr;
    return &levels[number - 1];
}

namespace {

bool HasLevels(const fs::path& dir) {
    std::error_code ec;
    return fs::is_directory(dir / "levels", ec);
}

std::optional<fs::path> ExecutableDir() {
    std::error_code ec;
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
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.is_regular_file() && entry.path().extension() == extension) files.push_back(entry.path());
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
    for (const fs::path& dir : candidates)
        if (HasLevels(dir)) return dir.lexically_normal();
    return std::nullopt;
}

std::optional<LevelLibrary> LoadAllLevels(const fs::path& dataDir, LevelError& error) {
    LevelLibrary library;
    const fs::path levelsDir = dataDir / "levels";
    if (!HasLevels(dataDir)) {
        error = {levelsDir.string(), 0, 0, "no levels directory here"};
        return std::nullopt;
    }
    for (const fs::path& path : FilesIn(levelsDir / "plans", ".plan")) {
        auto text = ReadFile(path);
        if (!text) {
            error = {path.string(), 0, 0, "cannot read the file"};
            return std::nullopt;
        }
        auto plan = ReadHousePlan(*text, path.string(), error);
        if (!plan) return std::nullopt;
        if (const HousePlan* other = library.plan(plan->name)) {
            error = {path.string(), 1, 1, fmt::format("a second plan named '{}'; the first is {}", plan->name,
                                                      other->file)};
            return std::nullopt;
        }
        library.plans.push_back(std::make_unique<HousePlan>(std::move(*plan)));
    }
    const PlanLookup lookup = [&](std::string_view name) { return library.plan(name); };
    std::vector<std::optional<LevelDescription>> byNumber(15);
    for (const fs::path& path : FilesIn(levelsDir, ".level")) {
        auto text = ReadFile(path);
        if (!text) {
            error = {path.string(), 0, 0, "cannot read the file"};
            return std::nullopt;
        }
        auto level = ReadLevel(*text, path.string(), lookup, error);
        if (!level) return std::nullopt;
        auto& slot = byNumber[level->number - 1];
        if (slot) {
            error = {path.string(), 1, 1, fmt::format("a second file for level {}; the first is {}", level->number,
                                                      slot->file)};
            return std::nullopt;
        }
        slot = std::move(*level);
    }
    for (int i = 0; i < 15; ++i) {
        if (!byNumber[i]) {
            error = {levelsDir.string(), 0, 0, fmt::format("no file for level {}", i + 1)};
            return std::nullopt;
        }
        library.levels.push_back(std::move(*byNumber[i]));
    }
    return library;
}

}  // namespace hh
