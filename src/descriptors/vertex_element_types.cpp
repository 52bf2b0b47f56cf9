/*
 * Two constant tables, searched by name in one direction and indexed by value in the other. A
 * lookup by name walks its table from the start and returns the index of the match, so row order
 * is what ties names to the header's enums.
 */
#include "descriptors/vertex_element_types.h"

#include <iterator>

#include "foundation/xml.h"

namespace tarvox {

namespace {

struct TypeInfo {
    const char* name;
    std::uint32_t size;
};

// Indexed by the type value.
constexpr TypeInfo kTypes[] = {
    {"Float1", 4},   {"Float2", 8}, {"Float3", 12}, {"Float4", 16},   {"D3dcolor", 4},  {"Ubyte4", 4},
    {"Short2", 4},   {"Short4", 8}, {"Ubyte4n", 4}, {"Short2n", 4},   {"Short4n", 8},   {"Ushort2n", 4},
    {"Ushort4n", 8}, {"Udec3", 0},  {"Dec3n", 0},   {"Float16_2", 4}, {"Float16_4", 8}, {"Unknown", 0},
};
// Catches a missing or extra row, but not two rows swapped; new rows must go in at their enum
// value.
static_assert(std::size(kTypes) == kTypeOther);

// Indexed by the usage value.
constexpr const char* kUsages[] = {
    "Position", "BlendWeight", "BlendIndices", "Normal", "Psize", "Texcoord", "Tangent",
    "Binormal", "PositionT",   "Color",        "Fog",    "Depth", "Unknown",
};
static_assert(std::size(kUsages) == kUsageOther);

}  // namespace

std::uint32_t ElementTypeSize(std::uint32_t type) { return type < kTypeOther ? kTypes[type].size : 0; }

std::uint32_t ElementTypeFromName(const char* name) {
    for (std::uint32_t i = 0; i < kTypeOther; ++i)
        if (XMLNamesEqual(name, kTypes[i].name)) return i;
    // "Unknown" is itself a row and yields 17; only a name matching no row gets here and yields
    // 18.
    return kTypeOther;
}

std::uint32_t ElementUsageFromName(const char* name) {
    for (std::uint32_t i = 0; i < kUsageOther; ++i)
        if (XMLNamesEqual(name, kUsages[i])) return i;
    return kUsageOther;
}

const char* ElementTypeName(std::uint32_t type) { return type < kTypeOther ? kTypes[type].name : "Other"; }

const char* ElementUsageName(std::uint32_t usage) { return usage < kUsageOther ? kUsages[usage] : "Other"; }

}  // namespace tarvox
