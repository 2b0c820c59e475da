// The subject analyser's capture: a frame's parts (the analysis picture, the face crop, and what
// the stage path asked for: the picture letterboxed for the person detector, each body region cut
// out) drawn into their rows of one capture target and read back at once into a free buffer of a
// three-buffer ring. Each buffer keeps its frame's request; a finished read-back is lent to the
// worker mapped, and unmapped on a later frame once the worker has copied it out. Render thread
// only; nothing here waits for the GPU except the offline wait the caller asks for.
#pragma once

#include "fx/effect/FrameContext.h"
#include "fx/gl/ReadbackRing.h"
#include "fx/gl/RenderTarget.h"
#include "fx/gl/ShaderProgram.h"
#include "fx/subject/FrameRequest.h"
#include "fx/subject/SubjectHandOff.h"
#include "fx/subject/SubjectSizes.h"

#include <cstdint>

namespace fx {

// The request for the next capture: the analysis picture's size, the framing, whether a face crop
// comes along, and what the worker wished for. Close-ups carry neither the detector's picture nor
// body crops.
FrameRequest captureRequest(PixelSize analysis, int32_t framing, bool faceCrop, const CaptureWishes& wishes);

class SubjectCapture {
  public:
    // `vao` is borrowed: the analyser's own empty vertex array.
    bool initGL(GLuint vao);
    void releaseGL();

    // Unmaps the lent buffer once the worker gave it back, and posts each finished read-back to
    // the worker unless it, or the lent buffer, is occupied: such a read-back is dropped.
    void collect(SubjectHandOff& handOff);
    // A buffer neither in flight nor lent, or -1.
    int32_t freeBuffer() const { return ring.freeBuffer(lent); }
    // The request's parts into the capture target, read back into `buffer`; false (nothing
    // captured) when the target cannot be made.
    bool capture(int32_t buffer, const FrameContext& ctx, const FrameRequest& request);
    bool inFlight(int32_t buffer) const { return ring.inFlight(buffer); }
    // Offline: waits up to `nanoseconds` for the read-back, then posts it as collect() would.
    bool finishNow(int32_t buffer, GLuint64 nanoseconds, SubjectHandOff& handOff);

  private:
    void handOver(int32_t buffer, SubjectHandOff& handOff);
    void unmapLent();
    // One picture of width x height pixels from the down pass, drawn back to back into the rows of
    // the capture target from the layout's `offset`: the input's `roi` (uv) into `box` (x, y from
    // the bottom, width, height, in the picture's pixels), black around it.
    void drawDownPicture(size_t offset, int32_t width, int32_t height, const int32_t (&box)[4],
                         const float (&roi)[4]);
    void drawBodyCrops(const FrameContext& ctx, const FrameRequest& request);

    ShaderProgram downProgram;
    ShaderProgram regionProgram;
    GLuint vao = 0;
    RenderTarget target;
    ReadbackRing ring;
    FrameRequest requests[ReadbackRing::kMaxBuffers]; // what each buffer's read-back holds
    int32_t lent = -1; // mapped for the worker; unmapped once it has copied it out
};

} // namespace fx
