/*
 * Turns a scene's static colliders into a Recast/Detour navigation mesh, answers point and path
 * queries on it, and moves agents over it with a Detour crowd. A rebuild passes collected
 * triangles through a size check, voxel and polygon stages and Detour tile data, then starts mesh,
 * query and crowd and puts the registered agents back on. Each frame, afterRoutines pushes every
 * placed agent's limits into the crowd, steps it, and copies positions and velocities back to the
 * transforms. An agent's crowd index means something just for the crowd that issued it, so a
 * rebuild clears the indices before that crowd goes. Queries on an unbuilt mesh try to build it
 * first.
 */
#include "platform/nav/Navigation.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "platform/core/FieldTable.h"
#include "platform/core/Log.h"
#include "platform/physics/CharacterCapsule.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"

namespace hh {
namespace {

constexpr float kCellSize = 0.1f;     // horizontal voxel (m)
constexpr float kCellHeight = 0.05f;  // vertical voxel (m)
// Agents a crowd holds: each update goes over every slot, so room for a few more than a house
// sends (one enemy) and no more.
constexpr int kMaxAgents = 16;
// Caps the polygon corridor of one path and also its corners. A corridor that needs more ends
// short of the goal's polygon, so FindPath does not call it complete.
constexpr int kMaxPathPolys = 512;
// Half sizes of the search box: 2 m to each side, 4 m up and down.
constexpr float kSearchExtents[3] = {2.0f, 4.0f, 2.0f};
// Second try of setDestination, for targets that the box above finds no polygon for.
constexpr float kWideExtents[3] = {20.0f, 20.0f, 20.0f};
constexpr float kTeleportDistance = 0.01f;  // a transform moved farther than this was placed from outside

// Detour objects come from Detour's own allocator, so each must go back through its matching free
// function and not through delete.
struct NavMeshDeleter {
    void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
};
struct QueryDeleter {
    void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};
struct CrowdDeleter {
    void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};

// Recast's intermediate data, freed whatever way the build ends.
struct BuildData {
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* compact = nullptr;
    rcContourSet* contours = nullptr;
    rcPolyMesh* poly = nullptr;
    rcPolyMeshDetail* detail = nullptr;
    ~BuildData() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(compact);
        rcFreeContourSet(contours);
        rcFreePolyMesh(poly);
        rcFreePolyMeshDetail(detail);
    }
};

Vector3 V(const float* p) { return {p[0], p[1], p[2]}; }

// Decides which colliders CollectGeometry skips. The state is read at build time, so enabling or
// disabling a collider later changes the mesh at the next rebuild, not before.
bool LeftOutOfMesh(const Collider& c) {
    if (!c.isActiveAndEnabled() || c.isTrigger) return true;
    if (dynamic_cast<const CharacterCapsule*>(&c)) return true;
    // Doors, padlocks and items: anything carried by a body moves, so it does not shape the floor.
    return c.gameObject().getComponentInParent<RigidBody>() != nullptr;
}

}  // namespace

// The query and the crowd hold pointers to the mesh. They are declared after it and so are
// destroyed before it; keep that order.
struct NavMesh::Impl {
    std::unique_ptr<dtNavMesh, NavMeshDeleter> mesh;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
    std::unique_ptr<dtCrowd, CrowdDeleter> crowd;
    dtQueryFilter filter;
    // Not owned. An agent must leave through removeAgent before it dies, or this pointer dangles.
    std::vector<NavAgent*> agents;

    // The last few answers of nearest, for the mesh they were found on: an agent sent to a
    // patrol point asks for the same point every frame, and the search of the polygons near it
    // is the dearest part of a frame's navigation.
    struct NearestAnswer {
        Vector3 p{0.0f};
        // Negative, so that an unused entry cannot match the search box of a real question.
        Vector3 extents{-1.0f};  // none asked for yet
        dtPolyRef ref = 0;
        Vector3 out{0.0f};
        bool found = false;
    };
    // Mutable because nearest is const to its callers yet records what it finds. The entries are
    // replaced in turn: a fifth different question overwrites the first.
    mutable std::array<NearestAnswer, 4> answers{};
    mutable std::size_t nextAnswer = 0;

    // Which build of a mesh this is, unique in the process: an answer kept outside the mesh is
    // good only for the build it was found on.
    std::uint64_t build = 0;

    // Must run on each rebuild, since polygon references belong to one mesh. The counter is raised
    // before it is read, so the first build is 1 and 0 stays free to mean "no mesh" in
    // NavAgent::Lookup. It is shared by all meshes of the process, hence atomic.
    void forgetAnswers() {
        static std::atomic<std::uint64_t> builds{0};
        answers.fill({});
        build = ++builds;
    }

    // Snaps p to the mesh, from the remembered answers if the same point and box were asked
    // before. The comparison is exact, so a point that moves at all is searched again. On false,
    // `out` is left as it was.
    bool nearest(Vector3 p, const float* extents, dtPolyRef& ref, Vector3& out) const {
        if (!query) return false;
        const Vector3 box = V(extents);
        for (const NearestAnswer& a : answers)
            if (a.extents == box && a.p == p) {
                ref = a.ref;
                if (!a.found) return false;
                out = a.out;
                return true;
            }
        NearestAnswer& a = answers[nextAnswer];
        nextAnswer = (nextAnswer + 1) % answers.size();
        // Stored as a miss first; the early return below then leaves the failure remembered, and
        // an unreachable point is not searched for again while its entry lasts.
        a = {p, box, 0, Vector3(0.0f), false};
        float point[3];
        const float at[3] = {p.x, p.y, p.z};
        if (dtStatusFailed(query->findNearestPoly(at, extents, &filter, &ref, point)) || !ref) return false;
        out = V(point);
        a.ref = ref;
        a.out = out;
        a.found = true;
        return true;
    }
};

NavMesh::NavMesh(Scene& scene) : scene_(scene), impl_(std::make_unique<Impl>()) {}

// Agents may outlive the mesh. Clearing their pointer keeps a later onDisable or warp from calling
// into a destroyed object.
NavMesh::~NavMesh() {
    for (NavAgent* a : impl_->agents) {
        a->mesh_ = nullptr;
        a->crowdIndex_ = -1;
    }
}

// The mesh alone is enough to test: startDetour drops it again when the query or the crowd cannot
// be started.
bool NavMesh::built() const { return impl_->mesh != nullptr; }

void NavMesh::sceneBuilt() { rebuild(); }

namespace {

// The static, solid triangles of the scene, as Recast takes them.
struct Geometry {
    // Flat x, y, z triples; `tris` holds three vertex indices per triangle.
    std::vector<float> verts;
    std::vector<int> tris;
    int vertexCount() const { return static_cast<int>(verts.size() / 3); }
    int triangleCount() const { return static_cast<int>(tris.size() / 3); }
};

Geometry CollectGeometry(Scene& scene) {
    std::vector<Vector3> corners;
    for (Collider* c : scene.findComponents<Collider>())
        if (!LeftOutOfMesh(*c)) c->appendWorldTriangles(corners);
    Geometry g;
    g.verts.reserve(corners.size() * 3);
    for (Vector3 v : corners) g.verts.insert(g.verts.end(), {v.x, v.y, v.z});
    // Rounds down to whole triangles: 7 corners would give 6 indices. Corners are not shared
    // between triangles, so each index is simply its own position.
    g.tris.resize(corners.size() / 3 * 3);
    for (std::size_t i = 0; i < g.tris.size(); ++i) g.tris[i] = static_cast<int>(i);
    return g;
}

// Converts the agent's size from metres to voxels. Height and radius round up and climb rounds
// down, so the voxel agent is no smaller and no more able than the real one: 1.9 m becomes 38
// voxels, 0.4 m becomes 4 and 0.35 m becomes 7.
rcConfig MakeConfig(const Geometry& g) {
    rcConfig cfg{};
    cfg.cs = kCellSize;
    cfg.ch = kCellHeight;
    cfg.walkableSlopeAngle = NavMesh::kAgentSlope;
    cfg.walkableHeight = static_cast<int>(std::ceil(NavMesh::kAgentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(NavMesh::kAgentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(NavMesh::kAgentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Counted in cells of 0.01 square metres: isolated regions under 64 cells (0.64 square metres)
    // are dropped, and those under 400 (4 square metres) are merged into a neighbour where
    // possible.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = 6.0f * cfg.cs;
    cfg.detailSampleMaxError = 1.0f * cfg.ch;
    // Reads the first vertex to start the bounds, so the geometry must not be empty; rebuild
    // checks that beforehand.
    rcCalcBounds(g.verts.data(), g.vertexCount(), cfg.bmin, cfg.bmax);
    return cfg;
}

// The voxel grid a world needs, refused past NavMesh::kVoxelBudget before Recast allocates it.
bool WithinVoxelBudget(rcConfig& cfg, std::string& error) {
    // Worked out in double, so that the extent of a huge world does not overflow before it is
    // compared.
    const double across = (static_cast<double>(cfg.bmax[0]) - cfg.bmin[0]) / cfg.cs;
    const double deep = (static_cast<double>(cfg.bmax[2]) - cfg.bmin[2]) / cfg.cs;
    const double high = (static_cast<double>(cfg.bmax[1]) - cfg.bmin[1]) / cfg.ch;
    const double columns = (std::ceil(across) + 1.0) * (std::ceil(deep) + 1.0);
    // A NaN would pass both comparisons, hence the explicit finite tests. A 200 m square gives
    // 2001 x 2001 columns, exactly the budget, and is accepted.
    if (!std::isfinite(columns) || !std::isfinite(high) || columns > static_cast<double>(NavMesh::kVoxelBudget) ||
        high > static_cast<double>(NavMesh::kMaxVoxelHeight)) {
        error = fmt::format(
            "the world is {:.0f} x {:.0f} x {:.0f} m, more than the {} voxel columns and {} voxels "
            "of height a navigation mesh may take",
            cfg.bmax[0] - cfg.bmin[0], cfg.bmax[1] - cfg.bmin[1], cfg.bmax[2] - cfg.bmin[2], NavMesh::kVoxelBudget,
            NavMesh::kMaxVoxelHeight);
        return false;
    }
    // Comes after the check because it converts the sizes to int, which a huge extent would not
    // fit. BuildPolygons needs the width and height set here.
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    return true;
}

// Voxels, regions, contours and polygons; the name of the stage that failed, or null.
const char* BuildPolygons(const rcConfig& cfg, Geometry& g, BuildData& d) {
    // False turns off Recast's logging and timers; failures are reported through the returned
    // stage name instead.
    rcContext ctx(false);
    d.solid = rcAllocHeightfield();
    if (!d.solid || !rcCreateHeightfield(&ctx, *d.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return "heightfield";
    // Zero marks a triangle as not walkable. The next call raises those within the slope limit;
    // steeper ones are still rasterised, so they stand as obstacles.
    std::vector<unsigned char> areas(static_cast<size_t>(g.triangleCount()), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, g.verts.data(), g.vertexCount(), g.tris.data(),
                            g.triangleCount(), areas.data());
    if (!rcRasterizeTriangles(&ctx, g.verts.data(), g.vertexCount(), g.tris.data(), areas.data(), g.triangleCount(),
                              *d.solid, cfg.walkableClimb))
        return "rasterise";
    // This filter can make spans walkable (low kerbs within climbing height), while the two after
    // it only take walkability away. Running them last gives ledges and low ceilings the final
    // word.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *d.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *d.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *d.solid);
    d.compact = rcAllocCompactHeightfield();
    if (!d.compact || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *d.solid, *d.compact))
        return "compact heightfield";
    // Pulls the walkable area in by the agent's radius, 4 cells or 0.4 m, so that an agent whose
    // centre is on the mesh's edge still clears the wall.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *d.compact)) return "erode";
    // rcBuildRegions grows its regions from this field, so it has to come first.
    if (!rcBuildDistanceField(&ctx, *d.compact)) return "distance field";
    if (!rcBuildRegions(&ctx, *d.compact, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return "regions";
    d.contours = rcAllocContourSet();
    if (!d.contours || !rcBuildContours(&ctx, *d.compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *d.contours))
        return "contours";
    d.poly = rcAllocPolyMesh();
    if (!d.poly || !rcBuildPolyMesh(&ctx, *d.contours, cfg.maxVertsPerPoly, *d.poly)) return "polygons";
    d.detail = rcAllocPolyMeshDetail();
    if (!d.detail ||
        !rcBuildPolyMeshDetail(&ctx, *d.poly, *d.compact, cfg.detailSampleDist, cfg.detailSampleMaxError, *d.detail))
        return "detail";
    return nullptr;
}

// Detour's tile data of the polygons; null when it cannot be made.
unsigned char* DetourData(const rcConfig& cfg, BuildData& d, int& dataSize) {
    // The default dtQueryFilter passes a polygon only if it has at least one flag set. Without
    // this step every polygon would be refused and all searches would come back empty.
    for (int i = 0; i < d.poly->npolys; ++i) d.poly->flags[i] = d.poly->areas[i] == RC_WALKABLE_AREA ? 1 : 0;
    dtNavMeshCreateParams params{};
    params.verts = d.poly->verts;
    params.vertCount = d.poly->nverts;
    params.polys = d.poly->polys;
    params.polyAreas = d.poly->areas;
    params.polyFlags = d.poly->flags;
    params.polyCount = d.poly->npolys;
    params.nvp = d.poly->nvp;
    params.detailMeshes = d.detail->meshes;
    params.detailVerts = d.detail->verts;
    params.detailVertsCount = d.detail->nverts;
    params.detailTris = d.detail->tris;
    params.detailTriCount = d.detail->ntris;
    // These three are in metres, unlike the voxel counts of the same names in rcConfig.
    params.walkableHeight = NavMesh::kAgentHeight;
    params.walkableRadius = NavMesh::kAgentRadius;
    params.walkableClimb = NavMesh::kAgentClimb;
    rcVcopy(params.bmin, d.poly->bmin);
    rcVcopy(params.bmax, d.poly->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) return nullptr;
    return data;
}

}  // namespace

bool NavMesh::rebuild() {
    Impl& m = *impl_;
    // The slots vanish with the old crowd. An index left over would make warp remove somebody
    // else's slot from the new one.
    for (NavAgent* a : m.agents) a->crowdIndex_ = -1;
    m.forgetAnswers();
    // Users go before what they use: crowd and query point into the mesh.
    m.crowd.reset();
    m.query.reset();
    m.mesh.reset();
    buildError_.clear();
    auto fail = [this](std::string why) {
        buildError_ = std::move(why);
        LogWarning("NAVIGATION: the mesh could not be built: {}", buildError_);
        return false;
    };

    Geometry geometry = CollectGeometry(scene_);
    // Nothing to walk on is not treated as a failure: it returns false with buildError_ empty and
    // no warning, as does a build that ends with no polygons.
    if (geometry.tris.empty()) return false;
    rcConfig cfg = MakeConfig(geometry);
    std::string error;
    if (!WithinVoxelBudget(cfg, error)) return fail(error);
    BuildData d;
    if (const char* stage = BuildPolygons(cfg, geometry, d)) return fail(stage);
    if (d.poly->npolys == 0) return false;
    int dataSize = 0;
    unsigned char* data = DetourData(cfg, d, dataSize);
    if (!data) return fail("detour data");
    // startDetour takes ownership of the data, so it must not be used after this call.
    return startDetour(data, dataSize) || fail("detour mesh, query or crowd");
}

// Takes the tile data (freed whatever happens) and starts the mesh, its query and the crowd.
bool NavMesh::startDetour(unsigned char* data, int dataSize) {
    Impl& m = *impl_;
    m.mesh.reset(dtAllocNavMesh());
    // DT_TILE_FREE_DATA hands the tile data to the mesh, which frees it on its own destruction;
    // after a successful init it must not be freed here.
    if (!m.mesh || dtStatusFailed(m.mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        if (!m.mesh) dtFree(data);
        m.mesh.reset();
        return false;
    }
    m.query.reset(dtAllocNavMeshQuery());
    m.crowd.reset(dtAllocCrowd());
    // 4096 is the size of the query's node pool, which bounds how far one path search can spread.
    // The crowd's init returns a bool, not a dtStatus, hence the different test.
    if (!m.query || dtStatusFailed(m.query->init(m.mesh.get(), 4096)) || !m.crowd ||
        !m.crowd->init(kMaxAgents, kAgentRadius, m.mesh.get())) {
        m.crowd.reset();
        m.query.reset();
        m.mesh.reset();
        return false;
    }
    // warp takes a point at mesh level, so the pivot's height is taken off first. built() is
    // already true here, so the setDestination that warp may call does not start another rebuild.
    for (NavAgent* a : m.agents) a->warp(a->transform().position() - Vector3(0.0f, a->baseOffset, 0.0f));
    return true;
}

// The default radius of 2 gives a box of 2, 4, 2, equal to kSearchExtents, so such calls share
// remembered answers with path searches.
std::optional<Vector3> NavMesh::nearestPoint(Vector3 p, float searchRadius) {
    if (!built() && !rebuild()) return std::nullopt;
    const float ext[3] = {searchRadius, 2.0f * searchRadius, searchRadius};
    dtPolyRef ref = 0;
    Vector3 out;
    if (!impl_->nearest(p, ext, ref, out)) return std::nullopt;
    return out;
}

namespace {

struct PathResult {
    std::vector<Vector3> corners;
    bool complete = false;
};

// Snaps both ends to the mesh, finds the corridor of polygons between them, then pulls it straight
// into corners. Either end off the mesh gives no corners and an incomplete result.
PathResult FindPath(NavMesh::Impl& m, Vector3 from, Vector3 to) {
    PathResult r;
    dtPolyRef a = 0, b = 0;
    Vector3 start, end;
    if (!m.nearest(from, kSearchExtents, a, start) || !m.nearest(to, kSearchExtents, b, end)) return r;
    dtPolyRef polys[kMaxPathPolys];
    int count = 0;
    const float s[3] = {start.x, start.y, start.z}, e[3] = {end.x, end.y, end.z};
    const dtStatus st = m.query->findPath(a, b, s, e, &m.filter, polys, &count, kMaxPathPolys);
    if (dtStatusFailed(st) || count == 0) return r;
    // Detour also succeeds when it gets only part of the way, so the last polygon has to be the
    // goal's own for the path to count as complete.
    r.complete = polys[count - 1] == b && !(st & DT_PARTIAL_RESULT);
    float endPoint[3] = {e[0], e[1], e[2]};
    // On a partial path the goal lies outside the corridor; its closest point on the last polygon
    // reached becomes the end instead.
    if (polys[count - 1] != b) m.query->closestPointOnPoly(polys[count - 1], e, endPoint, nullptr);
    float straight[kMaxPathPolys * 3];
    int straightCount = 0;
    m.query->findStraightPath(s, endPoint, polys, count, straight, nullptr, nullptr, &straightCount, kMaxPathPolys);
    for (int i = 0; i < straightCount; ++i) r.corners.push_back(V(&straight[i * 3]));
    return r;
}

}  // namespace

std::vector<Vector3> NavMesh::findPath(Vector3 from, Vector3 to) {
    if (!built() && !rebuild()) return {};
    return FindPath(*impl_, from, to).corners;
}

// Runs the same search as findPath but reads only the completeness, since a partial path has
// corners too.
bool NavMesh::isReachable(Vector3 from, Vector3 to) {
    if (!built() && !rebuild()) return false;
    return FindPath(*impl_, from, to).complete;
}

// Adding twice is harmless to the list. Before the mesh exists the agent is just registered, and
// startDetour places it later.
void NavMesh::addAgent(NavAgent& agent) {
    if (std::find(impl_->agents.begin(), impl_->agents.end(), &agent) == impl_->agents.end())
        impl_->agents.push_back(&agent);
    // Set before warp, which gives up at once without a mesh.
    agent.mesh_ = this;
    if (built()) agent.warp(agent.transform().position() - Vector3(0.0f, agent.baseOffset, 0.0f));
}

void NavMesh::removeAgent(NavAgent& agent) {
    // The index is the only handle to the slot, so the slot is released before the index is
    // cleared.
    if (impl_->crowd && agent.crowdIndex_ >= 0) impl_->crowd->removeAgent(agent.crowdIndex_);
    agent.crowdIndex_ = -1;
    agent.mesh_ = nullptr;
    std::erase(impl_->agents, &agent);
}

namespace {

// Distance along the agent's corridor to its target: the corners Detour is steering by, then
// straight on from the last of them.
float Remaining(const dtCrowdAgent& ag, Vector3 destination) {
    Vector3 at = V(ag.npos);
    float sum = 0.0f;
    bool reachedEnd = false;
    for (int i = 0; i < ag.ncorners; ++i) {
        const Vector3 c = V(&ag.cornerVerts[i * 3]);
        sum += glm::length(c - at);
        at = c;
        if (ag.cornerFlags[i] & DT_STRAIGHTPATH_END) reachedEnd = true;
    }
    // Detour keeps only the next few corners. With the agent at 0, one corner 3 m on and the
    // destination 4 m past it, the sum is 3 + 4 = 7; if that corner carries the end flag, it is
    // the target and nothing is added.
    if (!reachedEnd) sum += glm::length(destination - at);
    return sum;
}

constexpr unsigned char kCrowdFlags =
    DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION;

// How far an agent looks for others to keep apart from. The crowd also gathers the walls within
// that range for avoiding obstacles, which these agents do not do; an agent alone in its crowd
// has no one to keep apart from, so it looks no further than it must.
constexpr float kCrowdRange = NavMesh::kAgentRadius * 12.0f;
constexpr float kAloneRange = 0.01f;

// Negative scene values are raised to 0 before they reach Detour. The optimisation range comes to
// 0.4 * 30 = 12 m.
dtCrowdAgentParams ParamsFor(const NavAgent& a, float maxSpeed, bool alone) {
    static_assert((kCrowdFlags & DT_CROWD_OBSTACLE_AVOIDANCE) == 0, "the walls gathered are then used");
    dtCrowdAgentParams p{};
    p.radius = NavMesh::kAgentRadius;
    p.height = NavMesh::kAgentHeight;
    p.maxAcceleration = std::max(0.0f, a.acceleration);
    p.maxSpeed = std::max(0.0f, maxSpeed);
    p.collisionQueryRange = alone ? kAloneRange : kCrowdRange;
    p.pathOptimizationRange = p.radius * 30.0f;
    p.separationWeight = 2.0f;
    p.updateFlags = kCrowdFlags;
    return p;
}

// Turns by at most maxDegrees. The absolute value is there because q and -q are the same rotation,
// and the min keeps rounding from pushing acos out of its domain. At 120 degrees per second and
// 1/60 s the limit is 2 degrees, so a 90 degree turn advances by 2/90 of the way.
Quaternion TurnTowards(Quaternion from, Quaternion to, float maxDegrees) {
    const float angle = glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(from, to)))));
    if (angle <= maxDegrees || angle < 1e-4f) return to;
    return glm::slerp(from, to, maxDegrees / angle);
}

}  // namespace

// Works in two passes round the crowd's update: settings in, then results out. Both skip agents
// without a slot. A frame time of 0 returns early and leaves everything frozen.
void NavMesh::afterRoutines(float frameTime) {
    Impl& m = *impl_;
    if (!m.crowd || frameTime <= 0.0f) return;
    const bool alone =
        std::count_if(m.agents.begin(), m.agents.end(), [](const NavAgent* a) { return a->crowdIndex_ >= 0; }) == 1;
    for (NavAgent* a : m.agents) {
        if (a->crowdIndex_ < 0) continue;
        const Vector3 pivot = a->transform().position();
        // Something other than this system moved the object, so the crowd has to be told. If the
        // new place is off the mesh, warp keeps the old slot and the second pass puts the object
        // back where the crowd has it; the index is lost only when no slot can be had.
        if (glm::length(pivot - a->lastWritten_) > kTeleportDistance) {
            a->warp(pivot - Vector3(0.0f, a->baseOffset, 0.0f));
            if (a->crowdIndex_ < 0) continue;
        }
        dtCrowdAgent* ag = m.crowd->getEditableAgent(a->crowdIndex_);
        float maxSpeed = a->isStopped || !a->hasDestination_ ? 0.0f : std::max(0.0f, a->speed);
        if (a->hasDestination_) {
            // Brakes so as to come to rest at the stopping distance.
            const float left = Remaining(*ag, a->destination_) - std::max(0.0f, a->stoppingDistance);
            // From v = sqrt(2 * a * d): with acceleration 8 and 0.25 m left, the limit is 2 m/s;
            // at 1 m it is 4, above the default speed of 3.5, which then holds.
            maxSpeed = std::min(maxSpeed, std::sqrt(2.0f * std::max(0.0f, a->acceleration) * std::max(0.0f, left)));
            if (left <= 0.0f) maxSpeed = 0.0f;
        }
        const dtCrowdAgentParams params = ParamsFor(*a, maxSpeed, alone);
        m.crowd->updateAgentParameters(a->crowdIndex_, &params);
        // Speed never exceeds the current limit: lowering the speed (to 0) takes effect at once.
        const float v = dtVlen(ag->vel);
        // Without this an agent would slow only at its acceleration. Both velocities shrink by the
        // same factor, keeping their direction: 3 m/s under a limit of 1.5 is halved.
        if (v > maxSpeed && v > 0.0f) {
            dtVscale(ag->vel, ag->vel, maxSpeed / v);
            dtVscale(ag->nvel, ag->nvel, maxSpeed / v);
        }
    }
    m.crowd->update(frameTime, nullptr);
    for (NavAgent* a : m.agents) {
        if (a->crowdIndex_ < 0) continue;
        const dtCrowdAgent* ag = m.crowd->getAgent(a->crowdIndex_);
        Transform& t = a->transform();
        t.setPosition(V(ag->npos) + Vector3(0.0f, a->baseOffset, 0.0f));
        // Read back from the transform, because next frame's teleport check compares against that
        // same getter; the value passed in could differ by rounding.
        a->lastWritten_ = t.position();
        a->velocity_ = V(ag->vel);
        a->remaining_ = a->hasDestination_ ? Remaining(*ag, a->destination_) : 0.0f;
        const Vector3 flat(a->velocity_.x, 0.0f, a->velocity_.z);
        // Below 0.05 m/s the direction means little and normalising it could divide by zero, so
        // the agent keeps its facing. The vertical part is left out so it stays upright on stairs.
        if (glm::length(flat) > 0.05f)
            t.setRotation(TurnTowards(t.rotation(), LookRotation(glm::normalize(flat)), a->angularSpeed * frameTime));
    }
}

// ---- NavAgent -------------------------------------------------------------------------------------

void NavAgent::onEnable() { scene().system<NavMesh>().addAgent(*this); }

// The destination is kept, so enabling the agent again resumes the walk through addAgent and warp.
void NavAgent::onDisable() {
    if (mesh_) mesh_->removeAgent(*this);
    velocity_ = Vector3(0.0f);
}

// Gives the agent a fresh crowd slot at the mesh point nearest `position`, which is at mesh level
// and not the pivot's height. Off the mesh it changes nothing.
bool NavAgent::warp(Vector3 position) {
    if (!mesh_) return false;
    NavMesh::Impl& m = *mesh_->impl_;
    if (!m.crowd) return false;
    dtPolyRef ref = 0;
    Vector3 on;
    if (!m.nearest(position, kSearchExtents, ref, on)) {
        LogWarningOnce("nav-offmesh:" + gameObject().name(), "NAVIGATION: {} is not near the navigation mesh",
                       gameObject().name());
        return false;
    }
    if (crowdIndex_ >= 0) m.crowd->removeAgent(crowdIndex_);
    // Assumes company for now; the next afterRoutines works out whether the agent is alone.
    const dtCrowdAgentParams params = ParamsFor(*this, speed, false);
    const float p[3] = {on.x, on.y, on.z};
    crowdIndex_ = m.crowd->addAgent(p, &params);
    if (crowdIndex_ < 0) {
        LogWarningOnce("nav-full:" + gameObject().name(), "NAVIGATION: {} stands: the crowd holds {} agents at most",
                       gameObject().name(), kMaxAgents);
        return false;
    }
    transform().setPosition(on + Vector3(0.0f, baseOffset, 0.0f));
    lastWritten_ = transform().position();
    velocity_ = Vector3(0.0f);
    // The new slot has no target. Clearing this makes the call below send the destination again
    // even though the point has not changed.
    destinationSent_ = false;
    if (hasDestination_) setDestination(destination_);
    return true;
}

bool NavAgent::setDestination(Vector3 target) {
    if (!mesh_) return false;
    // A rebuild here warps this agent too, and so may re-send its old destination before the new
    // one is handled.
    if (!mesh_->built() && !mesh_->rebuild()) return false;
    NavMesh::Impl& m = *mesh_->impl_;
    Lookup& l = lookup_;
    if (l.mesh != m.build || l.target != target) {
        dtPolyRef found = 0;
        Vector3 point(0.0f);
        // The wide box is tried only after the narrow one fails: a target 10 m above the floor is
        // outside the 4 m reach but inside the 20 m one.
        const bool near =
            m.nearest(target, kSearchExtents, found, point) || m.nearest(target, kWideExtents, found, point);
        // Misses are kept as well, so asking for the same hopeless target every frame costs no
        // search until the mesh is rebuilt.
        l = {target, m.build, found, point, near};
    }
    if (!l.found) return false;
    const auto ref = static_cast<dtPolyRef>(l.ref);
    const Vector3 on = l.on;
    // Compares with the previous destination, so it must come before the assignment below. It
    // spares the crowd a new path request for a target that has hardly moved.
    const bool moved = !destinationSent_ || glm::length(on - destination_) > 0.05f;
    destination_ = on;
    hasDestination_ = true;
    // Without a slot the destination is only stored, and the call still returns true; warp sends
    // it once the agent is placed.
    if (crowdIndex_ >= 0 && moved) {
        const float p[3] = {on.x, on.y, on.z};
        // Stays false if the crowd refuses the request, so the next call tries again.
        destinationSent_ = m.crowd->requestMoveTarget(crowdIndex_, ref, p);
    }
    return true;
}

// Leaves the agent in its slot. With no destination its speed limit is 0, so the next
// afterRoutines stops it at once.
void NavAgent::resetPath() {
    hasDestination_ = false;
    destinationSent_ = false;
    remaining_ = 0.0f;
    if (mesh_ && mesh_->impl_->crowd && crowdIndex_ >= 0) mesh_->impl_->crowd->resetMoveTarget(crowdIndex_);
}

// Lists the fields a scene sets; run-time state such as the destination and crowd index is left
// out.
HH_REGISTER_COMPONENT(NavAgent, [](auto& t) {
    t.field("speed", &NavAgent::speed);
    t.field("acceleration", &NavAgent::acceleration);
    t.field("angularSpeed", &NavAgent::angularSpeed);
    t.field("stoppingDistance", &NavAgent::stoppingDistance);
    t.field("baseOffset", &NavAgent::baseOffset);
    t.field("isStopped", &NavAgent::isStopped);
})

}  // namespace hh
