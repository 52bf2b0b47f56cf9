// The seed inputs of the fuzz targets (fuzz/): generated title data cut to what each target
// reads, and the input framing the targets and the seeds share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "titlegen/model_writer.h"

namespace tarvox::titlegen {

// Inputs that stand for several files hold them one after another, split by this line: the
// pack set targets take each part as the next pack, the digest target as the next digest file.
inline constexpr std::string_view kFuzzFileSeparator = "\n=TARVOX-NEXT-FILE=\n";

// The model target's input starts with the input layout and material properties it decodes
// every mesh with, then the model file:
//   byte 0        the material's property bits (Skinned 0x4, RigidSkinned 0x10, ...)
//   byte 1        the element count n
//   4 bytes each  per element: stream, type, usage, usage index
inline constexpr std::size_t kFuzzLayoutHeaderBytes = 2;
inline constexpr std::size_t kFuzzLayoutElementBytes = 4;
std::string FuzzLayoutHeader(const VertexLayout& layout, std::uint32_t propertyBits);

// Writes the seeds of every target into outdir/<target>/ (pack_set, conversion, wildcard, ...),
// replacing what those folders held.
bool WriteFuzzSeeds(const std::string& outdir, std::string& error);

}  // namespace tarvox::titlegen
