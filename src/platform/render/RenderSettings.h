#pragma once
// How a scene is lit as a whole: the ambient term and distance fog.
#include <memory>

#include "platform/core/Math.h"
#include "platform/core/Scene.h"

namespace hh {

class Texture;

class RenderSettings : public SceneSystem {
public:
    explicit RenderSettings(Scene&) {}

    Color ambientColor{0.25f, 0.25f, 0.28f, 1.0f};
    bool fog = false;
    Color fogColor{0.0f, 0.0f, 0.0f, 1.0f};
    float fogStart = 10.0f;  // distance from the camera where fog begins (scene units)
    float fogEnd = 40.0f;    // distance where only fog is seen (scene units)

    // From the medium quality up.
    // A map of the house seen from above, floors stacked from the top of the picture down: red,
    // walls near by (corners come out darker); green, moonlight from a window; blue, furniture
    // near by (the floor under it darker). None: no such shading.
    std::shared_ptr<Texture> occlusionMap;
    Vector2 occlusionOrigin{0.0f};  // x, z of the map's first corner (scene units)
    Vector2 occlusionSize{1.0f};    // its width along x and depth along z (scene units)
    float floorHeight = 3.0f;       // one floor of the map to the next (scene units)
    int floorCount = 1;
    Color moonColor{0.0f, 0.0f, 0.0f, 1.0f};  // the light the map's green lets in
    // 0 calm .. 1 a chase: the vignette closes in.
    float tension = 0.0f;
    float exposure = 1.6f;  // before the tone curve
};

}  // namespace hh
