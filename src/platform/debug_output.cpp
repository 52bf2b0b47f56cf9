/*
 * Sends diagnostic text to standard error, flushing after every write.
 */
#include "platform/debug_output.h"

#include <cstdio>

namespace tarvox {

void OutputDebugText(const char* text) {
    if (text == nullptr) return;
    std::fputs(text, stderr);
    std::fflush(stderr);
}

}  // namespace tarvox
