#pragma once
// Triangle meshes: the built-in shapes and simple models given as vertex lists.
#include <cstdint>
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
    };
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
};

MeshData BuildShape(MeshShape shape, Vector3 size);
// A model's lists checked and completed; triangles naming a missing vertex are dropped.
MeshData BuildModel(const Mesh& mesh);

}  // namespace hh
