#include "scenes/HouseDressing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/render/TextureGenerator.h"
#include "scenes/LevelFile.h"
#include "scenes/MaterialLibrary.h"
#include "scenes/SceneKit.h"

namespace hh {
namespace {

// The house's sizes that the dressing fits round (as the house builder makes them).
constexpr float kDoorHeight = 2.25f;
constexpr float kSillHeight = 0.9f;
constexpr float kWindowTop = 2.1f;
constexpr float kSkirting = 0.12f;                       // skirting board height (m)
constexpr float kTrim = 0.025f;                          // how far boards and frames stand off the wall (m)
constexpr float kFrameWidth = 0.09f;                     // door and window frame width (m)
constexpr float kCladding = 0.015f;                      // boards on the outer faces: thinner than the frames (m)
constexpr int kMapTexels = 8;                            // texels a cell of the drawn map
constexpr float kSlab = 0.2f;                            // floor and ceiling thickness (m)
constexpr float kBedBottom = 0.35f, kBedTop = 0.7f;      // the bed's frame and mattress above the floor (m)
constexpr float kNearFloor = 0.4f, kNearCeiling = 0.6f;  // where a wall's corner shading fades (m)
constexpr float kShadeReach = 1.0f;                      // how far something solid still takes ambient light (m)
constexpr float kMoonReach = 3.0f;                       // how far into a room a window's moonlight falls (m)
constexpr float kBoardsPerDay = 0.04f;                   // the share of windows boarded up grows by this a day
constexpr float kBoardedMoon = 0.35f;                    // the moonlight that gets past a boarded window's planks

// Each plan's look: later days are darker, colder and more worn.
struct Palette {
    std::string_view plan;
    std::string_view wall, groundFloor, upperFloor, ceiling;
    std::string_view outside;  // the outer faces of the house's walls
    Color moon;
    float lampFlicker;
    float boarded;  // the share of its windows boarded up before the first day's boards
};

constexpr std::array kPalettes = {
    Palette{"farmhouse",
            "wallpaper.rose",
            "floorboards",
            "floorboards",
            "plaster",
            "weatherboard",
            {0.05f, 0.07f, 0.11f, 1.0f},
            0.0f,
            0.0f},
    Palette{"townhouse",
            "wallpaper.green",
            "tiles.kitchen",
            "floorboards",
            "plaster",
            "weatherboard",
            {0.03f, 0.04f, 0.07f, 1.0f},
            0.3f,
            0.1f},
    Palette{"manor",
            "wallpaper.damask",
            "floorboards",
            "floorboards",
            "plaster",
            "render",
            {0.0f, 0.0f, 0.0f, 1.0f},
            0.7f,
            0.2f},
};

const Palette& PaletteFor(std::string_view plan) {
    for (const Palette& p : kPalettes)
        if (p.plan == plan) return p;
    return kPalettes.front();
}

bool IsRoomFloor(CellKind k) { return k == CellKind::Floor || k == CellKind::Bed || k == CellKind::Stairs; }

// The material a builder's box gets, by the name the house builder gave it.
std::string_view RecipeFor(std::string_view name, int floor, const Palette& p) {
    struct Row {
        std::string_view object, recipe;
    };
    static constexpr Row kByName[] = {
        {"Wall", ""},
        {"Sill", ""},
        {"WindowTop", ""},
        {"Lintel", ""},
        {"Ceiling", "plaster"},
        {"Step", "wood.bare"},
        {"Ground", "yard"},
        {"Yard", "yard"},
        {"Fence", "wood.bare"},
        {"Padlock", "rust"},
        {"Glass", "glass"},
        {"Shard", "glass"},
        {"BedFrame", "wood.painted"},
        {"BedLeg", "wood.painted"},
        {"Mattress", "linen"},
    };
    if (name == "Floor") return floor == 0 ? p.groundFloor : p.upperFloor;
    for (const Row& r : kByName)
        if (r.object == name) return r.recipe.empty() ? p.wall : r.recipe;
    return {};
}

void AssignMaterials(Scene& scene, const HousePlan& plan, const Palette& palette) {
    for (MeshRenderer* r : scene.findComponents<MeshRenderer>(true)) {
        const std::string& name = r->gameObject().name();
        const int floor = static_cast<int>(std::floor(r->transform().position().y / plan.floorHeight + 0.1f));
        if (auto m = HouseMaterial(RecipeFor(name, floor, palette))) r->material = m;
        if (name == "Glass" || name == "Shard") {
            if (r->material) {
                auto glass = std::make_shared<Material>(*r->material);
                glass->castsShadow = false;
                r->material = glass;
            }
        }
        if (name == "Leaf") {
            // One panelled door a leaf, fitted to it rather than repeated along it.
            if (auto door = HouseMaterial("door")) {
                auto fitted = std::make_shared<Material>(*door);
                fitted->scale = {1.0f / std::max(r->size.x, 0.1f), 1.0f / std::max(r->size.y, 0.1f)};
                fitted->offset = {0.5f, 0.5f};
                r->material = fitted;
            }
        }
    }
}

// A board, frame or strip of the dressing: seen only from the medium quality up, felt never.
void Trim(Scene& scene, GameObject& parent, Vector3 centre, Vector3 size, std::string_view recipe) {
    GameObject& go = MakeObject(scene, "Trim", &parent, centre);
    MeshRenderer& r = AddBoxLook(go, size, {0.55f, 0.5f, 0.45f, 1.0f}, true);
    r.minQuality = RenderQuality::Medium;
    r.material = HouseMaterial(recipe);
}

// Skirting along every stretch of wall that faces a room's floor, merged into runs.
void AddSkirting(Scene& scene, GameObject& parent, const HousePlan& plan) {
    const float c = plan.cellSize;
    struct Side {
        int dx, dy;
    };
    for (int f = 0; f < plan.floorCount(); ++f) {
        const float y = static_cast<float>(f) * plan.floorHeight + kSkirting * 0.5f;
        for (Side s : {Side{0, -1}, Side{0, 1}, Side{-1, 0}, Side{1, 0}}) {
            const bool alongX = s.dx == 0;
            const int lines = alongX ? plan.depth : plan.width, length = alongX ? plan.width : plan.depth;
            for (int line = 0; line < lines; ++line) {
                int start = -1;
                for (int i = 0; i <= length; ++i) {
                    const CellPos p = alongX ? CellPos{f, i, line} : CellPos{f, line, i};
                    const bool faces = i < length && IsRoomFloor(plan.at(p).kind) &&
                                       plan.at(CellPos{f, p.x + s.dx, p.y + s.dy}).kind == CellKind::Wall;
                    if (faces && start < 0) start = i;
                    if (faces || start < 0) continue;
                    const float a = static_cast<float>(start) * c, b = static_cast<float>(i) * c;
                    const float edge =
                        (static_cast<float>(line) + (alongX ? (s.dy < 0 ? 0.0f : 1.0f) : (s.dx < 0 ? 0.0f : 1.0f))) * c;
                    const float inward = (alongX ? -s.dy : -s.dx) * kTrim * 0.5f;
                    const Vector3 centre =
                        alongX ? Vector3{(a + b) * 0.5f, y, edge + inward} : Vector3{edge + inward, y, (a + b) * 0.5f};
                    const Vector3 size = alongX ? Vector3{b - a, kSkirting, kTrim} : Vector3{kTrim, kSkirting, b - a};
                    Trim(scene, parent, centre, size, "wood.painted");
                    start = -1;
                }
            }
        }
    }
}

// Jambs and a head round a door's or a window's opening, standing off both faces of the wall.
void AddFrame(Scene& scene, GameObject& parent, const HousePlan& plan, CellPos p, Axis axis, float bottom, float top,
              bool withSill) {
    const Vector3 c = plan.centre(p);
    const float cell = plan.cellSize, depth = cell + 2.0f * kTrim;
    const bool spansX = axis == Axis::NorthSouth;  // the way through is north-south: the opening spans x
    const auto place = [&](float across, float up, float w, float h) {
        const Vector3 centre = spansX ? Vector3{c.x + across, c.y + up, c.z} : Vector3{c.x, c.y + up, c.z + across};
        const Vector3 size = spansX ? Vector3{w, h, depth} : Vector3{depth, h, w};
        Trim(scene, parent, centre, size, "wood.painted");
    };
    const float half = cell * 0.5f - kFrameWidth * 0.5f + 0.02f, height = top - bottom;
    place(-half, bottom + height * 0.5f, kFrameWidth, height);
    place(half, bottom + height * 0.5f, kFrameWidth, height);
    place(0.0f, top + kFrameWidth * 0.5f, cell + 0.04f, kFrameWidth);
    if (withSill) place(0.0f, bottom - 0.02f, cell + 0.08f, 0.04f);
}

void AddFrames(Scene& scene, GameObject& parent, const HousePlan& plan) {
    for (int f = 0; f < plan.floorCount(); ++f)
        for (int y = 0; y < plan.depth; ++y)
            for (int x = 0; x < plan.width; ++x) {
                const CellPos p{f, x, y};
                const PlanCell& cell = plan.at(p);
                if (cell.kind == CellKind::Door || cell.kind == CellKind::LockedDoor)
                    AddFrame(scene, parent, plan, p, cell.axis, 0.0f, kDoorHeight, false);
                else if (cell.kind == CellKind::Window)
                    AddFrame(scene, parent, plan, p, cell.axis, kSillHeight, kWindowTop, true);
            }
}

// The outer faces clad in the plan's outside material, so that a window or a doorway to the
// yard shows the house's outside and not its wallpaper.
void AddCladding(Scene& scene, GameObject& parent, const HousePlan& plan, const Palette& palette) {
    for (const OutsideFace& face : OutsideFaces(plan)) {
        GameObject& go = MakeObject(scene, "Cladding", &parent, face.centre);
        MeshRenderer& r = AddBoxLook(go, face.size, {0.4f, 0.38f, 0.34f, 1.0f}, true);
        r.minQuality = RenderQuality::Medium;
        r.material = HouseMaterial(palette.outside);
    }
}

// A window's boards: none, one loose plank, or boarded up.
struct Boarding {
    CellPos cell;
    int planks = 0;
};

// The same number from a cell every run, 0..1.
float CellHash(CellPos p) {
    auto h = static_cast<std::uint32_t>(p.x) * 73856093u ^ static_cast<std::uint32_t>(p.y) * 19349663u ^
             static_cast<std::uint32_t>(p.floor) * 83492791u;
    h ^= h >> 13u;
    h *= 0x5bd1e995u;
    h ^= h >> 15u;
    return static_cast<float>(h & 0xffffu) / 65535.0f;
}

// Later days board up more of the house's windows. A window's boards stay from one day to the
// next: each window has its own threshold, and the share only grows.
int PlanksFor(const Palette& palette, int day, CellPos window) {
    const float share = std::clamp(palette.boarded + kBoardsPerDay * static_cast<float>(day - 1), 0.0f, 0.8f);
    const float h = CellHash(window);
    return h < share ? 3 : (h < share * 1.6f ? 1 : 0);
}

std::vector<Boarding> PlanBoards(const HousePlan& plan, const Palette& palette, int day) {
    std::vector<Boarding> boards;
    for (int f = 0; f < plan.floorCount(); ++f)
        for (int y = 0; y < plan.depth; ++y)
            for (int x = 0; x < plan.width; ++x) {
                const CellPos p{f, x, y};
                if (plan.at(p).kind != CellKind::Window) continue;
                if (const int planks = PlanksFor(palette, day, p); planks > 0) boards.push_back({p, planks});
            }
    return boards;
}

// Planks nailed over the window from the room's side (the glass hides the outside), across
// its frame: three a boarded window, each a little askew; a worn one has a single plank
// hanging across it. Looks only: the window breaks and lets things through as before.
void AddBoards(Scene& scene, GameObject& parent, const HousePlan& plan, const std::vector<Boarding>& boards) {
    for (const Boarding& b : boards) {
        const PlanCell& cell = plan.at(b.cell);
        const bool spansX = cell.axis == Axis::NorthSouth;  // the pane spans x: its faces look north and south
        const CellPos ahead =
            spansX ? CellPos{b.cell.floor, b.cell.x, b.cell.y + 1} : CellPos{b.cell.floor, b.cell.x + 1, b.cell.y};
        const CellKind beyond = plan.at(ahead).kind;
        const float out = beyond == CellKind::Outside || beyond == CellKind::Empty ? -1.0f : 1.0f;
        const Vector3 normal = spansX ? Vector3{0, 0, out} : Vector3{out, 0, 0};
        const Vector3 face = plan.centre(b.cell) + normal * (plan.cellSize * 0.5f + kTrim + 0.015f);
        const float pane = kWindowTop - kSillHeight, seed = CellHash(b.cell);
        for (int i = 0; i < b.planks; ++i) {
            const float up = kSillHeight + pane * (static_cast<float>(i) + 0.5f) / static_cast<float>(b.planks);
            const float tilt = b.planks == 1 ? 24.0f : 9.0f * (CellHash({i, b.cell.x, b.cell.y}) - 0.5f + seed * 0.3f);
            const Vector3 size =
                spansX ? Vector3{plan.cellSize + 0.2f, 0.15f, 0.025f} : Vector3{0.025f, 0.15f, plan.cellSize + 0.2f};
            GameObject& go = MakeObject(scene, "Plank", &parent, face + Vector3{0, up, 0}, AngleAxis(tilt, normal));
            MeshRenderer& r = AddBoxLook(go, size, {0.3f, 0.24f, 0.18f, 1.0f}, true);
            r.minQuality = RenderQuality::Medium;
            r.material = HouseMaterial("wood.bare");
        }
    }
}

// The house's plain boxes that get baked light: from medium up they are drawn as copies cut
// into cell-sized pieces, so the light can change from one cell's edge to the next.
bool IsPlate(std::string_view name) {
    static constexpr std::string_view kPlates[] = {"Floor",  "Ground",    "Ceiling", "Wall", "Sill",
                                                   "Lintel", "WindowTop", "Step",    "Yard", "Cladding"};
    return std::find(std::begin(kPlates), std::end(kPlates), name) != std::end(kPlates);
}

// Cuts at each cell's edges and, up each floor, near its floor and its ceiling: where corners
// darken. Local to a box centred at `centre` (metres).
std::array<std::vector<float>, 3> PlateCuts(const HousePlan& plan, Vector3 centre, Vector3 size) {
    std::array<std::vector<float>, 3> cuts;
    const Vector3 lo = centre - size * 0.5f, hi = centre + size * 0.5f;
    for (int axis : {0, 2}) {
        const auto first = static_cast<int>(std::ceil(lo[axis] / plan.cellSize));
        for (int i = first; static_cast<float>(i) * plan.cellSize < hi[axis]; ++i)
            cuts[static_cast<size_t>(axis)].push_back(static_cast<float>(i) * plan.cellSize - centre[axis]);
    }
    for (int f = 0; f <= plan.floorCount(); ++f) {
        const float base = static_cast<float>(f) * plan.floorHeight;
        for (float up : {0.0f, kNearFloor, plan.floorHeight - kNearCeiling}) cuts[1].push_back(base + up - centre.y);
    }
    return cuts;
}

// From medium up each plate is drawn by a cut copy with the house's light baked into it; the
// plain look keeps the box as it was.
void BakePlates(Scene& scene, GameObject& parent, const HousePlan& plan, const BakedLight& light) {
    for (MeshRenderer* r : scene.findComponents<MeshRenderer>(true)) {
        if (!r->isStatic || r->shape != MeshShape::Box || !IsPlate(r->gameObject().name())) continue;
        const Vector3 centre = r->transform().position();
        std::shared_ptr<Mesh> mesh = BuildCutBox(r->size, PlateCuts(plan, centre, r->size));
        mesh->shade.reserve(mesh->positions.size());
        for (size_t i = 0; i < mesh->positions.size(); ++i)
            mesh->shade.push_back(light.at(centre + mesh->positions[i], mesh->normals[i]));
        GameObject& go = MakeObject(scene, "BakedPlate", &parent, centre);
        MeshRenderer& baked = go.addComponent<MeshRenderer>();
        baked.shape = MeshShape::Model;
        baked.mesh = std::move(mesh);
        baked.color = r->color;
        baked.material = r->material;
        baked.isStatic = true;
        baked.minQuality = RenderQuality::Medium;
        r->maxQuality = RenderQuality::Low;
    }
}

// --- Under the beds ---
//
// The plain look frames the hiding view with a few unlit boxes. From medium up the bed is
// dressed instead: slats across its underside and a blanket over the mattress hanging down its
// sides, ragged at the hem and folded, down to the floor where it drapes over the opening's
// ends. Each piece is drawn in the frame's own space: x across the opening, -z out through it.

constexpr float kSlatHeight = 0.333f;                    // the slats' middle above the floor (m)
constexpr float kDrapeTop = 0.715f;                      // the blanket over the mattress's edge (m)
constexpr float kHem = 0.29f;                            // the hem's height over most of the opening (m)
constexpr float kSideHem = 0.1f;                         // on the bed's other sides, nearly to the floor (m)
constexpr float kDrapeOff = 0.018f;                      // the blanket's standoff from the frame (m)
constexpr float kColumn = 0.025f;                        // the cloth's mesh columns (m)
constexpr float kLeftDrape = 0.8f, kRightDrape = 0.95f;  // where the ends hang down: tan of the angle from the eye

// The frame's space of one bed: where it is, which way the opening looks and its size.
struct BedFrame {
    Vector3 centre;     // on the floor, metres
    Quaternion facing;  // the hiding view's way
    float halfWidth = 0.0f, front = 0.0f;
    Vector3 toWorld(Vector3 local) const { return centre + facing * local; }
};

// Light under the bed comes in at the opening: the room's floor and walls lit by the dark-adapted
// ambient and moon throw it up under the slats, and the blanket's hem lets it through. `open`
// runs 0 deep under the bed to 1 at the opening; the moon is the room's by the opening.
Vector2 UnderBedLight(float open, float roomMoon) {
    const float t = std::clamp(open, 0.0f, 1.0f);
    return {0.55f + 2.0f * t * t, roomMoon * 0.25f * t};
}

using ShadeAt = std::function<Vector2(Vector3 local, Vector3 localNormal)>;

GameObject& FramePiece(Scene& scene, GameObject& frame, std::shared_ptr<Mesh> mesh, std::string_view recipe) {
    GameObject& go = MakeObject(scene, "HidingFrame", &frame);
    MeshRenderer& r = go.addComponent<MeshRenderer>();
    r.shape = MeshShape::Model;
    r.mesh = std::move(mesh);
    r.color = {0.4f, 0.3f, 0.25f, 1.0f};
    r.material = HouseMaterial(recipe);
    r.isStatic = true;
    r.minQuality = RenderQuality::Medium;
    return go;
}

// One side of the blanket: along the top from `from` to `to` (frame space, at kDrapeTop),
// hanging to bottom(s) at s metres along, its folds standing out along `out`; an outer face
// lit as the room is and an inner one as the bed's underside is.
std::shared_ptr<Mesh> DrapeMesh(Vector3 from, Vector3 to, Vector3 out, const std::function<float(float)>& bottom,
                                const ShadeAt& outer, const ShadeAt& inner, std::uint32_t seed) {
    auto m = std::make_shared<Mesh>();
    const float length = glm::length(to - from);
    const Vector3 along = (to - from) / std::max(length, 1e-3f);
    const int columns = std::max(2, static_cast<int>(std::ceil(length / kColumn)));
    const float tau = 6.2831853f, phase = texgen::Hash01(seed, 0, 0) * tau;
    const auto fold = [&](float s) {
        return Vector2{0.009f * std::sin(tau * s / 0.13f + phase) + 0.004f * std::sin(tau * s / 0.045f + 2.0f * phase),
                       0.009f * tau / 0.13f * std::cos(tau * s / 0.13f + phase) +
                           0.004f * tau / 0.045f * std::cos(tau * s / 0.045f + 2.0f * phase)};
    };
    constexpr int kRows = 3;  // the top, a knee above the hem (where the light starts), the hem
    for (int face = 0; face < 2; ++face) {
        const auto first = static_cast<std::uint32_t>(m->positions.size());
        const float sign = face == 0 ? 1.0f : -1.0f;
        for (int i = 0; i <= columns; ++i) {
            const float s = length * static_cast<float>(i) / static_cast<float>(columns);
            // Frayed: each column its own drop, now and then a longer tatter.
            const float tatter = texgen::Hash01(seed, i, 2) > 0.88f ? 0.03f : 0.0f;
            const float hem = bottom(s) - 0.018f * texgen::Hash01(seed, i, 1) - tatter;
            const Vector2 f = fold(s);
            const float heights[kRows] = {kDrapeTop, std::max(hem + 0.14f, (kDrapeTop + hem) * 0.5f), hem};
            for (int row = 0; row < kRows; ++row) {
                const float freedom = 0.3f + 0.7f * static_cast<float>(row) / (kRows - 1);  // folds deepen downwards
                const Vector3 p = from + along * s + out * (f.x * freedom) + Vector3{0.0f, heights[row], 0.0f};
                const Vector3 n = glm::normalize(out - along * (f.y * freedom)) * sign;
                m->positions.push_back(p);
                m->normals.push_back(n);
                m->shade.push_back(face == 0 ? outer(p, n) : inner(p, n));
            }
        }
        for (int i = 0; i < columns; ++i)
            for (int row = 0; row + 1 < kRows; ++row) {
                const auto at = [&](int c, int r) { return first + static_cast<std::uint32_t>(c * kRows + r); };
                std::uint32_t q[6] = {at(i, row),     at(i + 1, row),     at(i, row + 1),
                                      at(i + 1, row), at(i + 1, row + 1), at(i, row + 1)};
                const Vector3 a = m->positions[q[0]], b = m->positions[q[1]], c = m->positions[q[2]];
                if (glm::dot(glm::cross(b - a, c - a), m->normals[q[0]]) < 0.0f) {
                    std::swap(q[1], q[2]);
                    std::swap(q[4], q[5]);
                }
                m->indices.insert(m->indices.end(), std::begin(q), std::end(q));
            }
    }
    return m;
}

// A box of the frame with light worked out at each of its corners.
std::shared_ptr<Mesh> ShadedBox(Vector3 centre, Vector3 size, const ShadeAt& shade) {
    std::shared_ptr<Mesh> m = BuildCutBox(size, {});
    for (size_t i = 0; i < m->positions.size(); ++i) {
        m->positions[i] += centre;
        m->shade.push_back(shade(m->positions[i], m->normals[i]));
    }
    return m;
}

// The bed's size, read off the plain frame the house builder gave it (its slats span the bed's
// width, its hem hangs just off the opening's side).
std::optional<BedFrame> ReadBedFrame(GameObject& bed) {
    GameObject* view = nullptr;
    BedFrame b;
    b.centre = bed.transform().position();
    for (int i = 0; i < bed.transform().childCount(); ++i) {
        GameObject& child = bed.transform().child(i)->gameObject();
        if (child.name() == "HidingView") view = &child;
    }
    if (!view) return std::nullopt;
    b.facing = view->transform().rotation();
    for (int i = 0; i < bed.transform().childCount(); ++i) {
        GameObject& child = bed.transform().child(i)->gameObject();
        MeshRenderer* r = child.getComponent<MeshRenderer>();
        if (!r) continue;
        const Vector3 local = glm::conjugate(b.facing) * (child.transform().position() - b.centre);
        if (child.name() == "Slat") b.halfWidth = std::max(b.halfWidth, r->size.x * 0.5f);
        else if (child.name() == "BlanketEdge") b.front = std::max(b.front, -local.z - r->size.z);
        else continue;
        r->maxQuality = RenderQuality::Low;
    }
    if (b.halfWidth <= 0.0f || b.front <= 0.0f) return std::nullopt;
    return b;
}

// The light a bed's pieces get: the room's by the opening for the underside and the blanket's
// inside, the house's baked light for the outside.
struct BedLight {
    const BedFrame& bed;
    const BakedLight& house;
    float roomMoon = 0.0f;

    BedLight(const BedFrame& b, const BakedLight& l) : bed(b), house(l) {
        roomMoon = l.at(b.toWorld({0.0f, 0.02f, -b.front - 0.4f}), {0, 1, 0}).y;
    }
    // 1 at the opening, 0 at the far side.
    float open(Vector3 p) const { return (bed.front - p.z) / (2.0f * bed.front); }
    ShadeAt under(float share) const {
        return [this, share](Vector3 p, Vector3) { return UnderBedLight(open(p), roomMoon) * share; };
    }
    // The inside of the cloth brightens towards its hem, where light from the room gets under it.
    ShadeAt inside() const {
        return [this](Vector3 p, Vector3) {
            const Vector2 l = UnderBedLight(open(p), roomMoon);
            const float nearHem = 1.0f - glm::smoothstep(0.0f, 0.3f, p.y - kHem);
            return Vector2{l.x * (0.55f + 0.6f * nearHem), l.y};
        };
    }
    ShadeAt outside() const {
        return [this](Vector3 p, Vector3 n) {
            const Vector3 wn = bed.facing * n;
            return house.at(bed.toWorld(p) + wn * 0.08f, wn);
        };
    }
};

// Slats across the underside, a hand's width apart, the sacking above them and the bedspread
// over the mattress. The pictures are laid by world position: the grain must run along the
// slats whichever way they lie.
void AddSlatsAndSpread(Scene& scene, GameObject& frame, const BedLight& light) {
    const float w = light.bed.halfWidth, f = light.bed.front;
    const Vector3 slatAxis = light.bed.facing * Vector3{1.0f, 0.0f, 0.0f};
    const std::string_view slatWood = std::abs(slatAxis.x) > std::abs(slatAxis.z) ? "wood.across" : "wood.bare";
    for (float z = -f + 0.07f; z < f - 0.03f; z += 0.1f)
        FramePiece(scene, frame,
                   ShadedBox({0.0f, kSlatHeight, z}, {2.0f * w - 0.04f, 0.022f, 0.06f}, light.under(1.0f)), slatWood);
    // Between the slats the light barely reaches.
    FramePiece(scene, frame,
               ShadedBox({0.0f, kSlatHeight + 0.013f, 0.0f}, {2.0f * w, 0.004f, 2.0f * f}, light.under(0.2f)), "linen");
    FramePiece(scene, frame,
               ShadedBox({0.0f, kDrapeTop - 0.01f, 0.0f},
                         {2.0f * w + 2.0f * kDrapeOff, 0.02f, 2.0f * f + 2.0f * kDrapeOff}, light.outside()),
               "blanket");
}

// The blanket down the bed's four sides. Over the opening its hem hangs at a height over most of
// it and down to the floor at the ends, where it drapes over the bed's corners (the left end
// lower than the right); on the other sides nearly to the floor.
void HangBlanket(Scene& scene, GameObject& frame, const BedLight& light, std::uint32_t seed) {
    const float w = light.bed.halfWidth, f = light.bed.front, d = kDrapeOff;
    const float left = std::max(-w, -f * kLeftDrape), right = std::min(w, f * kRightDrape);
    const std::function<float(float)> frontHem = [=](float s) {
        const float x = s - w - d;
        const float toLeft = glm::smoothstep(left + 0.07f, left - 0.02f, x),
                    toRight = glm::smoothstep(right - 0.06f, right + 0.03f, x);
        return kHem + 0.02f * std::sin(x * 23.0f) - (kHem - 0.035f) * toLeft - (kHem - 0.11f) * toRight;
    };
    const std::function<float(float)> sideHem = [](float s) { return kSideHem + 0.015f * std::sin(s * 19.0f + 1.3f); };
    struct Side {
        Vector3 from, to, out;
        bool opening;
    };
    const Side sides[] = {
        {{-w - d, 0.0f, -f - d}, {w + d, 0.0f, -f - d}, {0, 0, -1}, true},
        {{w + d, 0.0f, -f - d}, {w + d, 0.0f, f + d}, {1, 0, 0}, false},
        {{w + d, 0.0f, f + d}, {-w - d, 0.0f, f + d}, {0, 0, 1}, false},
        {{-w - d, 0.0f, f + d}, {-w - d, 0.0f, -f - d}, {-1, 0, 0}, false},
    };
    std::uint32_t n = 0;
    for (const Side& side : sides)
        FramePiece(scene, frame,
                   DrapeMesh(side.from, side.to, side.out, side.opening ? frontHem : sideHem, light.outside(),
                             light.inside(), seed * 8u + n++),
                   "blanket");
}

void FrameHidingView(Scene& scene, GameObject& parent, const BedFrame& bed, const BakedLight& house,
                     std::uint32_t seed) {
    GameObject& frame = MakeObject(scene, "HidingFrame", &parent, bed.centre, bed.facing);
    const BedLight light(bed, house);
    AddSlatsAndSpread(scene, frame, light);
    HangBlanket(scene, frame, light, seed);
}

void FrameHidingViews(Scene& scene, GameObject& parent, const BakedLight& light) {
    std::vector<GameObject*> beds;
    for (const auto& o : scene.objects())
        if (o->name() == "Bed") beds.push_back(o.get());
    std::uint32_t seed = 1;
    for (GameObject* bed : beds)
        if (const std::optional<BedFrame> frame = ReadBedFrame(*bed))
            FrameHidingView(scene, parent, *frame, light, seed++);
}

void LightTheHouse(Scene& scene, const Palette& palette) {
    auto& look = scene.system<RenderSettings>();
    look.bakedHouse = true;
    look.moonColor = palette.moon;
    if (palette.lampFlicker <= 0.0f) return;
    int index = 0;
    for (Light* l : scene.findComponents<Light>(true))
        if (l->kind == LightType::Point && l->gameObject().name() == "Lamp")
            l->flicker = (index++ % 2 == 0) ? palette.lampFlicker : palette.lampFlicker * 0.3f;
}

Color CellColour(CellKind k) {
    switch (k) {
        case CellKind::Floor:
        case CellKind::Bed: return {0.62f, 0.58f, 0.5f, 1.0f};
        case CellKind::Stairs:
        case CellKind::Stairwell: return {0.45f, 0.4f, 0.33f, 1.0f};
        case CellKind::Wall: return {0.1f, 0.09f, 0.08f, 1.0f};
        case CellKind::Door: return {0.55f, 0.34f, 0.18f, 1.0f};
        case CellKind::LockedDoor: return {0.75f, 0.25f, 0.12f, 1.0f};
        case CellKind::Window: return {0.35f, 0.5f, 0.65f, 1.0f};
        case CellKind::Outside: return {0.12f, 0.16f, 0.1f, 1.0f};
        case CellKind::Empty: break;
    }
    return {0.02f, 0.02f, 0.03f, 1.0f};
}

std::shared_ptr<Texture> PlanPicture(const HousePlan& plan, int f) {
    auto t = std::make_shared<Texture>();
    t->setAssetName("house.map");
    t->width = plan.width * kMapTexels;
    t->height = plan.depth * kMapTexels;
    t->pixels.resize(static_cast<size_t>(t->width) * static_cast<size_t>(t->height) * 4);
    size_t i = 0;
    for (int y = 0; y < t->height; ++y)
        for (int x = 0; x < t->width; ++x, i += 4) {
            const CellPos p{f, x / kMapTexels, y / kMapTexels};
            Color c = CellColour(plan.at(p).kind);
            if (plan.bedAt(p) >= 0) c = {0.45f, 0.5f, 0.62f, 1.0f};
            // A faint line round each cell, like squared paper.
            if (x % kMapTexels == 0 || y % kMapTexels == 0) c = {c.r * 0.85f, c.g * 0.85f, c.b * 0.85f, 1.0f};
            t->pixels[i] = static_cast<std::uint8_t>(c.r * 255.0f);
            t->pixels[i + 1] = static_cast<std::uint8_t>(c.g * 255.0f);
            t->pixels[i + 2] = static_cast<std::uint8_t>(c.b * 255.0f);
            t->pixels[i + 3] = 255;
        }
    return t;
}

// A flat mesh in the xz plane from corner lists; uvs run 0..1 over `uvSize`.
std::shared_ptr<Mesh> FlatMesh(std::vector<Vector3> corners, std::vector<Vector2> uvs,
                               std::vector<std::uint32_t> indices) {
    auto m = std::make_shared<Mesh>();
    m->positions = std::move(corners);
    m->normals.assign(m->positions.size(), Vector3(0, 1, 0));
    m->uvs = std::move(uvs);
    m->indices = std::move(indices);
    return m;
}

MeshRenderer& MapLook(GameObject& go, std::shared_ptr<Mesh> mesh, Color colour) {
    MeshRenderer& r = go.addComponent<MeshRenderer>();
    r.shape = MeshShape::Model;
    r.mesh = std::move(mesh);
    r.color = colour;
    r.emissive = true;
    r.mapOnly = true;
    r.minQuality = RenderQuality::Medium;
    return r;
}

// The map from the plan, a floor a picture laid just above that floor, so the map's slice shows
// the player's floor only; the player an arrow pointing where they face.
void DrawMap(Scene& scene, const HousePlan& plan) {
    const float w = static_cast<float>(plan.width) * plan.cellSize, d = static_cast<float>(plan.depth) * plan.cellSize;
    GameObject& map = scene.createObject("MapPlan");
    for (int f = 0; f < plan.floorCount(); ++f) {
        GameObject& sheet =
            MakeObject(scene, "MapFloor", &map, {0.0f, static_cast<float>(f) * plan.floorHeight + 0.01f, 0.0f});
        MeshRenderer& r = MapLook(sheet,
                                  FlatMesh({{0, 0, 0}, {0, 0, d}, {w, 0, d}, {w, 0, 0}},
                                           {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, {0, 1, 2, 0, 2, 3}),
                                  {1, 1, 1, 1});
        r.texture = PlanPicture(plan, f);
    }
    if (GameObject* player = scene.find("Player")) {
        // Forward is -z: the tip ahead, the notched tail behind (metres).
        GameObject& arrow = MakeObject(scene, "PlayerArrow", player, {0.0f, 0.06f, 0.0f});
        MapLook(arrow,
                FlatMesh({{0, 0, -0.9f}, {-0.55f, 0, 0.6f}, {0, 0, 0.25f}, {0.55f, 0, 0.6f}}, {}, {0, 1, 2, 0, 2, 3}),
                {0.3f, 1.0f, 0.45f, 1.0f});
    }
    for (std::string_view name : {"EnemyArrow", "EnemyAboveMarker", "EnemyBelowMarker"})
        if (GameObject* marker = scene.find(name))
            for (MeshRenderer* r : marker->getComponentsInChildren<MeshRenderer>(true)) r->mapOnly = true;
    for (Camera* c : scene.findComponents<Camera>(true))
        if (c->targetTexture && c->gameObject().name() == "MapCamera") c->unlit = true;
}

}  // namespace

namespace {

bool IsIndoor(CellKind k) {
    return k == CellKind::Floor || k == CellKind::Wall || k == CellKind::Door || k == CellKind::LockedDoor ||
           k == CellKind::Bed || k == CellKind::Window || k == CellKind::Stairs;
}

// Directions over the hemisphere round +y, spread so each stands for as much light falling on
// a flat surface (cosine weighted): a golden-angle spiral over the disc, lifted.
constexpr int kShadeRays = 24;
constexpr int kShadeSteps = 5;

std::array<Vector3, kShadeRays> HemisphereRays() {
    std::array<Vector3, kShadeRays> rays{};
    const float golden = 2.39996323f;
    for (int i = 0; i < kShadeRays; ++i) {
        const float r = std::sqrt((static_cast<float>(i) + 0.5f) / static_cast<float>(kShadeRays));
        const float a = golden * static_cast<float>(i);
        rays[static_cast<size_t>(i)] = {r * std::cos(a), std::sqrt(1.0f - r * r), r * std::sin(a)};
    }
    return rays;
}

}  // namespace

BakedLight::BakedLight(const HousePlan& plan, const std::vector<CellPos>& boarded) : plan_(plan) {
    for (int f = 0; f < plan.floorCount(); ++f)
        for (int y = 0; y < plan.depth; ++y)
            for (int x = 0; x < plan.width; ++x) {
                const CellPos p{f, x, y};
                if (plan.at(p).kind != CellKind::Window) continue;
                const bool shut = std::find(boarded.begin(), boarded.end(), p) != boarded.end();
                panes_.push_back({plan.centre(p) + Vector3{0.0f, (kSillHeight + kWindowTop) * 0.5f, 0.0f},
                                  shut ? kBoardedMoon : 1.0f});
            }
}

// The floor's slab above a cell, or the ceiling the house builder closes a room with.
bool BakedLight::slabAt(int floor, int x, int y) const {
    const CellKind here = plan_.at(CellPos{floor, x, y}).kind, above = plan_.at(CellPos{floor + 1, x, y}).kind;
    if (IsIndoor(above)) return true;
    return IsIndoor(here) && here != CellKind::Stairs && (above == CellKind::Empty || above == CellKind::Outside);
}

bool BakedLight::solid(Vector3 p) const {
    if (p.y < 0.0f) return true;  // the ground
    const auto f = static_cast<int>(std::floor(p.y / plan_.floorHeight));
    if (f >= plan_.floorCount()) return false;
    const float up = p.y - static_cast<float>(f) * plan_.floorHeight;
    const CellPos cell{f, static_cast<int>(std::floor(p.x / plan_.cellSize)),
                       static_cast<int>(std::floor(p.z / plan_.cellSize))};
    if (up > plan_.floorHeight - kSlab && slabAt(f, cell.x, cell.y)) return true;
    switch (plan_.at(cell).kind) {
        case CellKind::Wall: return true;
        case CellKind::Window: return up < kSillHeight || up > kWindowTop;
        case CellKind::Door:
        case CellKind::LockedDoor: return up > kDoorHeight;
        default: break;
    }
    return plan_.bedAt(cell) >= 0 && up > kBedBottom && up < kBedTop;
}

// Rays over the hemisphere: each that meets something solid within reach takes away light,
// the more the nearer.
float BakedLight::ambient(Vector3 from, Vector3 normal) const {
    static const std::array<Vector3, kShadeRays> kRays = HemisphereRays();
    const Vector3 side = std::abs(normal.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
    const Vector3 t = glm::normalize(glm::cross(side, normal)), b = glm::cross(normal, t);
    float blocked = 0.0f;
    for (const Vector3& ray : kRays) {
        const Vector3 dir = t * ray.x + normal * ray.y + b * ray.z;
        for (int step = 0; step < kShadeSteps; ++step) {
            const float d = kShadeReach * (static_cast<float>(step) + 0.5f) / static_cast<float>(kShadeSteps);
            if (!solid(from + dir * d)) continue;
            blocked += 1.0f - d / kShadeReach;
            break;
        }
    }
    return std::clamp(1.0f - blocked / static_cast<float>(kShadeRays), 0.25f, 1.0f);
}

// Each window near by in sight of the point, nearer and more face on giving more.
float BakedLight::moonlight(Vector3 from, Vector3 normal) const {
    float moon = 0.0f;
    for (const Pane& pane : panes_) {
        const Vector3 to = pane.middle - from;
        const float d = glm::length(to);
        if (d > kMoonReach || d < 1e-3f || std::abs(to.y) > plan_.floorHeight) continue;
        const float facing = glm::dot(normal, to / d);
        if (facing <= 0.0f) continue;
        bool seen = true;
        for (float t = 0.1f; t < 0.85f && seen; t += 0.125f) seen = !solid(from + to * t);
        if (!seen) continue;
        const float near = 1.0f - d / kMoonReach;
        moon += near * near * (0.3f + 0.7f * facing) * pane.open;
    }
    return std::min(moon, 1.0f);
}

Vector2 BakedLight::at(Vector3 position, Vector3 normal) const {
    const Vector3 from = position + normal * 0.01f;
    // A face against another box is never seen. A vertex on a seam is solid on one side only.
    const Vector3 t = std::abs(normal.y) < 0.9f ? Vector3(0, 0.05f, 0) : Vector3(0.05f, 0, 0);
    const Vector3 b = glm::cross(normal, t);
    bool hidden = true;
    for (const Vector3 side : {t + b, t - b, -t + b, -t - b}) hidden = hidden && solid(from + side);
    if (hidden) return {1.0f, 0.0f};
    return {ambient(from, normal), moonlight(from, normal)};
}

bool LooksOut(const HousePlan& plan, CellPos wall, int dx, int dy) {
    const CellKind k = plan.at(wall).kind;
    if (k != CellKind::Wall && k != CellKind::Window && k != CellKind::Door && k != CellKind::LockedDoor) return false;
    const CellKind beyond = plan.at(CellPos{wall.floor, wall.x + dx, wall.y + dy}).kind;
    return beyond == CellKind::Outside || beyond == CellKind::Empty;
}

// Each outer face of a wall cell, over what the cell has of wall: all of it, or below a
// window's sill and above its top, or above a door. Whole walls along a face merge into runs;
// a run stops short of nothing at an outer corner, where it reaches round to meet the other
// face's boards.
std::vector<OutsideFace> OutsideFaces(const HousePlan& plan) {
    std::vector<OutsideFace> faces;
    const float c = plan.cellSize, h = plan.floorHeight;
    struct Side {
        int dx, dy;
    };
    for (int f = 0; f < plan.floorCount(); ++f) {
        const float base = static_cast<float>(f) * h;
        for (Side s : {Side{0, -1}, Side{0, 1}, Side{-1, 0}, Side{1, 0}}) {
            const bool alongX = s.dx == 0;
            const int lines = alongX ? plan.depth : plan.width, length = alongX ? plan.width : plan.depth;
            const auto cellAt = [&](int line, int i) { return alongX ? CellPos{f, i, line} : CellPos{f, line, i}; };
            // A piece from a to b along the face (metres) and from `bottom` to `top` up the floor.
            const auto add = [&](int line, float a, float b, float bottom, float top) {
                const float edge =
                    (static_cast<float>(line) + (alongX ? (s.dy < 0 ? 0.0f : 1.0f) : (s.dx < 0 ? 0.0f : 1.0f))) * c;
                const float out = (alongX ? static_cast<float>(s.dy) : static_cast<float>(s.dx)) * kCladding * 0.5f;
                const float y = base + (bottom + top) * 0.5f;
                faces.push_back(alongX
                                    ? OutsideFace{{(a + b) * 0.5f, y, edge + out}, {b - a, top - bottom, kCladding}}
                                    : OutsideFace{{edge + out, y, (a + b) * 0.5f}, {kCladding, top - bottom, b - a}});
            };
            const auto open = [&](int line, int i) {
                const CellPos p = cellAt(line, i);
                const CellKind k = plan.at(p).kind;
                return k == CellKind::Outside || k == CellKind::Empty;
            };
            for (int line = 0; line < lines; ++line) {
                int start = -1;
                for (int i = 0; i <= length; ++i) {
                    const CellPos p = cellAt(line, i);
                    const bool whole = i < length && plan.at(p).kind == CellKind::Wall && LooksOut(plan, p, s.dx, s.dy);
                    if (whole && start < 0) start = i;
                    if (!whole && start >= 0) {
                        const float a = static_cast<float>(start) * c - (open(line, start - 1) ? kCladding : 0.0f);
                        const float b = static_cast<float>(i) * c + (open(line, i) ? kCladding : 0.0f);
                        add(line, a, b, 0.0f, h);
                        start = -1;
                    }
                    if (i == length || !LooksOut(plan, p, s.dx, s.dy)) continue;
                    const float a = static_cast<float>(i) * c, b = a + c;
                    const CellKind k = plan.at(p).kind;
                    if (k == CellKind::Window) {
                        add(line, a, b, 0.0f, kSillHeight);
                        add(line, a, b, kWindowTop, h);
                    } else if (k == CellKind::Door || k == CellKind::LockedDoor) {
                        add(line, a, b, kDoorHeight, h);
                    }
                }
            }
        }
    }
    return faces;
}

int WindowPlanks(const LevelDescription& level, CellPos window) {
    if (!level.plan || level.plan->at(window).kind != CellKind::Window) return 0;
    return PlanksFor(PaletteFor(level.plan->name), level.number, window);
}

void DressHouse(Scene& scene, const LevelDescription& level) {
    Engine& engine = scene.engine();
    const Renderer* renderer = engine.findService<Renderer>();
    const bool drawn = renderer ? renderer->ready() : !engine.options().headless;
    if (!drawn || !level.plan) return;
    const auto& dataDir = engine.options().dataDir;
    PrepareHouseMaterials(dataDir.empty() ? std::filesystem::path{} : dataDir / "cache" / "textures");
    const HousePlan& plan = *level.plan;
    const Palette& palette = PaletteFor(plan.name);
    AssignMaterials(scene, plan, palette);
    GameObject& dressing = scene.createObject("Dressing");
    AddSkirting(scene, dressing, plan);
    AddFrames(scene, dressing, plan);
    AddCladding(scene, dressing, plan, palette);
    const std::vector<Boarding> boards = PlanBoards(plan, palette, level.number);
    AddBoards(scene, dressing, plan, boards);
    std::vector<CellPos> boarded;
    for (const Boarding& b : boards)
        if (b.planks > 1) boarded.push_back(b.cell);
    const BakedLight light(plan, boarded);
    BakePlates(scene, dressing, plan, light);
    FrameHidingViews(scene, dressing, light);
    LightTheHouse(scene, palette);
    DrawMap(scene, plan);
    AddComponent(scene.createObject("ChaseTension"), "ChaseTension");
}

}  // namespace hh
