// Writes the rendered frames: a video file, a PNG sequence (a name with a printf number such as
// "f%04d.png", numbered from 1) or a single PNG (the last frame). Nothing appears under the final
// names until commit, which comes after finish, so that a render with several outputs can complete
// them all before any appears.
#pragma once

#include "tools/host-tool/media/MediaFiles.h"
#include "tools/host-tool/media/OutputFile.h"
#include "tools/host-tool/media/Picture.h"

#include <memory>
#include <string>
#include <vector>

namespace qorfx::hosttool {

enum class OutputKind { Video, PngSequence, Png };

OutputKind outputKindOf(const std::string& path);

// Everything that can be checked before rendering: a known container or picture name that takes
// the codec named (empty: the default; pictures are PNG), the folder, and an existing file (the
// first of a sequence) without `overwrite`.
bool checkOutput(const std::string& path, const std::string& codec, bool overwrite, Failure& failure);

class MediaWriter {
  public:
    // Without `overwrite`, a picture of a sequence whose name exists already fails the write.
    bool open(const std::string& path, const std::string& codec, int width, int height, Rational rate,
              bool overwrite, Failure& failure);
    // The picture lasts `frames` frames of the rate (a sequence repeats it).
    bool write(const Picture& picture, Failure& failure, int64_t frames = 1);
    // Completes every file under its temporary name.
    bool finish(Failure& failure);
    // Renames them into place.
    bool commit(Failure& failure);
    void abandon();
    int64_t framesWritten() const { return count; }

  private:
    std::string path;
    OutputKind kind = OutputKind::Video;
    std::unique_ptr<VideoOutput> video;
    std::vector<OutputFile> pictures; // PNG sequence, or the single PNG after finish
    Picture last;                     // single PNG
    bool overwrite = false;
    int64_t count = 0;
};

} // namespace qorfx::hosttool
