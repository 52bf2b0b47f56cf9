// Developer diagnostics on the debugger output. Fire and forget: nothing reads them back, and
// a formatting that fails sends an empty text. The formats carry their own line ends.
#pragma once

namespace tarvox {

void DebugPrintA(const char* format, ...) __attribute__((format(printf, 1, 2)));

// 16-bit format text; the conversions are those of wide_format.h (%s a 16-bit text, %S an
// 8-bit one). The result reaches the output as UTF-8.
void DebugPrintW(const char16_t* format, ...);

}  // namespace tarvox
