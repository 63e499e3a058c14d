#pragma once
// A surface's generated look: colour and a surface map (normal x, y in red and green, roughness
// in blue, height in alpha), laid over the face by its position rather than by its uvs, so the
// house's axis-aligned boxes need no uvs of their own. Drawn from the medium quality up; the low
// quality draws the renderer's plain colour and texture, as the house always looked.
#include <memory>

#include "platform/core/Asset.h"
#include "platform/core/Math.h"

namespace hh {

class Texture;

class Material : public Asset {
public:
    std::shared_ptr<Texture> albedo;
    std::shared_ptr<Texture> surface;
    // Repeats per scene unit along the face, and where the first repeat starts (fractions).
    Vector2 scale{1.0f, 1.0f};
    Vector2 offset{0.0f, 0.0f};
    float specular = 0.3f;    // strength of the highlight on a smooth part (0..1)
    bool castsShadow = true;  // glass and lamps let the flashlight through
};

}  // namespace hh
