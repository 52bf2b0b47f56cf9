#include "app/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace tarvox {

namespace {

std::recursive_mutex& LogLock() {
    static std::recursive_mutex lock;
    return lock;
}

LogSink& CurrentSink() {
    static LogSink sink;
    return sink;
}

void DefaultSink(const std::string& line) {
    // Some messages carry their own line end; a line is still one line on the terminal.
    bool ended = !line.empty() && line.back() == '\n';
    std::fprintf(stderr, ended ? "%s" : "%s\n", line.c_str());
}

}  // namespace

LogSink SetLogSink(LogSink sink) {
    std::lock_guard<std::recursive_mutex> guard(LogLock());
    LogSink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

void Log(const char* format, ...) {
    std::lock_guard<std::recursive_mutex> guard(LogLock());
    std::string line;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // A formatting that fails or yields nothing still gives a (empty) line.
    if (n > 0) {
        std::vector<char> text(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        line.assign(text.data(), static_cast<std::size_t>(n));
    }
    va_end(args);
    if (CurrentSink())
        CurrentSink()(line);
    else
        DefaultSink(line);
}

}  // namespace tarvox
