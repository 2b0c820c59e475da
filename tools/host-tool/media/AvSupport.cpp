/*
 * Keeps the latest FFmpeg error line in a mutex-guarded string and joins it to the text of an
 * error code. captureLibraryLog installs the callback that fills the store; clearLibraryLog before
 * an operation keeps older lines out of its message, and avReason or takeLibraryError empties it.
 * The remaining functions wrap FFmpeg's tests and formatting for file names.
 */
#include "tools/host-tool/media/AvSupport.h"

#include "tools/host-tool/media/MediaFiles.h"

#include <mutex>
#include <utility>

namespace qorfx::hosttool {

namespace {

std::mutex logMutex;
std::string lastLibraryError;

void storeLibraryLine(void* object, int level, const char* format, va_list args) {
    // Higher levels are less severe. A custom callback has to filter for itself, as
    // av_log_set_level is applied by FFmpeg's default one.
    if (level > AV_LOG_ERROR) {
        return;
    }
    char line[512];
    int prefix = 0;
    av_log_format_line2(object, level, format, args, line, sizeof line, &prefix);
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    // Drop the "[decoder @ 0x...] " prefix: the address means nothing to a user.
    const size_t close = text.rfind("] ");
    // "[mov @ 0x1] moov atom not found" becomes "moov atom not found". The cut is at the last "]
    // ", so several prefixes go at once.
    if (text.rfind('[', 0) == 0 && close != std::string::npos) {
        text.erase(0, close + 2);
    }
    if (!text.empty()) {
        // FFmpeg may log from its codec threads, hence the lock.
        std::lock_guard<std::mutex> lock(logMutex);
        lastLibraryError = std::move(text);
    }
}

} // namespace

void captureLibraryLog() {
    av_log_set_level(AV_LOG_ERROR);
    av_log_set_callback(&storeLibraryLine);
}

void clearLibraryLog() {
    std::lock_guard<std::mutex> lock(logMutex);
    lastLibraryError.clear();
}

std::string takeLibraryError() {
    std::lock_guard<std::mutex> lock(logMutex);
    return std::exchange(lastLibraryError, std::string());
}

std::string avReason(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    std::string reason = text;
    std::lock_guard<std::mutex> lock(logMutex);
    if (!lastLibraryError.empty() && lastLibraryError != reason) {
        reason += " (" + lastLibraryError + ")";
    }
    // Cleared once used, so the next error does not repeat this line.
    lastLibraryError.clear();
    return reason;
}

bool isPngName(const std::string& path) {
    return av_match_ext(path.c_str(), "png") != 0;
}

bool hasFrameNumber(const std::string& path) {
    return av_filename_number_test(path.c_str()) != 0;
}

std::string frameFileName(const std::string& pattern, int64_t number) {
    char name[4096];
    // "f%03d.png" with 7 gives "f007.png". A pattern without a number makes the call fail and is
    // returned unchanged.
    if (av_get_frame_filename2(name, sizeof name, pattern.c_str(), static_cast<int>(number), 0) < 0) {
        return pattern;
    }
    return name;
}

} // namespace qorfx::hosttool
