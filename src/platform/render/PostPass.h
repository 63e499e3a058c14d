#pragma once
// The passes over the finished frame. The lit shader grades its own output; at high quality the
// colour fringes then go over the screen's edges before the interface, and the brightness curve
// over everything, interface included, at every quality.
#include <cstdint>
#include <vector>

#include "platform/render/RenderGpu.h"

namespace hh {

// The colour grade as a lookup table, `size` entries along red, green and blue (red fastest),
// RGBA8: cold shadows, warm lamp-lit highlights, colours a little drained.
std::vector<std::uint8_t> MakeGradeTable(int size);

struct GradeLook {
    float exposure = 1.6f;  // before the tone curve
    float fringe = 0.012f;  // colour separation at the corners (fraction of the screen)
    float vignette = 0.0f;  // 0 calm .. 1 a chase: how far the dark edge closes in
    float grain = 0.035f;   // film grain amplitude
    std::uint32_t frameSeed = 0;
};

class PostPass {
public:
    // The grade's lookup table (a 3D texture), made on first use; 0 when it cannot be.
    GLuint gradeTable();
    // Colour fringes over the window's picture towards its edges: `amount` as GradeLook's.
    void fringe(glm::ivec2 size, float amount);
    // Draws the window's picture again through the curve c^(1/gamma).
    void applyGamma(glm::ivec2 size, float gamma);
    void release();

    // The ring of the screen where the fringes shift a colour by half a pixel or more, as
    // triangles in clip space (x, y pairs); inside it they would change nothing. Empty when
    // they reach half a pixel nowhere.
    static std::vector<float> FringeRing(glm::ivec2 size, float amount);

private:
    bool makeFringe();
    bool makeGamma();
    // The window's picture copied into copy_ (for the passes that read it while drawing on it).
    void copyWindow(glm::ivec2 size);

    GLuint emptyVao_ = 0;
    GLuint copy_ = 0;
    glm::ivec2 copySize_{0, 0};
    // Grade.
    GLuint gradeTable_ = 0;
    bool tableMade_ = false;
    // Fringes: the ring's mesh, made again when the window's size changes.
    GLuint fringeProgram_ = 0, ringVao_ = 0, ringBuffer_ = 0;
    GLint fringeAmount_ = -1;
    glm::ivec2 ringSize_{0, 0};
    float ringAmount_ = 0.0f;
    GLsizei ringVertices_ = 0;
    bool fringeBroken_ = false;
    // Brightness.
    GLuint gammaProgram_ = 0;
    GLint inverseGamma_ = -1;
    bool gammaBroken_ = false;
};

}  // namespace hh
