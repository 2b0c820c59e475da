// The plug-in's log towards the host: printf-style from any thread, delivered to the host's
// callback only on the host thread (the last one to enter InitGL or ProcessOpenGL).
#pragma once

namespace fx {

#if defined(__GNUC__)
#define FX_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define FX_PRINTF_FORMAT(fmt, args)
#endif

// Receives one finished message; the text is only valid during the call.
using LogSink = void (*)(char* message);

constexpr int kLogMessageMax = 2047;
constexpr int kLogQueueMax = 32;

// On the host thread: delivered at once. Elsewhere: queued (at most 32; later ones dropped).
void log(const char* format, ...) FX_PRINTF_FORMAT(1, 2);
// Makes the calling thread the host thread and delivers the queued messages, oldest first.
void flushLog();
// Where delivered messages go (the host's log function); null drops them.
void setLogSink(LogSink sink);

} // namespace fx
