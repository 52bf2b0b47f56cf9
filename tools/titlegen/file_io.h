// Whole-file reads and writes for the generator's descriptions and outputs.
#pragma once

#include <string>

namespace tarvox::titlegen {

// The file's bytes; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

// Creates or replaces the file with `bytes`, creating its folder when missing.
bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string& error);

// Reads the description at `jsonPath`, has `render` turn its text into the output's bytes and
// writes them to `outPath`. Errors about the description name its path.
using RenderDescription = bool (*)(const std::string& jsonText, std::string& bytes, std::string& error);
bool WriteFromDescription(const std::string& jsonPath, const std::string& outPath, RenderDescription render,
                          std::string& error);

}  // namespace tarvox::titlegen
