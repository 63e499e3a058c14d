#include <gtest/gtest.h>

#include "platform/render/Mesh.h"

namespace hh::test {

struct ShapeCase {
    MeshShape shape;
    Vector3 size;
    Vector3 expectedExtent;  // full size of the bounding box
    bool closed;
};

class ShapeTest : public testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeTest, ShapeFillsItsSizeAndFacesOutwards) {
    const auto& c = GetParam();
    const MeshData m = BuildShape(c.shape, c.size);
    ASSERT_FALSE(m.vertices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    Vector3 lo(1e9f), hi(-1e9f);
    for (const auto& v : m.vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
        EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
        // A convex shape round the origin: every normal points away from the centre.
        if (c.closed) {
            EXPECT_GT(glm::dot(v.normal, v.position), 0.0f);
        }
    }
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(hi[axis] - lo[axis], c.expectedExtent[axis], 1e-3f) << "axis " << axis;
        EXPECT_NEAR(hi[axis] + lo[axis], 0.0f, 1e-3f) << "centred on axis " << axis;
    }
    // Counter-clockwise seen from outside, or the back-face cull would hide the face.
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        const auto& a = m.vertices[m.indices[i]];
        const auto& b = m.vertices[m.indices[i + 1]];
        const auto& d = m.vertices[m.indices[i + 2]];
        const Vector3 face = glm::cross(b.position - a.position, d.position - a.position);
        if (glm::length(face) < 1e-6f) continue;  // the collapsed triangles at a pole
        EXPECT_GT(glm::dot(face, a.normal + b.normal + d.normal), 0.0f) << "triangle " << i / 3;
    }
}

INSTANTIATE_TEST_SUITE_P(BuiltInShapes, ShapeTest,
                         testing::Values(ShapeCase{MeshShape::Box, {2, 3, 4}, {2, 3, 4}, true},
                                         ShapeCase{MeshShape::Sphere, {1, 1, 1}, {1, 1, 1}, true},
                                         ShapeCase{MeshShape::Sphere, {2, 1, 3}, {2, 1, 3}, true},
                                         ShapeCase{MeshShape::Capsule, {0.6f, 1.8f, 0}, {0.6f, 1.8f, 0.6f}, true},
                                         ShapeCase{MeshShape::Cylinder, {0.5f, 3, 0}, {0.5f, 3, 0.5f}, true},
                                         ShapeCase{MeshShape::Plane, {6, 0, 42}, {6, 0, 42}, false},
                                         ShapeCase{MeshShape::Quad, {2, 1, 0}, {2, 1, 0}, false}));

TEST(MeshTest, BoxFacesCarryUvsInSceneUnits) {
    const MeshData m = BuildShape(MeshShape::Box, {4, 1, 1});
    float maxU = 0;
    for (const auto& v : m.vertices) maxU = std::max(maxU, v.uv.x);
    EXPECT_FLOAT_EQ(maxU, 4.0f);  // a 4-unit long face repeats a unit texture four times
}

TEST(MeshTest, ModelWithoutNormalsGetsFaceNormalsAndLosesBrokenTriangles) {
    Mesh mesh;
    mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.indices = {0, 1, 2, 0, 2, 7};  // the second triangle names a vertex that does not exist
    const MeshData m = BuildModel(mesh);
    ASSERT_EQ(m.indices.size(), 3u);
    for (const auto& v : m.vertices) {
        EXPECT_NEAR(v.normal.z, 1.0f, 1e-6f);  // counter-clockwise in the xy plane faces +z
        EXPECT_EQ(v.uv, Vector2(0.0f));
    }
}

TEST(MeshTest, ModelWithoutIndicesIsATriangleList) {
    Mesh mesh;
    mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {5, 5, 5}};
    const MeshData m = BuildModel(mesh);
    EXPECT_EQ(m.indices.size(), 6u);  // the odd seventh position makes no triangle
}

TEST(MeshTest, ACutBoxIsTheBoxInPiecesWithVerticesOnEveryCut) {
    const Vector3 size{3, 1, 2};
    // x cuts inside, one on the face (no sliver), one outside (left out); z one inside.
    const auto mesh = BuildCutBox(size, {{{-0.5f, 0.5f, 1.5f, 4.0f}, {}, {0.0f}}});
    const MeshData cut = BuildModel(*mesh), box = BuildShape(MeshShape::Box, size);
    // ±x faces 3 x 2 vertices; ±y faces 4 x 3; ±z faces 4 x 2.
    EXPECT_EQ(cut.vertices.size(), 2u * (6 + 12 + 8));
    const auto area = [](const MeshData& m) {
        float sum = 0.0f;
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            const Vector3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
                          c = m.vertices[m.indices[i + 2]].position;
            const Vector3 face = glm::cross(b - a, c - a);
            EXPECT_GT(glm::dot(face, m.vertices[m.indices[i]].normal), 0.0f) << "wound to face outwards";
            sum += 0.5f * glm::length(face);
        }
        return sum;
    };
    EXPECT_NEAR(area(cut), 2.0f * (3 * 1 + 3 * 2 + 1 * 2), 1e-4f);
    EXPECT_NEAR(area(cut), area(box), 1e-4f);
    for (float x : {-1.5f, -0.5f, 0.5f, 1.5f})
        EXPECT_TRUE(std::any_of(cut.vertices.begin(), cut.vertices.end(),
                                [&](const MeshData::Vertex& v) { return std::abs(v.position.x - x) < 1e-5f; }));
    float maxU = 0;
    for (const auto& v : cut.vertices) maxU = std::max(maxU, v.uv.x);
    EXPECT_FLOAT_EQ(maxU, 3.0f) << "uvs in scene units, as the box's";
    for (const auto& v : cut.vertices) EXPECT_EQ(v.shade, Vector2(1.0f, 0.0f)) << "nothing baked: full light";
}

}  // namespace hh::test
