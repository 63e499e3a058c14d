/*
 * Builds a depth-only framebuffer the first time a shadow pass begins, then on each pass binds it,
 * sets the viewport to its size and clears it. The caller has to put back its own framebuffer and
 * viewport afterwards. Releasing zeroes both names, so the next pass builds the map anew, but once
 * the driver has refused the map, every later begin fails at once without another try or warning.
 */
#include "platform/render/ShadowMap.h"

#include "platform/core/Log.h"

namespace hh {

bool ShadowMap::begin() {
    if (broken_) return false;
    if (!framebuffer_) {
        glGenTextures(1, &depth_);
        glBindTexture(GL_TEXTURE_2D, depth_);
        // 16 bits hold the torch's 14 m to within millimetres, at half the reads and writes of 24.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, kSize, kSize, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_, 0);
        // There is no colour attachment, and desktop GL may call the framebuffer incomplete while
        // colour drawing or reading still names one.
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            LogWarning("RENDER: the driver refuses a {0}x{0} shadow map; the flashlight casts no shadows", kSize);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            release();
            broken_ = true;
            return false;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, kSize, kSize);
    // Clearing obeys the depth mask: left off by an earlier pass, old depths would stay.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    return true;
}

void ShadowMap::release() {
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (depth_) glDeleteTextures(1, &depth_);
    framebuffer_ = depth_ = 0;
}

}  // namespace hh
