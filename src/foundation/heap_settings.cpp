#include "foundation/heap_settings.h"

#include <malloc.h>

namespace tarvox {

bool KeepFreedHeapMemory() {
    // Fixing either threshold also stops the runtime from moving them as blocks come and go.
    const bool mapped = mallopt(M_MMAP_THRESHOLD, static_cast<int>(kHeapMappedFrom)) == 1;
    const bool returned = mallopt(M_TRIM_THRESHOLD, static_cast<int>(kHeapReturnedFrom)) == 1;
    const bool grows = mallopt(M_TOP_PAD, static_cast<int>(kHeapGrowsBy)) == 1;
    return mapped && returned && grows;
}

}  // namespace tarvox
