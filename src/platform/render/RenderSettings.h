#pragma once
// How a scene is lit as a whole: the ambient term and distance fog.
#include "platform/core/Math.h"
#include "platform/core/Scene.h"

namespace hh {

class RenderSettings : public SceneSystem {
public:
    explicit RenderSettings(Scene&) {}

    Color ambientColor{0.25f, 0.25f, 0.28f, 1.0f};
    bool fog = false;
    Color fogColor{0.0f, 0.0f, 0.0f, 1.0f};
    float fogStart = 10.0f;  // distance from the camera where fog begins (scene units)
    float fogEnd = 40.0f;    // distance where only fog is seen (scene units)

    // From the medium quality up.
    // A day's house, its light baked into its vertices: what the quality trial times.
    bool bakedHouse = false;
    Color moonColor{0.0f, 0.0f, 0.0f, 1.0f};  // the colour of the moonlight baked into vertices
    // 0 calm .. 1 a chase: the vignette closes in.
    float tension = 0.0f;
    float exposure = 1.6f;  // before the tone curve
};

}  // namespace hh
