#include "scenes/LevelScene.h"

#include <algorithm>
#include <cmath>

#include "house/DoorSwing.h"
#include "house/EnemyControl.h"
#include "house/EnemyFigure.h"
#include "house/EnemyPose.h"
#include "menu/ComfortOptions.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/ClipSynth.h"
#include "platform/core/Layers.h"
#include "platform/nav/Navigation.h"
#include "platform/physics/CharacterCapsule.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Texture.h"
#include "scenes/HouseDressing.h"
#include "scenes/SceneKit.h"

namespace hh {
namespace {

// Sizes of the house (metres).
constexpr float kSlab = 0.2f;  // floor and ceiling thickness
// Clear height of a doorway: above the capsule lifted by its step-up (1.82 m + 0.3 m), or the
// lintel stops the player in every doorway.
constexpr float kDoorHeight = 2.25f;
// Depth of the enemy's doorway volume across the door's plane, in cells of the wall's thickness.
constexpr float kDoorwayDepth = 0.5f;
constexpr float kSillHeight = 0.9f;  // window sill above the floor
constexpr float kWindowTop = 2.1f;   // window lintel above the floor
constexpr float kMaxRise = 0.28f;    // highest stair step (the capsule climbs 0.3)
// The player's pivot is at its feet, like the enemy's: the enemy's sight ray runs from a metre
// above its own pivot towards the player's, so it crosses the player a metre above the player's
// pivot, which is inside the body only when the pivot is low.
constexpr float kPlayerPivot = 0.02f;   // feet just above the floor
constexpr float kCapsuleMiddle = 0.9f;  // above the pivot: half the capsule's height
constexpr float kEyeAbovePivot = 1.6f;
// Map camera above the player: low enough that the house stays nearer than the fog (which
// starts at 6 m) and the map is not a black square.
constexpr float kMapHeight = 5.0f;
// Things lying about: friction of wood, glass or tin on boards, and the resistance that stops a
// round one rolling across the house.
constexpr float kItemFriction = 1.2f;
constexpr float kItemRollingFriction = 0.05f;
// The player's and the hiding views leave out the map's markers.
const LayerMask kWorldViewMask = Layers::kAll & ~Layers::mask({"Map"});

const Color kWallColor{0.50f, 0.47f, 0.42f, 1.0f};
const Color kFloorColor{0.33f, 0.24f, 0.17f, 1.0f};
const Color kGroundColor{0.16f, 0.20f, 0.13f, 1.0f};
const Color kCeilingColor{0.58f, 0.57f, 0.54f, 1.0f};
const Color kStairColor{0.40f, 0.29f, 0.19f, 1.0f};
const Color kDoorColor{0.36f, 0.22f, 0.12f, 1.0f};

Color ToColor(glm::vec3 c, float a = 1.0f) { return {c.x, c.y, c.z, a}; }

Vector3 DirOf(Dir d) {
    switch (d) {
        case Dir::North: return {0, 0, -1};
        case Dir::East: return {1, 0, 0};
        case Dir::South: return {0, 0, 1};
        default: return {-1, 0, 0};
    }
}
float YawOfDir(Dir d) { return 90.0f * static_cast<float>(static_cast<int>(d)); }

bool IsIndoor(CellKind k) {
    return k == CellKind::Floor || k == CellKind::Wall || k == CellKind::Door || k == CellKind::LockedDoor ||
           k == CellKind::Bed || k == CellKind::Window || k == CellKind::Stairs;
}
bool IsWalkable(CellKind k) {
    return k == CellKind::Floor || k == CellKind::Outside || k == CellKind::Door || k == CellKind::LockedDoor ||
           k == CellKind::Bed;
}

class HouseBuilder {
public:
    HouseBuilder(Scene& scene, const LevelDescription& level)
        : scene_(scene), level_(level), plan_(*level.plan), cell_(plan_.cellSize), height_(plan_.floorHeight) {}

    void build() {
        house_ = &scene_.createObject("House");
        for (int f = 0; f < plan_.floorCount(); ++f) {
            buildSlabs(f);
            buildWalls(f);
            buildFloorMarkers(f);
        }
        buildYard();
        for (auto& s : plan_.stairs) buildStairs(s);
        const auto locked = level_.lockedDoors();
        for (int f = 0; f < plan_.floorCount(); ++f)
            for (int y = 0; y < plan_.depth; ++y)
                for (int x = 0; x < plan_.width; ++x) {
                    CellPos p{f, x, y};
                    const auto& c = plan_.at(p);
                    if (c.kind == CellKind::Door || c.kind == CellKind::LockedDoor)
                        buildDoor(p, c, std::find(locked.begin(), locked.end(), p) != locked.end());
                    else if (c.kind == CellKind::Window) buildWindow(p, c);
                }
        for (int index : level_.beds) buildBed(plan_.beds[static_cast<size_t>(index)]);
    }

private:
    float base(int floor) const { return static_cast<float>(floor) * height_; }
    Vector3 cellCentre(CellPos p) const { return plan_.centre(p); }

    // Calls fn(x0, x1) for each run of cells in row y of floor f that match `pick`.
    template <class Pick, class Fn>
    void forRuns(int f, int y, Pick pick, Fn fn) const {
        int x = 0;
        while (x < plan_.width) {
            if (!pick(CellPos{f, x, y})) {
                ++x;
                continue;
            }
            int end = x;
            while (end + 1 < plan_.width && pick(CellPos{f, end + 1, y})) ++end;
            fn(x, end);
            x = end + 1;
        }
    }

    GameObject& staticBox(std::string name, Vector3 centre, Vector3 size, Color color, bool collide = true) {
        GameObject& go = MakeObject(scene_, std::move(name), house_, centre);
        AddBoxLook(go, size, color, true);
        if (collide) AddBoxCollider(go, size);
        return go;
    }

    Vector3 runCentre(int f, int y, int x0, int x1, float yCentre) const {
        const float cx = (static_cast<float>(x0 + x1) * 0.5f + 0.5f) * cell_;
        const float cz = (static_cast<float>(y) + 0.5f) * cell_;
        (void)f;
        return {cx, yCentre, cz};
    }
    float runLength(int x0, int x1) const { return static_cast<float>(x1 - x0 + 1) * cell_; }

    void buildSlabs(int f) {
        const bool top = f + 1 == plan_.floorCount();
        for (int y = 0; y < plan_.depth; ++y) {
            forRuns(
                f, y,
                [&](CellPos p) {
                    auto k = plan_.at(p).kind;
                    return IsIndoor(k);
                },
                [&](int x0, int x1) {
                    staticBox("Floor", runCentre(f, y, x0, x1, base(f) - kSlab * 0.5f),
                              {runLength(x0, x1), kSlab, cell_}, kFloorColor);
                });
            forRuns(
                f, y, [&](CellPos p) { return plan_.at(p).kind == CellKind::Outside; },
                [&](int x0, int x1) {
                    staticBox("Ground", runCentre(f, y, x0, x1, base(f) - kSlab * 0.5f),
                              {runLength(x0, x1), kSlab, cell_}, kGroundColor);
                });
            // A ceiling where nothing of the floor above closes the room.
            forRuns(
                f, y,
                [&](CellPos p) {
                    auto k = plan_.at(p).kind;
                    if (!IsIndoor(k) || k == CellKind::Stairs) return false;
                    if (top) return true;
                    auto above = plan_.at(CellPos{f + 1, p.x, p.y}).kind;
                    return above == CellKind::Empty || above == CellKind::Outside;
                },
                [&](int x0, int x1) {
                    staticBox("Ceiling", runCentre(f, y, x0, x1, base(f + 1) - kSlab * 0.5f),
                              {runLength(x0, x1), kSlab, cell_}, kCeilingColor);
                });
        }
    }

    void buildWalls(int f) {
        for (int y = 0; y < plan_.depth; ++y) {
            forRuns(
                f, y, [&](CellPos p) { return plan_.at(p).kind == CellKind::Wall; },
                [&](int x0, int x1) {
                    staticBox("Wall", runCentre(f, y, x0, x1, base(f) + height_ * 0.5f),
                              {runLength(x0, x1), height_, cell_}, kWallColor);
                });
        }
    }

    // Ground beyond the plan's edge with a fence round it, so that the way along the house is
    // as wide outside the grid as in it and nobody walks off the world.
    void buildYard() {
        constexpr float margin = 3.0f, fence = 1.4f;
        const float w = static_cast<float>(plan_.width) * cell_, d = static_cast<float>(plan_.depth) * cell_;
        const float y = -kSlab * 0.5f;
        staticBox("Yard", {w * 0.5f, y, -margin * 0.5f}, {w + 2 * margin, kSlab, margin}, kGroundColor);
        staticBox("Yard", {w * 0.5f, y, d + margin * 0.5f}, {w + 2 * margin, kSlab, margin}, kGroundColor);
        staticBox("Yard", {-margin * 0.5f, y, d * 0.5f}, {margin, kSlab, d}, kGroundColor);
        staticBox("Yard", {w + margin * 0.5f, y, d * 0.5f}, {margin, kSlab, d}, kGroundColor);
        const Color fenceColor{0.22f, 0.18f, 0.14f, 1.0f};
        staticBox("Fence", {w * 0.5f, fence * 0.5f, -margin}, {w + 2 * margin, fence, 0.1f}, fenceColor);
        staticBox("Fence", {w * 0.5f, fence * 0.5f, d + margin}, {w + 2 * margin, fence, 0.1f}, fenceColor);
        staticBox("Fence", {-margin, fence * 0.5f, d * 0.5f}, {0.1f, fence, d + 2 * margin}, fenceColor);
        staticBox("Fence", {w + margin, fence * 0.5f, d * 0.5f}, {0.1f, fence, d + 2 * margin}, fenceColor);
    }

    void buildFloorMarkers(int f) {
        for (int y = 0; y < plan_.depth; ++y)
            forRuns(
                f, y, [&](CellPos p) { return IsWalkable(plan_.at(p).kind); },
                [&](int x0, int x1) {
                    GameObject& go =
                        MakeObject(scene_, "FloorMarker", house_, runCentre(f, y, x0, x1, base(f) + 0.25f));
                    go.setLayer(Layers::kIgnoreRaycast);
                    AddBoxCollider(go, {runLength(x0, x1), 0.5f, cell_}, Vector3(0.0f), true);
                    AddComponent(go, "CurFloorScript", {{"floor", FieldValue(f + 1)}});
                });
    }

    void buildStairs(const Staircase& s) {
        const int steps = static_cast<int>(std::ceil(height_ / kMaxRise));
        const float rise = height_ / static_cast<float>(steps);
        const float run = static_cast<float>(s.length) * cell_;
        const float tread = run / static_cast<float>(steps);
        const Vector3 along = DirOf(s.climb);
        const Vector3 across = {std::abs(along.z), 0.0f, std::abs(along.x)};
        Vector3 start = cellCentre(s.bottom) - along * (cell_ * 0.5f);
        for (int i = 0; i < steps; ++i) {
            const float top = rise * static_cast<float>(i + 1);
            Vector3 c = start + along * (tread * (static_cast<float>(i) + 0.5f));
            c.y = base(s.bottom.floor) + top * 0.5f;
            Vector3 size = across * cell_ + glm::abs(along) * tread;
            size.y = top;
            staticBox("Step", c, size, kStairColor);
        }
    }

    void buildDoor(CellPos p, const PlanCell& cell, bool locked) {
        const Vector3 c = cellCentre(p);
        const bool northSouth = cell.axis == Axis::NorthSouth;
        // Lintel over the doorway.
        staticBox("Lintel", {c.x, base(p.floor) + (kDoorHeight + height_) * 0.5f, c.z},
                  {cell_, height_ - kDoorHeight, cell_}, kWallColor);
        GameObject& doorway = MakeObject(scene_, "Doorway", house_, c);
        doorway.setLayer(Layers::kIgnoreRaycast);
        // Thin along the way through: the enemy walking past along the wall, its reach a body's
        // width from the door's plane, stays out of it; only stepping into the doorway opens it.
        const float depth = kDoorwayDepth * cell_;
        const Vector3 span = northSouth ? Vector3{cell_, 2.2f, depth} : Vector3{depth, 2.2f, cell_};
        AddBoxCollider(doorway, span, {0.0f, 1.1f, 0.0f}, true);
        AddComponent(doorway, "EnemyOpenDoor");

        // The hinge at one jamb; the leaf reaches across the doorway along the hinge's +x.
        const Vector3 hingeLocal = northSouth ? Vector3{-cell_ * 0.5f, 0, 0} : Vector3{0, 0, -cell_ * 0.5f};
        GameObject& door =
            MakeObject(scene_, "Door", &doorway, hingeLocal, northSouth ? kIdentityRotation : YawRotation(90.0f));
        door.setTag("Door");
        door.setLayer(Layers::nameToLayer("DoorMainLayer"));
        const float leaf = cell_ - 0.06f;
        door.addComponent<Animator>();
        auto& swing = door.addComponent<DoorSwing>();
        swing.openAngle = 100.0f;
        swing.swingSign = (p.x + p.y) % 2 == 0 ? 1.0f : -1.0f;
        auto& body = door.addComponent<RigidBody>();
        body.isKinematic = true;
        body.useGravity = false;
        AddBoxCollider(door, {leaf, kDoorHeight - 0.02f, 0.07f}, {leaf * 0.5f + 0.03f, kDoorHeight * 0.5f, 0.0f});
        AddComponent(door, "DoorContrScript", {{"isUnlocked", FieldValue(!locked)}});
        GameObject& leafLook = MakeObject(scene_, "Leaf", &door, {leaf * 0.5f + 0.03f, kDoorHeight * 0.5f, 0.0f});
        AddBoxLook(leafLook, {leaf, kDoorHeight - 0.02f, 0.06f}, kDoorColor, false);
        GameObject& knob = MakeObject(scene_, "Knob", &door, {leaf - 0.1f, 1.0f, 0.0f});
        AddBoxLook(knob, {0.06f, 0.06f, 0.14f}, {0.7f, 0.6f, 0.3f, 1.0f}, false);
        if (locked) {
            GameObject& lock = MakeObject(scene_, "Padlock", &door, {leaf - 0.12f, 1.15f, 0.0f});
            lock.setTag("Lock");
            lock.setLayer(Layers::nameToLayer("LockLayer"));
            auto& lb = lock.addComponent<RigidBody>();
            lb.isKinematic = true;
            lb.mass = 0.5f;
            AddBoxLook(lock, {0.14f, 0.18f, 0.2f}, {0.75f, 0.62f, 0.2f, 1.0f}, false);
            // The aim's target is larger than the look, so that the centre of a phone's screen
            // finds the padlock without pixel hunting.
            AddBoxCollider(lock, {0.3f, 0.4f, 0.36f});
            AddComponent(lock, "LockControl");
        }
    }

    void buildWindow(CellPos p, const PlanCell& cell) {
        const Vector3 c = cellCentre(p);
        const float b = base(p.floor);
        staticBox("Sill", {c.x, b + kSillHeight * 0.5f, c.z}, {cell_, kSillHeight, cell_}, kWallColor);
        staticBox("WindowTop", {c.x, b + (kWindowTop + height_) * 0.5f, c.z}, {cell_, height_ - kWindowTop, cell_},
                  kWallColor);
        const bool northSouth = cell.axis == Axis::NorthSouth;  // looking north-south: the pane spans x
        const float paneHeight = kWindowTop - kSillHeight;
        auto flat = [&](float across, float thick) {
            return northSouth ? Vector3{across, paneHeight, thick} : Vector3{thick, paneHeight, across};
        };
        GameObject& window = MakeObject(scene_, "Window", house_, {c.x, b + kSillHeight + paneHeight * 0.5f, c.z});
        window.setLayer(Layers::kIgnoreRaycast);
        AddBoxCollider(window, flat(cell_, 0.5f), Vector3(0.0f), true);
        GameObject& glass = MakeObject(scene_, "Glass", &window);
        glass.setLayer(Layers::kIgnoreRaycast);
        AddBoxLook(glass, flat(cell_, 0.03f), {0.55f, 0.7f, 0.8f, 0.35f}, true);
        AddBoxCollider(glass, flat(cell_, 0.05f));
        GameObject& shards = MakeObject(scene_, "Shards", &window);
        for (int i = 0; i < 5; ++i) {
            const float t = static_cast<float>(i) - 2.0f;
            const Vector3 offset = northSouth ? Vector3{t * 0.18f, 0, (i % 2 ? 0.35f : -0.35f)}
                                              : Vector3{(i % 2 ? 0.35f : -0.35f), 0, t * 0.18f};
            GameObject& shard =
                MakeObject(scene_, "Shard", &shards, offset + Vector3{0, -(kSillHeight + paneHeight * 0.5f) + 0.01f, 0},
                           YawRotation(37.0f * static_cast<float>(i)));
            AddBoxLook(shard, {0.16f, 0.01f, 0.1f}, {0.6f, 0.75f, 0.85f, 0.6f}, false);
        }
        shards.setActive(false);
        AddComponent(window, "BreakGlassScript", {{"breakClip", FieldValue(AssetPtr(GameSounds().glassBreak))}});
    }

    // What the hiding view looks out past: the slats of the bed's underside overhead and the
    // blanket's ragged edge hanging over the side it faces. Fixed to the bed, so they stay as
    // the view turns, and seen from the room too.
    void frameHidingView(GameObject& bed, Quaternion facing, Vector3 footprint, Vector3 open) {
        const float reach = 0.5f * (std::abs(open.x) > 0.5f ? footprint.x : footprint.z);
        const float width = std::abs(open.x) > 0.5f ? footprint.z : footprint.x;
        const Color wood{0.16f, 0.11f, 0.07f, 1.0f}, linen{0.42f, 0.38f, 0.36f, 1.0f};
        for (float along = -reach + 0.12f; along < reach - 0.05f; along += 0.2f)
            AddBoxLook(MakeObject(scene_, "Slat", &bed, facing * Vector3{0.0f, 0.33f, -along}, facing),
                       {width, 0.025f, 0.08f}, wood, true);
        // A ragged hem: each strip hangs its own length, from a fixed pattern so every bed differs.
        int strip = 0;
        for (float across = -0.5f * width + 0.06f; across < 0.5f * width; across += 0.12f, ++strip) {
            const float drop = 0.02f + 0.015f * static_cast<float>((strip * 7 + static_cast<int>(width * 10.0f)) % 5);
            AddBoxLook(MakeObject(scene_, "BlanketEdge", &bed,
                                  facing * Vector3{across, 0.45f - 0.5f * (0.1f + drop), -(reach + 0.015f)}, facing),
                       {0.125f, 0.1f + drop, 0.015f}, linen, true);
        }
    }

    void buildBed(const Bed& bed) {
        Vector3 c{0.0f};
        for (auto& p : bed.cells) c += cellCentre(p);
        c /= static_cast<float>(bed.cells.size());
        const bool longX = bed.cells.size() > 1 && bed.axis == Axis::EastWest;
        const bool longZ = bed.cells.size() > 1 && bed.axis == Axis::NorthSouth;
        const Vector3 footprint{(longX ? 2.0f : 1.0f) * cell_ - 0.1f, 0.0f, (longZ ? 2.0f : 1.0f) * cell_ - 0.1f};
        // The hiding view looks out on the side where the room is.
        Dir open = Dir::South;
        for (Dir d : {Dir::South, Dir::East, Dir::West, Dir::North}) {
            bool found = false;
            for (auto& p : bed.cells) {
                const Vector3 v = DirOf(d);
                CellPos n{p.floor, p.x + static_cast<int>(v.x), p.y + static_cast<int>(v.z)};
                const auto k = plan_.at(n).kind;
                if ((k == CellKind::Floor || k == CellKind::Outside) && plan_.bedAt(n) < 0) found = true;
            }
            if (found) {
                open = d;
                break;
            }
        }
        GameObject& hide = MakeObject(scene_, "Bed", house_, c);
        hide.setLayer(Layers::kIgnoreRaycast);
        AddBoxCollider(hide, footprint + Vector3{1.3f, 2.0f, 1.3f}, {0.0f, 1.0f, 0.0f}, true);
        GameObject& view = MakeObject(scene_, "HidingView", &hide, {0.0f, 0.18f, 0.0f}, YawRotation(YawOfDir(open)));
        auto& cam = view.addComponent<Camera>();
        cam.fieldOfView = 75.0f;
        cam.nearClip = 0.05f;
        cam.depth = 1.0f;
        cam.cullingMask = kWorldViewMask;
        view.setActive(false);
        AddComponent(hide, "HidingCam", {{"hideCameraObject", ObjectValue(&view)}});
        frameHidingView(hide, YawRotation(YawOfDir(open)), footprint, DirOf(open));

        GameObject& frame = MakeObject(scene_, "BedFrame", house_, {c.x, c.y + 0.45f, c.z});
        AddBoxLook(frame, {footprint.x, 0.2f, footprint.z}, {0.3f, 0.2f, 0.14f, 1.0f}, true);
        AddBoxCollider(frame, {footprint.x, 0.2f, footprint.z});
        staticBox("Mattress", {c.x, c.y + 0.62f, c.z}, {footprint.x - 0.06f, 0.14f, footprint.z - 0.06f},
                  {0.62f, 0.6f, 0.56f, 1.0f}, false);
        for (int i = 0; i < 4; ++i) {
            const float sx = (i & 1 ? 0.5f : -0.5f) * (footprint.x - 0.1f);
            const float sz = (i & 2 ? 0.5f : -0.5f) * (footprint.z - 0.1f);
            staticBox("BedLeg", {c.x + sx, c.y + 0.175f, c.z + sz}, {0.07f, 0.35f, 0.07f}, {0.3f, 0.2f, 0.14f, 1.0f},
                      false);
        }
    }

    Scene& scene_;
    const LevelDescription& level_;
    const HousePlan& plan_;
    float cell_;
    float height_;
    GameObject* house_ = nullptr;
};

// A visible prop of a placement's kind, centred at `local` under `parent`.
GameObject& MakeProp(Scene& scene, std::string name, GameObject* parent, const Placement& p, bool emissive = false) {
    GameObject& go = MakeObject(scene, std::move(name), parent, {0.0f, p.size.y * 0.5f, 0.0f});
    auto& r = AddBoxLook(go, p.size, ToColor(p.colour), false, emissive);
    const std::string& k = p.kind;
    if (k == "apple" || k == "orange" || k == "bread" || k == "ball") r.shape = MeshShape::Sphere;
    else if (k == "bottle" || k == "can" || k == "vase" || k == "candle") r.shape = MeshShape::Cylinder;
    return go;
}

// The scene object of a placement: at its cell, facing its way, holding a prop.
GameObject& PlaceObject(Scene& scene, std::string name, const HousePlan& plan, const Placement& p, GameObject* parent) {
    return MakeObject(scene, std::move(name), parent, PlacementPosition(plan, p), YawRotation(p.facing));
}

// A trigger volume the player collects or stands in, recognised by its name.
GameObject& MakeTrigger(Scene& scene, const std::string& name, const HousePlan& plan, const Placement& p,
                        GameObject* parent, Vector3 size, bool glow) {
    GameObject& go = PlaceObject(scene, name, plan, p, parent);
    go.setLayer(Layers::kIgnoreRaycast);
    AddBoxCollider(go, size, {0.0f, size.y * 0.5f, 0.0f}, true);
    MakeProp(scene, name + "Look", &go, p, glow);
    return go;
}

GameObject& MakePickable(Scene& scene, const std::string& name, const HousePlan& plan, const Placement& p,
                         GameObject* parent) {
    GameObject& go = PlaceObject(scene, name, plan, p, parent);
    go.transform().setLocalPosition(go.transform().localPosition() + Vector3{0.0f, p.size.y * 0.5f + 0.02f, 0.0f});
    go.setTag("Pick");
    go.setLayer(Layers::nameToLayer("Item"));
    auto& body = go.addComponent<RigidBody>();
    body.mass = 1.0f;
    body.drag = 0.05f;
    // A thrown item stops at walls, floors and doors, not at the characters (it must fly into
    // the enemy's reach to stun it), and comes to rest within a few metres of where it lands.
    body.continuousCollision = true;
    body.continuousCollisionLayers = Layers::kAll & ~Layers::mask({"Enemy", "Player"});
    body.friction = kItemFriction;
    body.rollingFriction = kItemRollingFriction;
    AddBoxCollider(go, p.size);
    auto& r = AddBoxLook(go, p.size, ToColor(p.colour), false);
    if (p.kind == "bottle" || p.kind == "can" || p.kind == "vase") r.shape = MeshShape::Cylinder;
    return go;
}

std::string Capitalised(std::string s, const char* fallback) {
    if (s.empty()) s = fallback;
    s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return s;
}

}  // namespace

Vector3 PlacementPosition(const HousePlan& plan, const Placement& p) {
    return plan.centre(p.cell) + Vector3{0.0f, p.lift, 0.0f};
}

namespace {

void SetDayLook(Scene& scene) {
    auto& look = scene.system<RenderSettings>();
    look.ambientColor = {0.07f, 0.07f, 0.09f, 1.0f};
    look.fog = true;
    look.fogColor = {0.01f, 0.01f, 0.015f, 1.0f};
    look.fogStart = 6.0f;
    look.fogEnd = 24.0f;
}

void BuildLamps(Scene& scene, const LevelDescription& level) {
    const HousePlan& plan = *level.plan;
    GameObject& lamps = scene.createObject("Lamps");
    for (auto& l : level.lights) {
        GameObject& lamp =
            MakeObject(scene, "Lamp", &lamps,
                       plan.centre(l.cell) + Vector3{0.0f, plan.floorHeight - 0.45f - kSlab + l.lift, 0.0f});
        auto& light = lamp.addComponent<Light>();
        light.range = l.range;
        light.intensity = l.intensity;
        light.color = {1.0f, 0.82f, 0.6f, 1.0f};
        auto& bulb = AddBoxLook(lamp, {0.22f, 0.22f, 0.22f}, {1.0f, 0.85f, 0.6f, 1.0f}, true, true);
        bulb.shape = MeshShape::Sphere;
    }
}

Light& AddGlow(Scene& scene, const char* name, GameObject& parent, float height, Color color, float range,
               float intensity = 1.0f) {
    auto& light = MakeObject(scene, name, &parent, {0.0f, height, 0.0f}).addComponent<Light>();
    light.color = color;
    light.range = range;
    light.intensity = intensity;
    return light;
}

// The objects the player's task sequences show or switch off; null where the level has none.
struct TaskObjects {
    GameObject* activation = nullptr;
    GameObject* toDisActivate = nullptr;
    GameObject* finale = nullptr;
};

// Keys, food, items to throw, loot, task items and places, and the way home.
void BuildCollectables(Scene& scene, const LevelDescription& level, GameObject& things) {
    const HousePlan& plan = *level.plan;
    const Vector3 small{0.9f, 1.6f, 0.9f};
    for (auto& k : level.keys) MakeTrigger(scene, "Key", plan, k, &things, small, true);
    for (auto& f : level.food) MakeTrigger(scene, "Food", plan, f, &things, small, false);
    for (auto& t : level.throwables) MakePickable(scene, Capitalised(t.kind, "item"), plan, t, &things);
    if (level.loot) MakeTrigger(scene, "Loot", plan, *level.loot, &things, small, true);
    if (level.itemForDisactivate)
        MakeTrigger(scene, "ItemForDisactivate", plan, *level.itemForDisactivate, &things, small, true);
    if (level.itemForActivate) MakePickable(scene, "ItemForActivate", plan, *level.itemForActivate, &things);
    const Vector3 place{1.6f, 2.0f, 1.6f};
    if (level.activatePlace) MakeTrigger(scene, "ActivateObj", plan, *level.activatePlace, &things, place, true);
    if (level.deactivatePlace) MakeTrigger(scene, "DisActivateObj", plan, *level.deactivatePlace, &things, place, true);
    if (level.home) {
        GameObject& home = MakeTrigger(scene, "Home", plan, *level.home, &things, {1.2f, 2.2f, 1.2f}, true);
        AddGlow(scene, "HomeLight", home, 1.5f, {0.5f, 1.0f, 0.6f, 1.0f}, 5.0f);
    }
}

TaskObjects BuildTaskObjects(Scene& scene, const LevelDescription& level, GameObject& things) {
    const HousePlan& plan = *level.plan;
    TaskObjects out;
    if (level.activationObject) {
        out.activation = &PlaceObject(scene, "ActivationObject", plan, *level.activationObject, &things);
        MakeProp(scene, "Look", out.activation, *level.activationObject, true);
        AddGlow(scene, "Glow", *out.activation, 1.0f, ToColor(level.activationObject->colour), 5.0f, 1.5f);
    }
    if (level.objectToDisActivate) {
        const Placement& p = *level.objectToDisActivate;
        GameObject& device = PlaceObject(scene, "DeactivationObject", plan, p, &things);
        MakeProp(scene, "Body", &device, p);
        out.toDisActivate = &MakeObject(scene, "Running", &device, {0.0f, p.size.y + 0.05f, 0.0f});
        AddBoxLook(*out.toDisActivate, {p.size.x * 0.8f, 0.04f, p.size.z * 0.8f}, {1.0f, 0.35f, 0.1f, 1.0f}, false,
                   true);
        AddGlow(scene, "Glow", *out.toDisActivate, 0.3f, {1.0f, 0.45f, 0.2f, 1.0f}, 4.0f, 1.4f);
    }
    if (level.finalSceneObject) {
        out.finale = &PlaceObject(scene, "FinalSceneObject", plan, *level.finalSceneObject, &things);
        MakeProp(scene, "Look", out.finale, *level.finalSceneObject, true);
        AddGlow(scene, "Glow", *out.finale, 1.5f, ToColor(level.finalSceneObject->colour), 10.0f, 2.0f);
        out.finale->setActive(false);
    }
    return out;
}

// The player's body, eye (camera and torch) and hand.
GameObject& BuildPlayerBody(Scene& scene, Vector3 start, float facing) {
    GameObject& player = MakeObject(scene, "Player", nullptr, start, YawRotation(facing));
    player.setTag("Player");
    player.setLayer(Layers::nameToLayer("Player"));
    auto& capsule = player.addComponent<CharacterCapsule>();
    capsule.setRadius(0.35f);
    capsule.setHeight(1.8f);
    capsule.setCenter({0.0f, kCapsuleMiddle, 0.0f});
    capsule.stepOffset = 0.3f;
    player.addComponent<AudioSource>();
    GameObject& eye = MakeObject(scene, "MainCamera", &player, {0.0f, kEyeAbovePivot, 0.0f});
    eye.setTag("MainCamera");
    auto& camera = eye.addComponent<Camera>();
    camera.fieldOfView = SettingsKeys::FieldOfView.absent;
    camera.nearClip = 0.05f;
    camera.farClip = 60.0f;
    camera.cullingMask = kWorldViewMask;
    auto& torch = eye.addComponent<Light>();
    torch.kind = LightType::Spot;
    torch.spotAngle = 55.0f;
    torch.range = 14.0f;
    torch.intensity = 1.3f;
    torch.color = {1.0f, 0.95f, 0.85f, 1.0f};
    MakeObject(scene, "HandAnchor", &eye, {0.28f, -0.26f, -0.55f});
    return player;
}

// The day's music under the player, and the controller with its sounds and tuning.
void AddPlayerController(Scene& scene, GameObject& player, const TaskObjects& task) {
    const SynthSounds& sounds = GameSounds();
    GameObject& music = MakeObject(scene, "Music", &player);
    music.addComponent<AudioSource>().loop = true;
    AddComponent(music, "SoundContr",
                 {{"musicClip", FieldValue(AssetPtr(sounds.music))},
                  {"catchClip", FieldValue(AssetPtr(sounds.chaseMusic))},
                  {"stingerClip", FieldValue(AssetPtr(sounds.stinger))},
                  {"heartbeatClip", FieldValue(AssetPtr(sounds.heartbeat))}});
    AddComponent(scene.createObject("HouseAcoustics"), "HouseAcoustics", {});
    GameObject& houseNoises = scene.createObject("HouseNoises");
    auto& noiseVoice = houseNoises.addComponent<AudioSource>();
    noiseVoice.spatial = true;
    noiseVoice.minDistance = 2.0f;
    noiseVoice.maxDistance = 25.0f;
    AssetList noises(sounds.creaks.begin(), sounds.creaks.end());
    noises.insert(noises.end(), sounds.knocks.begin(), sounds.knocks.end());
    AddComponent(houseNoises, "HouseAmbience", {{"noises", FieldValue(noises)}});
    AssetList steps(sounds.footsteps.begin(), sounds.footsteps.end());
    GameObject* hand = scene.find("Player/MainCamera/HandAnchor");
    FieldArgs fields{
        {"m_IsWalking", FieldValue(true)},
        {"m_RunstepLenghten", FieldValue(0.7f)},
        {"m_JumpSpeed", FieldValue(5.0f)},
        {"m_StickToGroundForce", FieldValue(10.0f)},
        {"m_GravityMultiplier", FieldValue(2.0f)},
        {"m_UseHeadBob", FieldValue(true)},
        // A few centimetres of bob: enough to feel the steps, little enough that the aim at the
        // centre of the screen stays on a padlock or an item once the player stops.
        {"m_HeadBob.horizontalRange", FieldValue(0.05f)},
        {"m_HeadBob.verticalRange", FieldValue(0.06f)},
        {"m_StepInterval", FieldValue(5.0f)},
        {"m_FootstepSounds", FieldValue(steps)},
        {"m_JumpSound", FieldValue(AssetPtr(sounds.jump))},
        {"m_LandSound", FieldValue(AssetPtr(sounds.land))},
        {"m_ThrowSound", FieldValue(AssetPtr(sounds.throwItem))},
        {"m_EatSound", FieldValue(AssetPtr(sounds.eat))},
        {"m_UnlockSound", FieldValue(AssetPtr(sounds.unlock))},
        {"m_DoorSound", FieldValue(AssetPtr(sounds.doorOpen))},
        {"m_CaughtSound", FieldValue(AssetPtr(sounds.caught))},
        {"m_HandAnchor", ObjectValue(hand)},
    };
    if (task.activation) fields.emplace_back("m_ActivationObject", ObjectValue(task.activation));
    if (task.toDisActivate) fields.emplace_back("m_ObjectToDisActivate", ObjectValue(task.toDisActivate));
    if (task.finale) fields.emplace_back("m_FinalSceneObject", ObjectValue(task.finale));
    AddComponent(player, "FirstPersonController", fields);
    AddComponent(
        player, "EndingEffects",
        {{"screamClip", FieldValue(AssetPtr(sounds.scream))}, {"winClip", FieldValue(AssetPtr(sounds.winCue))}});
}

// The enemy's body as physics and the navigation see it: a solid capsule and a wider reach.
void AddEnemyBody(GameObject& enemy) {
    auto& agent = enemy.addComponent<NavAgent>();
    agent.speed = EnemyControl::kPatrolSpeed;
    agent.acceleration = 10.0f;
    agent.angularSpeed = 360.0f;
    auto& reach = enemy.addComponent<CapsuleCollider>();
    reach.isTrigger = true;
    reach.setRadius(0.6f);
    reach.setHeight(2.0f);
    reach.setCenter({0.0f, 1.0f, 0.0f});
    auto& bodyShape = enemy.addComponent<CapsuleCollider>();
    bodyShape.setRadius(0.3f);
    bodyShape.setHeight(1.9f);
    bodyShape.setCenter({0.0f, 0.95f, 0.0f});
    auto& enemyBody = enemy.addComponent<RigidBody>();
    enemyBody.isKinematic = true;
    enemyBody.useGravity = false;
}

// What the player sees of the enemy: its figure, and the face and claws of the catch.
GameObject& BuildEnemyLooks(Scene& scene, GameObject& enemy) {
    GameObject& model = MakeObject(scene, "model", &enemy);
    BuildEnemyFigure(scene, model);
    // Shown at the catch: a low red light on the face that lunges at the player.
    GameObject& catchObject = MakeObject(scene, "CatchObject", &enemy, {0.0f, 1.7f, -1.2f});
    auto& catchLight = catchObject.addComponent<Light>();
    catchLight.color = {1.0f, 0.2f, 0.12f, 1.0f};
    catchLight.range = 3.0f;
    catchLight.intensity = 1.6f;
    catchObject.setActive(false);
    return catchObject;
}

// Returns the enemy's marker on the map ("EnemyArrow").
GameObject& BuildEnemy(Scene& scene, const LevelDescription& level) {
    const HousePlan& plan = *level.plan;
    GameObject& patrol = scene.createObject("PatrolPoints");
    std::vector<GameObject*> points;
    for (size_t i = 0; i < level.patrolPoints.size(); ++i)
        points.push_back(&MakeObject(scene, "PatrolPoint" + std::to_string(i + 1), &patrol,
                                     PlacementPosition(plan, level.patrolPoints[i])));
    GameObject& enemy =
        MakeObject(scene, "Enemy", nullptr, plan.centre(level.enemyStart.cell), YawRotation(level.enemyStart.facing));
    enemy.setTag("Enemy");
    enemy.setLayer(Layers::nameToLayer("Enemy"));
    AddEnemyBody(enemy);
    enemy.addComponent<Animator>();
    enemy.addComponent<EnemyPose>();
    auto& stepSource = enemy.addComponent<AudioSource>();
    stepSource.spatial = true;
    stepSource.maxDistance = 25.0f;
    stepSource.setClip(GameSounds().enemyStep);
    GameObject& catchObject = BuildEnemyLooks(scene, enemy);
    GameObject& arrow = MakeObject(scene, "EnemyArrow", &enemy, {0.0f, 0.04f, 0.0f});
    arrow.setLayer(Layers::nameToLayer("Map"));
    AddBoxLook(arrow, {1.0f, 0.02f, 1.4f}, {0.9f, 0.1f, 0.1f, 1.0f}, false, true);
    const LayerMask passA = Layers::mask({"Ignore Raycast", "Enemy", "Item", "UI"});
    const LayerMask passB = Layers::mask({"Ignore Raycast", "Enemy", "Item", "UI", "LockLayer"});
    AddComponent(enemy, "EnemyControl",
                 {{"patrolPoints", ObjectListValue(points)},
                  {"catchObject", ObjectValue(&catchObject)},
                  {"sightDistance", FieldValue(level.enemySight)},
                  {"sightIgnoreMaskA", FieldValue(static_cast<int>(passA))},
                  {"sightIgnoreMaskB", FieldValue(static_cast<int>(passB))},
                  {"stepClip", FieldValue(AssetPtr(GameSounds().enemyStep))}});
    return arrow;
}

// The map: an orthographic camera above the player, cut just below the ceiling of the
// player's floor so that it shows the floor plan, drawn into the interface's map picture.
std::shared_ptr<Texture> BuildMap(Scene& scene, const HousePlan& plan, Vector3 start, GameObject& arrow) {
    auto mapTexture = std::make_shared<Texture>();
    mapTexture->width = 512;
    mapTexture->height = 512;
    mapTexture->renderTarget = true;
    GameObject& mapCamera =
        MakeObject(scene, "MapCamera", nullptr, start + Vector3{0.0f, kMapHeight, 0.0f}, PitchRotation(90.0f));
    auto& mapView = mapCamera.addComponent<Camera>();
    mapView.orthographic = true;
    mapView.orthographicSize = 9.0f;
    mapView.nearClip = kMapHeight - 1.6f;
    mapView.farClip = kMapHeight + 2.0f;
    mapView.targetTexture = mapTexture;
    mapView.depth = -1.0f;
    mapView.backgroundColor = {0.02f, 0.02f, 0.03f, 1.0f};
    // Indicators of the enemy on another floor: the marker sits where the enemy's arrow is, its
    // look one floor towards the player so that the map's slice shows it.
    auto indicator = [&](const char* name, float towardsPlayer, Color color) -> GameObject& {
        GameObject& m = scene.createObject(name);
        m.setLayer(Layers::nameToLayer("Map"));
        GameObject& markLook = MakeObject(scene, "Look", &m, {0.0f, towardsPlayer, 0.0f});
        markLook.setLayer(Layers::nameToLayer("Map"));
        AddBoxLook(markLook, {1.2f, 0.03f, 1.2f}, color, false, true);
        m.setActive(false);
        return m;
    };
    GameObject& above = indicator("EnemyAboveMarker", -plan.floorHeight, {1.0f, 0.8f, 0.1f, 1.0f});
    GameObject& below = indicator("EnemyBelowMarker", plan.floorHeight, {0.2f, 0.6f, 1.0f, 1.0f});
    AddComponent(mapCamera, "MinimapCameraScript",
                 {{"cameraHeight", FieldValue(kMapHeight)},
                  {"floorHeight", FieldValue(plan.floorHeight)},
                  {"enemyArrow", ObjectValue(&arrow)},
                  {"enemyAboveMarker", ObjectValue(&above)},
                  {"enemyBelowMarker", ObjectValue(&below)}});
    return mapTexture;
}

}  // namespace

void BuildLevelScene(Scene& scene, const LevelDescription& level) {
    const HousePlan& plan = *level.plan;
    SetDayLook(scene);
    HouseBuilder(scene, level).build();
    BuildLamps(scene, level);

    GameObject& things = scene.createObject("Things");
    BuildCollectables(scene, level, things);
    const TaskObjects task = BuildTaskObjects(scene, level, things);

    const Vector3 start = plan.centre(level.playerStart.cell) + Vector3{0.0f, kPlayerPivot, 0.0f};
    GameObject& player = BuildPlayerBody(scene, start, level.playerStart.facing);
    AddPlayerController(scene, player, task);
    // A padlock night's long ending shows its final object while the win window waits; the
    // deactivation ending shows it from the player's own sequence.
    if (task.finale && level.task == TaskKind::Padlock)
        AddComponent(scene.createObject("DayEnding"), "DayEnding", {{"finalObject", ObjectValue(task.finale)}});

    GameObject& arrow = BuildEnemy(scene, level);
    BuildLevelInterface(scene, level, BuildMap(scene, plan, start, arrow));
    scene.system<NavMesh>();
    DressHouse(scene, level);
}

}  // namespace hh
