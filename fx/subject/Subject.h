#pragma once

#include "fx/effect/SubjectInfo.h"
#include "fx/gl/Gl.h"

#include <cstdint>

namespace fx {

// The subject analyser as the host adapter drives it. Construction makes no GL call and starts no
// thread; until an analysis has run, presented() holds the initial measurements.
class Subject {
  public:
    bool initGL();
    void update(GLuint inputTexture, float texMaxX, float texMaxY, int32_t width, int32_t height,
                int32_t personMode, float edgeSoftness, bool wantFace, double time, double deltaTime,
                GLuint hostFbo);
    GLuint maskTexture() const;
    const SubjectInfo& presented() const { return presentedInfo; }
    void releaseGL();

  private:
    SubjectInfo presentedInfo;
};

} // namespace fx
