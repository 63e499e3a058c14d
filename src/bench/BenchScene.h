#pragma once
// The engine on a neutral benchmark scene: a house described as plain data (JSON: static boxes,
// a ramp, two-pose doors, trigger volumes, rigid items, a player capsule walking a loop, an
// enemy capsule patrolling navigation polygons and casting two rays a frame), built with the
// engine's physics and Detour and run at a fixed step with no game rules.
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace hh {

struct BenchSceneOptions {
    std::filesystem::path file;
    int frames = 0;      // 0: the number the file asks for
    bool empty = false;  // the same frames on an empty scene (the loop's own cost)
};

struct BenchSceneResult {
    int frames = 0;
    double msPerFrame = 0.0;      // median of the whole frame
    double meanMsPerFrame = 0.0;  // mean of the whole frame (what other engines' figures are)
    double p99MsPerFrame = 0.0;
    double physicsMsPerFrame = 0.0;  // median of the physics step (with its trigger callbacks)
    long raycasts = 0;
    long rayHitsOnPlayer = 0;
    int triggersFired = 0;  // entries of the player or the enemy into a trigger
    int doorToggles = 0;
    int waypointsSkipped = 0;  // player waypoints given up on (none in a sound run)
    int patrolPointsReached = 0;
    double buildMs = 0.0;       // objects, physics world and the Detour mesh
    double recastBakeMs = 0.0;  // a Recast bake of the same static boxes
    bool recastBakeWalkable = false;
};

// Builds and runs the scene; on a fault (unreadable file, missing entries) returns nothing and
// sets `error`.
std::optional<BenchSceneResult> RunBenchScene(const BenchSceneOptions& options, std::string& error);

// The two report lines:
// "frames=N ms_per_frame=X mean_ms_per_frame=M physics_ms_per_frame=Y raycasts=R triggers_fired=T door_toggles=D
// build_ms=B" "recast_bake_ms=M ..."
void PrintBenchScene(const BenchSceneResult& result, std::ostream& out);

// The command `hushhouse --bench-scene FILE [--empty] [--frames N]`: exit status 0 on success.
int RunBenchSceneCommand(const BenchSceneOptions& options, std::ostream& out, std::ostream& err);

}  // namespace hh
