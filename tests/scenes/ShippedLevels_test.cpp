/*
 * Loads the shipped house plans and levels from the source tree and checks them against what the
 * game's rules ask for. The plan files are read one by one; the levels are loaded together, once
 * for the whole parameterised suite, and each row of kWinningTable picks one level to check for
 * its task, the objects that task uses and a pass from CheckLevelReach. The other tests compare
 * levels with one another and the table with TaskForLevel, so a change to a level's task must be
 * made in kWinningTable too.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "scenes/LevelCheck.h"
#include "scenes/LevelLibrary.h"

namespace hh::test {

namespace fs = std::filesystem;

// Binary mode keeps line ends as they are on disk. A file that can't be opened gives an empty
// string, not an error.
static std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The floor counts from 0 and isn't checked here, so callers keep it below floorCount().
static int Count(const HousePlan& plan, CellKind kind, int floor) {
    int n = 0;
    for (const PlanCell& c : plan.floors[floor]) n += c.kind == kind;
    return n;
}

TEST(ShippedLevelsTest, EveryHousePlanReadsAndHasTwoFloorsStairsDoorsBedsAndWindows) {
    const fs::path dir = fs::path(HH_SOURCE_DATA_DIR) / "levels" / "plans";
    int plans = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".plan") continue;
        ++plans;
        LevelError error;
        auto plan = ReadHousePlan(ReadAll(entry.path()), entry.path().string(), error);
        ASSERT_TRUE(plan) << error.describe();
        // This waits until the plan is known to be there, since the name is read from it.
        SCOPED_TRACE(plan->name);
        EXPECT_EQ(plan->floorCount(), 2);
        EXPECT_FALSE(plan->stairs.empty());
        EXPECT_GE(plan->beds.size(), 2u);
        for (int f = 0; f < plan->floorCount(); ++f) {
            // Locked doors count as doors: two plain ones and one locked are enough for a floor.
            // The messages number floors from 1.
            EXPECT_GE(Count(*plan, CellKind::Door, f) + Count(*plan, CellKind::LockedDoor, f), 3) << "floor " << f + 1;
            EXPECT_GE(Count(*plan, CellKind::Window, f), 2) << "floor " << f + 1;
        }
    }
    // A directory with no plans in it would run the loop no times and pass; this count catches
    // that.
    EXPECT_GE(plans, 3);
}

// The winning table, level by level, as the rules of the game state it.
struct WinningRow {
    int level;
    TaskKind task;
};
// A level without a row here gets no test in the parameterised suite below.
constexpr WinningRow kWinningTable[] = {
    {1, TaskKind::Padlock},
    {2, TaskKind::Deactivate},
    {3, TaskKind::Deactivate},
    {4, TaskKind::ActivateWithFoundItem},
    {5, TaskKind::Padlock},
    {6, TaskKind::LootHome},
    {7, TaskKind::DeactivateOrLootHome},
    {8, TaskKind::LootHome},
    {9, TaskKind::LootHome},
    {10, TaskKind::ActivateWithHeldItem},
    {11, TaskKind::ActivateWithHeldItem},
    {12, TaskKind::Padlock},
    {13, TaskKind::Deactivate},
    {14, TaskKind::LootHome},
    {15, TaskKind::DeactivateFinale},
};

class ShippedLevelTest : public ::testing::TestWithParam<WinningRow> {
protected:
    // gtest calls this once before the suite's first test, so all the levels' tests share one
    // load. A failed load isn't reported here: the optional stays empty and the error's text is
    // kept for each test to show.
    static void SetUpTestSuite() {
        LevelError error;
        library = new std::optional<LevelLibrary>(LoadAllLevels(HH_SOURCE_DATA_DIR, error));
        loadError = new std::string(error.describe());
    }
    // The pointers keep their old values, but a repeated run goes through SetUpTestSuite again,
    // which sets both anew before a test reads them.
    static void TearDownTestSuite() {
        delete library;
        delete loadError;
    }
    static inline std::optional<LevelLibrary>* library = nullptr;
    static inline std::string* loadError = nullptr;
};

TEST_P(ShippedLevelTest, LoadsWithItsTaskFromTheWinningTableAndEverythingItNeeds) {
    // The star matters: library points to an optional, and the pointer itself is set even when
    // loading failed.
    ASSERT_TRUE(*library) << *loadError;
    const WinningRow row = GetParam();
    const LevelDescription* level = (*library)->level(row.level);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->number, row.level);
    EXPECT_EQ(level->task, row.task);
    ASSERT_NE(level->plan, nullptr);
    EXPECT_GE(level->patrolPoints.size(), 2u);
    EXPECT_FALSE(level->beds.empty());
    EXPECT_FALSE(level->food.empty());
    EXPECT_FALSE(level->throwables.empty());
    EXPECT_FALSE(level->lights.empty());

    // A task may fall into more than one group: DeactivateOrLootHome sets both deactivate and
    // loot, so level 7 must hold the objects of both.
    const bool padlock = row.task == TaskKind::Padlock;
    const bool deactivate = row.task == TaskKind::Deactivate || row.task == TaskKind::DeactivateOrLootHome ||
                            row.task == TaskKind::DeactivateFinale;
    const bool loot = row.task == TaskKind::LootHome || row.task == TaskKind::DeactivateOrLootHome;
    if (padlock) {
        EXPECT_FALSE(level->lockedDoors().empty());
        EXPECT_FALSE(level->keys.empty());
    }
    if (deactivate) {
        EXPECT_TRUE(level->itemForDisactivate);
        EXPECT_TRUE(level->deactivatePlace);
        EXPECT_TRUE(level->objectToDisActivate);
    }
    if (loot) {
        EXPECT_TRUE(level->loot);
        EXPECT_TRUE(level->home);
    }
    // The item for this task is in itemForDisactivate, the field the deactivating levels use;
    // itemForActivate is asked for only with ActivateWithHeldItem below.
    if (row.task == TaskKind::ActivateWithFoundItem) {
        EXPECT_TRUE(level->itemForDisactivate);
        EXPECT_TRUE(level->activatePlace);
    }
    if (row.task == TaskKind::ActivateWithHeldItem) {
        EXPECT_TRUE(level->itemForActivate);
        EXPECT_TRUE(level->activatePlace);
        EXPECT_TRUE(level->activationObject);
    }
    if (row.level == 12 || row.level == 15) {
        EXPECT_TRUE(level->finalSceneObject) << "the long ending shows it";
    }

    // An empty result is a pass; otherwise it holds the fault to describe.
    auto reach = CheckLevelReach(*level);
    EXPECT_FALSE(reach) << (reach ? reach->describe() : "");
}

INSTANTIATE_TEST_SUITE_P(AllFifteen, ShippedLevelTest, ::testing::ValuesIn(kWinningTable),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

// From one level to the next the counts may stay the same, which fifteen equal levels would
// satisfy too; the strict comparisons of level 15 with level 1 rule that out. Beds are compared
// only between those two, so their number may go up and down on the way.
TEST(ShippedLevelsTest, LaterLevelsHaveMorePatrolPointsLessFoodAndFewerBeds) {
    LevelError error;
    auto library = LoadAllLevels(HH_SOURCE_DATA_DIR, error);
    ASSERT_TRUE(library) << error.describe();
    for (int n = 2; n <= 15; ++n) {
        const LevelDescription& before = *library->level(n - 1);
        const LevelDescription& level = *library->level(n);
        EXPECT_GE(level.patrolPoints.size(), before.patrolPoints.size()) << "level " << n;
        EXPECT_LE(level.food.size(), before.food.size()) << "level " << n;
    }
    EXPECT_GT(library->level(15)->patrolPoints.size(), library->level(1)->patrolPoints.size());
    EXPECT_LT(library->level(15)->food.size(), library->level(1)->food.size());
    EXPECT_LT(library->level(15)->beds.size(), library->level(1)->beds.size());
    // A set keeps each name once, so its size is the number of different plans in use.
    std::set<std::string> plans;
    for (const auto& level : library->levels) plans.insert(level.planName);
    EXPECT_GE(plans.size(), 3u);
}

TEST(ShippedLevelsTest, TheWinningTableGivesEveryLevelItsTaskAndNoneOutsideOneToFifteen) {
    // TaskForLevel's result can be empty, and an empty one equals no task, so a level it doesn't
    // know fails the comparison.
    for (const WinningRow& row : kWinningTable) EXPECT_EQ(TaskForLevel(row.level), row.task) << row.level;
    EXPECT_FALSE(TaskForLevel(0));
    EXPECT_FALSE(TaskForLevel(16));
}

TEST(ShippedLevelsTest, TheDataDirectoryIsFoundAndHoldsTheLevels) {
    auto dir = FindDataDir();
    ASSERT_TRUE(dir);
    EXPECT_TRUE(fs::is_directory(*dir / "levels"));
}

}  // namespace hh::test
