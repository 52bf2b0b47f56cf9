// The base name of an entry or file name: what follows the last slash or backslash, without
// its last extension. Node names and output file names come from it.
#pragma once

#include <string>

namespace tarvox {

// Actors\Knight_Heavy.adr gives Knight_Heavy, a.b\c gives c, x.y.adr gives x.y. A null text
// gives the empty text.
std::string FileBaseName(const char* text);

}  // namespace tarvox
