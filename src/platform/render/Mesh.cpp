/*
 * Turns a shape and a size, or a model's loose lists, into indexed triangles. BuildShape picks a
 * generator: flat shapes go through AddQuad, round ones through AddLathe, which asks a callback
 * for the profile of each ring. BuildModel checks and completes lists it is given, and BuildCutBox
 * lays grids over the same six faces that Box uses. The helpers append, offsetting their indices
 * by the vertex count found on entry, so several parts can share one mesh. Triangles run
 * counter-clockwise seen from the side their normal points to, and nothing is kept between calls.
 */
#include "platform/render/Mesh.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

namespace hh {
namespace {

using Vertex = MeshData::Vertex;

// Flat faces take uvs in scene units, so a texture keeps its scale on walls of any length.
void AddQuad(MeshData& m, Vector3 centre, Vector3 u, Vector3 v, Vector3 normal) {
    // Taken before the pushes: the quad's indices count from its own first corner.
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    const float su = 2.0f * glm::length(u), sv = 2.0f * glm::length(v);
    m.vertices.push_back({centre - u - v, normal, {0, 0}});
    m.vertices.push_back({centre + u - v, normal, {su, 0}});
    m.vertices.push_back({centre + u + v, normal, {su, sv}});
    m.vertices.push_back({centre - u + v, normal, {0, sv}});
    // Both triangles start at the first corner and turn from u towards v, so they face along u x
    // v. A `normal` that disagrees with u x v would light the side that faces away.
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

struct Face {
    Vector3 centre, u, v, normal;  // the two half-edges: u x v = the outward normal
};

std::array<Face, 6> BoxFaces(Vector3 size) {
    const Vector3 h = size * 0.5f;
    // u also sets the direction in which the texture runs, so on each side wall it goes left to
    // right seen from outside, with v upwards.
    return {Face{{h.x, 0, 0}, {0, 0, -h.z}, {0, h.y, 0}, {1, 0, 0}},
            Face{{-h.x, 0, 0}, {0, 0, h.z}, {0, h.y, 0}, {-1, 0, 0}},
            Face{{0, h.y, 0}, {h.x, 0, 0}, {0, 0, -h.z}, {0, 1, 0}},
            Face{{0, -h.y, 0}, {h.x, 0, 0}, {0, 0, h.z}, {0, -1, 0}},
            Face{{0, 0, h.z}, {h.x, 0, 0}, {0, h.y, 0}, {0, 0, 1}},
            Face{{0, 0, -h.z}, {-h.x, 0, 0}, {0, h.y, 0}, {0, 0, -1}}};
}

MeshData Box(Vector3 size) {
    MeshData m;
    for (const Face& f : BoxFaces(size)) AddQuad(m, f.centre, f.u, f.v, f.normal);
    return m;
}

// Where the cuts along an edge fall, 0..1 from the face's first corner along `edge` (a
// half-edge along one axis), the ends included.
std::vector<float> EdgeCuts(Vector3 corner, Vector3 edge, const std::array<std::vector<float>, 3>& cuts) {
    // The edge lies along one axis, so its largest component names the list of cuts that applies.
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (std::abs(edge[a]) > std::abs(edge[axis])) axis = a;
    std::vector<float> t{0.0f, 1.0f};
    // Signed, so edges that run towards the negative side work too. With corner z = 2 and edge z =
    // -2 the length is -4, and a cut at z = 1 gives (1 - 2) / -4 = 0.25.
    const float length = 2.0f * edge[axis];
    // A box with no extent along this axis keeps just its two ends, and the division below is
    // never by zero.
    if (std::abs(length) < 1e-6f) return t;
    for (float c : cuts[static_cast<size_t>(axis)]) {
        const float f = (c - corner[axis]) / length;
        // Cuts outside the face go, and so do those on its ends, which would repeat 0 or 1 and add
        // a sliver.
        if (f > 1e-4f && f < 1.0f - 1e-4f) t.push_back(f);
    }
    // AddCutFace joins neighbours in this order; unsorted cuts would give overlapping quads.
    std::sort(t.begin(), t.end());
    return t;
}

// A face as a grid of quads; uvs in scene units as AddQuad's.
void AddCutFace(Mesh& m, const Face& f, const std::array<std::vector<float>, 3>& cuts) {
    const Vector3 corner = f.centre - f.u - f.v;
    const std::vector<float> tu = EdgeCuts(corner, f.u, cuts), tv = EdgeCuts(corner, f.v, cuts);
    const float su = 2.0f * glm::length(f.u), sv = 2.0f * glm::length(f.v);
    // Grid points are shared within a face but not between faces, so the box's edges keep a
    // separate normal on each side.
    const auto base = static_cast<std::uint32_t>(m.positions.size());
    for (float b : tv)
        for (float a : tu) {
            m.positions.push_back(corner + 2.0f * (f.u * a + f.v * b));
            m.normals.push_back(f.normal);
            m.uvs.emplace_back(su * a, sv * b);
        }
    // Vertices lie row by row, tu.size() to a row. One cut along u and none along v gives 3 x 2
    // vertices and two quads, 12 indices.
    const auto row = static_cast<std::uint32_t>(tu.size());
    for (std::uint32_t j = 0; j + 1 < tv.size(); ++j)
        for (std::uint32_t i = 0; i + 1 < row; ++i) {
            const std::uint32_t a = base + j * row + i;
            for (std::uint32_t k : {a, a + 1, a + 1 + row, a, a + 1 + row, a + row}) m.indices.push_back(k);
        }
}

// A surface of revolution about y: `ring(i)` gives the radius and height of ring i, with the
// normal's (outward, up) parts. Rings run from the bottom to the top.
template <class Ring>
void AddLathe(MeshData& m, int rings, int segments, Ring ring) {
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    for (int i = 0; i <= rings; ++i) {
        float radius, y, nOut, nUp;
        ring(i, radius, y, nOut, nUp);
        // The last point repeats the first one's place with u = 1 instead of 0; sharing it would
        // squeeze the whole texture backwards into the last segment.
        for (int s = 0; s <= segments; ++s) {
            const float a = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
            const Vector3 dir(std::sin(a), 0.0f, std::cos(a));
            Vector3 n = dir * nOut + Vector3(0, nUp, 0);
            // Normalising a zero vector would give NaN.
            if (glm::length(n) > 0) n = glm::normalize(n);
            m.vertices.push_back({dir * radius + Vector3(0, y, 0),
                                  n,
                                  {static_cast<float>(s) / segments, static_cast<float>(i) / rings}});
        }
    }
    const auto stride = static_cast<std::uint32_t>(segments + 1);
    for (int i = 0; i < rings; ++i)
        for (int s = 0; s < segments; ++s) {
            const std::uint32_t a = base + static_cast<std::uint32_t>(i) * stride + static_cast<std::uint32_t>(s);
            const std::uint32_t b = a + stride;
            // a and a + 1 are neighbours on the lower ring, b and b + 1 those above them. This
            // order faces outwards only while the rings run upwards.
            for (std::uint32_t k : {a, a + 1, b + 1, a, b + 1, b}) m.indices.push_back(k);
        }
}

// A fan round its own centre vertex. The rim is not shared with the side it closes, since the
// normals there differ by a right angle.
void AddDisc(MeshData& m, float radius, float y, bool up, int segments) {
    const auto centre = static_cast<std::uint32_t>(m.vertices.size());
    const Vector3 n(0, up ? 1.0f : -1.0f, 0);
    m.vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
    for (int s = 0; s <= segments; ++s) {
        const float a = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
        m.vertices.push_back({{std::sin(a) * radius, y, std::cos(a) * radius},
                              n,
                              {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)}});
    }
    for (int s = 0; s < segments; ++s) {
        const std::uint32_t a = centre + 1 + static_cast<std::uint32_t>(s);
        // Seen from below the rim runs the other way, so the lower disc swaps two corners to face
        // down.
        if (up)
            for (std::uint32_t k : {centre, a, a + 1}) m.indices.push_back(k);
        else
            for (std::uint32_t k : {centre, a + 1, a}) m.indices.push_back(k);
    }
}

constexpr int kSegments = 24;

MeshData Sphere(Vector3 size) {
    MeshData m;
    constexpr int rings = 12;
    AddLathe(m, rings, kSegments, [](int i, float& r, float& y, float& nOut, float& nUp) {
        // Latitude from pole to pole: ring 0 is at -90 degrees, ring 6 at the equator, ring 12 at
        // +90.
        const float phi = glm::pi<float>() * (static_cast<float>(i) / rings - 0.5f);
        r = 0.5f * std::cos(phi);
        y = 0.5f * std::sin(phi);
        nOut = std::cos(phi);
        nUp = std::sin(phi);
    });
    for (auto& v : m.vertices) {
        v.position *= size;
        // A stretched surface needs its normals divided by the stretch, not multiplied, to stay
        // perpendicular. The floor keeps a zero size from dividing by zero.
        v.normal = glm::normalize(v.normal / glm::max(size, Vector3(1e-6f)));
    }
    return m;
}

MeshData Capsule(Vector3 size) {
    MeshData m;
    const float radius = size.x * 0.5f;
    // A size of 1 by 3 gives radius 0.5 and half 1. When the height is below the diameter this is
    // 0, and the result is a sphere of that diameter, taller than asked.
    const float half = std::max(size.y * 0.5f - radius, 0.0f);  // half the straight part
    constexpr int capRings = 6;
    // Bottom cap, the straight side (one band), top cap: rings 0..2*capRings+1.
    AddLathe(m, 2 * capRings + 1, kSegments, [&](int i, float& r, float& y, float& nOut, float& nUp) {
        const bool top = i > capRings;
        // Rings 6 and 7 both get k = 6, so phi = 0, and differ just in height (-half and +half);
        // ring 13 gets k = 12, the top pole.
        const int k = top ? i - 1 : i;  // both caps share the equator angle at the band's ends
        const float phi = glm::half_pi<float>() * (static_cast<float>(k) / capRings - 1.0f);
        r = radius * std::cos(phi);
        y = radius * std::sin(phi) + (top ? half : -half);
        nOut = std::cos(phi);
        nUp = std::sin(phi);
    });
    return m;
}

MeshData Cylinder(Vector3 size) {
    MeshData m;
    const float radius = size.x * 0.5f;
    const float h = size.y * 0.5f;
    // A single band with level normals; the discs bring their own rim vertices, so the edge stays
    // sharp under light.
    AddLathe(m, 1, kSegments, [&](int i, float& r, float& y, float& nOut, float& nUp) {
        r = radius;
        y = i == 0 ? -h : h;
        nOut = 1.0f;
        nUp = 0.0f;
    });
    AddDisc(m, radius, h, true, kSegments);
    AddDisc(m, radius, -h, false, kSegments);
    return m;
}

}  // namespace

MeshData BuildShape(MeshShape shape, Vector3 size) {
    switch (shape) {
        case MeshShape::Box: return Box(size);
        case MeshShape::Sphere: return Sphere(size);
        case MeshShape::Capsule: return Capsule(size);
        case MeshShape::Cylinder: return Cylinder(size);
        case MeshShape::Plane: {
            MeshData m;
            AddQuad(m, {0, 0, 0}, {size.x * 0.5f, 0, 0}, {0, 0, -size.z * 0.5f}, {0, 1, 0});
            return m;
        }
        case MeshShape::Quad: {
            MeshData m;
            AddQuad(m, {0, 0, 0}, {size.x * 0.5f, 0, 0}, {0, size.y * 0.5f, 0}, {0, 0, 1});
            return m;
        }
        // A model has no built-in form, so it yields empty lists here; BuildModel handles it.
        case MeshShape::Model: break;
    }
    return {};
}

MeshData BuildModel(const Mesh& mesh) {
    MeshData m;
    const size_t count = mesh.positions.size();
    m.vertices.resize(count);
    for (size_t i = 0; i < count; ++i) {
        m.vertices[i].position = mesh.positions[i];
        // Zero is the starting value for the sum of face normals further down.
        m.vertices[i].normal = i < mesh.normals.size() ? mesh.normals[i] : Vector3(0.0f);
        m.vertices[i].uv = i < mesh.uvs.size() ? mesh.uvs[i] : Vector2(0.0f);
        if (i < mesh.shade.size()) m.vertices[i].shade = mesh.shade[i];
    }
    std::vector<std::uint32_t> tri = mesh.indices;
    // Without indices, leftover positions make no triangle: 7 positions give two, and the last is
    // ignored.
    if (tri.empty())
        for (std::uint32_t i = 0; i + 2 < count; i += 3) tri.insert(tri.end(), {i, i + 1, i + 2});
    // An incomplete triple at the end is dropped too, so m.indices holds whole triangles and the
    // loop over normals can step by 3.
    for (size_t i = 0; i + 2 < tri.size(); i += 3)
        if (tri[i] < count && tri[i + 1] < count && tri[i + 2] < count)
            m.indices.insert(m.indices.end(), {tri[i], tri[i + 1], tri[i + 2]});
    // Missing normals: the sum of the face normals around each vertex.
    if (mesh.normals.size() < count) {
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            auto& a = m.vertices[m.indices[i]];
            auto& b = m.vertices[m.indices[i + 1]];
            auto& c = m.vertices[m.indices[i + 2]];
            // Left unnormalised: its length is twice the triangle's area, so larger faces weigh
            // more in the sum.
            const Vector3 face = glm::cross(b.position - a.position, c.position - a.position);
            // With a partial list, the normals that were given stay untouched and the rest alone
            // gather faces.
            for (auto* v : {&a, &b, &c})
                if (static_cast<size_t>(v - m.vertices.data()) >= mesh.normals.size()) v->normal += face;
        }
        for (size_t i = mesh.normals.size(); i < count; ++i) {
            auto& n = m.vertices[i].normal;
            // A vertex in no triangle, or whose faces cancel out, gets straight up instead of NaN.
            n = glm::length(n) > 0 ? glm::normalize(n) : Vector3(0, 1, 0);
        }
    }
    return m;
}

// Without cuts this gives Box's 24 corners and 36 indices. The shade list stays empty for the
// caller to fill, one entry per position.
std::shared_ptr<Mesh> BuildCutBox(Vector3 size, const std::array<std::vector<float>, 3>& cuts) {
    auto m = std::make_shared<Mesh>();
    for (const Face& f : BoxFaces(size)) AddCutFace(*m, f, cuts);
    return m;
}

}  // namespace hh
