// The name hash of the pack index and the rig catalog (HashName, with the other name hashes in
// foundation/name_hashes.h), many names at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/name_hashes.h"

namespace tarvox {

// HashNameBytes of `count` names at once (names[i] of lengths[i] bytes into hashes[i]): the
// hashes of different names do not wait on each other, so several are computed side by side.
void HashNameBatch(const char* const* names, const std::uint32_t* lengths, std::size_t count, std::uint32_t* hashes);

}  // namespace tarvox
