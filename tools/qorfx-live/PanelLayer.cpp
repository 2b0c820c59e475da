/*
 * Keeps the panel's picture in a texture behind a framebuffer that a blit can read. update draws
 * on the CPU and uploads; source then describes the result. update and release need the GL context
 * current.
 */
#include "tools/qorfx-live/PanelLayer.h"

#include <GL/glew.h>

namespace qorfx::live {

bool PanelLayer::update(const std::vector<PanelLine>& lines) {
    // Noted first, since drawPanel may resize picture.
    const int oldWidth = picture.width, oldHeight = picture.height;
    drawPanel(lines, picture);
    const auto width = static_cast<uint32_t>(picture.width);
    const auto height = static_cast<uint32_t>(picture.height);
    if (framebuffer == 0 || picture.width != oldWidth || picture.height != oldHeight) {
        // framebuffer is 0 again after this, so a failed texture.create is tried anew at the next
        // update.
        release();
        if (!texture.create(width, height)) {
            return false;
        }
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.id(), 0);
        const bool complete = glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        if (!complete) {
            return false;
        }
    }
    texture.upload(width, height, picture.rgba.data());
    return true;
}

void PanelLayer::release() {
    if (framebuffer != 0) {
        glDeleteFramebuffers(1, &framebuffer);
        framebuffer = 0;
    }
    texture.release();
}

} // namespace qorfx::live
