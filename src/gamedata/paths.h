// Path normalisation: every folder and file path the program forms passes through here.
#pragma once

#include "foundation/string_buffer.h"

namespace tarvox {

// Replaces `destination`'s text by the normalised form of `source`: every run of '/' or '\\'
// becomes one '\\', a trailing run is dropped, nothing else changes (no case change, no
// handling of "." or ".."). `source` may be `destination`'s own text. False for a null source
// or when memory runs out (the destination is then unchanged).
bool NormalisePath(const char* source, CStringBufferA& destination);

}  // namespace tarvox
