// Asking the system for the pages of a block ahead of its use.
#pragma once

#include <cstddef>

namespace tarvox {

// Has the system map every page of the block for writing now, leaving its contents as they are,
// so that a later fill takes no page fault per page. Several threads may prepare parts of one
// block at once. Best effort: on a system that cannot, the pages come with their first writes.
void MapPagesForWriting(void* block, std::size_t bytes);

}  // namespace tarvox
