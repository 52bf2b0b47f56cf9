/*
 * Turns a rig name into a pointer to the catalog's own entry, not a copy.
 */
#include "gamedata/rig_catalog.h"

namespace tarvox {

const Rig* FindRig(const RigCatalog& catalog, const char* rigName) {
    if (!rigName) return nullptr;
    const std::uint32_t index = catalog.Find(rigName);
    // An index at or above the count stands for an absent name.
    return index < catalog.Count() ? &catalog.ValueAt(index) : nullptr;
}

}  // namespace tarvox
