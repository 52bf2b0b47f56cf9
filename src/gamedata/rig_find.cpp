/*
 * Links the names and skeletons of a parsed rig in both directions by linear search over their
 * shared id; results point into the rig.
 */
#include "gamedata/ascii_case.h"
#include "gamedata/rig.h"

namespace tarvox {

const RigSkeleton* FindSkeleton(const Rig& rig, const char* name) {
    if (!name) return nullptr;
    for (const SkeletonName& entry : rig.skeletonNames) {
        if (!EqualNoAsciiCase(entry.name.Text(), name)) continue;
        for (const RigSkeleton& skeleton : rig.skeletons)
            if (skeleton.id == entry.id) return &skeleton;
        // The first matching name decides: later entries of the same name are not tried when its
        // id has no skeleton.
        return nullptr;
    }
    return nullptr;
}

const SkeletonName* FindSkeletonName(const Rig& rig, std::uint32_t id) {
    for (const SkeletonName& entry : rig.skeletonNames)
        if (entry.id == id) return &entry;
    return nullptr;
}

}  // namespace tarvox
