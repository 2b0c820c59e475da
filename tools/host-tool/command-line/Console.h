// Everything a host tool says on stderr: errors, warnings, the plug-in's log lines and, on a
// terminal only, one progress line that the other messages do not break.
#pragma once

#include <mutex>
#include <string>

namespace qorfx::hosttool {

class Console {
  public:
    // `program` starts every error and warning line, e.g. "qorfx-render".
    explicit Console(std::string program);
    const std::string& programName() const { return program; }
    void error(const std::string& message);
    void warning(const std::string& message);
    void note(const std::string& message);
    void pluginLine(const std::string& line);
    // Replaces the progress line; nothing when stderr is not a terminal.
    void progress(const std::string& text);
    // Clears the progress line, if one is shown.
    void endProgress();
    bool isTerminal() const { return terminal; }
    // Flushes what went to stdout; false, with an error said, when it could not all be written
    // (a full disk, a closed pipe).
    bool finishStandardOutput();

  private:
    void line(const std::string& text);

    const std::string program;
    std::mutex mutex;
    bool terminal = false;
    bool progressShown = false;
};

} // namespace qorfx::hosttool
