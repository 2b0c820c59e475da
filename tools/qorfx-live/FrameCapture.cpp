#include "tools/qorfx-live/FrameCapture.h"

#include "tools/qorfx-live/LiveWindow.h"

#include <GL/glew.h>

namespace qorfx::live {

void FrameCapture::start(int width, int height, double seconds) {
    if (inFlight == kSlots) {
        // Every buffer is still being read: the oldest picture goes.
        Slot& old = slots[oldest];
        glDeleteSync(old.fence);
        old.fence = nullptr;
        oldest = (oldest + 1) % kSlots;
        --inFlight;
        ++droppedReads;
    }
    Slot& slot = slots[(oldest + inFlight) % kSlots];
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(width) * height * 4;
    GLint previousPack = 0;
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &previousPack);
    if (slot.buffer == 0) {
        glGenBuffers(1, &slot.buffer);
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, slot.buffer);
    if (slot.width != width || slot.height != height) {
        glBufferData(GL_PIXEL_PACK_BUFFER, bytes, nullptr, GL_STREAM_READ);
        slot.width = width;
        slot.height = height;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    slot.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    slot.seconds = seconds;
    glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(previousPack));
    ++inFlight;
}

bool FrameCapture::take(hosttool::Picture& picture, double& seconds, bool wait) {
    if (inFlight == 0) {
        return false;
    }
    Slot& slot = slots[oldest];
    const GLuint64 timeout = wait ? GL_TIMEOUT_IGNORED : 0;
    const GLenum state = glClientWaitSync(slot.fence, wait ? GL_SYNC_FLUSH_COMMANDS_BIT : 0, timeout);
    if (state == GL_TIMEOUT_EXPIRED || state == GL_WAIT_FAILED) {
        if (!wait) {
            glFlush(); // so that the read gets going before the next look
        }
        return false;
    }
    glDeleteSync(slot.fence);
    slot.fence = nullptr;
    oldest = (oldest + 1) % kSlots;
    --inFlight;
    seconds = slot.seconds;

    GLint previousPack = 0;
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &previousPack);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, slot.buffer);
    const auto bytes = static_cast<GLsizeiptr>(slot.width) * slot.height * 4;
    const auto* pixels =
        static_cast<const uint8_t*>(glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, bytes, GL_MAP_READ_BIT));
    const bool mapped = pixels != nullptr;
    if (mapped) {
        windowPicture(pixels, slot.width, slot.height, picture);
        glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(previousPack));
    return mapped;
}

void FrameCapture::release() {
    for (Slot& slot : slots) {
        if (slot.fence != nullptr) {
            glDeleteSync(slot.fence);
        }
        if (slot.buffer != 0) {
            glDeleteBuffers(1, &slot.buffer);
        }
        slot = Slot{};
    }
    oldest = 0;
    inFlight = 0;
}

} // namespace qorfx::live
