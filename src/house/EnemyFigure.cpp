#include "house/EnemyFigure.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <future>
#include <numbers>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Worker.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture.h"
#include "platform/render/TextureGenerator.h"

namespace hh {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
using DistanceField = std::function<float(Vector3)>;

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

// A distance field sampled on a grid of cubic cells about `cell` a side between `lo` and `hi`.
struct FieldGrid {
    FieldGrid(const DistanceField& f, Vector3 lo, Vector3 hi, float cellSize) : lo(lo) {
        for (int a = 0; a < 3; ++a) n[a] = std::max(2, static_cast<int>(std::ceil((hi[a] - lo[a]) / cellSize)));
        cell = (hi - lo) / Vector3(n[0], n[1], n[2]);
        const size_t samples =
            static_cast<size_t>(n[0] + 1) * static_cast<size_t>(n[1] + 1) * static_cast<size_t>(n[2] + 1);
        values.assign(samples, 0.0f);
        // Blocks of cells that the surface stays well clear of (by the value at their middle) take
        // that value, which has the right sign throughout; only the rest are sampled one by one.
        // Most of the grid is far from the surface, so this saves most of the work.
        constexpr int kBlock = 4;
        const float clear = 1.5f * 0.5f * static_cast<float>(kBlock) * glm::length(cell) + 0.002f;
        std::vector<bool> exact(samples, false);
        for (int bk = 0; bk < n[2]; bk += kBlock)
            for (int bj = 0; bj < n[1]; bj += kBlock)
                for (int bi = 0; bi < n[0]; bi += kBlock) {
                    const int ei = std::min(bi + kBlock, n[0]), ej = std::min(bj + kBlock, n[1]),
                              ek = std::min(bk + kBlock, n[2]);
                    const float v = f(lo + cell * (Vector3(bi + ei, bj + ej, bk + ek) * 0.5f));
                    const bool far = std::abs(v) > clear;
                    for (int k = bk; k <= ek; ++k)
                        for (int j = bj; j <= ej; ++j)
                            for (int i = bi; i <= ei; ++i) {
                                const size_t at = index(i, j, k);
                                if (!far) exact[at] = true;
                                else if (!exact[at]) values[at] = v;
                            }
                }
        for (int k = 0; k <= n[2]; ++k)
            for (int j = 0; j <= n[1]; ++j)
                for (int i = 0; i <= n[0]; ++i)
                    if (exact[index(i, j, k)]) values[index(i, j, k)] = f(at(i, j, k));
    }
    Vector3 at(int i, int j, int k) const { return lo + cell * Vector3(i, j, k); }
    size_t index(int i, int j, int k) const {
        return (static_cast<size_t>(k) * static_cast<size_t>(n[1] + 1) + static_cast<size_t>(j)) *
                   static_cast<size_t>(n[0] + 1) +
               static_cast<size_t>(i);
    }
    float value(const int c[3]) const { return values[index(c[0], c[1], c[2])]; }
    size_t cellIndex(const int c[3]) const {
        return (static_cast<size_t>(c[2]) * static_cast<size_t>(n[1]) + static_cast<size_t>(c[1])) *
                   static_cast<size_t>(n[0]) +
               static_cast<size_t>(c[0]);
    }
    size_t cellCount() const {
        return static_cast<size_t>(n[0]) * static_cast<size_t>(n[1]) * static_cast<size_t>(n[2]);
    }

    Vector3 lo, cell{0.0f};
    int n[3] = {0, 0, 0};
    std::vector<float> values;
};

// One vertex a grid cell that the surface crosses: the mean of the crossings on its edges, with
// the gradient across the cell's corners as its normal (six more samples of the field a vertex
// cost a third of the making and looked no different). Gives the vertex of each cell, -1 where
// there is none.
std::vector<int> PlaceVertices(const FieldGrid& g, Mesh& mesh) {
    std::vector<int> vertexOf(g.cellCount(), -1);
    for (int k = 0; k < g.n[2]; ++k)
        for (int j = 0; j < g.n[1]; ++j)
            for (int i = 0; i < g.n[0]; ++i) {
                int inside = 0;  // corners inside the surface: none or all, and it does not cross
                for (int c = 0; c < 8; ++c) {
                    const int corner[3] = {i + (c & 1), j + ((c >> 1) & 1), k + (c >> 2)};
                    inside += g.value(corner) < 0.0f ? 1 : 0;
                }
                if (inside == 0 || inside == 8) continue;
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
                // The cell's own gradient, of its corners' values.
                Vector3 grad{0.0f};
                for (int c = 0; c < 8; ++c) {
                    const int corner[3] = {i + (c & 1), j + ((c >> 1) & 1), k + (c >> 2)};
                    const float v = g.value(corner);
                    grad += Vector3((c & 1) ? v : -v, ((c >> 1) & 1) ? v : -v, (c >> 2) ? v : -v) / g.cell;
                }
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
    for (int axis = 0; axis < 3; ++axis) {
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        for (int k = 1; k < g.n[v]; ++k)
            for (int j = 1; j < g.n[u]; ++j)
                for (int i = 0; i < g.n[axis]; ++i) {
                    int a[3];
                    a[axis] = i;
                    a[u] = j;
                    a[v] = k;
                    int b[3] = {a[0], a[1], a[2]};
                    b[axis] += 1;
                    if ((g.value(a) < 0.0f) == (g.value(b) < 0.0f)) continue;
                    int q[4];
                    for (int c = 0; c < 4; ++c) {
                        int m[3] = {a[0], a[1], a[2]};
                        m[u] -= (c == 0 || c == 3) ? 1 : 0;
                        m[v] -= (c < 2) ? 1 : 0;
                        q[c] = vertexOf[g.cellIndex(m)];
                    }
                    if (q[0] < 0 || q[1] < 0 || q[2] < 0 || q[3] < 0) continue;
                    const auto id = [&](int c) { return static_cast<std::uint32_t>(q[c]); };
                    mesh.indices.insert(mesh.indices.end(), {id(0), id(1), id(2), id(0), id(2), id(3)});
                }
    }
}

// The distance field's surface as a mesh (surface nets): smooth at a grid of a few millimetres,
// and with no tables to carry.
std::shared_ptr<Mesh> MeshField(const DistanceField& f, Vector3 lo, Vector3 hi, float cell) {
    const FieldGrid grid(f, lo, hi, cell);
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
// A segment whose radius runs from ra at a to rb at b (close to the distance for gentle tapers).
float Cone(Vector3 p, Vector3 a, Vector3 b, float ra, float rb) {
    const Vector3 ab = b - a;
    const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::length(p - (a + ab * t)) - glm::mix(ra, rb, t);
}
float SmoothUnion(float a, float b, float k) {
    const float h = std::clamp(0.5f + 0.5f * (b - a) / k, 0.0f, 1.0f);
    return glm::mix(b, a, h) - k * h * (1.0f - h);
}
float SmoothCut(float a, float b, float k) { return -SmoothUnion(-a, b, k); }
Vector3 Mirror(Vector3 p) { return {std::abs(p.x), p.y, p.z}; }
float Smooth(float lo, float hi, float v) { return glm::smoothstep(lo, hi, v); }

// The head in its bone's space: the origin at the top of the neck, the face towards -z. A long,
// high skull with hollow temples; a heavy brow over deep sockets; cheekbones standing out over
// sunken cheeks; a hole for a nose; no lips: the upper gum bare over the open mouth.
float HeadField(Vector3 p) {
    const Vector3 m = Mirror(p);
    float d = Ellipsoid(p, {0.0f, 0.175f, 0.02f}, {0.1f, 0.13f, 0.135f});
    d = SmoothCut(d, Ellipsoid(m, {0.112f, 0.15f, -0.06f}, {0.025f, 0.045f, 0.05f}), 0.02f);
    d = SmoothUnion(d, Ellipsoid(p, {0.0f, 0.09f, -0.075f}, {0.068f, 0.08f, 0.07f}), 0.03f);
    d = SmoothUnion(d, Cone(m, {0.0f, 0.163f, -0.128f}, {0.068f, 0.158f, -0.105f}, 0.02f, 0.016f), 0.02f);
    d = SmoothUnion(d, Cone(m, {0.045f, 0.098f, -0.118f}, {0.092f, 0.1f, -0.04f}, 0.014f, 0.012f), 0.018f);
    d = SmoothCut(d, Ellipsoid(m, {0.078f, 0.045f, -0.085f}, {0.03f, 0.04f, 0.045f}), 0.02f);
    d = SmoothCut(d, Ellipsoid(m, {FigureFace::kEye.x, FigureFace::kEye.y, -0.138f}, {0.029f, 0.025f, 0.055f}), 0.008f);
    d = SmoothCut(d, Ellipsoid(p, {0.0f, 0.088f, -0.15f}, {0.012f, 0.024f, 0.03f}), 0.006f);
    d = SmoothUnion(d, Ellipsoid(p, {0.0f, 0.045f, -0.09f}, {0.055f, 0.03f, 0.06f}), 0.02f);
    d = SmoothCut(d, Ellipsoid(p, {0.0f, 0.0f, -0.1f}, {0.048f, 0.038f, 0.075f}), 0.01f);
    return d;
}

// The lower jaw in its bone's space: the origin at the hinge, the chin towards -z. Bone, thinly
// covered: the rami, the body of the jaw to a narrow chin, and the bare lower gum on top.
float JawField(Vector3 p) {
    const Vector3 m = Mirror(p);
    float d = Cone(m, {0.058f, 0.02f, 0.045f}, {0.058f, -0.045f, 0.03f}, 0.012f, 0.014f);
    d = SmoothUnion(d, Cone(m, {0.058f, -0.045f, 0.03f}, {0.03f, -0.06f, -0.085f}, 0.014f, 0.015f), 0.015f);
    d = SmoothUnion(d, Cone(m, {0.03f, -0.06f, -0.085f}, {0.0f, -0.065f, -0.1f}, 0.015f, 0.017f), 0.015f);
    d = SmoothUnion(d, Cone(m, {0.055f, -0.028f, 0.0f}, {0.028f, -0.035f, -0.085f}, 0.012f, 0.011f), 0.012f);
    d = SmoothUnion(d, Cone(m, {0.028f, -0.035f, -0.085f}, {0.0f, -0.038f, -0.097f}, 0.011f, 0.011f), 0.012f);
    return d;
}

// The neck, rising from the chest: a thin column with the windpipe and two cords standing out.
float NeckField(Vector3 p) {
    const Vector3 m = Mirror(p);
    float d = Cone(p, {0.0f, -0.02f, 0.01f}, {0.0f, FigureBody::kNeck + 0.01f, 0.0f}, 0.04f, 0.034f);
    d = SmoothUnion(d, Cone(m, {0.012f, 0.0f, -0.04f}, {0.045f, FigureBody::kNeck, 0.0f}, 0.01f, 0.012f), 0.012f);
    d = SmoothUnion(d, Cone(p, {0.0f, 0.0f, -0.035f}, {0.0f, 0.12f, -0.03f}, 0.013f, 0.012f), 0.01f);
    return d;
}

// The rib cage, rising from the spine: ribs under the skin sloping down to the front, the
// breastbone, collarbones into bony shoulders, shoulder blades and the spine's knobs behind,
// the belly sunken under the ribs.
float ChestField(Vector3 p) {
    const Vector3 m = Mirror(p);
    float d = Ellipsoid(p, {0.0f, 0.2f, 0.005f}, {0.165f, 0.27f, 0.115f});
    const float phase = p.y + 0.25f * (0.1f - p.z) + 0.1f * m.x;
    const float groove = std::pow(0.5f + 0.5f * std::cos(2.0f * kPi * phase / 0.048f), 3.0f);
    d += 0.007f * groove * Smooth(0.0f, 0.06f, p.y) * Smooth(0.36f, 0.26f, p.y) * Smooth(0.09f, 0.04f, p.z);
    d = SmoothUnion(d, Cone(p, {0.0f, 0.1f, -0.112f}, {0.0f, 0.36f, -0.1f}, 0.012f, 0.014f), 0.015f);
    d = SmoothUnion(d, Cone(m, {0.02f, 0.39f, -0.06f}, {0.22f, 0.4f, -0.01f}, 0.016f, 0.022f), 0.03f);
    d = SmoothUnion(d, Ellipsoid(m, {0.22f, 0.385f, 0.02f}, {0.05f, 0.05f, 0.05f}), 0.04f);
    d = SmoothUnion(d, Ellipsoid(m, {0.09f, 0.3f, 0.085f}, {0.06f, 0.08f, 0.03f}), 0.03f);
    for (int i = 0; i < 8; ++i)
        d = SmoothUnion(d, Ellipsoid(p, {0.0f, 0.02f + 0.05f * static_cast<float>(i), 0.11f}, Vector3(0.013f)), 0.01f);
    d = SmoothCut(d, Ellipsoid(p, {0.0f, -0.03f, -0.13f}, {0.12f, 0.08f, 0.06f}), 0.03f);
    return d;
}

// The left hand in its bone's space: the wrist at the origin, the fingers down -y, the palm
// towards -z and the thumb towards +x. Long fingers, each of three bones with the knuckles
// swelling between them, curled a little towards the palm, to a point.
float HandField(Vector3 p) {
    float d = Ellipsoid(p, {0.0f, -0.05f, 0.0f}, {0.032f, 0.052f, 0.012f});
    d = SmoothUnion(d, Cone(p, {0.0f, 0.02f, 0.0f}, {0.0f, -0.02f, 0.0f}, 0.018f, 0.022f), 0.015f);
    d = SmoothUnion(d, Cone(p, {-0.03f, -0.094f, 0.003f}, {0.03f, -0.094f, 0.003f}, 0.01f, 0.011f), 0.008f);
    static constexpr float kLength[4] = {0.085f, 0.11f, 0.13f, 0.115f};  // little to index
    static constexpr float kShare[3] = {0.45f, 0.32f, 0.23f};
    static constexpr float kCurl[3] = {12.0f, 22.0f, 26.0f};  // degrees at each joint
    for (int f = 0; f < 4; ++f) {
        Vector3 at{-0.027f + 0.018f * static_cast<float>(f), -0.095f, 0.0f};
        float pitch = 0.0f;
        const float splay = 0.08f * (static_cast<float>(f) - 1.5f);
        float r = 0.0095f;
        for (int b = 0; b < 3; ++b) {
            pitch += glm::radians(kCurl[b]);
            const Vector3 dir = glm::normalize(Vector3{splay, -std::cos(pitch), -std::sin(pitch)});
            const Vector3 next = at + dir * (kLength[f] * kShare[b]);
            const float tip = b == 2 ? 0.0022f : 0.0058f;
            d = SmoothUnion(d, Cone(p, at, next, r * 0.75f, tip), 0.004f);
            d = SmoothUnion(d, Ellipsoid(p, at, Vector3(r)), 0.003f);  // the knuckle
            at = next;
            r *= 0.86f;
        }
    }
    const Vector3 thumb0{0.028f, -0.025f, -0.008f}, thumb1{0.05f, -0.055f, -0.03f}, thumb2{0.058f, -0.085f, -0.048f};
    d = SmoothUnion(d, Cone(p, thumb0, thumb1, 0.012f, 0.008f), 0.01f);
    d = SmoothUnion(d, Ellipsoid(p, thumb1, Vector3(0.0085f)), 0.003f);
    d = SmoothUnion(d, Cone(p, thumb1, thumb2, 0.007f, 0.0025f), 0.004f);
    return d;
}

// A tube hanging along -y from the origin whose radius follows `radius(s, a)`, s running 0 at
// the top joint to 1 at the bottom one and a the angle round it (0 towards +x, a quarter turn
// towards +z, the back of a hanging limb); rounded ends of rTop and rBottom.
std::shared_ptr<Mesh> ShapedTube(float length, float rTop, float rBottom,
                                 const std::function<float(float, float)>& radius) {
    constexpr int kSides = 16, kRings = 30;
    const auto point = [&](float y, float a) {
        const float s = std::clamp(-y / length, 0.0f, 1.0f);
        float r = radius(s, a);
        if (y > 0.0f) r *= std::sqrt(std::max(0.0f, 1.0f - (y / rTop) * (y / rTop)));
        const float below = -y - length;
        if (below > 0.0f) r *= std::sqrt(std::max(0.0f, 1.0f - (below / rBottom) * (below / rBottom)));
        return Vector3{r * std::cos(a), y, r * std::sin(a)};
    };
    auto mesh = std::make_shared<Mesh>();
    for (int i = 0; i <= kRings; ++i) {
        // Closer together at the rounded ends, where the outline turns.
        const float t = 0.5f - 0.5f * std::cos(kPi * static_cast<float>(i) / kRings);
        const float y = rTop - t * (length + rTop + rBottom);
        for (int j = 0; j <= kSides; ++j) {
            const float a = 2.0f * kPi * static_cast<float>(j) / kSides;
            const Vector3 at = point(y, a);
            constexpr float e = 1e-3f;
            Vector3 n = glm::cross(point(y, a + e) - point(y, a - e), point(y + e, a) - point(y - e, a));
            if (glm::length(n) < 1e-9f) n = Vector3{0.0f, i == 0 ? 1.0f : -1.0f, 0.0f};
            mesh->positions.push_back(at);
            mesh->normals.push_back(glm::normalize(n));
            mesh->uvs.push_back({static_cast<float>(j) / kSides, -y * 2.0f});
        }
    }
    const auto row = static_cast<std::uint32_t>(kSides + 1);
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(kRings); ++i)
        for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(kSides); ++j) {
            const std::uint32_t a = i * row + j, b = a + 1, c = a + row, d = c + 1;
            mesh->indices.insert(mesh->indices.end(), {a, c, b, b, c, d});
        }
    FaceOutward(*mesh);
    return mesh;
}

// The upper arm: a bony shoulder, a thin shaft, the elbow's two knobs either side and its point
// behind.
std::shared_ptr<Mesh> UpperArm() {
    return ShapedTube(FigureBody::kUpperArm, 0.05f, 0.03f, [](float s, float a) {
        const float across = std::abs(std::cos(a)), behind = std::max(0.0f, std::sin(a));
        const float shoulder = 0.02f * Smooth(0.25f, 0.0f, s);
        const float muscle = 0.006f * std::sin(kPi * std::clamp((s - 0.15f) / 0.5f, 0.0f, 1.0f));
        const float elbow = Smooth(0.8f, 0.98f, s);
        return 0.03f + shoulder + muscle + elbow * (0.012f * across * across + 0.018f * std::pow(behind, 6.0f));
    });
}

// The forearm: swelling below the elbow, then down to a wrist of bone, its knob on the outside.
std::shared_ptr<Mesh> Forearm() {
    return ShapedTube(FigureBody::kForearm, 0.034f, 0.018f, [](float s, float a) {
        const float flat = 1.0f + 0.15f * std::cos(2.0f * a);  // wider than deep
        const float belly = 0.012f * std::sin(kPi * std::clamp(s / 0.55f, 0.0f, 1.0f));
        const float shaft = glm::mix(0.03f, 0.017f, Smooth(0.1f, 0.9f, s));
        const float knob = 0.006f * Smooth(0.85f, 0.97f, s) * std::pow(std::max(0.0f, -std::cos(a)), 4.0f);
        return (shaft + belly) * flat + knob;
    });
}

// The mesh mirrored across x (the right hand from the left).
std::shared_ptr<Mesh> Mirrored(const Mesh& from) {
    auto m = std::make_shared<Mesh>(from);
    for (auto& p : m->positions) p.x = -p.x;
    for (auto& n : m->normals) n.x = -n.x;
    FaceOutward(*m);
    return m;
}

// A row of teeth along an arch: roots at `root(t)` (t from -1 at the back of one side to 1 at
// the other), pointing along `towards`; each its own length, lean and thickness by the seed,
// one now and then missing.
std::shared_ptr<Mesh> Teeth(std::uint32_t seed, int count, const std::function<Vector3(float)>& root, Vector3 towards,
                            float shortest, float longest, Vector3 lo, Vector3 hi) {
    struct Tooth {
        Vector3 base, tip;
        float r;
    };
    std::vector<Tooth> teeth;
    for (int i = 0; i < count; ++i) {
        const float t = -1.0f + 2.0f * (static_cast<float>(i) + 0.5f) / static_cast<float>(count);
        const auto h = [&](int k) { return texgen::Hash01(seed, i, k); };
        if (h(0) < 0.08f) continue;  // lost
        const float length = glm::mix(shortest, longest, h(1) * h(1)) * (1.0f - 0.3f * std::abs(t));
        const Vector3 lean{(h(2) - 0.5f) * 0.5f, 0.0f, (h(3) - 0.5f) * 0.5f - 0.15f};
        const Vector3 base = root(t);
        teeth.push_back({base, base + glm::normalize(towards + lean) * length, 0.0035f + 0.0015f * h(4)});
    }
    const DistanceField field = [&teeth](Vector3 p) {
        float d = 1e9f;
        for (const Tooth& tooth : teeth) d = std::min(d, Cone(p, tooth.base, tooth.tip, tooth.r, 0.0008f));
        return d;
    };
    return MeshField(field, lo, hi, 0.003f);
}

std::shared_ptr<Mesh> MakeBoneMesh(Bone bone) {
    using B = FigureBody;
    switch (bone) {
        case Bone::Pelvis: return Tube({0.14f, 0.12f, 0.1f, 0.1f});
        case Bone::Spine: {
            auto m = Tube({B::kSpine, 0.085f, 0.1f, -0.08f});  // a sunken belly
            for (auto& p : m->positions) p.y = -p.y;           // it rises
            for (auto& n : m->normals) n.y = -n.y;
            FaceOutward(*m);
            return m;
        }
        case Bone::Chest: return MeshField(ChestField, {-0.31f, -0.1f, -0.15f}, {0.31f, 0.5f, 0.15f}, 0.015f);
        case Bone::Neck: return MeshField(NeckField, {-0.07f, -0.07f, -0.07f}, {0.07f, 0.2f, 0.06f}, 0.01f);
        case Bone::Head: return MeshField(HeadField, {-0.13f, 0.0f, -0.19f}, {0.13f, 0.32f, 0.17f}, 0.0085f);
        case Bone::Jaw: return MeshField(JawField, {-0.1f, -0.09f, -0.13f}, {0.1f, 0.045f, 0.07f}, 0.007f);
        case Bone::UpperArmL:
        case Bone::UpperArmR: return UpperArm();
        case Bone::ForearmL:
        case Bone::ForearmR: return Forearm();
        case Bone::HandL:
        case Bone::HandR: break;  // made once for both (MakeFigureMeshes)
        case Bone::ThighL:
        case Bone::ThighR: return Tube({B::kThigh, 0.085f, 0.055f, 0.1f});
        case Bone::ShinL:
        case Bone::ShinR: return Tube({B::kShin, 0.058f, 0.038f, 0.12f});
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

// Yellowed, stained brown at the gum, wet.
std::shared_ptr<Material> TeethMaterial(std::uint32_t seed) {
    using namespace texgen;
    constexpr int kSize = 64;
    const Field stain = Fractal(kSize, 4, 3, 0.55f, seed + 40);
    const Field height = Fractal(kSize, 8, 2, 0.5f, seed + 41);
    Field rough(kSize);
    for (size_t i = 0; i < rough.values.size(); ++i) rough.values[i] = 0.2f + 0.3f * stain.values[i];
    Pictures p = Compose(
        kSize,
        [&](int x, int y) {
            return glm::mix(Vector3{0.5f, 0.43f, 0.26f}, Vector3{0.28f, 0.19f, 0.09f},
                            Smooth(0.45f, 0.75f, stain.at(x, y)));
        },
        height, rough, 1.5f);
    auto m = std::make_shared<Material>();
    m->albedo = MakeTexture("figure.teeth.albedo", kSize, std::move(p.albedo));
    m->surface = MakeTexture("figure.teeth.surface", kSize, std::move(p.surface));
    m->scale = {30.0f, 30.0f};
    m->specular = 0.6f;
    return m;
}

}  // namespace

const char* BoneName(Bone bone) {
    static constexpr const char* kNames[kBoneCount] = {
        "Pelvis",    "Spine",    "Chest", "Neck",   "Head",  "Jaw",   "UpperArmL", "ForearmL", "HandL",
        "UpperArmR", "ForearmR", "HandR", "ThighL", "ShinL", "FootL", "ThighR",    "ShinR",    "FootR"};
    const int i = static_cast<int>(bone);
    return i >= 0 && i < kBoneCount ? kNames[i] : "";
}

FigureMeshes MakeFigureMeshes(std::uint32_t seed) {
    // The slow fields on workers while this thread makes the rest; each is a pure recipe, so the
    // meshes do not depend on which thread made them.
    auto hand = std::async(kWorkerLaunch, [] {
        return MeshField(HandField, {-0.05f, -0.27f, -0.11f}, {0.075f, 0.04f, 0.03f}, 0.0055f);
    });
    auto chest = std::async(kWorkerLaunch, [] { return MakeBoneMesh(Bone::Chest); });
    // The upper row hangs from the bare gum round the front of the mouth; the lower stands on the
    // jaw's gum, in the jaw's space.
    auto teeth = std::async(kWorkerLaunch, [seed] {
        return std::pair{Teeth(seed, 14,
                               [](float t) {
                                   const float a = t * glm::radians(80.0f);
                                   return Vector3{0.046f * std::sin(a), 0.036f, -0.072f - 0.07f * std::cos(a)};
                               },
                               {0.0f, -1.0f, 0.0f}, 0.014f, 0.036f, {-0.06f, -0.02f, -0.17f}, {0.06f, 0.05f, -0.04f}),
                         Teeth(seed + 1, 12,
                               [](float t) {
                                   const float a = t * glm::radians(75.0f);
                                   return Vector3{0.04f * std::sin(a), -0.032f, -0.028f - 0.068f * std::cos(a)};
                               },
                               {0.0f, 1.0f, 0.0f}, 0.01f, 0.026f, {-0.055f, -0.045f, -0.12f}, {0.055f, 0.01f, 0.0f})};
    });
    FigureMeshes all;
    for (int i = 0; i < kBoneCount; ++i) {
        const auto bone = static_cast<Bone>(i);
        if (bone != Bone::Chest && bone != Bone::HandL && bone != Bone::HandR)
            all.bones[static_cast<size_t>(i)] = MakeBoneMesh(bone);
    }
    all.bones[static_cast<size_t>(Bone::Chest)] = chest.get();
    all.bones[static_cast<size_t>(Bone::HandL)] = hand.get();
    all.bones[static_cast<size_t>(Bone::HandR)] = Mirrored(*all.bones[static_cast<size_t>(Bone::HandL)]);
    std::tie(all.upperTeeth, all.lowerTeeth) = teeth.get();
    return all;
}

const FigureMeshes& TheFigureMeshes() {
    // Made on first use, at the first level's load.
    static const FigureMeshes meshes = MakeFigureMeshes();
    return meshes;
}

std::shared_ptr<Mesh> BoneMesh(Bone bone) {
    const int i = static_cast<int>(bone);
    return i >= 0 && i < kBoneCount ? TheFigureMeshes().bones[static_cast<size_t>(i)] : nullptr;
}

std::shared_ptr<Material> MakeFigureSkin(std::uint32_t seed) {
    using namespace texgen;
    constexpr int kSize = 128;
    const Field blotch = Blur(Fractal(kSize, 3, 3, 0.55f, seed), 4);
    const Field mottle = Fractal(kSize, 12, 3, 0.5f, seed + 1);
    const Field bendX = Fractal(kSize, 4, 2, 0.5f, seed + 3), bendY = Fractal(kSize, 4, 2, 0.5f, seed + 4);
    const Field veins = Warp(Cellular(kSize, 5, seed + 2).edge, bendX, bendY, 12.0f);
    const Field fineVeins = Warp(Cellular(kSize, 13, seed + 5).edge, bendY, bendX, 6.0f);
    const Field grime = Blur(Fractal(kSize, 5, 4, 0.6f, seed + 6), 1);
    const Field wet = Blur(Fractal(kSize, 4, 3, 0.5f, seed + 7), 3);
    const Field pores = ValueNoise(kSize, 96, seed + 8);
    Field height(kSize), rough(kSize);
    std::vector<Vector3> colour(static_cast<size_t>(kSize) * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float vein = Smooth(0.06f, 0.0f, veins.at(x, y)), fine = Smooth(0.05f, 0.0f, fineVeins.at(x, y));
            const float dirt = Smooth(0.55f, 0.8f, grime.at(x, y)), damp = Smooth(0.45f, 0.7f, wet.at(x, y));
            Vector3 c = glm::mix(Vector3{0.2f, 0.22f, 0.16f}, Vector3{0.2f, 0.12f, 0.16f},
                                 Smooth(0.55f, 0.75f, blotch.at(x, y)));
            c = glm::mix(c, Vector3{0.3f, 0.27f, 0.15f}, 0.6f * Smooth(0.45f, 0.25f, blotch.at(x, y)));
            c *= 0.78f + 0.35f * mottle.at(x, y);
            c = glm::mix(c, Vector3{0.1f, 0.07f, 0.14f}, std::min(1.0f, 0.8f * vein + 0.45f * fine));
            c = glm::mix(c, Vector3{0.09f, 0.075f, 0.05f}, 0.8f * dirt);
            colour[static_cast<size_t>(y) * kSize + static_cast<size_t>(x)] = c;
            height.at(x, y) = std::clamp(
                0.5f + 0.25f * vein + 0.1f * fine + 0.15f * (mottle.at(x, y) - 0.5f) + 0.1f * (pores.at(x, y) - 0.5f),
                0.0f, 1.0f);
            rough.at(x, y) = std::clamp(0.65f - 0.5f * damp + 0.25f * dirt, 0.1f, 0.95f);
        }
    Pictures p = Compose(
        kSize, [&](int x, int y) { return colour[static_cast<size_t>(y) * kSize + static_cast<size_t>(x)]; }, height,
        rough, 4.0f);
    auto m = std::make_shared<Material>();
    m->setAssetName("figure.skin");
    m->albedo = MakeTexture("figure.skin.albedo", kSize, std::move(p.albedo));
    m->surface = MakeTexture("figure.skin.surface", kSize, std::move(p.surface));
    m->scale = {3.0f, 3.0f};
    m->specular = 0.55f;
    return m;
}

void BuildEnemyFigure(Scene& scene, GameObject& model) {
    static const std::shared_ptr<Material> skin = [] {
        auto made = std::async(kWorkerLaunch, [] { return MakeFigureSkin(); });
        TheFigureMeshes();  // meanwhile
        return made.get();
    }();
    static const std::shared_ptr<Material> enamel = TeethMaterial(kFigureSeed);
    const FigureMeshes& meshes = TheFigureMeshes();
    const auto part = [&](const char* name, GameObject& on, Vector3 at, Vector3 size) -> MeshRenderer& {
        GameObject& o = scene.createObject(name, &on);
        o.setLayer(model.layer());
        o.transform().setLocalPosition(at);
        auto& r = o.addComponent<MeshRenderer>();
        r.shape = MeshShape::Sphere;
        r.size = size;
        return r;
    };
    const auto teeth = [&](const char* name, GameObject& on, std::shared_ptr<Mesh> mesh) {
        auto& r = part(name, on, Vector3{0.0f}, Vector3{1.0f});
        r.shape = MeshShape::Model;
        r.mesh = std::move(mesh);
        r.color = {0.5f, 0.43f, 0.26f, 1.0f};
        r.material = enamel;
    };
    for (int i = 0; i < kBoneCount; ++i) {
        const Bone bone = static_cast<Bone>(i);
        GameObject& o = scene.createObject(BoneName(bone), &model);
        o.setLayer(model.layer());
        auto& r = o.addComponent<MeshRenderer>();
        r.shape = MeshShape::Model;
        r.mesh = meshes.bones[static_cast<size_t>(i)];
        // The plain look shows the skin's colour picture by the mesh's own uvs.
        r.texture = skin->albedo;
        r.material = skin;
        if (bone == Bone::Jaw) teeth("TeethLower", o, meshes.lowerTeeth);
        if (bone != Bone::Head) continue;
        teeth("TeethUpper", o, meshes.upperTeeth);
        // Black behind the open mouth and at the backs of the sockets, whatever the torch does.
        const Color dark{0.015f, 0.008f, 0.008f, 1.0f};
        const auto darkPart = [&](const char* name, Vector3 at, Vector3 size) {
            auto& r = part(name, o, at, size);
            r.color = dark;
            r.emissive = true;  // unlit: no highlight shows it as a ball
        };
        darkPart("Throat", {0.0f, 0.005f, -0.055f}, {0.075f, 0.045f, 0.07f});
        for (float side : {-1.0f, 1.0f}) {
            // Deep in the socket, so its rim and the brow shade round it: a hole, not an eyeball.
            const Vector3 eye{side * FigureFace::kEye.x, FigureFace::kEye.y, -0.092f};
            darkPart("SocketDark", eye, {0.04f, 0.034f, 0.03f});
            auto& glint = part("EyeGlint", o, eye + Vector3{side * -0.006f, 0.006f, -0.0155f}, Vector3(0.003f));
            glint.color = {0.1f, 0.095f, 0.07f, 1.0f};
            glint.emissive = true;
        }
    }
}

}  // namespace hh
