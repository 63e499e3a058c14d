#pragma once
// The flashlight's shadow map: depth seen from the torch, compared per pixel by the lit shader.
#include "platform/render/RenderGpu.h"

namespace hh {

class ShadowMap {
public:
    static constexpr int kSize = 1024;  // texels a side
    // Binds the map to draw into, cleared; false when the driver refuses one (no shadows then).
    bool begin();
    GLuint texture() const { return depth_; }
    void release();

private:
    GLuint framebuffer_ = 0, depth_ = 0;
    bool broken_ = false;
};

}  // namespace hh
