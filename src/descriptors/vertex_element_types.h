// The vertex element types and usages of the material file, by the values the input layouts
// store. Names are read ignoring ASCII case; a name outside the tables gets the "other" value.
#pragma once

#include <cstdint>

namespace tarvox {

enum ElementType : std::uint32_t {
    kTypeFloat1 = 0,
    kTypeFloat2 = 1,
    kTypeFloat3 = 2,
    kTypeFloat4 = 3,
    kTypeD3dcolor = 4,
    kTypeUbyte4 = 5,
    kTypeShort2 = 6,
    kTypeShort4 = 7,
    kTypeUbyte4n = 8,
    kTypeShort2n = 9,
    kTypeShort4n = 10,
    kTypeUshort2n = 11,
    kTypeUshort4n = 12,
    kTypeUdec3 = 13,
    kTypeDec3n = 14,
    kTypeFloat16_2 = 15,
    kTypeFloat16_4 = 16,
    kTypeUnknown = 17,
    kTypeOther = 18,
};

enum ElementUsage : std::uint32_t {
    kUsagePosition = 0,
    kUsageBlendWeight = 1,
    kUsageBlendIndices = 2,
    kUsageNormal = 3,
    kUsagePsize = 4,
    kUsageTexcoord = 5,
    kUsageTangent = 6,
    kUsageBinormal = 7,
    kUsagePositionT = 8,
    kUsageColor = 9,
    kUsageFog = 10,
    kUsageDepth = 11,
    kUsageUnknown = 12,
    kUsageOther = 13,
};

// Bytes one element of the type takes in a vertex. "Udec3" and "Dec3n" take 0, as do
// "Unknown", the other value and anything beyond it.
std::uint32_t ElementTypeSize(std::uint32_t type);

// The value of a type / usage name (ignoring ASCII case); kTypeOther / kUsageOther otherwise.
std::uint32_t ElementTypeFromName(const char* name);
std::uint32_t ElementUsageFromName(const char* name);

// The name as the material file spells it; "Other" for the other value and beyond.
const char* ElementTypeName(std::uint32_t type);
const char* ElementUsageName(std::uint32_t usage);

}  // namespace tarvox
