// The user-visible message channel: one printf-formatted line per call, from any thread.
// The window shows the lines in its log list; the command-line tool prints them on stderr.
#pragma once

#include <functional>
#include <string>

namespace tarvox {

using LogSink = std::function<void(const std::string& line)>;

// Replaces where lines go; an empty sink restores the default (stderr, one line each).
// Returns the sink that was installed before.
LogSink SetLogSink(LogSink sink);

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace tarvox
