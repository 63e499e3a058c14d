/*
 * Builds the colour grade's lookup table and redraws the finished window picture, once for the
 * colour fringes and once for the brightness curve. Both redraws first copy the back buffer into
 * one shared texture, because a pass cannot read the picture it is drawing on. Programs and
 * buffers are made on first use, and a program that fails to link is remembered so that it is not
 * tried again every frame. All of it but the table's numbers and the ring's geometry needs a
 * current GL context.
 */
#include "platform/render/PostPass.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/render/LitShaders.h"
#include "platform/render/RenderShaders.h"

namespace hh {

std::vector<std::uint8_t> MakeGradeTable(int size) {
    // At least two entries, because the step between them divides by size - 1.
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
                // Rec. 709 weights, which sum to 1, so a grey is its own luma and draining leaves
                // it alone. Pure red has 0.2126 and becomes about (0.84, 0.04, 0.04).
                const float luma = glm::dot(c, Vector3(0.2126f, 0.7152f, 0.0722f));
                c = glm::mix(Vector3(luma), c, 0.8f);  // drained
                // Luma below 0.1 takes the whole shadow tint, above 0.7 the whole highlight tint,
                // with a smooth blend between them.
                c *= glm::mix(shadowTint, highlightTint, glm::smoothstep(0.1f, 0.7f, luma));
                // A gentle S: deeper darks, the mid-tones kept.
                c = glm::mix(c, c * c * (3.0f - 2.0f * c), 0.3f);
                // The tints exceed 1 in places, so the clamp has to come before the narrowing to a
                // byte. White ends as 255, 255, 235.
                for (int k = 0; k < 3; ++k)
                    table[i++] = static_cast<std::uint8_t>(std::lround(std::clamp(c[k], 0.0f, 1.0f) * 255.0f));
                table[i++] = 255;
            }
    return table;
}

namespace {

constexpr int kGradeSize = 16;

// Nothing here is put back afterwards; whatever draws next must set the state it needs.
void SetScreenPassState(glm::ivec2 size) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, size.x, size.y);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
}

// These textures have no mipmaps, and GL's default minifying filter wants them: without a plain
// filter the texture would be incomplete.
void ClampedLinear(GLenum target, GLint filter) {
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (target == GL_TEXTURE_3D) glTexParameteri(target, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
}

}  // namespace

GLuint PostPass::gradeTable() {
    if (tableMade_) return gradeTable_;
    // Set before the work, so a failed attempt is not repeated each frame. The first call also
    // leaves the table bound on the active unit while later ones do not, so callers should bind
    // the name themselves.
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

// Walks the screen's border, searches inwards from each point for the place where the shift gets
// too small to matter, and joins the outer and inner points into a closed band.
std::vector<float> PostPass::FringeRing(glm::ivec2 size, float amount) {
    std::vector<float> triangles;
    // Written as a negated test so that a NaN amount is refused as well.
    if (size.x <= 0 || size.y <= 0 || !(amount > 0.0f)) return triangles;
    // The shader's shift in pixels at `f` from the centre (fractions of the screen, -0.5..0.5):
    // below the 0.06 of r squared it stays under a quarter of a pixel, past it it grows with r.
    const auto shift = [&](Vector2 f) {
        // At 1920 by 1080 with amount 0.012, the corner (0.5, 0.5) gives 0.44 * 0.012 * 960, about
        // 5 pixels; the middle of the top edge gives 0.19 * 0.012 * 540, about 1.2.
        const float s = std::abs(glm::dot(f, f) - 0.06f) * amount;
        return std::max(std::abs(f.x) * static_cast<float>(size.x), std::abs(f.y) * static_cast<float>(size.y)) * s;
    };
    // Drawn from a little inside where the shift reaches half a pixel, so the straight edges
    // between the ring's points never cut off a pixel that moves.
    constexpr float kFrom = 0.4f;
    // Points round the screen's border, corners included, each joined to where the shift
    // reaches kFrom along its line to the centre (once past r squared 0.06 the shift only grows).
    constexpr int kPerSide = 24;
    std::vector<Vector2> outer, inner;
    bool any = false;
    for (int side = 0; side < 4; ++side)
        for (int k = 0; k < kPerSide; ++k) {
            // Stops one step short of 1, as the next side starts with that corner: 96 points, none
            // repeated.
            const float a = -1.0f + 2.0f * static_cast<float>(k) / kPerSide;
            const Vector2 q = side == 0   ? Vector2(a, -1)
                              : side == 1 ? Vector2(1, a)
                              : side == 2 ? Vector2(-a, 1)
                                          : Vector2(-1, -a);
            float lo = 0.0f, hi = 1.0f;
            if (shift(q * 0.5f) < kFrom) {
                // Too little shift even at the border: the inner point falls on the outer one and
                // the band has no width here.
                lo = 1.0f;
            } else {
                any = true;
                for (int step = 0; step < 24; ++step) {
                    const float mid = (lo + hi) * 0.5f;
                    (shift(q * 0.5f * mid) < kFrom ? lo : hi) = mid;
                }
            }
            outer.push_back(q);
            inner.push_back(q * lo);
        }
    if (!any) return triangles;
    const size_t n = outer.size();
    for (size_t k = 0; k < n; ++k) {
        // The last point joins the first, closing the band: 96 quads, 576 vertices.
        const size_t next = (k + 1) % n;
        for (const Vector2& v : {inner[k], outer[k], outer[next], inner[k], outer[next], inner[next]}) {
            triangles.push_back(v.x);
            triangles.push_back(v.y);
        }
    }
    return triangles;
}

bool PostPass::makeFringe() {
    if (fringeProgram_) return true;
    if (fringeBroken_) return false;
    fringeProgram_ = LinkProgram(shaders::kFringeVertex, {shaders::kFringeFragment});
    if (!fringeProgram_) {
        fringeBroken_ = true;  // logged by LinkProgram; the picture goes without fringes
        return false;
    }
    glUseProgram(fringeProgram_);
    glUniform1i(glGetUniformLocation(fringeProgram_, "u_frame"), 0);
    fringeAmount_ = glGetUniformLocation(fringeProgram_, "u_fringe");
    glGenVertexArrays(1, &ringVao_);
    glGenBuffers(1, &ringBuffer_);
    glBindVertexArray(ringVao_);
    glBindBuffer(GL_ARRAY_BUFFER, ringBuffer_);
    glEnableVertexAttribArray(0);
    // The vertex array remembers ringBuffer_ from this call, so fringe can refill the buffer later
    // without describing it again.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray(0);
    return true;
}

void PostPass::fringe(glm::ivec2 size, float amount) {
    if (size.x <= 0 || size.y <= 0 || !(amount > 0.0f) || !makeFringe()) return;
    // Searching the ring is the costly part, so it is redone just for a new size or amount. An
    // empty result is remembered too.
    if (ringSize_ != size || ringAmount_ != amount) {
        const auto ring = FringeRing(size, amount);
        glBindBuffer(GL_ARRAY_BUFFER, ringBuffer_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ring.size() * sizeof(float)), ring.data(),
                     GL_STATIC_DRAW);
        ringVertices_ = static_cast<GLsizei>(ring.size() / 2);
        ringSize_ = size;
        ringAmount_ = amount;
    }
    if (ringVertices_ == 0) return;
    // Must come before the draw; it leaves the copy bound on unit 0, where u_frame reads.
    copyWindow(size);
    SetScreenPassState(size);
    glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);  // green stays where it is
    glUseProgram(fringeProgram_);
    glUniform1f(fringeAmount_, amount);
    glBindVertexArray(ringVao_);
    glDrawArrays(GL_TRIANGLES, 0, ringVertices_);
    glBindVertexArray(0);
    // The mask also holds for clears and for everything drawn later, so it has to be opened again.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glUseProgram(0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void PostPass::copyWindow(glm::ivec2 size) {
    glActiveTexture(GL_TEXTURE0);
    if (!copy_) glGenTextures(1, &copy_);
    glBindTexture(GL_TEXTURE_2D, copy_);
    // Storage is made anew on a change of size alone; other frames copy into what is there.
    if (copySize_ != size) {
        // Colour alone: a page's canvas has no alpha, and WebGL refuses a copy into a texture
        // with channels the window lacks.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, size.x, size.y, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
        ClampedLinear(GL_TEXTURE_2D, GL_NEAREST);
        copySize_ = size;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, size.x, size.y);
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
    // The triangle takes no attributes, yet core profiles and WebGL-style drawing still go through
    // a vertex array, so an empty one is bound.
    if (!emptyVao_) glGenVertexArrays(1, &emptyVao_);
    return true;
}

// `gamma` must be above 0, as its inverse is the exponent. With 2, a value of 0.25 becomes 0.5;
// with 1 the picture is unchanged.
void PostPass::applyGamma(glm::ivec2 size, float gamma) {
    if (!makeGamma()) return;
    copyWindow(size);
    SetScreenPassState(size);
    glUseProgram(gammaProgram_);
    glUniform1f(inverseGamma_, 1.0f / gamma);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glUseProgram(0);
}

// Needs the context that made the objects. The reset clears the sizes and failure flags along with
// the names, so the next use builds everything afresh.
void PostPass::release() {
    if (gradeTable_) glDeleteTextures(1, &gradeTable_);
    if (fringeProgram_) glDeleteProgram(fringeProgram_);
    if (ringBuffer_) glDeleteBuffers(1, &ringBuffer_);
    if (ringVao_) glDeleteVertexArrays(1, &ringVao_);
    if (gammaProgram_) glDeleteProgram(gammaProgram_);
    if (copy_) glDeleteTextures(1, &copy_);
    if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
    *this = PostPass{};
}

}  // namespace hh
