#include "fx/core/LogChannel.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fx {

namespace {

std::atomic<LogSink> logSink{nullptr};
// No thread matches until the first flush.
std::atomic<std::thread::id> hostThread{std::thread::id()};
std::mutex logMutex;
std::vector<std::string> logQueue; // guarded by logMutex, oldest first
std::atomic<bool> logPending{false};

void deliverToHost(char* text) {
    const LogSink sink = logSink.load();
    if (text != nullptr && sink != nullptr) {
        sink(text);
    }
}

void enqueue(const char* message) noexcept {
    try {
        std::lock_guard<std::mutex> lock(logMutex);
        if (logQueue.size() < static_cast<size_t>(kLogQueueMax)) {
            logQueue.emplace_back(message);
        }
        logPending.store(true);
    } catch (...) {
        // A lock or memory failure drops the message; the caller never sees it.
    }
}

} // namespace

void log(const char* format, ...) {
    char message[kLogMessageMax + 1];
    va_list arguments;
    va_start(arguments, format);
    const int written = vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    if (written < 0) {
        return;
    }
    if (std::this_thread::get_id() == hostThread.load()) {
        deliverToHost(message);
        return;
    }
    enqueue(message);
}

void flushLog() {
    hostThread.store(std::this_thread::get_id());
    if (!logPending.load()) {
        return;
    }
    std::vector<std::string> pending;
    {
        std::lock_guard<std::mutex> lock(logMutex);
        pending.swap(logQueue);
        logPending.store(false);
    }
    // Outside the lock: a worker that logs is never held up by the host's callback.
    for (std::string& message : pending) {
        deliverToHost(message.data());
    }
}

void setLogSink(LogSink sink) {
    logSink.store(sink);
}

} // namespace fx
