// The glTF binary container: a 12-byte header, the JSON chunk padded with spaces, then the
// binary chunk padded with zeros, every length little-endian and a multiple of four.
#pragma once

#include <string>

#include "gltf/glb_binary.h"

namespace tarvox::gltf {

// Writes the container to `path`, replacing what is there. False with `error` saying what and
// where when the file cannot be written or would pass the container's 4 GiB limit; a partly
// written file is removed.
bool WriteGlbFile(const std::string& path, const std::string& json, const GlbBinary& binary, std::string& error);

}  // namespace tarvox::gltf
