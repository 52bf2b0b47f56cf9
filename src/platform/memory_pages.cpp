#include "platform/memory_pages.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace tarvox {

void MapPagesForWriting(void* block, std::size_t bytes) {
#if defined(MADV_POPULATE_WRITE)
    if (block == nullptr || bytes == 0) return;
    static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    // The page holding the block's first byte belongs to the caller's mapping too.
    const std::uintptr_t first = start & ~(page - 1);
    madvise(reinterpret_cast<void*>(first), start + bytes - first, MADV_POPULATE_WRITE);
#else
    (void)block;
    (void)bytes;
#endif
}

}  // namespace tarvox
