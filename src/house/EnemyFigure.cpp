#include "house/EnemyFigure.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture.h"

namespace hh {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
using Field = std::function<float(Vector3)>;

// A tube hanging along -y from the origin: `length` between the centres of its rounded ends,
// radius r0 at the top and r1 at the bottom, swelling by `bulge` of its radius in the middle.
struct TubeShape {
    float length, r0, r1, bulge = 0.0f;
};

// The tube's outline from the top pole to the bottom pole, as (radius, y) with outward normals.
void TubeOutline(const TubeShape& t, std::vector<Vector2>& points, std::vector<Vector2>& normals) {
    constexpr int kCapRings = 5, kBodyRings = 6;
    for (int i = 0; i <= kCapRings; ++i) {
        const float a = 0.5f * kPi * static_cast<float>(i) / kCapRings;
        points.push_back({t.r0 * std::sin(a), t.r0 * std::cos(a)});
    }
    for (int i = 1; i < kBodyRings; ++i) {
        const float s = static_cast<float>(i) / kBodyRings;
        const float r = (t.r0 + (t.r1 - t.r0) * s) * (1.0f + t.bulge * std::sin(kPi * s));
        points.push_back({r, -t.length * s});
    }
    for (int i = 0; i <= kCapRings; ++i) {
        const float a = 0.5f * kPi * static_cast<float>(i) / kCapRings;
        points.push_back({t.r1 * std::cos(a), -t.length - t.r1 * std::sin(a)});
    }
    for (size_t i = 0; i < points.size(); ++i) {
        const Vector2 d = points[std::min(i + 1, points.size() - 1)] - points[i == 0 ? 0 : i - 1];
        normals.push_back(glm::normalize(Vector2{-d.y, d.x}));
    }
}

// Makes every triangle face the way its vertices' normals point (the renderer culls back faces).
void FaceOutward(Mesh& mesh) {
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const auto a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
        const Vector3 face = glm::cross(mesh.positions[b] - mesh.positions[a], mesh.positions[c] - mesh.positions[a]);
        if (glm::dot(face, mesh.normals[a] + mesh.normals[b] + mesh.normals[c]) < 0.0f)
            std::swap(mesh.indices[i + 1], mesh.indices[i + 2]);
    }
}

std::shared_ptr<Mesh> Tube(const TubeShape& t) {
    constexpr int kSides = 14;
    std::vector<Vector2> outline, normals;
    TubeOutline(t, outline, normals);
    auto mesh = std::make_shared<Mesh>();
    for (size_t i = 0; i < outline.size(); ++i)
        for (int j = 0; j <= kSides; ++j) {
            const float a = 2.0f * kPi * static_cast<float>(j) / kSides;
            const Vector3 around{std::cos(a), 0.0f, std::sin(a)};
            mesh->positions.push_back(around * outline[i].x + Vector3{0.0f, outline[i].y, 0.0f});
            mesh->normals.push_back(glm::normalize(around * normals[i].x + Vector3{0.0f, normals[i].y, 0.0f}));
            mesh->uvs.push_back({static_cast<float>(j) / kSides, -outline[i].y * 2.0f});
        }
    const auto row = static_cast<std::uint32_t>(kSides + 1);
    for (std::uint32_t i = 0; i + 1 < outline.size(); ++i)
        for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(kSides); ++j) {
            const std::uint32_t a = i * row + j, b = a + 1, c = a + row, d = c + 1;
            mesh->indices.insert(mesh->indices.end(), {a, c, b, b, c, d});
        }
    FaceOutward(*mesh);
    return mesh;
}

// A distance field sampled on a grid of n cells a side between `lo` and `hi`.
struct FieldGrid {
    FieldGrid(const Field& f, Vector3 lo, Vector3 hi, int n)
        : f(f), lo(lo), cell((hi - lo) / static_cast<float>(n)), n(n) {
        const int s = n + 1;
        values.resize(static_cast<size_t>(s) * static_cast<size_t>(s) * static_cast<size_t>(s));
        for (int k = 0; k < s; ++k)
            for (int j = 0; j < s; ++j)
                for (int i = 0; i < s; ++i) values[index(i, j, k)] = f(at(i, j, k));
    }
    Vector3 at(int i, int j, int k) const { return lo + cell * Vector3(i, j, k); }
    size_t index(int i, int j, int k) const {
        const size_t side = static_cast<size_t>(n) + 1;
        return (static_cast<size_t>(k) * side + static_cast<size_t>(j)) * side + static_cast<size_t>(i);
    }
    float value(const int c[3]) const { return values[index(c[0], c[1], c[2])]; }
    size_t cellIndex(const int c[3]) const {
        const auto side = static_cast<size_t>(n);
        return (static_cast<size_t>(c[2]) * side + static_cast<size_t>(c[1])) * side + static_cast<size_t>(c[0]);
    }

    const Field& f;
    Vector3 lo, cell;
    int n;
    std::vector<float> values;
};

// One vertex a grid cell that the surface crosses: the mean of the crossings on its edges, with
// the field's gradient as its normal. Gives the vertex of each cell, -1 where there is none.
std::vector<int> PlaceVertices(const FieldGrid& g, Mesh& mesh) {
    std::vector<int> vertexOf(static_cast<size_t>(g.n * g.n * g.n), -1);
    for (int k = 0; k < g.n; ++k)
        for (int j = 0; j < g.n; ++j)
            for (int i = 0; i < g.n; ++i) {
                Vector3 sum{0.0f};
                int crossings = 0;
                for (int e = 0; e < 12; ++e) {
                    // Edge e runs along axis e / 4 from corner (e % 4) of the other two axes.
                    const int axis = e / 4, c = e % 4;
                    int a[3] = {i, j, k};
                    a[(axis + 1) % 3] += c & 1;
                    a[(axis + 2) % 3] += c >> 1;
                    int b[3] = {a[0], a[1], a[2]};
                    b[axis] += 1;
                    const float va = g.value(a), vb = g.value(b);
                    if ((va < 0.0f) == (vb < 0.0f)) continue;
                    sum += glm::mix(g.at(a[0], a[1], a[2]), g.at(b[0], b[1], b[2]), va / (va - vb));
                    ++crossings;
                }
                if (crossings == 0) continue;
                const Vector3 p = sum / static_cast<float>(crossings);
                const float h = 0.5f * g.cell.x;
                const Vector3 grad{g.f(p + Vector3{h, 0, 0}) - g.f(p - Vector3{h, 0, 0}),
                                   g.f(p + Vector3{0, h, 0}) - g.f(p - Vector3{0, h, 0}),
                                   g.f(p + Vector3{0, 0, h}) - g.f(p - Vector3{0, 0, h})};
                const int at[3] = {i, j, k};
                vertexOf[g.cellIndex(at)] = static_cast<int>(mesh.positions.size());
                mesh.positions.push_back(p);
                mesh.normals.push_back(glm::length(grad) > 0.0f ? glm::normalize(grad) : kWorldUp);
                mesh.uvs.push_back({(p.x + p.z) * 4.0f, p.y * 4.0f});
            }
    return vertexOf;
}

// A grid edge that the surface crosses joins the four cells around it in a quad.
void JoinCells(const FieldGrid& g, const std::vector<int>& vertexOf, Mesh& mesh) {
    for (int axis = 0; axis < 3; ++axis)
        for (int k = 1; k < g.n; ++k)
            for (int j = 1; j < g.n; ++j)
                for (int i = 0; i < g.n; ++i) {
                    int a[3];
                    a[axis] = i;
                    a[(axis + 1) % 3] = j;
                    a[(axis + 2) % 3] = k;
                    int b[3] = {a[0], a[1], a[2]};
                    b[axis] += 1;
                    if ((g.value(a) < 0.0f) == (g.value(b) < 0.0f)) continue;
                    int q[4];
                    for (int c = 0; c < 4; ++c) {
                        int m[3] = {a[0], a[1], a[2]};
                        m[(axis + 1) % 3] -= (c == 0 || c == 3) ? 1 : 0;
                        m[(axis + 2) % 3] -= (c < 2) ? 1 : 0;
                        q[c] = vertexOf[g.cellIndex(m)];
                    }
                    if (q[0] < 0 || q[1] < 0 || q[2] < 0 || q[3] < 0) continue;
                    const auto u = [&](int c) { return static_cast<std::uint32_t>(q[c]); };
                    mesh.indices.insert(mesh.indices.end(), {u(0), u(1), u(2), u(0), u(2), u(3)});
                }
}

// The distance field's surface as a mesh (surface nets): smooth enough at a centimetre's grid
// for a head, and with no tables to carry.
std::shared_ptr<Mesh> MeshField(const Field& f, Vector3 lo, Vector3 hi, int n) {
    const FieldGrid grid(f, lo, hi, n);
    auto mesh = std::make_shared<Mesh>();
    JoinCells(grid, PlaceVertices(grid, *mesh), *mesh);
    FaceOutward(*mesh);
    return mesh;
}

float Ellipsoid(Vector3 p, Vector3 centre, Vector3 radii) {
    // A bound, not the exact distance: close enough near the surface for meshing.
    const Vector3 q = (p - centre) / radii;
    return (glm::length(q) - 1.0f) * std::min(radii.x, std::min(radii.y, radii.z));
}
float Segment(Vector3 p, Vector3 a, Vector3 b, float r) {
    const Vector3 ab = b - a;
    const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::length(p - (a + ab * t)) - r;
}
float SmoothUnion(float a, float b, float k) {
    const float h = std::clamp(0.5f + 0.5f * (b - a) / k, 0.0f, 1.0f);
    return glm::mix(b, a, h) - k * h * (1.0f - h);
}
float SmoothCut(float a, float b, float k) { return -SmoothUnion(-a, b, k); }
Vector3 Mirror(Vector3 p) { return {std::abs(p.x), p.y, p.z}; }

// The head in its bone's space: the origin at the top of the neck, the face towards -z. A long
// skull over a narrow muzzle, a heavy brow, deep eye sockets and the open mouth above the jaw.
float HeadField(Vector3 p) {
    float d = Ellipsoid(p, {0.0f, 0.15f, 0.01f}, {0.11f, 0.15f, 0.14f});
    d = SmoothUnion(d, Ellipsoid(p, {0.0f, 0.075f, -0.085f}, {0.08f, 0.085f, 0.075f}), 0.04f);
    const Vector3 m = Mirror(p);
    d = SmoothUnion(d, Segment(m, {0.0f, 0.17f, -0.115f}, {0.075f, 0.165f, -0.1f}, 0.028f), 0.03f);
    d = SmoothUnion(d, Segment(m, {0.06f, 0.1f, -0.09f}, {0.085f, 0.09f, -0.02f}, 0.022f), 0.03f);
    d = SmoothCut(d, Ellipsoid(m, {0.042f, 0.128f, -0.135f}, {0.034f, 0.03f, 0.04f}), 0.012f);
    d = SmoothCut(d, Ellipsoid(p, {0.0f, 0.03f, -0.14f}, {0.05f, 0.04f, 0.08f}), 0.015f);
    return d;
}

// The lower jaw in its bone's space: the origin at the hinge, the chin towards -z.
float JawField(Vector3 p) {
    const Vector3 m = Mirror(p);
    float d = Segment(m, {0.07f, 0.0f, 0.03f}, {0.045f, -0.035f, -0.1f}, 0.02f);
    d = SmoothUnion(d, Segment(m, {0.0f, -0.04f, -0.115f}, {0.045f, -0.035f, -0.1f}, 0.022f), 0.025f);
    // Teeth: short points along the jaw's rim.
    for (float t : {0.2f, 0.45f, 0.7f, 0.95f}) {
        const Vector3 base = glm::mix(Vector3{0.06f, -0.01f, -0.01f}, Vector3{0.015f, -0.02f, -0.11f}, t);
        d = SmoothUnion(d, Segment(m, base, base + Vector3{0.0f, 0.035f, -0.004f}, 0.006f), 0.006f);
    }
    return d;
}

std::shared_ptr<Mesh> MakeBoneMesh(Bone bone) {
    using B = FigureBody;
    switch (bone) {
        case Bone::Pelvis: return Tube({0.14f, 0.13f, 0.1f, 0.1f});
        case Bone::Spine: {
            auto m = Tube({B::kSpine, 0.1f, 0.12f, 0.05f});
            for (auto& p : m->positions) p.y = -p.y;  // it rises
            for (auto& n : m->normals) n.y = -n.y;
            FaceOutward(*m);
            return m;
        }
        case Bone::Chest: {
            auto m = Tube({B::kChest, 0.17f, 0.12f, 0.12f});
            for (auto& p : m->positions) p = {p.x * 1.25f, -p.y, p.z * 0.8f};  // broad, shallow, rising
            for (auto& n : m->normals) n = glm::normalize(Vector3{n.x / 1.25f, -n.y, n.z / 0.8f});
            FaceOutward(*m);
            return m;
        }
        case Bone::Neck: {
            auto m = Tube({B::kNeck, 0.045f, 0.05f, -0.15f});
            for (auto& p : m->positions) p.y = -p.y;
            for (auto& n : m->normals) n.y = -n.y;
            FaceOutward(*m);
            return m;
        }
        case Bone::Head: return MeshField(HeadField, {-0.15f, -0.04f, -0.22f}, {0.15f, 0.32f, 0.17f}, 40);
        case Bone::Jaw: return MeshField(JawField, {-0.11f, -0.08f, -0.16f}, {0.11f, 0.05f, 0.06f}, 30);
        case Bone::UpperArmL:
        case Bone::UpperArmR: return Tube({B::kUpperArm, 0.062f, 0.048f, 0.15f});
        case Bone::ForearmL:
        case Bone::ForearmR: return Tube({B::kForearm, 0.05f, 0.036f, 0.12f});
        case Bone::HandL:
        case Bone::HandR: return Tube({B::kHand, 0.035f, 0.012f, 0.25f});
        case Bone::ThighL:
        case Bone::ThighR: return Tube({B::kThigh, 0.09f, 0.062f, 0.12f});
        case Bone::ShinL:
        case Bone::ShinR: return Tube({B::kShin, 0.064f, 0.042f, 0.15f});
        case Bone::FootL:
        case Bone::FootR: {
            // Lying forward from the heel, its sole on the floor when the ankle stands at its height.
            constexpr float r = 0.04f;
            auto m = Tube({B::kFootLength - 2.0f * r, r, r, 0.1f});
            for (auto& p : m->positions) p = Vector3{p.x, -p.z, p.y} + Vector3{0.0f, r - B::kAnkleHeight, 0.0f};
            for (auto& n : m->normals) n = {n.x, -n.z, n.y};
            FaceOutward(*m);
            return m;
        }
        case Bone::Count: break;
    }
    return std::make_shared<Mesh>();
}

// Pale, blotched skin with darker veins: value noise on a small tiling grid.
std::shared_ptr<Texture> SkinTexture() {
    constexpr int kSize = 128, kGrid = 16;
    auto hash = [](int x, int y) {
        // Unsigned, so that the mixing wraps by definition.
        unsigned h =
            static_cast<unsigned>(x & (kGrid - 1)) * 374761393u + static_cast<unsigned>(y & (kGrid - 1)) * 668265263u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f;
    };
    auto noise = [&](float x, float y) {
        const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
        const float fx = x - static_cast<float>(ix), fy = y - static_cast<float>(iy);
        const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
        return glm::mix(glm::mix(hash(ix, iy), hash(ix + 1, iy), sx),
                        glm::mix(hash(ix, iy + 1), hash(ix + 1, iy + 1), sx), sy);
    };
    auto tex = std::make_shared<Texture>();
    tex->width = tex->height = kSize;
    tex->pixels.resize(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float u = static_cast<float>(x) * kGrid / kSize, w = static_cast<float>(y) * kGrid / kSize;
            const float blotch = noise(u, w);
            const float vein = 1.0f - std::min(1.0f, 12.0f * std::abs(noise(u * 2.0f + 3.0f, w * 2.0f) - 0.5f));
            const float shade = 0.86f + 0.16f * blotch - 0.18f * vein * vein;
            const Vector3 c = Vector3{0.86f, 0.8f, 0.74f} * shade;
            std::uint8_t* px = &tex->pixels[(static_cast<size_t>(y) * kSize + static_cast<size_t>(x)) * 4];
            for (int i = 0; i < 3; ++i) px[i] = static_cast<std::uint8_t>(std::clamp(c[i], 0.0f, 1.0f) * 255.0f);
            px[3] = 255;
        }
    return tex;
}

}  // namespace

const char* BoneName(Bone bone) {
    static constexpr const char* kNames[kBoneCount] = {
        "Pelvis",    "Spine",    "Chest", "Neck",   "Head",  "Jaw",   "UpperArmL", "ForearmL", "HandL",
        "UpperArmR", "ForearmR", "HandR", "ThighL", "ShinL", "FootL", "ThighR",    "ShinR",    "FootR"};
    const int i = static_cast<int>(bone);
    return i >= 0 && i < kBoneCount ? kNames[i] : "";
}

std::array<std::shared_ptr<Mesh>, kBoneCount> MakeFigureMeshes() {
    std::array<std::shared_ptr<Mesh>, kBoneCount> all;
    for (int i = 0; i < kBoneCount; ++i) all[static_cast<size_t>(i)] = MakeBoneMesh(static_cast<Bone>(i));
    return all;
}

std::shared_ptr<Mesh> BoneMesh(Bone bone) {
    // Made on first use; the head's field is the slow one (a few milliseconds).
    static const std::array<std::shared_ptr<Mesh>, kBoneCount> meshes = MakeFigureMeshes();
    const int i = static_cast<int>(bone);
    return i >= 0 && i < kBoneCount ? meshes[static_cast<size_t>(i)] : nullptr;
}

void BuildEnemyFigure(Scene& scene, GameObject& model) {
    static const std::shared_ptr<Texture> skin = SkinTexture();
    // Grey under the torch, a little warm: dead skin rather than cloth.
    const Color skinColor{0.5f, 0.47f, 0.45f, 1.0f};
    for (int i = 0; i < kBoneCount; ++i) {
        const Bone bone = static_cast<Bone>(i);
        GameObject& o = scene.createObject(BoneName(bone), &model);
        o.setLayer(model.layer());
        auto& r = o.addComponent<MeshRenderer>();
        r.shape = MeshShape::Model;
        r.mesh = BoneMesh(bone);
        r.color = skinColor;
        r.texture = skin;
        if (bone != Bone::Head) continue;
        for (float side : {-1.0f, 1.0f}) {
            GameObject& glint = scene.createObject("EyeGlint", &o);
            glint.setLayer(model.layer());
            glint.transform().setLocalPosition({side * 0.042f, 0.128f, -0.118f});
            auto& g = glint.addComponent<MeshRenderer>();
            g.shape = MeshShape::Sphere;
            g.size = Vector3(0.016f);
            g.color = {0.75f, 0.72f, 0.5f, 1.0f};
            g.emissive = true;
        }
    }
}

}  // namespace hh
