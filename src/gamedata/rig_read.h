// The pieces of the network file reader.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/byte_cursor.h"
#include "foundation/read_result.h"
#include "gamedata/rig.h"

namespace tarvox {

// What the names of one network may cost: every bone and skeleton name is a copy, and the copies
// of one network together may take at most a few times the network's own bytes. Without the
// bound, names that all point at one long string (the file's bytes allow it) would cost the square
// of the file's size.
class RigNameBudget {
  public:
    static constexpr std::uint64_t kBytesPerFileByte = 4;
    explicit RigNameBudget(std::uint64_t fileSize) : left_(kBytesPerFileByte * fileSize + kSlack) {}

    // Takes a name of `length` bytes (and its terminator); false when the budget cannot hold it.
    bool Take(std::uint64_t length) {
        if (length >= left_) return false;
        left_ -= length + 1;
        return true;
    }

  private:
    // Room for the few fixed texts a tiny file may still ask for ("<INVALID INDEX>").
    static constexpr std::uint64_t kSlack = 256;
    std::uint64_t left_;
};

// Fills `skeleton` from a rig chunk's data. Fails, naming the byte of the file, when a position
// read from the data points outside it, a parent index is not a bone, a parent chain has no root,
// or the names would exceed the budget.
ReadResult ReadRigSkeleton(const ByteCursor& chunk, RigSkeleton& skeleton, RigNameBudget& budget);

// Fills the rig's names from the skeleton name table and their ids from the network
// definition.
ReadResult ReadSkeletonNames(const ByteCursor& nameTable, const ByteCursor& definition, Rig& rig,
                             RigNameBudget& budget);

// A failure at position `at` of the chunk (clamped to its end), reported as the file's byte.
inline ReadResult RigFailure(const ByteCursor& chunk, std::uint64_t at, std::string what) {
    return ReadResult::AtByte(chunk.Base() + (at < chunk.Size() ? at : chunk.Size()), std::move(what));
}

}  // namespace tarvox
