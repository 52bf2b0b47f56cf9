// Networks for the skeleton reader's tests, written by the title generator.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gamedata/rig.h"
#include "titlegen/network_writer.h"

namespace tarvox::test {

// A parent of -1 makes a root. Every bone gets the same rotation, the unit quaternion of a 45
// degree turn about z: sin 22.5 and cos 22.5 degrees.
inline titlegen::NetworkBone Bone(const std::string& name, std::int32_t parent, float x, float y, float z) {
    titlegen::NetworkBone bone;
    bone.name = name;
    bone.parent = parent;
    bone.translation = {x, y, z, 1};
    bone.rotation = {0, 0, 0.38268343f, 0.92387953f};
    return bone;
}

// Two skeletons (ids 3 and 5) and the names Body -> 5, Body_LOD -> 3.
inline titlegen::NetworkData TwoSkeletonNetwork() {
    titlegen::NetworkData network;
    titlegen::NetworkSkeleton first;
    first.id = 3;
    first.bones = {Bone("Root", -1, 0, 0, 0), Bone("Spine", 0, 0, 1, 0), Bone("Head", 1, 0, 0.5f, 0)};
    titlegen::NetworkSkeleton second;
    second.id = 5;
    second.bones = {Bone("Root", -1, 0, 0, 0), Bone("Pelvis", 0, 0, 0.9f, 0)};
    network.skeletons = {first, second};
    // The names run in the opposite order to their skeletons, so pairing them by position instead
    // of by id gives wrong results.
    network.names = {{"Body", 5}, {"Body_LOD", 3}};
    return network;
}

// The reason is written only on failure; after a success it keeps its earlier text.
inline bool Parse(Rig& rig, const std::string& file, std::string* why = nullptr) {
    const ReadResult parsed = ParseRig(rig, reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
    if (!parsed && why) *why = parsed.Describe();
    return parsed.Ok();
}

// Copied bytewise because the position need not be aligned. The caller must ensure that at + 4 is
// within the file.
inline std::uint32_t ReadWord(const std::string& file, std::size_t at) {
    std::uint32_t value = 0;
    std::memcpy(&value, file.data() + at, 4);
    return value;
}

// Overwrites four existing bytes and never lengthens the file, so the same bound applies.
inline void WriteWord(std::string& file, std::size_t at, std::uint32_t value) { std::memcpy(&file[at], &value, 4); }

}  // namespace tarvox::test
