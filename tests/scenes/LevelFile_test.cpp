/*
 * Checks the readers of house plans and level files against one tiny plan, first with good text
 * and then with damaged text. A plan is read first and stays in a local variable; a lookup lambda
 * hands its address to ReadLevel, and the finished level goes on to CheckLevelReach, which returns
 * a fault when the loot cannot be reached. The two fault tables pin the line, the column and part
 * of the message for each damaged text, so moving a line in the shared texts shifts the numbers
 * expected further down. Lines and columns count from 1, cells from 0.
 */
#include <gtest/gtest.h>

#include "scenes/LevelCheck.h"
#include "scenes/LevelFile.h"

namespace hh::test {

// A tiny two-floor house: a west room with a bed, two doors east into a hall with stairs
// climbing north, a window on the north wall, a door south to the yard; upstairs a bedroom.
// Row r of floor 1 is line 7 + r, of floor 2 line 18 + r.
constexpr const char* kPlan = R"(# a test house
plan tiny
cell 1.0
floor-height 3.0

floor 1
,,,,,,,,,
,##W####,
,#B.D..#,
,#..#.^#,
,#..#.^#,
,#..#.^#,
,#..D..#,
,####D##,
,,,,,,,,,

floor 2
_________
_#######_
_#B....#_
_#...#=#_
_#...#=#_
_#...#=#_
_#.....#_
_#######_
_________
)";

constexpr const char* kLevel = R"(level 6
plan tiny
task loot-home
overlay 1
,,,,,,,,,
,##W####,
,#B.D..#,
,#.s#.^#,
,#..#.^#,
,#..#.^#,
,#f.Dp.#,
,####D##,
,,h,,,,,,

)";

// An empty result means the plan was refused, with the reason in error; callers assert on it
// before they dereference the plan.
std::optional<HousePlan> ReadTinyPlan(LevelError& error) { return ReadHousePlan(kPlan, "tiny.plan", error); }

TEST(LevelFileTest, APlanReadsItsCellsDoorsBedsAndStairs) {
    LevelError error;
    auto plan = ReadTinyPlan(error);
    ASSERT_TRUE(plan) << error.describe();
    EXPECT_EQ(plan->name, "tiny");
    EXPECT_EQ(plan->width, 9);
    EXPECT_EQ(plan->depth, 9);
    ASSERT_EQ(plan->floorCount(), 2);
    // A CellPos is floor, x, y, where x is the character in the row and y the row. The W is the
    // fourth character of row 1, hence {0, 3, 1}.
    EXPECT_EQ(plan->at({0, 3, 1}).kind, CellKind::Window);
    EXPECT_EQ(plan->at({0, 3, 1}).axis, Axis::NorthSouth) << "walls east and west: one looks north-south";
    EXPECT_EQ(plan->at({0, 4, 2}).kind, CellKind::Door);
    EXPECT_EQ(plan->at({0, 4, 2}).axis, Axis::EastWest) << "walls north and south: one walks east-west";
    EXPECT_EQ(plan->at({0, 5, 7}).axis, Axis::NorthSouth);
    // The order matters, because a level names the beds it uses by their index in this list.
    ASSERT_EQ(plan->beds.size(), 2u);
    EXPECT_EQ(plan->beds[0].cells, (std::vector<CellPos>{{0, 2, 2}}));
    EXPECT_EQ(plan->beds[1].cells, (std::vector<CellPos>{{1, 2, 2}}));
    ASSERT_EQ(plan->stairs.size(), 1u);
    const Staircase& s = plan->stairs[0];
    // The steps are the ^ cells at x = 6 in rows 3 to 5. North is towards smaller y, so the bottom
    // step is in row 5 with its landing in row 6, and the top landing is in row 2, one past the
    // step in row 3.
    EXPECT_EQ(s.bottom, (CellPos{0, 6, 5}));
    EXPECT_EQ(s.climb, Dir::North);
    EXPECT_EQ(s.length, 3);
    EXPECT_EQ(s.bottomLanding, (CellPos{0, 6, 6}));
    EXPECT_EQ(s.topLanding, (CellPos{1, 6, 2})) << "beyond the last step, on the floor above";
    // The centre of cell (6, 4) upstairs: x = 6.5 m, y = 3 m, z = 4.5 m.
    const glm::vec3 c = plan->centre({1, 6, 4});
    // Grid y becomes world z, and the height is floor index 1 times the floor height of 3 m. Half
    // a cell is added on x and z only.
    EXPECT_FLOAT_EQ(c.x, 6.5f);
    EXPECT_FLOAT_EQ(c.y, 3.0f);
    EXPECT_FLOAT_EQ(c.z, 4.5f);
}

TEST(LevelFileTest, ALevelPlacesItsObjectsFromOverlayAndLines) {
    LevelError error;
    auto plan = ReadTinyPlan(error);
    ASSERT_TRUE(plan) << error.describe();
    const std::string text = std::string(kLevel) +
                             "enemy 2 2 3\npatrol 2 3 4\nloot 2 2 5 kind=silver colour=#ff8000 size=0.5,0.2,0.4\n"
                             "beds all\nlight 1 5 3 range=4.5 intensity=2\nthrowable 1 2 4 lift=0.9 facing=90\n"
                             "enemy-sight 12.5\n";
    // The level keeps the address returned here, so plan must outlive level.
    PlanLookup lookup = [&](std::string_view name) { return name == "tiny" ? &*plan : nullptr; };
    auto level = ReadLevel(text, "6.level", lookup, error);
    ASSERT_TRUE(level) << error.describe();
    EXPECT_EQ(level->number, 6);
    EXPECT_EQ(level->task, TaskKind::LootHome);
    EXPECT_EQ(level->plan, &*plan);
    EXPECT_EQ(level->playerStart.cell, (CellPos{0, 3, 3}));
    EXPECT_EQ(level->playerStart.line, 8);
    EXPECT_EQ(level->playerStart.column, 4);
    // 'enemy 2 2 3' is floor 2, x 2, y 3. Only the floor loses one; x and y already count from 0.
    EXPECT_EQ(level->enemyStart.cell, (CellPos{1, 2, 3})) << "lines write the floor 1-based";
    EXPECT_FLOAT_EQ(level->enemySight, 12.5f);
    ASSERT_EQ(level->patrolPoints.size(), 2u);
    EXPECT_EQ(level->patrolPoints[0].cell, (CellPos{0, 5, 6})) << "overlay points come first";
    EXPECT_EQ(level->patrolPoints[1].cell, (CellPos{1, 3, 4}));
    ASSERT_EQ(level->food.size(), 1u);
    // The overlay's f carries no kind, so the food gets the default.
    EXPECT_EQ(level->food[0].kind, "apple");
    ASSERT_TRUE(level->home);
    EXPECT_EQ(level->home->cell, (CellPos{0, 2, 8}));
    ASSERT_TRUE(level->loot);
    EXPECT_EQ(level->loot->kind, "silver");
    EXPECT_FLOAT_EQ(level->loot->colour.r, 1.0f);
    // Hex 80 is 128 of 255, about 0.502, which a float cannot hold exactly.
    EXPECT_NEAR(level->loot->colour.g, 128.0f / 255.0f, 1e-6);
    EXPECT_FLOAT_EQ(level->loot->size.y, 0.2f);
    // 'beds all' takes both beds of the plan, one on each floor.
    EXPECT_EQ(level->beds, (std::vector<int>{0, 1}));
    ASSERT_EQ(level->lights.size(), 1u);
    EXPECT_FLOAT_EQ(level->lights[0].range, 4.5f);
    EXPECT_FLOAT_EQ(level->lights[0].intensity, 2.0f);
    ASSERT_EQ(level->throwables.size(), 1u);
    EXPECT_FLOAT_EQ(level->throwables[0].lift, 0.9f);
    EXPECT_FLOAT_EQ(level->throwables[0].facing, 90.0f);
    auto reach = CheckLevelReach(*level);
    // The streamed text is evaluated only when the check fails, which is when reach holds a fault,
    // so an empty optional is not dereferenced.
    EXPECT_FALSE(reach) << reach->describe();
}

// A faulty plan: the text, then where the reader must point and what it must say.
struct PlanFault {
    const char* name;
    std::string text;
    int line;
    int column;
    // Part of the message is enough; it is searched for, not compared whole.
    const char* message;
};

std::string PlanWith(int line, const std::string& replacement) {
    std::string text = kPlan;
    std::size_t start = 0;
    for (int i = 1; i < line; ++i) start = text.find('\n', start) + 1;
    const std::size_t end = text.find('\n', start);
    return text.substr(0, start) + replacement + text.substr(end);
}

TEST(LevelFileTest, FaultyPlansAreRefusedWithLineColumnAndReason) {
    const PlanFault faults[] = {
        {"unknown character", PlanWith(10, ",#..#?^#,"), 10, 6, "unknown plan character '?'"},
        {"unknown non-ASCII character", PlanWith(10, ",#..#ж^#,"), 10, 6, "unknown plan character 'ж'"},
        {"ragged row", PlanWith(10, ",#..#.^#"), 10, 9, "row is 8 cells wide, the rows above are 9"},
        {"floors not lining up in width", PlanWith(21, "_#...#=#"), 21, 9, "floors must line up"},
        {"floors not lining up in depth", PlanWith(26, ""), 17, 1, "floor 2 has 8 rows, floor 1 has 9"},
        {"padlock not on a door", PlanWith(11, ",#.P#.^#,"), 11, 4, "padlock 'P' not on a door"},
        {"door without walls", PlanWith(11, ",#.D#.^#,"), 11, 4, "door 'D' needs walls"},
        {"stairs without a bottom landing", PlanWith(13, ",#..D.##,"), 12, 7, "stairs without a landing"},
        {"stairs without a top landing", PlanWith(20, "_#B...##_"), 12, 7, "needs floor '.' beyond the last step"},
        {"stairs with no stairwell above", PlanWith(22, "_#...#.#_"), 11, 7, "stairwell '=' above them"},
        {"stairwell over nothing", PlanWith(22, "_#.=.#=#_"), 22, 4, "stairwell '=' with no stairs below"},
        {"stairs too steep", PlanWith(10, ",#..#..#,"), 12, 7, "too steep"},
        {"stairs on the top floor", PlanWith(24, "_#..^#.#_"), 24, 5, "lead nowhere"},
        {"bed of three", PlanWith(20, "_#.BBB.#_"), 20, 6, "this one has 3"},
        {"bad number", PlanWith(4, "floor-height three"), 4, 14, "bad number 'three'"},
        {"floors out of order", PlanWith(17, "floor 3"), 17, 7, "expected floor 2"},
        {"unknown line", PlanWith(2, "plans tiny"), 2, 1, "unknown line 'plans'"},
        {"cell too large", PlanWith(3, "cell 100"), 3, 6, "the cell size must lie from 0.5 to 10 metres"},
        {"cell too small", PlanWith(3, "cell 1e-30"), 3, 6, "the cell size must lie from 0.5 to 10 metres"},
        {"floor height too small", PlanWith(4, "floor-height 0.01"), 4, 14, "the floor height must lie from 2 to 10"},
        {"row too wide", PlanWith(7, std::string(201, ',')), 7, 201, "a plan is at most 200 cells wide"},
        {"too many rows",
         [] {
             std::string text = "plan huge\nfloor 1\n";
             for (int r = 0; r < 1000; ++r) text += std::string(1000, '.') + "\n";
             return text;
         }(),
         3, 201, "a plan is at most 200 cells wide"},
        {"too deep",
         [] {
             std::string text = "plan deep\nfloor 1\n";
             for (int r = 0; r < 300; ++r) text += "...\n";
             return text;
         }(),
         203, 1, "a plan is at most 200 rows deep"},
    };
    for (const PlanFault& f : faults) {
        SCOPED_TRACE(f.name);
        // A fresh error for each text, so that values left by the case before cannot satisfy the
        // checks.
        LevelError error;
        EXPECT_FALSE(ReadHousePlan(f.text, "tiny.plan", error));
        EXPECT_EQ(error.file, "tiny.plan");
        EXPECT_EQ(error.line, f.line) << error.describe();
        EXPECT_EQ(error.column, f.column) << error.describe();
        EXPECT_NE(error.message.find(f.message), std::string::npos) << error.describe();
    }
}

struct LevelFault {
    const char* name;
    // The whole level text, put together from lines rather than edited in place like a plan.
    std::string text;
    int line;
    int column;
    const char* message;
};

TEST(LevelFileTest, FaultyLevelsAreRefusedWithLineColumnAndReason) {
    LevelError error;
    auto plan = ReadTinyPlan(error);
    ASSERT_TRUE(plan) << error.describe();
    PlanLookup lookup = [&](std::string_view name) { return name == "tiny" ? &*plan : nullptr; };
    const std::string head = "level 6\nplan tiny\ntask loot-home\n";  // lines 1-3
    const std::string good =
        "player 1 3 3\nenemy 2 2 3\npatrol 2 3 4\npatrol 1 5 5\nbeds all\n"
        "loot 2 2 5\nhome 1 2 8\n";  // lines 4-10
    const LevelFault faults[] = {
        {"missing player start", head + "enemy 2 2 3\npatrol 2 3 4\npatrol 1 5 5\nbeds all\nloot 2 2 5\nhome 1 2 8\n",
         10, 1, "missing player start"},
        {"enemy sight too short", head + "enemy-sight 2\n" + good, 4, 13, "enemy-sight must lie from 4 to 60"},
        {"enemy sight not a number", head + "enemy-sight far\n" + good, 4, 13, "bad number 'far' for enemy-sight"},
        {"enemy sight without a value", head + "enemy-sight\n" + good, 4, 1, "expected 'enemy-sight <metres>'"},
        {"loot level without loot",
         head + "player 1 3 3\nenemy 2 2 3\npatrol 2 3 4\npatrol 1 5 5\nbeds all\nhome 1 2 8\n", 3, 6,
         "task 'loot-home' needs the loot"},
        {"loot level without the way home",
         head + "player 1 3 3\nenemy 2 2 3\npatrol 2 3 4\npatrol 1 5 5\nbeds all\nloot 2 2 5\n", 3, 6,
         "needs the way home"},
        {"padlock level without a padlocked door", "level 1\nplan tiny\ntask padlock\n" + good + "key 1 2 3\n", 3, 6,
         "needs a padlocked door"},
        {"padlock level without a key", "level 5\nplan tiny\ntask padlock\n" + good + "padlock 1 4 2\n", 3, 6,
         "needs a key"},
        {"deactivation level without its place",
         "level 2\nplan tiny\ntask deactivate\n" + good + "item-for-disactivate 1 2 4\ndeactivation-object 1 3 4\n", 3,
         6, "needs the deactivation place"},
        {"deactivation level without its object",
         "level 13\nplan tiny\ntask deactivate\n" + good + "item-for-disactivate 1 2 4\ndeactivate-place 2 3 3\n", 3, 6,
         "needs a 'deactivation-object'"},
        {"held-item activation without the item",
         "level 10\nplan tiny\ntask activate-with-held-item\n" + good +
             "activate-place 1 2 4\n"
             "activation-object 1 2 5\n",
         3, 6, "needs the item to carry"},
        {"found-item activation without the place",
         "level 4\nplan tiny\ntask activate-with-found-item\n" + good + "item-for-disactivate 1 2 4\n", 3, 6,
         "needs the activation place"},
        {"last level without its final object",
         "level 15\nplan tiny\ntask deactivate-finale\n" + good +
             "item-for-disactivate 1 2 4\n"
             "deactivate-place 2 3 3\ndeactivation-object 2 3 2\n",
         3, 6, "needs a 'final-object'"},
        {"task against the winning table", "level 6\nplan tiny\ntask padlock\n" + good, 3, 6,
         "level 6 is won by 'loot-home', not 'padlock'"},
        {"padlock not on a door", head + good + "padlock 1 3 3\n", 11, 9, "padlock not on a door"},
        {"object in a wall", head + good + "food 1 4 3\n", 11, 6, "food placed in a wall"},
        {"object on stairs", head + good + "throwable 1 6 3\n", 11, 11, "placed on stairs"},
        {"object in a doorway", head + good + "key 1 4 2\n", 11, 5, "placed in a doorway"},
        {"object over the stairwell", head + good + "light 2 6 3\n", 11, 7, "where there is no floor"},
        {"object outside the grid", head + good + "food 1 3 40\n", 11, 10, "y 40 is outside the plan"},
        {"floor that the plan lacks", head + good + "food 3 3 3\n", 11, 6, "floor 3 is not on plan 'tiny'"},
        {"bad number", head + good + "food 1 3x 3\n", 11, 8, "bad number '3x' for x"},
        {"bad attribute number", head + good + "light 1 5 3 range=far\n", 11, 19, "bad number 'far' for range"},
        {"bad colour", head + good + "food 1 3 4 colour=red\n", 11, 19, "bad colour 'red'"},
        {"unknown attribute", head + good + "food 1 3 4 taste=sweet\n", 11, 12, "unknown attribute 'taste'"},
        {"second player start", head + good + "player 1 3 4\n", 11, 8, "a second player start; the first is at line 4"},
        {"a size of nothing", head + good + "food 1 3 4 size=1e-30,1,1\n", 11, 17, "three numbers from 0.001 to 20"},
        {"thousands of items",
         head + good +
             [] {
                 std::string lines;
                 for (int i = 0; i < 20000; ++i) lines += "food 1 3 4\n";
                 return lines;
             }(),
         11 + kLevelLimits.items, 6, "a level has at most 128 of food"},
        {"thousands of patrol points",
         head + good +
             [] {
                 std::string lines;
                 // The good lines already hold two patrol points, so the 65th is the 63rd added
                 // here: 11 + 64 - 2 = 73.
                 for (int i = 0; i < 5000; ++i) lines += "patrol 1 3 4\n";
                 return lines;
             }(),
         11 + kLevelLimits.patrolPoints - 2, 8, "a level has at most 64 of patrol point"},
        {"thousands of lights",
         head + good +
             [] {
                 std::string lines;
                 for (int i = 0; i < 5000; ++i) lines += "light 1 3 4\n";
                 return lines;
             }(),
         11 + kLevelLimits.lights, 7, "a level has at most 64 of light"},
        {"unknown plan", "level 6\nplan huge\n", 2, 6, "no plan named 'huge'"},
        {"level out of range", "level 16\n", 1, 7, "level 16 is not one of 1..15"},
        {"unknown overlay character", head + "overlay 1\n,,,,,,,,,\n,##W####,\n,#B.D..#,\n,#.s#.?#,\n", 8, 7,
         "unknown overlay character '?'"},
        {"overlay out of line with the plan", head + "overlay 1\n,,,,,,,,,\n,##W####,\n,#B.D..#,\n,#.s.#^#,\n", 8, 5,
         "the overlay is out of line"},
        {"overlay padlock off the doors", head + "overlay 1\n,,,,,,,,,\n,##W####,\n,#Bx.D.^#,\n", 7, 4,
         "padlock not on a door"},
        {"short overlay", head + "overlay 1\n,,,,,,,,,\n,##W####,\n\n" + good, 4, 1, "overlay has 2 rows"},
        {"no bed in use", head + "player 1 3 3\nenemy 2 2 3\npatrol 2 3 4\npatrol 1 5 5\nloot 2 2 5\nhome 1 2 8\n", 10,
         1, "uses no bed"},
        {"placement before the plan", "level 6\nfood 1 3 3\n", 2, 1, "before the 'plan' line"},
    };
    for (const LevelFault& f : faults) {
        SCOPED_TRACE(f.name);
        LevelError e;
        // The lookup knows only 'tiny', which is what makes 'plan huge' a fault.
        EXPECT_FALSE(ReadLevel(f.text, "x.level", lookup, e));
        EXPECT_EQ(e.file, "x.level");
        EXPECT_EQ(e.line, f.line) << e.describe();
        EXPECT_EQ(e.column, f.column) << e.describe();
        EXPECT_NE(e.message.find(f.message), std::string::npos) << e.describe();
    }
}

TEST(LevelFileTest, TheReachCheckFindsTheLootBehindAPadlockWithoutAKey) {
    LevelError error;
    auto plan = ReadTinyPlan(error);
    ASSERT_TRUE(plan) << error.describe();
    PlanLookup lookup = [&](std::string_view name) { return name == "tiny" ? &*plan : nullptr; };
    // The west room's two doors locked; the loot inside it, the key nowhere.
    const std::string base =
        "level 6\nplan tiny\ntask loot-home\nplayer 1 5 3\nenemy 2 2 3\npatrol 2 3 4\n"
        "patrol 1 2 5\nbeds all\nloot 1 3 4\nhome 1 2 8\npadlock 1 4 2\npadlock 1 4 6\n";
    auto locked = ReadLevel(base, "x.level", lookup, error);
    ASSERT_TRUE(locked) << error.describe();
    auto fault = CheckLevelReach(*locked);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->line, 9) << fault->describe();
    EXPECT_NE(fault->message.find("cannot be reached from the player start"), std::string::npos);

    // This key lies in the bedroom upstairs, which the stairs reach without passing a padlock. One
    // key is enough, though both doors are locked.
    auto keyed = ReadLevel(base + "key 2 3 3\n", "x.level", lookup, error);
    ASSERT_TRUE(keyed) << error.describe();
    auto keyedReach = CheckLevelReach(*keyed);
    EXPECT_FALSE(keyedReach) << keyedReach->describe();

    // This key lies at x = 2, y = 3 in the locked room itself.
    auto keyInside = ReadLevel(base + "key 1 2 3\n", "x.level", lookup, error);
    ASSERT_TRUE(keyInside) << error.describe();
    EXPECT_TRUE(CheckLevelReach(*keyInside)) << "a key behind its own padlock does not help";
}

}  // namespace hh::test
