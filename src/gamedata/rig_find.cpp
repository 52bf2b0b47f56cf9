#include "gamedata/rig.h"

namespace tarvox {

namespace {

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool EqualNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (FoldAscii(*a) != FoldAscii(*b)) return false;
    return *a == *b;
}

}  // namespace

const RigSkeleton* FindSkeleton(const Rig& rig, const char* name) {
    if (!name) return nullptr;
    for (const SkeletonName& entry : rig.skeletonNames) {
        if (!EqualNoCase(entry.name.Text(), name)) continue;
        for (const RigSkeleton& skeleton : rig.skeletons)
            if (skeleton.id == entry.id) return &skeleton;
        return nullptr;
    }
    return nullptr;
}

const SkeletonName* FindSkeletonName(const Rig& rig, uint32_t id) {
    for (const SkeletonName& entry : rig.skeletonNames)
        if (entry.id == id) return &entry;
    return nullptr;
}

}  // namespace tarvox
