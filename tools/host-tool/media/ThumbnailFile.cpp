#include "tools/host-tool/media/ThumbnailFile.h"

#include "host/PluginModule.h"
#include "tools/host-tool/media/OutputFile.h"
#include "tools/host-tool/media/PngFile.h"

#include <cstdio>
#include <filesystem>

namespace qorfx::hosttool {

namespace {

bool thumbnailPicture(const std::string& pluginPath, Picture& picture, Failure& failure) {
    // A bare file name would make the loader search the library path instead of this folder.
    std::error_code ignored;
    const std::string absolute = std::filesystem::absolute(pluginPath, ignored).string();
    host::PluginModule module;
    std::string error;
    if (!module.load(absolute.empty() ? pluginPath : absolute, error)) {
        return fail(failure, ExitCode::Plugin, error);
    }
    host::Thumbnail thumbnail;
    if (!module.readThumbnail(thumbnail)) {
        return fail(failure, ExitCode::Plugin,
                    "plug-in " + inQuotes(module.identity().name) + " has no thumbnail");
    }
    picture.width = static_cast<int>(thumbnail.width);
    picture.height = static_cast<int>(thumbnail.height);
    picture.rgba = std::move(thumbnail.rgba);
    return true;
}

} // namespace

ExitCode writeThumbnail(const std::string& pluginPath, const std::string& path, bool overwrite,
                        Console& console) {
    Failure failure;
    Picture picture;
    OutputFile file;
    if (checkOutputPath(path, overwrite, failure) && thumbnailPicture(pluginPath, picture, failure)) {
        file.prepare(path);
        if (writePngFile(picture, file.temporaryPath(), path, failure) && file.commit(failure)) {
            std::printf("wrote %s: thumbnail %dx%d\n", inQuotes(path).c_str(), picture.width, picture.height);
            return console.finishStandardOutput() ? ExitCode::Ok : ExitCode::Output;
        }
    }
    console.error(failure.message);
    return failure.code;
}

} // namespace qorfx::hosttool
