// A contact sheet: a handful of frames spread over the clip, input beside output, each row
// labelled with its clip time, transparent parts over a checkerboard.
#pragma once

#include "tools/host-tool/command-line/Failure.h"
#include "tools/host-tool/media/OutputFile.h"
#include "tools/host-tool/media/Picture.h"

#include <string>
#include <vector>

namespace qorfx::hosttool {

class ContactSheet {
  public:
    static constexpr int kRows = 6;
    static constexpr int kThumbnailWidth = 320;

    // Offers one frame pair. Memory stays bounded however long the clip: pairs are kept at a
    // stride that doubles whenever twice the rows are held, plus the latest pair, which ends the sheet.
    void add(const Frame& input, const Picture& output);
    // Writes the sheet as PNG under the file's temporary name; the caller commits it.
    bool write(const OutputFile& file, Failure& failure) const;

  private:
    struct Pair {
        int64_t index = 0;
        double time = 0.0;
        Picture input;
        Picture output;
    };
    static Pair pairOf(const Frame& input, const Picture& output);

    std::vector<Pair> kept;
    int64_t stride = 1;
    Frame latestInput;
    Picture latestOutput;
};

} // namespace qorfx::hosttool
