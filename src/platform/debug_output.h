// The developer diagnostics channel. Here it is standard error; texts carry their own line ends.
#pragma once

namespace tarvox {

// Writes `text` (UTF-8) as it is; a null text writes nothing.
void OutputDebugText(const char* text);

}  // namespace tarvox
