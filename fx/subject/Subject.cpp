#include "fx/subject/Subject.h"

namespace fx {

// The analysis itself is not built yet: the analyser presents its initial measurements and owns
// no GL objects, so there is nothing to create, run or release.
bool Subject::initGL() {
    return true;
}

void Subject::update(GLuint, float, float, int32_t, int32_t, int32_t, float, bool, double, double, GLuint) {}

GLuint Subject::maskTexture() const {
    return 0;
}

void Subject::releaseGL() {}

} // namespace fx
