/*
 * Checks output names before any work is spent, and carries a file from a hidden temporary name to
 * its final one. Between prepare and commit the caller writes the temporary file itself. A
 * non-empty `temporary` marks a file this object must still clean up: prepare, move assignment and
 * the destructor all discard it, while a successful commit clears the name so that the finished
 * file stays.
 */
#include "tools/host-tool/media/OutputFile.h"

#include <filesystem>
#include <random>
#include <utility>

namespace fs = std::filesystem;

namespace qorfx::hosttool {

namespace {

std::string folderOf(const fs::path& path) {
    const fs::path parent = path.parent_path();
    // A bare "clip.mov" has an empty parent path, which would fail the folder test, so the current
    // folder stands in.
    return parent.empty() ? std::string(".") : parent.string();
}

} // namespace

bool checkOutputPath(const std::string& path, bool overwrite, Failure& failure) {
    // Passing an error code keeps the filesystem queries from throwing; a query that fails counts
    // as false.
    std::error_code error;
    const fs::path file(path);
    const std::string folder = folderOf(file);
    if (file.filename().empty()) {
        return fail(failure, ExitCode::Output,
                    "cannot write " + inQuotes(path) + ": it names a folder, not a file");
    }
    if (!fs::is_directory(folder, error)) {
        return fail(failure, ExitCode::Output,
                    "cannot write " + inQuotes(path) + ": folder " + inQuotes(folder) + " does not exist");
    }
    if (fs::is_directory(file, error)) {
        return fail(failure, ExitCode::Output, "cannot write " + inQuotes(path) + ": it is a folder");
    }
    if (!overwrite && fs::exists(file, error)) {
        return fail(failure, ExitCode::Output,
                    "cannot write " + inQuotes(path) + ": it exists already (use -y to overwrite it)");
    }
    return true;
}

bool sameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    // Asks the filesystem, so two links to one file match, but it needs existing files. Outputs
    // not yet written are compared by resolved path below, and by plain text if resolving fails.
    if (fs::equivalent(a, b, error)) {
        return true;
    }
    const fs::path first = fs::weakly_canonical(a, error);
    if (error) {
        return a == b;
    }
    const fs::path second = fs::weakly_canonical(b, error);
    return error ? a == b : first == second;
}

bool checkNotSameFile(const std::string& option, const std::string& path, const std::string& otherOption,
                      const std::string& other, Failure& failure) {
    return !sameFile(path, other) || fail(failure, ExitCode::Usage,
                                          option + " " + inQuotes(path) + " and " + otherOption + " " +
                                              inQuotes(other) + " name the same file");
}

bool notOnePng(const std::string& option, const std::string& path, const std::string& what,
               Failure& failure) {
    return fail(failure, ExitCode::Usage,
                option + " " + inQuotes(path) + ": a " + what + " is one PNG file (end it in .png)");
}

// The source's name is explicitly emptied, because a moved-from string may keep its content and
// its destructor would then delete the file now owned here.
OutputFile::OutputFile(OutputFile&& other) noexcept
    : target(std::move(other.target)), temporary(std::exchange(other.temporary, std::string())) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    // Without this test, self-assignment would delete the object's own temporary file.
    if (this != &other) {
        discard();
        target = std::move(other.target);
        temporary = std::exchange(other.temporary, std::string());
    }
    return *this;
}

OutputFile::~OutputFile() {
    discard();
}

void OutputFile::prepare(const std::string& finalPath) {
    discard();
    target = finalPath;
    std::random_device random;
    const fs::path file(finalPath);
    // Hidden and marked, so that a crash leaves an obvious leftover rather than a plausible file.
    const std::string name = "." + file.filename().string() + ".part-" + std::to_string(random() % 1000000);
    // Placed in the target's folder so that the rename stays within one filesystem. For "clip.mov"
    // the name looks like ".clip.mov.part-48213".
    temporary = (fs::path(folderOf(file)) / name).string();
}

bool OutputFile::commit(Failure& failure) {
    std::error_code error;
    // Replaces an existing file at the target, so the overwrite question has to be settled
    // beforehand by checkOutputPath.
    fs::rename(temporary, target, error);
    if (error) {
        const std::string reason = error.message();
        discard();
        return fail(failure, ExitCode::Output, "cannot write " + inQuotes(target) + ": " + reason);
    }
    temporary.clear();
    return true;
}

void OutputFile::discard() {
    if (!temporary.empty()) {
        std::error_code ignored;
        // The error is ignored because the file may never have been created.
        fs::remove(temporary, ignored);
        temporary.clear();
    }
}

} // namespace qorfx::hosttool
