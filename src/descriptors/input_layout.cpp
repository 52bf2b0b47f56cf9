/*
 * Hands over and frees the arrays of a vertex layout, and derives its byte offsets and strides.
 * ComputeLayoutOffsets needs the stream and type of each entry filled in first; TotalStride then
 * sums the strides it stored. A move leaves the source empty, so each array keeps a single owner.
 */
#include "descriptors/input_layout.h"

#include <utility>

#include "descriptors/vertex_element_types.h"
#include "foundation/allocation.h"

namespace tarvox {

InputLayout& InputLayout::operator=(InputLayout&& other) noexcept {
    if (this != &other) {
        // MoveFrom overwrites the pointers without freeing them, so the old arrays must go first.
        Reset();
        MoveFrom(other);
    }
    return *this;
}

void InputLayout::Reset() {
    MemFree(entries);
    MemFree(streamStrides);
    entries = nullptr;
    streamStrides = nullptr;
    entryCount = 0;
    streamCount = 0;
    name.Clear(true);
    nameHash = 0;
}

void InputLayout::MoveFrom(InputLayout& other) {
    entries = std::exchange(other.entries, nullptr);
    entryCount = std::exchange(other.entryCount, 0);
    streamStrides = std::exchange(other.streamStrides, nullptr);
    streamCount = std::exchange(other.streamCount, 0);
    name.Assign(other.name.Text());
    other.name.Clear(true);
    nameHash = std::exchange(other.nameHash, 0);
}

std::uint32_t TotalStride(const InputLayout& layout) {
    std::uint32_t total = 0;
    for (std::uint32_t i = 0; i < layout.streamCount; ++i) total += layout.streamStrides[i];
    return total;
}

bool ComputeLayoutOffsets(InputLayout& layout) {
    std::uint32_t largest = 0;
    for (std::uint32_t i = 0; i < layout.entryCount; ++i)
        if (layout.entries[i].stream > largest) largest = layout.entries[i].stream;
    // Vertex input hardware has at most a few dozen streams; a larger number in an untrusted
    // file would make the stride table grow with the number rather than with the file.
    if (largest > kMaxLayoutStream) return false;
    // A layout without entries still gets one stream, of stride 0.
    const std::uint32_t count = largest + 1;
    auto* strides = static_cast<std::uint32_t*>(MemAllocate(sizeof(std::uint32_t) * count));
    if (strides == nullptr) return false;
    for (std::uint32_t s = 0; s < count; ++s) strides[s] = 0;
    for (std::uint32_t i = 0; i < layout.entryCount; ++i) {
        LayoutEntry& entry = layout.entries[i];
        // The stride so far is the next element's offset: elements of 12 and 8 bytes in one stream
        // get offsets 0 and 12, and the stride ends at 20.
        entry.offset = strides[entry.stream];
        strides[entry.stream] += ElementTypeSize(entry.type);
    }
    // Replaced only after the last point of failure, so a failed call leaves the old strides and
    // offsets intact.
    MemFree(layout.streamStrides);
    layout.streamStrides = strides;
    layout.streamCount = count;
    return true;
}

}  // namespace tarvox
