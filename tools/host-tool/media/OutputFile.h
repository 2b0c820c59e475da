// One output file written under a temporary name in its own folder and renamed into place when
// complete, so that a failed render never leaves a half-written file behind.
#pragma once

#include "tools/host-tool/command-line/Failure.h"

#include <string>

namespace qorfx::hosttool {

// Checks, before any work, that `path` can be written: its folder exists, and the file does not
// exist unless `overwrite`.
bool checkOutputPath(const std::string& path, bool overwrite, Failure& failure);

// True when the two names lead to one file, whether or not it exists yet ("a.png", "./a.png").
bool sameFile(const std::string& a, const std::string& b);

// The checks of an output beside the main one (a contact sheet, a snapshot), each false with a usage
// failure naming the options: "--sheet 'a' and -o 'b' name the same file"...
bool checkNotSameFile(const std::string& option, const std::string& path, const std::string& otherOption,
                      const std::string& other, Failure& failure);
// ... and "--sheet 'x.jpg': a contact sheet is one PNG file (end it in .png)".
bool notOnePng(const std::string& option, const std::string& path, const std::string& what, Failure& failure);

class OutputFile {
  public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    // Removes the temporary file unless committed.
    ~OutputFile();

    // Chooses the temporary name beside `finalPath`; nothing is created yet.
    void prepare(const std::string& finalPath);
    const std::string& temporaryPath() const { return temporary; }
    const std::string& finalPath() const { return target; }
    // Renames the temporary file to the final name.
    bool commit(Failure& failure);
    // Removes the temporary file, if any.
    void discard();

  private:
    std::string target;
    std::string temporary;
};

} // namespace qorfx::hosttool
