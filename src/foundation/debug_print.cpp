/*
 * Formats printf-style arguments into a temporary string buffer and passes the text to the debug
 * output. The 16-bit variant formats in 16 bits first and then converts the finished text through
 * a second, narrow buffer.
 */
#include "foundation/debug_print.h"

#include <cstdarg>

#include "foundation/string_buffer.h"
#include "foundation/utf_convert.h"
#include "platform/debug_output.h"

namespace tarvox {

void DebugPrintA(const char* format, ...) {
    CStringBufferA text;
    va_list args;
    va_start(args, format);
    text.FormatV(format, args);
    va_end(args);
    OutputDebugText(text.Text());
}

void DebugPrintW(const char16_t* format, ...) {
    CStringBufferW text;
    va_list args;
    va_start(args, format);
    text.FormatV(format, args);
    va_end(args);
    // The output channel takes UTF-8.
    CStringBufferA narrow;
    narrow.AssignWide(text.Text());
    OutputDebugText(narrow.Text());
}

}  // namespace tarvox
