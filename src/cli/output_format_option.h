// Which writer a conversion uses: the extension of -o for one actor, --format for a folder.
#pragma once

#include <string>

#include "app/convert_command.h"

namespace tarvox::cli {

// The format --format names ("fbx" or "glb"); false with `problem` for anything else.
bool ParseOutputFormat(const std::string& value, OutputFormat& format, std::string& problem);

// The file and writer of -o for one actor. The extension (.fbx or .glb, in any letter case)
// picks the writer; a name without extension gets the extension of `fallback` (--format, .fbx
// when not given). False with `problem` for another extension, or one that disagrees with a
// --format given (`formatGiven`).
bool ChooseOutputFile(const std::string& path, OutputFormat fallback, bool formatGiven, std::string& output,
                      OutputFormat& format, std::string& problem);

}  // namespace tarvox::cli
