// The string tables of rig chunks and of the skeleton name table: a count, an array of string
// offsets and the string text, all placed by offsets counted from the table's start.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/byte_cursor.h"

namespace tarvox {

inline constexpr const char* kInvalidStringIndex = "<INVALID INDEX>";

struct RigStringTable {
    ByteCursor chunk;
    std::uint64_t start = 0;  // the table's position in the chunk
    std::uint32_t count = 0;
    std::uint64_t offsets = 0;  // position of the offset array in the chunk
    std::uint64_t text = 0;     // position of the string text in the chunk
};

// Reads the table header at `at`; false when the header or the whole offset array lies outside
// the chunk.
bool OpenRigStringTable(const ByteCursor& chunk, std::uint64_t at, RigStringTable& table);

// String `index`: kInvalidStringIndex for an index at or above the count; null when the string
// starts outside the chunk or runs past its end without a terminator. `length` (when given)
// receives its length.
const char* LookupRigString(const RigStringTable& table, std::uint32_t index, std::size_t* length = nullptr);

}  // namespace tarvox
