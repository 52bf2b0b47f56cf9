// Which writer a chosen output file gets.
#pragma once

#include <string>

#include "app/convert_command.h"

namespace tarvox {

// The format a file name's extension names (".fbx" or ".glb", in any letter case); `fallback`
// for any other name.
OutputFormat OutputFormatOfFile(const std::string& fileName, OutputFormat fallback);

}  // namespace tarvox
