/*
 * Opens a string table by turning its stored offsets into chunk positions, then finds strings by
 * index.
 */
#include "gamedata/rig_string_table.h"

#include <string>

namespace tarvox {

bool OpenRigStringTable(const ByteCursor& chunk, std::uint64_t at, RigStringTable& table) {
    std::uint32_t count = 0, offsets = 0, text = 0;
    if (!chunk.U32At(at + 0, count) || !chunk.U32At(at + 12, offsets) || !chunk.U32At(at + 16, text)) return false;
    table.chunk = chunk;
    table.start = at;
    table.count = count;
    table.offsets = at + offsets;
    table.text = at + text;
    // Just the offset array is checked here; each string's position is tested when it is looked
    // up.
    return chunk.Contains(table.offsets, 4 * std::uint64_t(count));
}

const char* LookupRigString(const RigStringTable& table, std::uint32_t index, std::size_t* length) {
    // The fixed text is not null, so callers can tell a missing entry, which they keep, from
    // malformed text, which they reject.
    if (index >= table.count) {
        if (length) *length = std::char_traits<char>::length(kInvalidStringIndex);
        return kInvalidStringIndex;
    }
    std::uint32_t offset = 0;
    if (!table.chunk.U32At(table.offsets + 4 * std::uint64_t(index), offset)) return nullptr;
    return table.chunk.TextAt(table.text + offset, length);
}

}  // namespace tarvox
