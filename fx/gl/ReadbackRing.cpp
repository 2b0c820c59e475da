#include "fx/gl/ReadbackRing.h"

#include <algorithm>

namespace fx {

namespace {

bool passed(GLenum state) {
    return state == GL_ALREADY_SIGNALED || state == GL_CONDITION_SATISFIED;
}

} // namespace

void ReadbackRing::create(int32_t bufferCount, GLsizeiptr bytes) {
    count = std::clamp(bufferCount, 0, kMaxBuffers);
    for (int32_t i = 0; i < count; ++i) {
        if (buffers[i] == 0) {
            glGenBuffers(1, &buffers[i]);
        }
        glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers[i]);
        glBufferData(GL_PIXEL_PACK_BUFFER, bytes, nullptr, GL_STREAM_READ);
        fences[i] = nullptr;
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
}

void ReadbackRing::release() {
    for (int32_t i = 0; i < kMaxBuffers; ++i) {
        if (fences[i] != nullptr) {
            glDeleteSync(fences[i]);
            fences[i] = nullptr;
        }
        if (buffers[i] != 0) {
            glDeleteBuffers(1, &buffers[i]);
            buffers[i] = 0;
        }
    }
    count = 0;
}

int32_t ReadbackRing::freeBuffer(int32_t except) const {
    for (int32_t i = 0; i < count; ++i) {
        if (fences[i] == nullptr && i != except) {
            return i;
        }
    }
    return -1;
}

void ReadbackRing::fence(int32_t i) {
    fences[i] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

bool ReadbackRing::finished(int32_t i) {
    if (fences[i] == nullptr || !passed(glClientWaitSync(fences[i], 0, 0))) {
        return false;
    }
    glDeleteSync(fences[i]);
    fences[i] = nullptr;
    return true;
}

bool ReadbackRing::waitFinished(int32_t i, GLuint64 nanoseconds) {
    if (fences[i] == nullptr || !passed(glClientWaitSync(fences[i], GL_SYNC_FLUSH_COMMANDS_BIT, nanoseconds))) {
        return false;
    }
    glDeleteSync(fences[i]);
    fences[i] = nullptr;
    return true;
}

const void* ReadbackRing::map(int32_t i, GLsizeiptr length) const {
    glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers[i]);
    const void* mapped = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, length, GL_MAP_READ_BIT);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    return mapped;
}

void ReadbackRing::unmap(int32_t i) const {
    glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers[i]);
    glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
}

} // namespace fx
