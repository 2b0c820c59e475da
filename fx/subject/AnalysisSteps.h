// Where one analysed frame's time went on the worker, in milliseconds, as the analysis measured it.
// Published with the frame's result for whoever wants the figures (qorfx-bench); nothing in the
// analyser decides by it.
#pragma once

#include <cstdint>

namespace fx {

struct AnalysisSteps {
    double tracking = 0.0;   // cut and motion checks, performers kept, let go or found (networks apart)
    double landmarks = 0.0;  // the body landmark network, inputs packed and poses decoded
    int32_t landmarkRuns = 0;
    double detector = 0.0;   // the person detector, its input packed and detections decoded
    bool detectorRan = false;
    double selfie = 0.0;     // the close-up segmentation network, its input packed
    double placing = 0.0;    // the performers' segmentations placed into the mask
    double measuring = 0.0;  // the mask steadied, the person measured, the performers described
    double face = 0.0;       // the face finder
    bool faceRan = false;
    double maskBytes = 0.0;

    double total() const {
        return tracking + landmarks + detector + selfie + placing + measuring + face + maskBytes;
    }
};

} // namespace fx
