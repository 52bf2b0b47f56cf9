// Skeletons as an animation network file holds them: one per rig chunk, with the network's own
// names for them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/foundation.h"
#include "foundation/read_result.h"

namespace tarvox {

class ByteBuffer;

struct RigBone {
    float translation[4] = {0, 0, 0, 0};  // relative to the parent; w is carried, not used
    float rotation[4] = {0, 0, 0, 1};     // quaternion x, y, z, w
    std::int32_t parent = -1;             // -1 for a root, else the index of an earlier or later bone
    CStringA name;
};

struct RigSkeleton {
    std::uint32_t id = 0;  // the rig chunk's identifier
    std::vector<RigBone> bones;
};

struct SkeletonName {
    CStringA name;
    std::uint32_t id = 0;  // several names may share one skeleton
};

struct Rig {
    std::vector<RigSkeleton> skeletons;       // in file order
    std::vector<SkeletonName> skeletonNames;  // in table order
};

// At least one chunk header whose first two words are 24 and 6.
bool IsRigFile(const std::uint8_t* data, std::size_t size);
bool IsRigFile(const ByteBuffer& bytes);

// Replaces the rig's contents with the skeletons and names of a network file. False when a chunk
// that is read reaches past the end of the file, when an offset, count or index inside one points
// outside its data, when a bone's parent chain does not end at a root, when the copies of its
// names would take more than a few times the file's size, or when memory runs out; the failure
// names what was malformed and the byte of the file, and the rig then holds a partial result the
// caller discards.
ReadResult ParseRig(Rig& rig, const std::uint8_t* data, std::size_t size);
ReadResult ParseRig(Rig& rig, const ByteBuffer& bytes);

// The skeleton of the first name entry equal to `name` without regard to ASCII case, the first
// skeleton with that entry's id; null when either is missing.
const RigSkeleton* FindSkeleton(const Rig& rig, const char* name);

// The first name entry carrying a skeleton's id, or null.
const SkeletonName* FindSkeletonName(const Rig& rig, std::uint32_t id);

}  // namespace tarvox
