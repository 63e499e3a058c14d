#pragma once
// The flashlight's shadow map: depth seen from the torch, compared per pixel by the lit shader.
#include "platform/render/RenderGpu.h"

namespace hh {

class ShadowMap {
public:
    // Texels a side. The beam's cone spans most of the screen's height: 512 gives about a texel
    // to each pixel of what it lights at 1280x720, and the comparison filter blends four, so a
    // larger map only costs the fill of its pass and the reads of the lit one.
    static constexpr int kSize = 512;
    // Binds the map to draw into, cleared; false when the driver refuses one (no shadows then).
    bool begin();
    GLuint texture() const { return depth_; }
    void release();

private:
    GLuint framebuffer_ = 0, depth_ = 0;
    bool broken_ = false;
};

}  // namespace hh
