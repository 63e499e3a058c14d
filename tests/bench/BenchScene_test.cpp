#include "bench/BenchScene.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "support/EngineFixture.h"

namespace hh {
namespace {

namespace fs = std::filesystem;

// The shared benchmark house sits beside the repository (or beside the worktrees' folder).
std::optional<fs::path> SharedBenchHouse() {
    const fs::path root = fs::path(HH_SOURCE_DATA_DIR).parent_path();
    for (const fs::path& p : {root / ".." / "shared" / "bench" / "bench-house.json",
                              root / ".." / ".." / "shared" / "bench" / "bench-house.json"}) {
        std::error_code ec;
        if (fs::exists(p, ec)) return p.lexically_normal();
    }
    return std::nullopt;
}

std::string RunCommand(const std::string& command, int& status) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        status = -1;
        return out;
    }
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    status = ::pclose(pipe);
    return out;
}

TEST(BenchScene, TheCommandRunsTheSharedHouseAndPrintsItsLineWithDoorsAndTriggersAtWork) {
    const auto house = SharedBenchHouse();
    if (!house) GTEST_SKIP() << "no shared bench house beside the repository";
    int status = 0;
    const std::string out =
        RunCommand(std::string(HH_HUSHHOUSE_EXE) + " --bench-scene " + house->string() + " --frames 300", status);
    ASSERT_EQ(status, 0) << out;
    const std::regex first(
        R"(frames=300 ms_per_frame=([0-9.]+) mean_ms_per_frame=[0-9.]+ physics_ms_per_frame=([0-9.]+) raycasts=600 triggers_fired=([0-9]+) door_toggles=([0-9]+) build_ms=([0-9.]+)\n)"
        R"(recast_bake_ms=([0-9.]+) walkable=yes .*\n)");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(out, m, first)) << out;
    // The player's first waypoints lead through the kitchen doorway and its entry trigger.
    EXPECT_GT(std::stoi(m[3].str()), 0) << out;
    EXPECT_GT(std::stoi(m[4].str()), 0) << out;
    EXPECT_GT(std::stod(m[5].str()), 0.0) << out;
}

// The house's route for the player runs through doorways under lintels and past the enemy's
// patrol; the enemy walks corners of the file's polygons. Over 30 s both keep going: the
// player gives up on no waypoint (the file says a sound run never does) and the enemy reaches
// patrol points (at 2 m/s, the first is 3.2 m away).
TEST(BenchScene, ThePlayerAndTheEnemyFollowTheirRoutesThroughTheHouse) {
    const auto house = SharedBenchHouse();
    if (!house) GTEST_SKIP() << "no shared bench house beside the repository";
    std::string error;
    const auto r = RunBenchScene({*house, 1800, false}, error);
    ASSERT_TRUE(r) << error;
    EXPECT_EQ(r->waypointsSkipped, 0);
    EXPECT_GE(r->patrolPointsReached, 2);
    EXPECT_GT(r->triggersFired, 0);
    EXPECT_GT(r->rayHitsOnPlayer, 0) << "the enemy's rays find the player somewhere on the way";
}

// The shared house's text with the enemy's patrol points lifted `lift` metres.
std::string WithPatrolLifted(const fs::path& house, double lift) {
    std::ifstream in(house);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t from = text.find("\"patrol_feet\"");
    const std::size_t to = text.find("]]", from);
    if (from == std::string::npos || to == std::string::npos) return {};
    const std::regex point(R"(\[\s*(-?[0-9.]+)\s*,\s*(-?[0-9.]+)\s*,\s*(-?[0-9.]+)\s*\])");
    std::string lifted;
    auto at = text.cbegin() + static_cast<std::ptrdiff_t>(from);
    const auto end = text.cbegin() + static_cast<std::ptrdiff_t>(to + 2);
    for (std::smatch m; std::regex_search(at, end, m, point); at = m[0].second)
        lifted += m.prefix().str() + "[" + m[1].str() + ", " + std::to_string(std::stod(m[2].str()) + lift) + ", " +
                  m[3].str() + "]";
    return text.substr(0, from) + lifted + std::string(at, text.cend());
}

// The enemy's path ends on the polygon nearest its patrol point: one a little above the floor
// is found in the small box first, one higher up only in the large one. Either way the floor
// below is the answer, so the enemy walks as it does to the points on the floor.
TEST(BenchScene, APatrolPointAboveTheFloorIsReachedAsThoughItLayOnIt) {
    const auto house = SharedBenchHouse();
    if (!house) GTEST_SKIP() << "no shared bench house beside the repository";
    test::TempDir dir;
    std::string error;
    const auto onFloor = RunBenchScene({*house, 1800, false}, error);
    ASSERT_TRUE(onFloor) << error;
    ASSERT_GE(onFloor->patrolPointsReached, 2);
    for (double lift : {0.6, 1.2}) {
        const fs::path file = dir.path() / "lifted.json";
        const std::string text = WithPatrolLifted(*house, lift);
        ASSERT_FALSE(text.empty());
        std::ofstream(file) << text;
        const auto r = RunBenchScene({file, 1800, false}, error);
        ASSERT_TRUE(r) << error;
        EXPECT_EQ(r->patrolPointsReached, onFloor->patrolPointsReached) << "lifted " << lift;
        EXPECT_EQ(r->rayHitsOnPlayer, onFloor->rayHitsOnPlayer) << "lifted " << lift;
    }
}

TEST(BenchScene, AFileThatIsNotABenchHouseIsRefusedWithItsNameAndTheReason) {
    test::TempDir dir;
    struct Case {
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {"{\"format\": \"bench-house/1\", ", "not JSON: line 1 column 29"},
        {"{\"format\": \"house/9\"}", "is not bench-house/1"},
        {"{\"format\": \"bench-house/1\", \"static_boxes\": []}", "no \"doors\" entry"},
    };
    for (const Case& c : cases) {
        const fs::path file = dir.path() / "house.json";
        std::ofstream(file) << c.text;
        std::string error;
        EXPECT_FALSE(RunBenchScene({file, 10, false}, error).has_value()) << c.text;
        EXPECT_NE(error.find(file.string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace hh
