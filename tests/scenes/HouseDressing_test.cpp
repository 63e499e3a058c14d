// The light baked into the house's vertices from its plan alone, and the boards over its
// windows on later days.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "scenes/HouseDressing.h"
#include "scenes/LevelFile.h"
#include "scenes/LevelLibrary.h"

namespace hh::test {
namespace {

// Two rooms: a narrow one west, and east of a wall with a door a room with a window in its
// north wall and a bed in its south-east corner. Room east: cells x 5..7, rows 2..4.
constexpr const char* kPlan = R"(plan lit
cell 1.0
floor-height 3.0

floor 1
,,,,,,,,,,
,####W###,
,#..D...#,
,#..#...#,
,#..#..B#,
,########,
,,,,,,,,,,
)";

const Vector3 kUp{0, 1, 0}, kDown{0, -1, 0}, kNorth{0, 0, -1};

struct Darker {
    const char* what;
    Vector3 darkAt, darkNormal;
    Vector3 lightAt, lightNormal;
};

class BakedLightTest : public testing::Test {
protected:
    void SetUp() override {
        LevelError error;
        plan = ReadHousePlan(kPlan, "lit.plan", error);
        ASSERT_TRUE(plan) << error.describe();
    }
    std::optional<HousePlan> plan;
};

TEST_F(BakedLightTest, CornersSeamsAndTheFloorUnderABedTakeLessAmbientLight) {
    const BakedLight light(*plan);
    EXPECT_GT(light.at({6.0f, 0.0f, 3.0f}, kUp).x, 0.95f) << "the open floor";
    const Darker cases[] = {
        {"the floor at a wall's foot", {6, 0, 5}, kUp, {6, 0, 3}, kUp},
        {"the floor in a corner", {5, 0, 5}, kUp, {6, 0, 5}, kUp},
        {"the floor under the bed", {7.5f, 0, 4.5f}, kUp, {5.5f, 0, 4.5f}, kUp},
        {"a wall where it meets the floor", {6, 0, 5}, kNorth, {6, 1.5f, 5}, kNorth},
        {"a wall where it meets the ceiling", {6, 2.8f, 5}, kNorth, {6, 1.5f, 5}, kNorth},
        {"the ceiling at a wall", {6, 2.8f, 5}, kDown, {6, 2.8f, 3}, kDown},
    };
    for (const Darker& c : cases) {
        SCOPED_TRACE(c.what);
        const float dark = light.at(c.darkAt, c.darkNormal).x, lit = light.at(c.lightAt, c.lightNormal).x;
        EXPECT_LT(dark, lit - 0.1f);
        EXPECT_GE(dark, 0.25f) << "never black: the ambient is all a dark room has";
    }
}

TEST_F(BakedLightTest, AWindowLetsMoonlightOnlyIntoItsOwnRoom) {
    const BakedLight light(*plan);
    EXPECT_GT(light.at({6.0f, 0.0f, 2.5f}, kUp).y, 0.1f) << "the floor below the window";
    EXPECT_GT(light.at({5.5f, 0.0f, 2.5f}, kUp).y, light.at({5.5f, 0.0f, 4.0f}, kUp).y) << "nearer, more";
    EXPECT_EQ(light.at({3.5f, 0.0f, 2.5f}, kUp).y, 0.0f) << "behind the wall, in the west room";
    EXPECT_EQ(light.at({6.0f, 0.0f, 4.5f}, kDown).y, 0.0f) << "facing away";
}

TEST_F(BakedLightTest, ThePlanIsSolidWhereTheHouseBuilderPutsSomething) {
    const BakedLight light(*plan);
    struct Point {
        Vector3 at;
        bool solid;
    };
    const Point points[] = {
        {{6.5f, 1.0f, 3.5f}, false},  // a room's air
        {{6.5f, -0.1f, 3.5f}, true},  // the ground
        {{4.5f, 1.0f, 3.5f}, true},   // a wall
        {{4.5f, 1.0f, 2.5f}, false},  // a doorway
        {{4.5f, 2.5f, 2.5f}, true},   // the lintel over it
        {{5.5f, 0.5f, 1.5f}, true},   // a window's sill
        {{5.5f, 1.5f, 1.5f}, false},  // its pane
        {{6.5f, 2.9f, 3.5f}, true},   // the ceiling
        {{7.5f, 0.5f, 4.5f}, true},   // the bed
        {{7.5f, 0.2f, 4.5f}, false},  // under it, where one hides
        {{6.5f, 3.5f, 3.5f}, false},  // above the roof
    };
    for (const Point& p : points) EXPECT_EQ(light.solid(p.at), p.solid) << p.at.x << ", " << p.at.y << ", " << p.at.z;
}

// Which faces of the walls look out of the house, and where boards cover them. In the plan
// above: the north wall's window at x 5, the door between the rooms at x 4, row 2.
struct FaceCase {
    const char* what;
    CellPos wall;
    int dx, dy;
    bool out;
};

class OutsideFacesTest : public BakedLightTest, public testing::WithParamInterface<FaceCase> {
protected:
    // Whether some box of boards covers the point (metres).
    bool clad(Vector3 p) const {
        for (const OutsideFace& f : OutsideFaces(*plan))
            if (glm::all(glm::lessThanEqual(glm::abs(p - f.centre), f.size * 0.5f + 1e-4f))) return true;
        return false;
    }
};

TEST_P(OutsideFacesTest, AFaceOntoTheYardIsCladAndOneIntoTheHouseKeepsItsWallpaper) {
    const FaceCase c = GetParam();
    EXPECT_EQ(LooksOut(*plan, c.wall, c.dx, c.dy), c.out);
    // Just outside the face's middle, at head height and near the ground.
    const Vector3 face =
        plan->centre(c.wall) + Vector3{static_cast<float>(c.dx), 0.0f, static_cast<float>(c.dy)} * (0.5f + 0.005f);
    const bool window = plan->at(c.wall).kind == CellKind::Window;
    EXPECT_EQ(clad(face + Vector3{0, 0.3f, 0}), c.out) << "near the ground";
    EXPECT_EQ(clad(face + Vector3{0, 1.5f, 0}), c.out && !window) << "at head height: a window's pane stays clear";
    EXPECT_EQ(clad(face + Vector3{0, 2.6f, 0}), c.out) << "under the ceiling";
}

INSTANTIATE_TEST_SUITE_P(Faces, OutsideFacesTest,
                         testing::Values(FaceCase{"NorthWallOntoTheYard", {0, 2, 1}, 0, -1, true},
                                         FaceCase{"NorthWallIntoTheRoom", {0, 2, 1}, 0, 1, false},
                                         FaceCase{"WestWallOntoTheYard", {0, 1, 3}, -1, 0, true},
                                         FaceCase{"WindowOntoTheYard", {0, 5, 1}, 0, -1, true},
                                         FaceCase{"WindowIntoTheRoom", {0, 5, 1}, 0, 1, false},
                                         FaceCase{"PartitionBetweenTheRooms", {0, 4, 3}, 1, 0, false},
                                         FaceCase{"PartitionOtherSide", {0, 4, 3}, -1, 0, false},
                                         FaceCase{"SouthWallOntoTheYard", {0, 6, 5}, 0, 1, true}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(BakedLightTest, TheOutsideCladdingClosesTheHousesCornersAndStaysOffTheRooms) {
    // The north-west corner, just beyond both faces: the boards reach round it.
    const Vector3 corner{1.0f - 0.005f, 1.5f, 1.0f - 0.005f};
    bool closed = false;
    for (const OutsideFace& f : OutsideFaces(*plan)) {
        closed = closed || glm::all(glm::lessThanEqual(glm::abs(corner - f.centre), f.size * 0.5f + 1e-4f));
        // Nothing of it inside the house's outline (x 1..9, z 1..6).
        const Vector3 lo = f.centre - f.size * 0.5f, hi = f.centre + f.size * 0.5f;
        const bool inside = lo.x > 1.0f - 1e-4f && hi.x < 9.0f + 1e-4f && lo.z > 1.0f - 1e-4f && hi.z < 6.0f + 1e-4f;
        EXPECT_FALSE(inside) << "a board at " << f.centre.x << ", " << f.centre.z << " inside the house";
    }
    EXPECT_TRUE(closed) << "a gap at the corner shows the wall inside";
}

TEST(WindowBoardsTest, LaterDaysBoardUpMoreWindowsAndABoardedOneStaysSo) {
    LevelError error;
    auto library = LoadAllLevels(HH_SOURCE_DATA_DIR, error);
    ASSERT_TRUE(library) << error.describe();
    std::map<std::string, std::vector<const LevelDescription*>> byPlan;  // each plan's days in order
    for (const LevelDescription& level : library->levels) byPlan[level.planName].push_back(&level);
    int boardedOnTheLastDay = 0, windows = 0;
    for (const auto& [name, days] : byPlan) {
        SCOPED_TRACE(name);
        const HousePlan& plan = *days.front()->plan;
        for (int f = 0; f < plan.floorCount(); ++f)
            for (int y = 0; y < plan.depth; ++y)
                for (int x = 0; x < plan.width; ++x) {
                    const CellPos p{f, x, y};
                    if (plan.at(p).kind != CellKind::Window) {
                        EXPECT_EQ(WindowPlanks(*days.front(), p), 0) << "boards go on windows only";
                        continue;
                    }
                    int before = 0;
                    for (const LevelDescription* day : days) {
                        const int planks = WindowPlanks(*day, p);
                        EXPECT_TRUE(planks == 0 || planks == 1 || planks == 3);
                        EXPECT_TRUE(before < 3 || planks == 3)
                            << "day " << day->number << " unboarded " << x << "," << y;
                        before = planks;
                        if (day->number == 1) {
                            EXPECT_EQ(planks, 0) << "the first day's windows are whole";
                        }
                    }
                    if (days.back()->number == 15) {
                        ++windows;
                        boardedOnTheLastDay += before == 3;
                    }
                }
    }
    EXPECT_GT(boardedOnTheLastDay, 0) << "the last day looks shut in";
    EXPECT_LT(boardedOnTheLastDay, windows) << "some windows still let the moon in";
}

}  // namespace
}  // namespace hh::test
