#pragma once
// Draws a shape or a model with one material. Static renderers are merged with the other
// static ones of the same look when the scene loads, and must then stay where they are;
// hiding, destroying or adding one rebuilds the merge.
#include <cstdint>
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderQuality.h"

namespace hh {

class Texture;

class MeshRenderer : public Component {
    HH_COMPONENT(MeshRenderer)
public:
    // Scene-set.
    MeshShape shape = MeshShape::Box;
    Vector3 size{1.0f};          // scene units, before the transform's scale (see MeshShape)
    std::shared_ptr<Mesh> mesh;  // drawn when shape is Model
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    std::shared_ptr<Texture> texture;  // multiplied by the colour; none is plain colour
    float textureScale = 1.0f;         // texture repeats per scene unit on flat faces, per shape on round ones
    bool emissive = false;             // shows its colour unlit (lamps, signs)
    bool isStatic = false;             // never moves once the scene is built
    // The generated surface, drawn from the medium quality up (see Material).
    std::shared_ptr<Material> material;
    // The least quality that draws it at all: skirting and frames are left out of the plain look.
    RenderQuality minQuality = RenderQuality::Low;
    // The most that draws it: a plain box whose richer looks are drawn by another renderer.
    RenderQuality maxQuality = RenderQuality::High;
    // From the medium quality up, drawn only by the map's view (an unlit camera); the plain look
    // draws it in every view, as any other.
    bool mapOnly = false;

    // Working state of the renderer: which merge holds this one (0: none).
    std::uint64_t batchGeneration = 0;
};

}  // namespace hh
