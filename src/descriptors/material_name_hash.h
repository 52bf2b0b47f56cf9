// The two name hashes that key the material tables: the one-at-a-time scheme on a signed 32-bit
// state whose right shifts copy the sign bit, over unsigned bytes.
#pragma once

#include <cstdint>

namespace tarvox {

// Letters a-z count as A-Z. Null and the empty text give 0. "abc" and "ABC" give 0x178856E1.
std::uint32_t NoCaseNameHash(const char* text);
// Every byte as it is; null counts as the empty text. "abc" gives 0xED131F5B.
std::uint32_t ExactNameHash(const char* text);

}  // namespace tarvox
