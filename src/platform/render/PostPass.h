#pragma once
// The passes over the finished frame. At medium quality and up the screen's cameras draw into
// an off-screen frame, which the grade draws onto the window before the interface; the
// brightness curve then goes over everything, interface included, at every quality.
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
    // The framebuffer that the screen's cameras draw into this frame; 0 (the window) when the
    // off-screen frame cannot be made.
    GLuint sceneTarget(glm::ivec2 size);
    // The grade's lookup table (a 3D texture), made on first use; 0 when it cannot be.
    GLuint gradeTable();
    // Draws the off-screen frame onto the window through the grade.
    void grade(glm::ivec2 size, const GradeLook& look);
    // Draws the window's picture again through the curve c^(1/gamma).
    void applyGamma(glm::ivec2 size, float gamma);
    void release();

private:
    bool makeGrade();
    bool makeGamma();

    GLuint emptyVao_ = 0;
    // Off-screen frame.
    GLuint frameBuffer_ = 0, frameColor_ = 0, frameDepth_ = 0;
    glm::ivec2 frameSize_{0, 0};
    bool frameBroken_ = false;
    // Grade.
    GLuint gradeProgram_ = 0, gradeTable_ = 0;
    GLint exposure_ = -1, fringe_ = -1, vignette_ = -1, grain_ = -1, frameSeed_ = -1;
    bool tableMade_ = false;
    bool gradeBroken_ = false;
    // Brightness.
    GLuint gammaProgram_ = 0, copy_ = 0;
    GLint inverseGamma_ = -1;
    glm::ivec2 copySize_{0, 0};
    bool gammaBroken_ = false;
};

}  // namespace hh
