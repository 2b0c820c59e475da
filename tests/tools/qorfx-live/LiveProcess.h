// qorfx-live under test: a private X server (Xvfb) for the test process, the program started in the
// background with its output in files, waits for its lines with a deadline, xdotool keys and OSC.
#pragma once

#include <string>
#include <vector>

namespace qorfx::test {

class LiveProcess {
  public:
    LiveProcess() = default;
    LiveProcess(const LiveProcess&) = delete;
    LiveProcess& operator=(const LiveProcess&) = delete;
    // Kills a program still running.
    ~LiveProcess();

    // Starts qorfx-live with `args`; stdout and stderr go to files in `folder`.
    void start(const std::string& folder, const std::vector<std::string>& args);
    // Waits up to `seconds` for `text` in stdout (or stderr); false when it did not come.
    bool waitForOutput(const std::string& text, double seconds = 30.0) const;
    bool waitForError(const std::string& text, double seconds = 30.0) const;
    // Sends SIGINT, as Ctrl-C in a terminal does.
    void interrupt() const;
    // Waits up to `seconds` for the end; the exit code, or -1 when it had to be killed.
    int finish(double seconds = 60.0);
    std::string out() const;
    std::string err() const;

  private:
    int pid = -1;
    std::string outPath;
    std::string errPath;
};

// Runs qorfx-live to its end (at most a minute): exit code, stdout, stderr.
struct LiveRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};
LiveRun runLive(const std::string& folder, const std::vector<std::string>& args);

// Sends keys to the qorfx-live window through xdotool (key names as xdotool takes them, e.g.
// "Tab", "shift+Tab", "Up", "space", "Escape"); false when the window did not appear.
bool sendKeys(const std::vector<std::string>& keys);

// Sends Escape; whether the program took it shows in its end (xdotool fails once the window closes).
void quitWithEscape();

// The first number after `prefix` in `text`, or -1.
long long numberAfter(const std::string& text, const std::string& prefix);

} // namespace qorfx::test
