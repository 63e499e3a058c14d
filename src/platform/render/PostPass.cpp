#include "platform/render/PostPass.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/render/LitShaders.h"
#include "platform/render/RenderShaders.h"

namespace hh {

std::vector<std::uint8_t> MakeGradeTable(int size) {
    size = std::max(size, 2);
    std::vector<std::uint8_t> table(static_cast<size_t>(size) * static_cast<size_t>(size) * static_cast<size_t>(size) *
                                    4);
    const Vector3 shadowTint(0.86f, 0.97f, 1.12f), highlightTint(1.06f, 1.0f, 0.9f);
    size_t i = 0;
    for (int b = 0; b < size; ++b)
        for (int g = 0; g < size; ++g)
            for (int r = 0; r < size; ++r) {
                const float step = 1.0f / static_cast<float>(size - 1);
                Vector3 c(static_cast<float>(r) * step, static_cast<float>(g) * step, static_cast<float>(b) * step);
                const float luma = glm::dot(c, Vector3(0.2126f, 0.7152f, 0.0722f));
                c = glm::mix(Vector3(luma), c, 0.8f);  // drained
                c *= glm::mix(shadowTint, highlightTint, glm::smoothstep(0.1f, 0.7f, luma));
                // A gentle S: deeper darks, the mid-tones kept.
                c = glm::mix(c, c * c * (3.0f - 2.0f * c), 0.3f);
                for (int k = 0; k < 3; ++k)
                    table[i++] = static_cast<std::uint8_t>(std::lround(std::clamp(c[k], 0.0f, 1.0f) * 255.0f));
                table[i++] = 255;
            }
    return table;
}

namespace {

constexpr int kGradeSize = 16;

void SetScreenPassState(glm::ivec2 size) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, size.x, size.y);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
}

void ClampedLinear(GLenum target, GLint filter) {
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (target == GL_TEXTURE_3D) glTexParameteri(target, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
}

}  // namespace

GLuint PostPass::sceneTarget(glm::ivec2 size) {
    if (frameBroken_ || size.x <= 0 || size.y <= 0) return 0;
    if (frameBuffer_ && frameSize_ == size) return frameBuffer_;
    if (!frameBuffer_) {
        glGenFramebuffers(1, &frameBuffer_);
        glGenTextures(1, &frameColor_);
        glGenRenderbuffers(1, &frameDepth_);
    }
    glBindTexture(GL_TEXTURE_2D, frameColor_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Read a texel to a pixel, and the fringes a few pixels off: filtering would change nothing
    // the eye can see and costs a software renderer four reads for one.
    ClampedLinear(GL_TEXTURE_2D, GL_NEAREST);
    glBindRenderbuffer(GL_RENDERBUFFER, frameDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, frameColor_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, frameDepth_);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);  // see grade()
    if (!complete) {
        LogWarning("RENDER: the driver refuses a {}x{} frame; the picture goes ungraded", size.x, size.y);
        frameBroken_ = true;
        return 0;
    }
    frameSize_ = size;
    return frameBuffer_;
}

bool PostPass::makeGrade() {
    if (gradeProgram_) return true;
    if (gradeBroken_) return false;
    gradeProgram_ = LinkProgram(shaders::kGammaVertex,
                                {shaders::kPostFragment, shaders::kGradeFunctions, shaders::kPostFragmentBody});
    if (!gradeProgram_) {
        gradeBroken_ = true;  // logged by LinkProgram
        return false;
    }
    glUseProgram(gradeProgram_);
    glUniform1i(glGetUniformLocation(gradeProgram_, "u_frame"), 0);
    glUniform1i(glGetUniformLocation(gradeProgram_, "u_grade"), 1);
    exposure_ = glGetUniformLocation(gradeProgram_, "u_exposure");
    fringe_ = glGetUniformLocation(gradeProgram_, "u_fringe");
    vignette_ = glGetUniformLocation(gradeProgram_, "u_vignette");
    grain_ = glGetUniformLocation(gradeProgram_, "u_grain");
    frameSeed_ = glGetUniformLocation(gradeProgram_, "u_frameSeed");
    if (!emptyVao_) glGenVertexArrays(1, &emptyVao_);
    return true;
}

GLuint PostPass::gradeTable() {
    if (tableMade_) return gradeTable_;
    tableMade_ = true;
    const auto table = MakeGradeTable(kGradeSize);
    glGenTextures(1, &gradeTable_);
    glBindTexture(GL_TEXTURE_3D, gradeTable_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage3D(GL_TEXTURE_3D, 0, GL_RGBA8, kGradeSize, kGradeSize, kGradeSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 table.data());
    ClampedLinear(GL_TEXTURE_3D, GL_LINEAR);
    return gradeTable_;
}

void PostPass::grade(glm::ivec2 size, const GradeLook& look) {
    if (!frameBuffer_ || frameSize_ != size || !makeGrade()) return;
    SetScreenPassState(size);
    glUseProgram(gradeProgram_);
    glUniform1f(exposure_, look.exposure);
    glUniform1f(fringe_, look.fringe);
    glUniform1f(vignette_, std::clamp(look.vignette, 0.0f, 1.0f));
    glUniform1f(grain_, look.grain);
    glUniform1f(frameSeed_, static_cast<float>(look.frameSeed % 65536u));
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_3D, gradeTable());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, frameColor_);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glUseProgram(0);
    // The frame's texture stays bound nowhere: next frame's scene is drawn into it, and WebGL
    // refuses a draw whose framebuffer is also a bound texture of the program's samplers.
    glBindTexture(GL_TEXTURE_2D, 0);
}

bool PostPass::makeGamma() {
    if (gammaProgram_) return true;
    if (gammaBroken_) return false;
    gammaProgram_ = LinkProgram(shaders::kGammaVertex, shaders::kGammaFragment);
    if (!gammaProgram_) {
        gammaBroken_ = true;  // logged by LinkProgram; the picture stays as drawn
        return false;
    }
    glUseProgram(gammaProgram_);
    glUniform1i(glGetUniformLocation(gammaProgram_, "u_frame"), 0);
    inverseGamma_ = glGetUniformLocation(gammaProgram_, "u_inverseGamma");
    if (!emptyVao_) glGenVertexArrays(1, &emptyVao_);
    glGenTextures(1, &copy_);
    return true;
}

void PostPass::applyGamma(glm::ivec2 size, float gamma) {
    if (!makeGamma()) return;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, copy_);
    if (copySize_ != size) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        ClampedLinear(GL_TEXTURE_2D, GL_NEAREST);
        copySize_ = size;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, size.x, size.y);
    SetScreenPassState(size);
    glUseProgram(gammaProgram_);
    glUniform1f(inverseGamma_, 1.0f / gamma);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glUseProgram(0);
}

void PostPass::release() {
    if (frameBuffer_) glDeleteFramebuffers(1, &frameBuffer_);
    if (frameColor_) glDeleteTextures(1, &frameColor_);
    if (frameDepth_) glDeleteRenderbuffers(1, &frameDepth_);
    if (gradeProgram_) glDeleteProgram(gradeProgram_);
    if (gradeTable_) glDeleteTextures(1, &gradeTable_);
    if (gammaProgram_) glDeleteProgram(gammaProgram_);
    if (copy_) glDeleteTextures(1, &copy_);
    if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
    *this = PostPass{};
}

}  // namespace hh
