/*
 * Damages a copy of the shipped levels and checks how far the harm spreads when the library is
 * loaded. The fixture copies the levels folder into a temporary directory before each test; a test
 * changes a file there with Edit and only then calls load, since the library is read from disk.
 * The last test builds the scene for a level that cannot be read.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "scenes/GameScenes.h"
#include "scenes/LevelLibrary.h"
#include "support/EngineFixture.h"

namespace hh::test {
namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces the first `from` in `file` with `to`.
void Edit(const fs::path& file, const std::string& from, const std::string& to) {
    std::string text = ReadAll(file);
    const auto at = text.find(from);
    // A failure here leaves only Edit; the calling test runs on, already marked as failed.
    ASSERT_NE(at, std::string::npos) << from << " in " << file;
    text.replace(at, from.size(), to);
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before a load reads it.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace

// A copy of the shipped levels to damage.
class LevelLibraryTest : public ::testing::Test {
protected:
    TempDir dir;
    void SetUp() override {
        const auto shipped = FindDataDir();
        ASSERT_TRUE(shipped);
        fs::copy(*shipped / "levels", dir.path() / "levels", fs::copy_options::recursive);
    }
    fs::path levels() const { return dir.path() / "levels"; }
    // A damaged file must still give a library, with the harm listed in its faults. If none comes
    // back, the test is marked as failed and goes on with an empty one.
    LevelLibrary load() {
        LevelError first;
        auto lib = LoadAllLevels(dir.path(), first);
        EXPECT_TRUE(lib) << first.describe();
        return lib ? std::move(*lib) : LevelLibrary{};
    }
};

TEST_F(LevelLibraryTest, ABadLevelFileCostsOnlyThatLevel) {
    Edit(levels() / "03.level", "task deactivate", "task deactivate\nfood 1 400 400");
    const LevelLibrary lib = load();
    EXPECT_EQ(lib.levels.size(), 14u);
    for (int n = 1; n <= 15; ++n) EXPECT_EQ(lib.level(n) != nullptr, n != 3) << n;
    ASSERT_NE(lib.fault(3), nullptr);
    EXPECT_NE(lib.fault(3)->describe().find("03.level:5:"), std::string::npos) << lib.fault(3)->describe();
    EXPECT_EQ(lib.faults.size(), 1u);
}

TEST_F(LevelLibraryTest, ABadPlanCostsOnlyTheLevelsDrawnOnIt) {
    // Levels 6 to 10 are drawn on this plan, so five go and ten stay.
    Edit(levels() / "plans" / "townhouse.plan", "floor 1", "cell 1e-30\nfloor 1");
    const LevelLibrary lib = load();
    for (int n = 1; n <= 15; ++n) EXPECT_EQ(lib.level(n) != nullptr, n < 6 || n > 10) << n;
    ASSERT_FALSE(lib.faults.empty());
    EXPECT_NE(lib.faults.front().describe().find("townhouse.plan"), std::string::npos);
    EXPECT_NE(lib.faults.front().describe().find("the cell size must lie from 0.5 to 10"), std::string::npos);
    for (int n = 6; n <= 10; ++n) ASSERT_NE(lib.fault(n), nullptr) << n;
}

TEST_F(LevelLibraryTest, TheDayAndTheCheckGoByOneVerdict) {
    Edit(levels() / "plans" / "townhouse.plan", "floor 1", "cell 1e-30\nfloor 1");
    std::ostringstream out, err;
    EXPECT_EQ(CheckGameData(dir.path(), out, err), 1);
    const LevelLibrary lib = load();
    for (const LevelError& fault : lib.faults)
        EXPECT_NE(err.str().find(fault.describe()), std::string::npos) << "--check reports what the days refuse";
    EXPECT_EQ(lib.level(7), nullptr) << "a day refused by --check is never played";
}

class UnreadableLevelSceneTest : public EngineFixture {};

TEST_F(UnreadableLevelSceneTest, TheDayOfAnUnreadableLevelSaysSoAndLeadsBackToTheMenu) {
    RegisterGameScenes();
    Scene& scene = loadScene([](Scene& s) { BuildUnreadableLevelScene(s, 3); }, "3");
    ASSERT_NE(scene.find("Text"), nullptr);
    GameObject* back = scene.find("BackButton");
    // Stops the test here, because the next check dereferences the button.
    ASSERT_NE(back, nullptr);
    EXPECT_GE(back->components().size(), 2u) << "a button and its link to the menu";
}

}  // namespace hh::test
