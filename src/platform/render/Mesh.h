#pragma once
// Triangle meshes: the built-in shapes and simple models given as vertex lists.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Math.h"

namespace hh {

// A model: one triangle list. Normals and uvs may be empty (flat normals and zero uvs are
// made for it); indices may be empty (every three positions are a triangle).
class Mesh : public Asset {
public:
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<Vector2> uvs;
    std::vector<std::uint32_t> indices;
    // Light baked into each vertex (see MeshData::Vertex::shade); may be empty.
    std::vector<Vector2> shade;
    // Bumped whenever the lists change, so the GPU copy is refreshed.
    std::uint64_t version = 1;
};

enum class MeshShape {
    Box = 0,       // size: full extents along x, y, z
    Sphere = 1,    // size: x, y, z diameters
    Capsule = 2,   // size.x: diameter, size.y: full height (caps included), along y
    Cylinder = 3,  // size.x: diameter, size.y: height, along y
    Plane = 4,     // size.x by size.z on the xz plane, facing +y
    Quad = 5,      // size.x by size.y on the xy plane, facing +z
    Model = 6,     // the renderer's `mesh`
};

// Interleaved triangles ready for drawing, centred on the origin of the object. Flat faces
// (boxes, planes, quads) have uvs in scene units; round shapes run 0..1 around and up.
struct MeshData {
    struct Vertex {
        Vector3 position;
        Vector3 normal;
        Vector2 uv;
        // Baked light, read from the medium quality up: x the share of the ambient light that
        // reaches the vertex (less in corners), y the moonlight it gets.
        Vector2 shade{1.0f, 0.0f};
    };
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
};

MeshData BuildShape(MeshShape shape, Vector3 size);
// A model's lists checked and completed; triangles naming a missing vertex are dropped.
MeshData BuildModel(const Mesh& mesh);
// A box of `size` centred on the origin, as the Box shape, with each face cut into a grid at
// the given coordinates along x, y and z (those outside the box are left out): baked light
// then has vertices where it changes.
std::shared_ptr<Mesh> BuildCutBox(Vector3 size, const std::array<std::vector<float>, 3>& cuts);

}  // namespace hh
