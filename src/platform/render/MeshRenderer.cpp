/*
 * Lists the MeshRenderer fields that a scene can set by name. The material, quality limits and
 * mapOnly are not in the table and keep their defaults until code sets them.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/FieldTable.h"
#include "platform/render/Texture.h"

namespace hh {

HH_REGISTER_COMPONENT(MeshRenderer, [](auto& t) {
    t.field("shape", &MeshRenderer::shape);
    t.field("size", &MeshRenderer::size);
    t.field("mesh", &MeshRenderer::mesh);
    t.field("color", &MeshRenderer::color);
    t.field("texture", &MeshRenderer::texture);
    t.field("textureScale", &MeshRenderer::textureScale);
    t.field("emissive", &MeshRenderer::emissive);
    t.field("isStatic", &MeshRenderer::isStatic);
})

}  // namespace hh
