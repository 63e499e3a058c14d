#include "scenes/HouseDressing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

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
constexpr float kSkirting = 0.12f;    // skirting board height (m)
constexpr float kTrim = 0.025f;       // how far boards and frames stand off the wall (m)
constexpr float kFrameWidth = 0.09f;  // door and window frame width (m)
constexpr int kMapTexels = 8;         // texels a cell of the occlusion map and the drawn map

// Each plan's look: later days are darker, colder and more worn.
struct Palette {
    std::string_view plan;
    std::string_view wall, groundFloor, upperFloor, ceiling;
    Color moon;
    float lampFlicker;
};

constexpr std::array kPalettes = {
    Palette{"farmhouse", "wallpaper.rose", "floorboards", "floorboards", "plaster", {0.05f, 0.07f, 0.11f, 1.0f}, 0.0f},
    Palette{
        "townhouse", "wallpaper.green", "tiles.kitchen", "floorboards", "plaster", {0.03f, 0.04f, 0.07f, 1.0f}, 0.3f},
    Palette{"manor", "wallpaper.damask", "floorboards", "floorboards", "plaster", {0.0f, 0.0f, 0.0f, 1.0f}, 0.7f},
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

// A floor's grid as a picture of w x h values, blurred by boxes that stop at its edges.
struct Grid {
    int w = 0, h = 0;
    std::vector<float> v;
    Grid(int width, int height)
        : w(width), h(height), v(static_cast<size_t>(width) * static_cast<size_t>(height), 0.0f) {}
    float& at(int x, int y) { return v[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]; }
    float get(int x, int y) const {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        return v[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
    }
    void blur(int radius) {
        for (int pass = 0; pass < 2; ++pass)
            for (bool alongX : {true, false}) {
                Grid out(w, h);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        float sum = 0.0f;
                        for (int k = -radius; k <= radius; ++k) sum += alongX ? get(x + k, y) : get(x, y + k);
                        out.at(x, y) = sum / static_cast<float>(2 * radius + 1);
                    }
                v = std::move(out.v);
            }
    }
};

// Walls near by (red), a window's moonlight (green) and beds near by (blue), each floor a block
// of rows, the first floor at the top.
std::shared_ptr<Texture> OcclusionMap(const HousePlan& plan) {
    const int w = plan.width * kMapTexels, h = plan.depth * kMapTexels;
    std::vector<std::uint8_t> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4 *
                                   static_cast<size_t>(plan.floorCount()));
    for (int f = 0; f < plan.floorCount(); ++f) {
        Grid walls(w, h), moon(w, h), beds(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const CellPos p{f, x / kMapTexels, y / kMapTexels};
                const CellKind k = plan.at(p).kind;
                walls.at(x, y) = k == CellKind::Wall || k == CellKind::Window ? 1.0f : 0.0f;
                moon.at(x, y) = k == CellKind::Window ? 1.0f : 0.0f;
                beds.at(x, y) = plan.bedAt(p) >= 0 ? 1.0f : 0.0f;
            }
        walls.blur(kMapTexels / 2);
        moon.blur(kMapTexels * 2);
        beds.blur(kMapTexels / 3);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const size_t i = ((static_cast<size_t>(f) * static_cast<size_t>(h) + static_cast<size_t>(y)) *
                                      static_cast<size_t>(w) +
                                  static_cast<size_t>(x)) *
                                 4;
                const auto byte = [](float value) {
                    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
                };
                rgba[i] = byte(walls.at(x, y) * 1.6f);
                rgba[i + 1] = byte(moon.at(x, y) * 4.0f);
                rgba[i + 2] = byte(beds.at(x, y) * 1.5f);
                rgba[i + 3] = 255;
            }
    }
    auto t = std::make_shared<Texture>();
    t->setAssetName("house.occlusion");
    t->width = w;
    t->height = h * plan.floorCount();
    t->pixels = std::move(rgba);
    return t;
}

void LightTheHouse(Scene& scene, const HousePlan& plan, const Palette& palette) {
    auto& look = scene.system<RenderSettings>();
    look.occlusionMap = OcclusionMap(plan);
    look.occlusionOrigin = {0.0f, 0.0f};
    look.occlusionSize = {static_cast<float>(plan.width) * plan.cellSize,
                          static_cast<float>(plan.depth) * plan.cellSize};
    look.floorHeight = plan.floorHeight;
    look.floorCount = plan.floorCount();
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
    LightTheHouse(scene, plan, palette);
    DrawMap(scene, plan);
    AddComponent(scene.createObject("ChaseTension"), "ChaseTension");
}

}  // namespace hh
