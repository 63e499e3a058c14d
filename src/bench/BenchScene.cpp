/*
 * Builds a house from a JSON file in a headless engine, runs it at a fixed step and reports what
 * the frames cost. RunBenchScene reads the file, declares the layers, turns the rules into
 * numbers, then has the engine's scene builder call BenchHouse::build. BenchHouse keeps pointers
 * into that scene, so the engine must outlive its use. RunFrames alternates the house's own step
 * with the physics step and times both. PolygonNavMesh finds the enemy's way on the file's
 * polygons; the engine's NavMesh is separate, baked and timed once after the frames.
 */
#include "bench/BenchScene.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <numeric>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/FieldTable.h"
#include "platform/core/GameObject.h"
#include "platform/core/Json.h"
#include "platform/core/Layers.h"
#include "platform/core/Scene.h"
#include "platform/nav/Navigation.h"
#include "platform/physics/CharacterCapsule.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"

namespace hh {

// Counts the player and the enemy entering its trigger; other colliders (items) are ignored,
// as the scene's collision rule has triggers see only the two capsules.
class BenchTriggerCounter : public Component {
    HH_COMPONENT(BenchTriggerCounter)
public:
    // Layers are numbered from 0, so -1 matches no collider until addTrigger sets the real
    // numbers.
    int playerLayer = -1;
    int enemyLayer = -1;
    // A walker that leaves the volume and comes back counts twice.
    int entered = 0;
    void onTriggerEnter(Collider& other) override {
        const int layer = other.gameObject().layer();
        if (layer == playerLayer || layer == enemyLayer) ++entered;
    }
};

HH_REGISTER_COMPONENT(BenchTriggerCounter, [](auto& t) {
    t.field("playerLayer", &BenchTriggerCounter::playerLayer);
    t.field("enemyLayer", &BenchTriggerCounter::enemyLayer);
    t.field("entered", &BenchTriggerCounter::entered);
})

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

Vector3 Vec(const Json& j) {
    return {static_cast<float>(j[0].number()), static_cast<float>(j[1].number()), static_cast<float>(j[2].number())};
}

// Height is left out, so arrival is judged on the floor plan: (0, 0, 0) and (3, 7, 4) are 5 apart.
float HorizontalDistance(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Works on its own copy, since nth_element reorders the values. An even count gives the upper of
// the two middle values, not their mean: {1, 2, 3, 4} takes index 2 and gives 3.
double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    return *mid;
}

// Picks a value by rank, without interpolation: 200 values at p = 0.99 give index 198. The clamp
// to size - 1 keeps p = 1 on the largest value instead of one past the end.
double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    const auto k = static_cast<std::size_t>(
        std::min<double>(static_cast<double>(v.size() - 1), p * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}

// The file's navigation polygons as one Detour tile. Vertices are placed on a 5 cm grid (the
// file's coordinates are multiples of it) and polygons that share an edge become neighbours.
class PolygonNavMesh {
public:
    // The query points into the mesh, so it goes first. Either may still be null when build()
    // failed or did not run, which Detour's free functions accept.
    ~PolygonNavMesh() {
        dtFreeNavMeshQuery(query_);
        dtFreeNavMesh(mesh_);
    }

    // The steps run in this order because QuantiseVertices sets the vertex count that ReadPolygons
    // checks indices against, and createTile needs both finished arrays. After a false return
    // path() must not be called, as query_ may be null.
    bool build(const Json& navmesh, std::string& error) {
        const auto& verts = navmesh["vertices"].items();
        const auto& polys = navmesh["polygons"].items();
        const int nvp = static_cast<int>(navmesh["max_vertices_per_polygon"].number(6));
        if (verts.empty() || polys.empty() || nvp < 3 || nvp > DT_VERTS_PER_POLYGON) {
            error = "navmesh: vertices, polygons and max_vertices_per_polygon (3..6) are needed";
            return false;
        }
        Tile tile;
        tile.nvp = nvp;
        QuantiseVertices(verts, tile);
        if (!ReadPolygons(verts, polys, tile, error)) return false;
        return createTile(navmesh, tile, error);
    }

    // Corners from `from` to `to`, start and end included; empty when either is off the mesh.
    std::vector<Vector3> path(Vector3 from, Vector3 to) {
        dtPolyRef a = 0, b = 0;
        float pa[3], pb[3];
        // nearest() moves each end onto the mesh and leaves its reference at 0 when no polygon is
        // in reach.
        nearest(from, a, pa);
        nearest(to, b, pb);
        if (!a || !b) return {};
        dtPolyRef polys[256];
        int n = 0;
        // Gives a corridor of at most 256 polygons. When the goal cannot be reached, the corridor
        // ends at the polygon that came closest to it.
        query_->findPath(a, b, pa, pb, &filter_, polys, &n, 256);
        if (n == 0) return {};
        float end[3] = {pb[0], pb[1], pb[2]};
        // A corridor that stops short of b does not contain pb, so the end is pulled onto its last
        // polygon before the corners are worked out.
        if (polys[n - 1] != b) query_->closestPointOnPoly(polys[n - 1], pb, end, nullptr);
        float corners[3 * 64];
        int count = 0;
        // Pulls the corridor tight into at most 64 corner points. The first is pa itself, which is
        // why stepEnemy starts at corner 1.
        query_->findStraightPath(pa, end, polys, n, corners, nullptr, nullptr, &count, 64);
        std::vector<Vector3> out;
        out.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) out.emplace_back(corners[3 * i], corners[3 * i + 1], corners[3 * i + 2]);
        return out;
    }

    // Detour's nearest polygon within the search box around `p` (2 m either side, 4 m up and
    // down). A small box is asked first: every polygon outside it ranks, by Detour's measure
    // below, at least the small box's least half-width away (less the climb for a point over
    // it), so an answer inside closer than that is the large box's too. The small box's
    // polygons come in the large one's order, so ties go the same way; a point on the mesh is
    // then found among a few polygons instead of both floors' worth.
    void nearest(Vector3 p, dtPolyRef& ref, float* point) const {
        static constexpr float kSearch[3] = {2.0f, 4.0f, 2.0f};
        static constexpr float kNear[3] = {0.5f, 1.0f, 0.5f};
        // With a climb of 0.35 this is min(0.5, 0.5, 0.65) = 0.5, so a small-box answer is kept
        // when it ranks below 0.98 * 0.25 = 0.245. A climb of 1 m or more makes reach zero or
        // negative, and the small box is skipped.
        const float reach = std::min({kNear[0], kNear[2], kNear[1] - climb_});
        ref = 0;
        if (reach > 0.0f && dtStatusSucceed(query_->findNearestPoly(&p.x, kNear, &filter_, &ref, point)) && ref &&
            rank(p, ref) < 0.98f * reach * reach)
            return;
        // Drops whatever the small box answered, so that a failed large search reads as no polygon
        // and not as a stale one.
        ref = 0;
        query_->findNearestPoly(&p.x, kSearch, &filter_, &ref, point);
    }

private:
    // How Detour's nearest-polygon search ranks a polygon for the point p: the squared height
    // above or below it less the climb when p is over it, else the squared distance.
    float rank(Vector3 p, dtPolyRef ref) const {
        float closest[3];
        bool over = false;
        query_->closestPointOnPoly(ref, &p.x, closest, &over);
        const Vector3 d = p - Vector3(closest[0], closest[1], closest[2]);
        if (!over) return glm::dot(d, d);
        // With a climb of 0.35, a point 0.5 m above the polygon ranks 0.15 * 0.15 = 0.0225 and one
        // within the climb ranks 0. A point 0.3 m off to the side ranks 0.09, with no climb taken
        // off.
        const float h = std::abs(d.y) - climb_;
        return h > 0.0f ? h * h : 0.0f;
    }

    // The polygons in Detour's own form: vertices on the grid, and for each polygon its vertex
    // indices then its neighbours (0xffff where none).
    struct Tile {
        // Vertices are stored as unsigned shorts, so 65535 steps span about 3276 m along x and z
        // and 655 m in height.
        static constexpr float cs = 0.05f, ch = 0.01f;  // grid (metres)
        int nvp = 6;
        int vertCount = 0, polyCount = 0;
        // Starts inside out, so that the first vertex replaces both corners.
        Vector3 lo{1e30f}, hi{-1e30f};
        std::vector<unsigned short> verts, polys;
    };

    static void QuantiseVertices(const std::vector<Json>& verts, Tile& t) {
        // Two passes are needed: grid numbers are unsigned and count from lo, so the lowest corner
        // must be known before any vertex is placed.
        for (const Json& v : verts) {
            t.lo = glm::min(t.lo, Vec(v));
            t.hi = glm::max(t.hi, Vec(v));
        }
        for (const Json& v : verts) {
            const Vector3 p = Vec(v) - t.lo;
            // Rounding keeps a quotient just under a whole number from losing a cell: 1.25 m from
            // lo becomes cell 25.
            t.verts.push_back(static_cast<unsigned short>(std::lround(p.x / Tile::cs)));
            t.verts.push_back(static_cast<unsigned short>(std::lround(p.y / Tile::ch)));
            t.verts.push_back(static_cast<unsigned short>(std::lround(p.z / Tile::cs)));
        }
        t.vertCount = static_cast<int>(verts.size());
    }

    // Detour walks a polygon's edges with its inside on the right seen from above: a negative
    // shoelace area over (x, z). The file's polygons are taken in that order whichever way it
    // winds them (backwards, the path corners zigzag across the mesh).
    static bool WoundBackwards(const std::vector<Json>& verts, const std::vector<Json>& idx) {
        const std::size_t count = idx.size();
        // The square (0, 0), (0, 1), (1, 1), (1, 0) in (x, z) sums to -2 and is kept as it is;
        // listed the other way it sums to +2 and is reversed. The sum is twice the area, but its
        // sign is all that counts.
        double area = 0.0;
        for (std::size_t k = 0; k < count; ++k) {
            const auto i = static_cast<std::size_t>(idx[k].number(-1));
            const auto j = static_cast<std::size_t>(idx[(k + 1) % count].number(-1));
            // Bad indices are just stepped over here; ReadPolygons reports them.
            if (i >= verts.size() || j >= verts.size()) continue;
            const Vector3 a = Vec(verts[i]), b = Vec(verts[j]);
            area += static_cast<double>(a.x) * b.z - static_cast<double>(b.x) * a.z;
        }
        return area > 0.0;
    }

    // Where a polygon's neighbour across one side is written: after its nvp vertex indices.
    static std::size_t NeighbourSlot(std::pair<int, int> polySide, int nvp) {
        // With nvp = 6, side 1 of polygon 2 is at 2 * 6 * 2 + 6 + 1 = 31: the polygon's block
        // starts at 24, its vertices fill 24 to 29 and its neighbours 30 to 35.
        const auto [poly, side] = polySide;
        return static_cast<std::size_t>(poly) * static_cast<std::size_t>(nvp) * 2 +
               static_cast<std::size_t>(nvp + side);
    }

    // Each polygon's vertices, then polygons that share an edge made neighbours.
    static bool ReadPolygons(const std::vector<Json>& verts, const std::vector<Json>& polys, Tile& t,
                             std::string& error) {
        const int nvp = t.nvp;
        t.polyCount = static_cast<int>(polys.size());
        // The 0xffff fill marks both the unused vertex slots of a polygon with fewer than nvp
        // corners and the sides without a neighbour.
        t.polys.assign(static_cast<std::size_t>(t.polyCount) * static_cast<std::size_t>(nvp) * 2,
                       static_cast<unsigned short>(0xffff));
        std::map<std::pair<int, int>, std::vector<std::pair<int, int>>> edges;  // edge -> (poly, side)
        for (int p = 0; p < t.polyCount; ++p) {
            const auto& idx = polys[static_cast<std::size_t>(p)].items();
            if (idx.size() < 3 || static_cast<int>(idx.size()) > nvp) {
                error = fmt::format("navmesh: polygon {} has {} vertices (3..{} allowed)", p, idx.size(), nvp);
                return false;
            }
            const std::size_t count = idx.size();
            // Decided once per polygon and hidden behind vertexAt: with 4 corners reversed, k = 0
            // reads entry 3. Vertices and side numbers then follow the same order.
            const bool reverse = WoundBackwards(verts, idx);
            auto vertexAt = [&](std::size_t k) {
                return static_cast<int>(idx[reverse ? count - 1 - k : k].number(-1));
            };
            for (std::size_t k = 0; k < count; ++k) {
                const int a = vertexAt(k);
                // The -1 that number() falls back on is refused here along with indices past the
                // last vertex.
                if (a < 0 || a >= t.vertCount) {
                    error = fmt::format("navmesh: polygon {} names vertex {} of {}", p, a, verts.size());
                    return false;
                }
                t.polys[static_cast<std::size_t>(p * nvp * 2) + k] = static_cast<unsigned short>(a);
                const int b = vertexAt((k + 1) % count);
                // The smaller index goes first, so two polygons that walk an edge in opposite
                // directions reach the same key: 7 to 3 and 3 to 7 both become (3, 7). The end b
                // is not checked yet, but its own turn in this loop refuses a bad one before the
                // map is read.
                edges[{std::min(a, b), std::max(a, b)}].emplace_back(p, static_cast<int>(k));
            }
        }
        for (const auto& [edge, sides] : edges) {
            // A single entry is an outer edge and stays a border. So does an edge claimed by three
            // or more polygons, where a side has no one neighbour to name.
            if (sides.size() != 2) continue;
            t.polys[NeighbourSlot(sides[0], nvp)] = static_cast<unsigned short>(sides[1].first);
            t.polys[NeighbourSlot(sides[1], nvp)] = static_cast<unsigned short>(sides[0].first);
        }
        return true;
    }

    bool createTile(const Json& navmesh, Tile& t, std::string& error) {
        // Detour's default filter passes a polygon only if it has a flag set, hence the 1. Area 0
        // keeps the filter's default cost, which is plain distance.
        std::vector<unsigned short> flags(static_cast<std::size_t>(t.polyCount), 1);
        std::vector<unsigned char> areas(static_cast<std::size_t>(t.polyCount), 0);
        dtNavMeshCreateParams params{};
        params.verts = t.verts.data();
        params.vertCount = t.vertCount;
        params.polys = t.polys.data();
        params.polyFlags = flags.data();
        params.polyAreas = areas.data();
        params.polyCount = t.polyCount;
        params.nvp = t.nvp;
        params.walkableHeight = static_cast<float>(navmesh["agent_height"].number(1.8));
        params.walkableRadius = static_cast<float>(navmesh["agent_radius"].number(0.4));
        params.walkableClimb = static_cast<float>(navmesh["step"].number(0.35));
        // Kept because nearest() and rank() must take off the same climb as Detour's own search.
        climb_ = params.walkableClimb;
        // bmin must be the lo that QuantiseVertices subtracted, since Detour turns grid numbers
        // back into metres from it. The extra metre on top gives even a flat floor a box with some
        // height.
        params.bmin[0] = t.lo.x, params.bmin[1] = t.lo.y, params.bmin[2] = t.lo.z;
        params.bmax[0] = t.hi.x, params.bmax[1] = t.hi.y + 1.0f, params.bmax[2] = t.hi.z;
        params.cs = Tile::cs;
        params.ch = Tile::ch;
        params.buildBvTree = true;
        unsigned char* data = nullptr;
        int size = 0;
        if (!dtCreateNavMeshData(&params, &data, &size)) {
            error = "navmesh: Detour refused the polygons";
            return false;
        }
        mesh_ = dtAllocNavMesh();
        // DT_TILE_FREE_DATA hands the data to the mesh once init succeeds, to be freed with it.
        // Until then it belongs to this method, so the failing branch frees it.
        if (!mesh_ || dtStatusFailed(mesh_->init(data, size, DT_TILE_FREE_DATA))) {
            dtFree(data);
            error = "navmesh: Detour could not take the tile";
            return false;
        }
        query_ = dtAllocNavMeshQuery();
        // The 2048 is how many search nodes the query may use, which bounds how far a path search
        // can spread.
        if (!query_ || dtStatusFailed(query_->init(mesh_, 2048))) {
            error = "navmesh: no path query";
            return false;
        }
        return true;
    }

    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    dtQueryFilter filter_;
    float climb_ = 0.0f;  // the tile's climb, which Detour's nearest-polygon ranking takes off
};

struct Door {
    // Owned by the scene and valid only as long as it is.
    Transform* transform = nullptr;
    Vector3 closedCentre{0.0f}, openCentre{0.0f};
    bool open = false;
};

struct Walker {
    CharacterCapsule* capsule = nullptr;
    float halfHeight = 0.9f;
    // Carried from frame to frame so that a fall speeds up; negative is downwards.
    float verticalSpeed = 0.0f;
    // The transform stands at the soles, because addWalker raises the capsule's centre by half its
    // height.
    Vector3 feet() const { return capsule->transform().position(); }
    Vector3 centre() const { return feet() + Vector3(0.0f, halfHeight, 0.0f); }
    // Horizontal speed towards `target` and gravity, with collide-and-slide.
    void step(Vector3 target, float speed, float gravity, float dt) {
        Vector3 d(target.x - feet().x, 0.0f, target.z - feet().z);
        const float len = glm::length(d);
        Vector3 v(0.0f);
        // len / dt is the speed that lands exactly on the target, so the last step does not
        // overshoot: at 60 steps a second and 4.2 m/s a full step is 0.07 m, and at 0.035 m from
        // the target the speed drops to 2.1. The length test keeps a walker already there from
        // dividing by zero.
        if (len > 1e-5f) v = d / len * std::min(speed, len / dt);
        verticalSpeed -= gravity * dt;
        v.y = verticalSpeed;
        capsule->move(v * dt);
        // Without this, a walker on the floor would go on gathering speed and leave the next ledge
        // already falling fast.
        if (capsule->isGrounded()) verticalSpeed = 0.0f;
    }
};

// The file read and checked; nothing and `error` when it is not a bench house.
std::optional<Json> ReadBenchFile(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = fmt::format("{}: cannot read the file", file.string());
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string parseError;
    std::optional<Json> doc = Json::Parse(text.str(), parseError);
    if (!doc) {
        error = fmt::format("{}: not JSON: {}", file.string(), parseError);
        return std::nullopt;
    }
    if ((*doc)["format"].string() != "bench-house/1") {
        error = fmt::format("{}: format \"{}\" is not bench-house/1", file.string(), (*doc)["format"].string());
        return std::nullopt;
    }
    // The entries sim, door_rule, ramps and windows are not demanded; BenchRules carries fallback
    // numbers for the first two.
    for (const char* key : {"static_boxes", "doors", "triggers", "items", "player", "enemy", "navmesh"})
        if (!doc->has(key)) {
            error = fmt::format("{}: no \"{}\" entry", file.string(), key);
            return std::nullopt;
        }
    return doc;
}

int LayerFor(const char* name, std::string& error) {
    const int layer = Layers::declare(name);
    // Written on failure alone, so a later success does not wipe an earlier layer's message.
    if (layer < 0) error = fmt::format("no free collision layer for {}", name);
    return layer;
}

// The collision layers of the file's rules.
struct BenchLayers {
    int world = -1, door = -1, item = -1, player = -1, enemy = -1, trigger = -1;
    // `error` must come in empty: it is the sign of failure here, and a leftover text would fail
    // the call even with all six layers declared.
    bool declare(std::string& error) {
        world = LayerFor("BenchWorld", error), door = LayerFor("BenchDoor", error);
        item = LayerFor("BenchItem", error), player = LayerFor("BenchPlayer", error);
        enemy = LayerFor("BenchEnemy", error), trigger = LayerFor("BenchTrigger", error);
        return error.empty();
    }
    // Call after declare() has succeeded, as -1 is no valid shift count. The enemy's layer is left
    // out so that its rays cannot stop on its own capsule.
    LayerMask rays() const { return (1u << world) | (1u << door) | (1u << item) | (1u << player); }
    // The walkers are stopped by the world, the doors and the items, not by each other.
    LayerMask walkers() const { return (1u << world) | (1u << door) | (1u << item); }
};

float Number(const Json& j, double fallback) { return static_cast<float>(j.number(fallback)); }

// The file's rules of motion, as numbers.
struct BenchRules {
    // Members are initialised in the order they are declared, so gravityVector must stay above
    // gravity, which reads it. A y of -9.8 gives gravity +9.8, which Walker::step subtracts; 60 Hz
    // gives a dt of about 0.0167 s.
    explicit BenchRules(const Json& d)
        : dt(1.0f / Number(d["sim"]["physics_hz"], 60)),
          gravityVector(d["sim"].has("gravity") ? Vec(d["sim"]["gravity"]) : Vector3(0.0f, -9.8f, 0.0f)),
          gravity(-gravityVector.y),
          openWithin(Number(d["door_rule"]["open_within"], 2.0)),
          closeBeyond(Number(d["door_rule"]["close_beyond"], 3.0)),
          playerSpeed(Number(d["player"]["speed"], 4.2)),
          playerArrive(Number(d["player"]["arrive_within"], 0.35)),
          giveUpAfter(static_cast<int>(d["player"]["give_up_after_frames"].number(600))),
          enemySpeed(Number(d["enemy"]["speed"], 2.0)),
          enemyArrive(Number(d["enemy"]["arrive_within"], 0.3)),
          cornerWithin(Number(d["enemy"]["corner_within"], 0.1)),
          repathEvery(static_cast<int>(d["enemy"]["repath_every_frames"].number(30))),
          rayLength(Number(d["enemy"]["rays"]["length"], 30.0)) {}
    float dt;
    Vector3 gravityVector;
    float gravity;
    float openWithin, closeBeyond;
    float playerSpeed, playerArrive;
    int giveUpAfter;
    float enemySpeed, enemyArrive, cornerWithin;
    int repathEvery;
    float rayLength;
};

// The house in one scene, and the walkers' progress through it frame by frame.
class BenchHouse {
public:
    // Keeps references, so the document, the layers and the rules must outlive the house.
    BenchHouse(const Json& d, const BenchLayers& layers, const BenchRules& rules)
        : d_(d), layers_(layers), rules_(rules) {}

    // Runs inside the engine's scene builder, which returns nothing, so a navmesh fault is kept in
    // navBuilt_ and `error` until ready() is asked.
    void build(Scene& scene, std::string& error) {
        for (const Json& box : d_["static_boxes"].items()) addBox(scene, box, layers_.world);
        for (const Json& box : d_["ramps"].items()) addBox(scene, box, layers_.world);
        for (const Json& entry : d_["doors"].items()) addDoor(scene, entry);
        // Windows become trigger volumes as well, so walkers passing through them add to the same
        // total.
        for (const char* list : {"triggers", "windows"})
            for (const Json& entry : d_[list].items()) addTrigger(scene, entry);
        for (const Json& entry : d_["items"].items()) {
            GameObject& o = addBox(scene, entry, layers_.item);
            auto& body = o.addComponent<RigidBody>();
            body.mass = Number(entry["mass"], 1);
            // The resistance and grip of real objects; each item rests on the box the file names.
            body.drag = 0.1f;
            body.angularDrag = 1.0f;
            body.friction = 1.0f;
            // The items begin at rest, so they start asleep and need no solving until something
            // disturbs them.
            body.sleep();
        }
        addWalker(scene, "Player", d_["player"], layers_.player, player_);
        addWalker(scene, "Enemy", d_["enemy"], layers_.enemy, enemy_);
        for (const Json& p : d_["player"]["waypoints_feet"].items()) route_.push_back(Vec(p));
        for (const Json& p : d_["enemy"]["patrol_feet"].items()) patrol_.push_back(Vec(p));
        navBuilt_ = nav_.build(d_["navmesh"], error);
        // Both walkers head for the second point of their list first; a list of one stays at index
        // 0.
        waypoint_ = route_.size() > 1 ? 1 : 0;
        patrolIndex_ = patrol_.size() > 1 ? 1 : 0;
        // Counts as overdue, so the first stepEnemy looks for a path at once.
        framesSincePath_ = rules_.repathEvery;
    }

    // Must be true before step(): stepPlayer indexes route_ and stepEnemy takes a remainder by
    // patrol_.size(), and neither works on an empty list. A message left by nav_.build is kept in
    // favour of the general one.
    bool ready(std::string& error) const {
        if (navBuilt_ && !route_.empty() && !patrol_.empty()) return true;
        if (error.empty()) error = "the player needs waypoints_feet and the enemy patrol_feet";
        return false;
    }

    // The file's frame order before the physics step: doors, the player, the enemy and its rays.
    void step(PhysicsWorld& physics, BenchSceneResult& r) {
        // Doors judge the walkers where they stand before this frame's move, while the rays use
        // the places they have just moved to.
        stepDoors(r);
        stepPlayer(r);
        stepEnemy(r);
        castRays(physics, r);
    }

    // Gives 0 after an empty run, where build() was not called and there are no counters.
    int triggersFired() const {
        int n = 0;
        for (const BenchTriggerCounter* c : counters_) n += c->entered;
        return n;
    }

private:
    GameObject& addBox(Scene& scene, const Json& box, int layer) {
        GameObject& o = scene.createObject(box["id"].string());
        o.setLayer(layer);
        o.transform().setPosition(Vec(box["center"]));
        if (box.has("quat_xyzw")) {
            const Json& q = box["quat_xyzw"];
            // The file lists x, y, z, w but the constructor takes w first, so entry 3 leads. The
            // fallbacks 1, 0, 0, 0 make the identity.
            o.transform().setRotation(Quaternion(Number(q[3], 1), Number(q[0], 0), Number(q[1], 0), Number(q[2], 0)));
        }
        o.addComponent<BoxCollider>().setSize(Vec(box["size"]));
        return o;
    }

    void addDoor(Scene& scene, const Json& entry) {
        const Json& closed = entry["closed"];
        GameObject& o = scene.createObject(entry["id"].string());
        o.setLayer(layers_.door);
        o.transform().setPosition(Vec(closed["center"]));
        o.addComponent<BoxCollider>().setSize(Vec(closed["size"]));
        // Kinematic, so gravity and contacts do not push the leaf; stepDoors places it.
        o.addComponent<RigidBody>().isKinematic = true;
        // Just the centre of the open pose is read: the leaf keeps its closed size and stepDoors
        // turns it by 90 degrees.
        doors_.push_back({&o.transform(), Vec(closed["center"]), Vec(entry["open"]["center"]), false});
    }

    void addTrigger(Scene& scene, const Json& entry) {
        GameObject& o = addBox(scene, entry, layers_.trigger);
        // addBox leaves a solid box, which would block the walkers' way as a wall does if it
        // stayed one.
        o.getComponent<BoxCollider>()->isTrigger = true;
        auto& counter = o.addComponent<BenchTriggerCounter>();
        counter.playerLayer = layers_.player;
        counter.enemyLayer = layers_.enemy;
        counters_.push_back(&counter);
    }

    void addWalker(Scene& scene, const char* name, const Json& entry, int layer, Walker& w) {
        GameObject& o = scene.createObject(name);
        o.setLayer(layer);
        auto& c = o.addComponent<CharacterCapsule>();
        c.setRadius(Number(entry["capsule"]["radius"], 0.4));
        c.setHeight(Number(entry["capsule"]["height"], 1.8));
        c.slopeLimit = Number(entry["max_floor_angle_deg"], 45);
        // Shares the navmesh's step, so the capsule can climb what a path leads it over.
        c.stepOffset = Number(d_["navmesh"]["step"], 0.35);
        // Must follow setHeight, as it reads the height back: 1.8 m puts the centre 0.9 m above
        // the transform, which then marks the feet.
        c.setCenter(Vector3(0.0f, c.height() * 0.5f, 0.0f));
        c.collideWith = layers_.walkers();
        o.transform().setPosition(Vec(entry["start_feet"]));
        w.capsule = &c;
        w.halfHeight = c.height() * 0.5f;
    }

    // A door opens when an agent comes near its closed leaf and closes when both are far.
    void stepDoors(BenchSceneResult& r) {
        static const Quaternion openTurn = YawRotation(90.0f);
        const Vector3 pc = player_.centre(), ec = enemy_.centre();
        for (Door& door : doors_) {
            // Measured from the closed centre even while the door is open, so the leaf's own move
            // does not change the answer.
            const float nearest = std::min(glm::distance(pc, door.closedCentre), glm::distance(ec, door.closedCentre));
            // With limits of 2 and 3 m, a walker at 1.9 opens the door, at 2.5 it stays open, and
            // it closes once the nearer walker is past 3. The gap keeps a walker standing near one
            // limit from toggling the door frame after frame.
            if (!door.open && nearest < rules_.openWithin) {
                door.open = true;
                door.transform->setPositionAndRotation(door.openCentre, openTurn);
                ++r.doorToggles;
            } else if (door.open && nearest > rules_.closeBeyond) {
                door.open = false;
                door.transform->setPositionAndRotation(door.closedCentre, kIdentityRotation);
                ++r.doorToggles;
            }
        }
    }

    // The player walks to the next waypoint of its loop.
    void stepPlayer(BenchSceneResult& r) {
        // Arrival is tested first and skips the count, so an arriving player is still within the
        // limit and only giving up adds to waypointsSkipped. With a limit of 600, the 601st frame
        // short of the waypoint gives up.
        if (HorizontalDistance(player_.feet(), route_[waypoint_]) < rules_.playerArrive ||
            ++framesOnWaypoint_ > rules_.giveUpAfter) {
            if (framesOnWaypoint_ > rules_.giveUpAfter) ++r.waypointsSkipped;
            waypoint_ = (waypoint_ + 1) % route_.size();
            framesOnWaypoint_ = 0;
        }
        player_.step(route_[waypoint_], rules_.playerSpeed, rules_.gravity, rules_.dt);
    }

    // The enemy follows the path's corners to its patrol point, finding the path again now and then.
    void stepEnemy(BenchSceneResult& r) {
        if (HorizontalDistance(enemy_.feet(), patrol_[patrolIndex_]) < rules_.enemyArrive) {
            patrolIndex_ = (patrolIndex_ + 1) % patrol_.size();
            ++r.patrolPointsReached;
            // The old path ends at the point just reached, so a new one is due in this same frame.
            framesSincePath_ = rules_.repathEvery;
        }
        // Setting the count to 1 in the frame of the search makes the interval exact: with 30, a
        // path found in frame 0 is replaced in frame 30.
        if (framesSincePath_++ >= rules_.repathEvery) {
            corners_ = nav_.path(enemy_.feet(), patrol_[patrolIndex_]);
            // Corner 0 is where the enemy already stands. An empty path leaves index 0, which the
            // tests below keep from being used.
            corner_ = corners_.size() > 1 ? 1 : 0;
            framesSincePath_ = 1;
        }
        // Can pass several close corners in one frame but stops at the last, so corner_ stays a
        // valid index.
        while (corner_ + 1 < corners_.size() &&
               HorizontalDistance(enemy_.feet(), corners_[corner_]) < rules_.cornerWithin)
            ++corner_;
        // Without a path the enemy is not stepped at all, gravity included, until a later search
        // finds one.
        if (!corners_.empty()) enemy_.step(corners_[corner_], rules_.enemySpeed, rules_.gravity, rules_.dt);
    }

    // The enemy's two rays at the player.
    void castRays(PhysicsWorld& physics, BenchSceneResult& r) {
        // With half heights of 0.9 the rays start 1.9 m above the enemy's feet and aim 0.9 and 1.6
        // m above the player's.
        const Vector3 origin = enemy_.centre() + Vector3(0.0f, 1.0f, 0.0f);
        for (Vector3 target : {player_.centre(), player_.centre() + Vector3(0.0f, 0.7f, 0.0f)}) {
            auto hit =
                physics.raycast(origin, target - origin, rules_.rayLength, layers_.rays(), QueryTriggers::Ignore);
            ++r.raycasts;
            // A wall, door or item in between is reported instead of the player, so this counts
            // clear lines of sight.
            if (hit && hit->gameObject == &player_.capsule->gameObject()) ++r.rayHitsOnPlayer;
        }
    }

    const Json& d_;
    const BenchLayers& layers_;
    const BenchRules& rules_;
    std::vector<Door> doors_;
    std::vector<BenchTriggerCounter*> counters_;
    Walker player_, enemy_;
    std::vector<Vector3> route_, patrol_;
    PolygonNavMesh nav_;
    bool navBuilt_ = false;
    std::size_t waypoint_ = 0, patrolIndex_ = 0, corner_ = 0;
    int framesOnWaypoint_ = 0, framesSincePath_ = 0;
    std::vector<Vector3> corners_;
};

// Runs the frames (the house's rules, then the physics step) and keeps their figures.
void RunFrames(BenchHouse* house, PhysicsWorld& physics, float dt, BenchSceneResult& r) {
    std::vector<double> frameMs, physicsMs;
    // Reserved up front so that growing the lists does not land inside a timed frame.
    frameMs.reserve(static_cast<std::size_t>(r.frames));
    physicsMs.reserve(static_cast<std::size_t>(r.frames));
    for (int frame = 0; frame < r.frames; ++frame) {
        const auto frameStart = Clock::now();
        // Null on an empty run, which leaves the physics step and the loop itself as the baseline.
        if (house) house->step(physics, r);
        const auto physicsStart = Clock::now();
        physics.physicsStep(dt);
        // This span lies inside the frame's, so the frame figures cover the house's step and the
        // physics together.
        physicsMs.push_back(MsSince(physicsStart));
        frameMs.push_back(MsSince(frameStart));
    }
    r.msPerFrame = Median(frameMs);
    r.meanMsPerFrame = frameMs.empty()
                           ? 0.0
                           : std::accumulate(frameMs.begin(), frameMs.end(), 0.0) / static_cast<double>(frameMs.size());
    r.p99MsPerFrame = Percentile(frameMs, 0.99);
    r.physicsMsPerFrame = Median(physicsMs);
}

}  // namespace

std::optional<BenchSceneResult> RunBenchScene(const BenchSceneOptions& options, std::string& error) {
    const std::optional<Json> doc = ReadBenchFile(options.file, error);
    if (!doc) return std::nullopt;
    BenchLayers layers;
    if (!layers.declare(error)) return std::nullopt;
    const BenchRules rules(*doc);
    BenchSceneResult r;
    // A positive option wins over the file's number. With neither, 6000 frames make 100 seconds at
    // 60 Hz.
    r.frames = options.frames > 0 ? options.frames : static_cast<int>((*doc)["sim"]["frames"].number(6000));

    EngineOptions engineOptions;
    engineOptions.headless = true;
    Engine engine(engineOptions);
    // Declared after the engine and so destroyed before it, as it points into the engine's scene.
    BenchHouse house(*doc, layers, rules);
    const auto buildStart = Clock::now();
    // This only registers the builder; loadSceneNow runs it, while the locals it captures by
    // reference are still alive.
    engine.setSceneBuilder("BenchHouse", [&](Scene& scene) {
        scene.system<PhysicsWorld>().setGravity(rules.gravityVector);
        scene.system<PhysicsWorld>().queriesHitTriggers = false;
        if (!options.empty) house.build(scene, error);
    });
    engine.loadSceneNow("BenchHouse");
    Scene& scene = engine.activeScene();
    PhysicsWorld& physics = scene.system<PhysicsWorld>();
    // Hands the new objects' poses to physics now, so that this cost falls in buildMs and not in
    // the first frame.
    physics.syncTransforms();
    r.buildMs = MsSince(buildStart);
    if (!options.empty && !house.ready(error)) {
        error = fmt::format("{}: {}", options.file.string(), error);
        return std::nullopt;
    }

    RunFrames(options.empty ? nullptr : &house, physics, rules.dt, r);
    r.triggersFired = house.triggersFired();
    // Recast on the same boxes: the navigation mesh is baked from the static solid colliders,
    // which leaves out the doors, items, triggers and capsules.
    if (!options.empty) {
        const auto bakeStart = Clock::now();
        // Runs after the frames, so the bake does not disturb their times.
        r.recastBakeWalkable = scene.system<NavMesh>().rebuild();
        r.recastBakeMs = MsSince(bakeStart);
    }
    return r;
}

// An empty run prints the second line too, with 0.00 for the bake and walkable=no.
void PrintBenchScene(const BenchSceneResult& r, std::ostream& out) {
    out << fmt::format(
        "frames={} ms_per_frame={:.4f} mean_ms_per_frame={:.4f} physics_ms_per_frame={:.4f} raycasts={} "
        "triggers_fired={} door_toggles={} build_ms={:.2f}\n",
        r.frames, r.msPerFrame, r.meanMsPerFrame, r.physicsMsPerFrame, r.raycasts, r.triggersFired, r.doorToggles,
        r.buildMs);
    out << fmt::format(
        "recast_bake_ms={:.2f} walkable={} p99_ms_per_frame={:.4f} ray_hits_on_player={} "
        "patrol_points_reached={} waypoints_skipped={}\n",
        r.recastBakeMs, r.recastBakeWalkable ? "yes" : "no", r.p99MsPerFrame, r.rayHitsOnPlayer, r.patrolPointsReached,
        r.waypointsSkipped);
}

// Faults go to `err` and the report to `out`, so a failed run writes nothing to `out`.
int RunBenchSceneCommand(const BenchSceneOptions& options, std::ostream& out, std::ostream& err) {
    std::string error;
    const auto result = RunBenchScene(options, error);
    if (!result) {
        err << "hushhouse: " << error << "\n";
        return 1;
    }
    PrintBenchScene(*result, out);
    return 0;
}

}  // namespace hh
