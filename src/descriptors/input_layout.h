// How the vertices of one kind of material are laid out: for each vertex stream, which elements
// a vertex holds, of which type and at which byte offset.
#pragma once

#include <cstdint>

#include "foundation/string_buffer.h"

namespace tarvox {

// The largest stream number a layout may use.
inline constexpr std::uint32_t kMaxLayoutStream = 255;

struct LayoutEntry {
    std::uint32_t stream = 0;      // the vertex stream that holds the element
    std::uint32_t type = 0;        // ElementType
    std::uint32_t usage = 0;       // ElementUsage
    std::uint32_t usageIndex = 0;  // e.g. which texture coordinate set
    std::uint32_t offset = 0;      // bytes from the start of one vertex of its stream
};

// Owns its two arrays (from the allocation table).
struct InputLayout {
    LayoutEntry* entries = nullptr;  // in document order
    std::uint32_t entryCount = 0;
    std::uint32_t* streamStrides = nullptr;  // bytes per vertex, for streams 0 .. streamCount - 1
    std::uint32_t streamCount = 0;           // 1 + the largest stream number of any entry
    TStringBufferA<32> name;
    std::uint32_t nameHash = 0;  // NoCaseNameHash(name): the layout's key

    InputLayout() = default;
    ~InputLayout() { Reset(); }
    InputLayout(const InputLayout&) = delete;
    InputLayout& operator=(const InputLayout&) = delete;
    InputLayout(InputLayout&& other) noexcept { MoveFrom(other); }
    InputLayout& operator=(InputLayout&& other) noexcept;

    // Frees both arrays and empties the record.
    void Reset();

  private:
    void MoveFrom(InputLayout& other);
};

// The sum of the stream strides (32-bit, wrapping): consumers prefer the layout with the largest
// vertex.
std::uint32_t TotalStride(const InputLayout& layout);

// Fills entries[i].offset and the stream strides: the entries of one stream are packed in
// document order. Allocates streamStrides; false for a stream number above kMaxLayoutStream
// (0xFFFFFFFF included) or when no memory can be had.
bool ComputeLayoutOffsets(InputLayout& layout);

}  // namespace tarvox
