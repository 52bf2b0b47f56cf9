// The pieces of the network file reader.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/byte_cursor.h"
#include "gamedata/rig.h"

namespace tarvox {

// Fills `skeleton` from a rig chunk's data. False (with `why`) when a position read from the
// data points outside it, a parent index is not a bone, or a parent chain has no root.
bool ReadRigSkeleton(const ByteCursor& chunk, RigSkeleton& skeleton, std::string& why);

// Fills the rig's names from the skeleton name table and their ids from the network
// definition.
bool ReadSkeletonNames(const ByteCursor& nameTable, const ByteCursor& definition, Rig& rig, std::string& why);

}  // namespace tarvox
