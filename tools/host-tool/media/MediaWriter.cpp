/*
 * Sends rendered pictures to one of three kinds of output, chosen from the name alone. A video
 * passes straight to its VideoOutput, a sequence writes each picture to its own temporary file at
 * once, and a single PNG only remembers the latest picture and encodes it in finish. The calls run
 * open, write, finish, commit. The OutputFile objects in the list own their temporary files, so
 * clearing the list removes those not yet renamed.
 */
#include "tools/host-tool/media/MediaWriter.h"

#include "tools/host-tool/media/PngFile.h"

namespace qorfx::hosttool {

OutputKind outputKindOf(const std::string& path) {
    // Tested first, since "f%04d.png" would also pass as a single PNG. A numbered name with
    // another extension counts as a sequence too, and checkOutput then rejects it.
    if (hasFrameNumber(path)) {
        return OutputKind::PngSequence;
    }
    return isPngName(path) ? OutputKind::Png : OutputKind::Video;
}

bool checkOutput(const std::string& path, const std::string& codec, bool overwrite, Failure& failure) {
    if (outputKindOf(path) != OutputKind::Video && !codec.empty() && codec != "png") {
        return fail(failure, ExitCode::Usage,
                    "cannot write " + inQuotes(path) + " with " + codec +
                        ": pictures are PNG; give a video file name (such as clip.mov) for another codec");
    }
    switch (outputKindOf(path)) {
    case OutputKind::PngSequence:
        if (!isPngName(path)) {
            return fail(failure, ExitCode::Usage,
                        "cannot write " + inQuotes(path) +
                            ": picture sequences are written as PNG (end it in .png)");
        }
        // Number 1 matches the first name that write produces.
        return checkOutputPath(frameFileName(path, 1), overwrite, failure);
    case OutputKind::Png:
        return checkOutputPath(path, overwrite, failure);
    case OutputKind::Video:
        return checkVideoOutput(path, codec, failure) && checkOutputPath(path, overwrite, failure);
    }
    return true;
}

bool MediaWriter::open(const std::string& outputPath, const std::string& codec, int width, int height,
                       Rational rate, bool replace, Failure& failure) {
    path = outputPath;
    overwrite = replace;
    kind = outputKindOf(path);
    count = 0;
    if (kind != OutputKind::Video) {
        return true;
    }
    video = openVideoOutput(path, width, height, rate, codec, failure);
    return video != nullptr;
}

bool MediaWriter::write(const Picture& picture, Failure& failure, int64_t frames) {
    switch (kind) {
    case OutputKind::Video:
        count += frames;
        return video->write(picture, frames, failure);
    case OutputKind::PngSequence:
        for (int64_t i = 0; i < frames; ++i) {
            OutputFile file;
            // Counting up before use makes the names start at 1. With `frames` at 3 the same
            // picture goes into three consecutive files.
            file.prepare(frameFileName(path, ++count));
            // Only the first name was checked before rendering.
            if (!checkOutputPath(file.finalPath(), overwrite, failure) ||
                !writePngFile(picture, file.temporaryPath(), file.finalPath(), failure)) {
                abandon();
                return false;
            }
            // The move hands over the temporary file; otherwise the local object's destructor
            // would delete it at the end of this pass.
            pictures.push_back(std::move(file));
        }
        return true;
    case OutputKind::Png:
        ++count;
        last = picture;
        return true;
    }
    return true;
}

bool MediaWriter::finish(Failure& failure) {
    switch (kind) {
    case OutputKind::Video:
        return video->finish(failure);
    case OutputKind::PngSequence:
        return true;
    case OutputKind::Png: {
        OutputFile file;
        file.prepare(path);
        // On failure the local `file` removes whatever was written as it goes out of scope.
        if (!writePngFile(last, file.temporaryPath(), path, failure)) {
            return false;
        }
        pictures.push_back(std::move(file));
        return true;
    }
    }
    return true;
}

bool MediaWriter::commit(Failure& failure) {
    if (kind == OutputKind::Video) {
        return video->commit(failure);
    }
    for (auto& file : pictures) {
        // Files are renamed one by one. If the third fails, the first two stay under their final
        // names and abandon removes only the remaining temporaries.
        if (!file.commit(failure)) {
            abandon();
            return false;
        }
    }
    pictures.clear();
    return true;
}

void MediaWriter::abandon() {
    if (video) {
        video->abandon();
    }
    pictures.clear();
}

} // namespace qorfx::hosttool
