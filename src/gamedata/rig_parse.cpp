/*
 * Recognises a network file and turns it into a rig in two walks over its chunks. The first walk
 * counts the rig chunks; the second reads each skeleton where it stands and remembers the name
 * table and the network definition. Names are resolved after the second walk, since the two chunks
 * they need may come in either order. One name budget, sized from the file, is shared by all
 * skeletons and the name table.
 */
#include <new>

#include "gamedata/rig.h"
#include "gamedata/rig_chunk_walk.h"
#include "gamedata/rig_read.h"

namespace tarvox {

namespace {

// Types the second walk does not skip. The dropped ones are not read, but they must still lie
// inside the file.
enum : std::uint32_t {
    kRigChunk = 1,
    kDroppedChunkA = 3,
    kNetworkDefinition = 10,
    kDroppedChunkB = 13,
    kSkeletonNameTable = 14,
    kDroppedChunkC = 15,
};

bool IsReadType(std::uint32_t type) {
    switch (type) {
        case kRigChunk:
        case kDroppedChunkA:
        case kNetworkDefinition:
        case kDroppedChunkB:
        case kSkeletonNameTable:
        case kDroppedChunkC:
            return true;
        default:
            return false;
    }
}

ReadResult ParseRigChunks(Rig& rig, const std::uint8_t* data, std::size_t size) {
    std::size_t rigChunks = 0;
    WalkRigChunks(data, size, [&](const RigChunk& chunk) {
        if (chunk.type == kRigChunk) ++rigChunks;
        return true;
    });
    rig.skeletons.resize(rigChunks);

    // The kept chunks are views into the file: the later chunk of a type replaces the earlier.
    ByteCursor definition, nameTable;
    bool haveDefinition = false, haveNameTable = false;
    std::size_t nextSkeleton = 0;
    RigNameBudget budget(size);
    ReadResult result;
    WalkRigChunks(data, size, [&](const RigChunk& chunk) {
        if (!IsReadType(chunk.type)) return true;
        // Tested after the type filter, so a chunk of another type may overrun the file without
        // failing the parse.
        if (!chunk.insideFile) {
            result = ReadResult::AtByte(chunk.position, "chunk data reaches past the end of the file");
            return false;
        }
        if (chunk.type == kRigChunk) {
            // Cannot run past the vector: both walks see the same headers, and the first counted
            // every rig chunk, even those outside the file.
            RigSkeleton& skeleton = rig.skeletons[nextSkeleton++];
            skeleton.id = chunk.id;
            // The lambda's return value just stops the walk; the failure itself leaves through the
            // captured result.
            result = ReadRigSkeleton(chunk.data, skeleton, budget);
            return result.Ok();
        }
        if (chunk.type == kNetworkDefinition) {
            definition = chunk.data;
            haveDefinition = true;
        } else if (chunk.type == kSkeletonNameTable) {
            nameTable = chunk.data;
            haveNameTable = true;
        }
        return true;
    });
    if (!result) return result;
    // Skeletons without names are a valid outcome, so lacking either chunk is no failure and the
    // name list stays empty.
    if (!haveNameTable || !haveDefinition) return ReadResult::Success();
    return ReadSkeletonNames(nameTable, definition, rig, budget);
}

}  // namespace

bool IsRigFile(const std::uint8_t* data, std::size_t size) {
    if (!data || size < kRigChunkHeaderSize) return false;
    ByteCursor view(data, size);
    std::uint32_t first = 0, second = 0;
    view.U32At(0, first);
    view.U32At(4, second);
    return first == 24 && second == 6;
}

bool IsRigFile(const ByteBuffer& bytes) { return IsRigFile(bytes.Data(), bytes.Size()); }

ReadResult ParseRig(Rig& rig, const std::uint8_t* data, std::size_t size) {
    try {
        rig.skeletons.clear();
        rig.skeletonNames.clear();
        // Null data is read as a file of zero bytes: neither walk finds a header and both lists
        // stay empty.
        return ParseRigChunks(rig, data ? data : reinterpret_cast<const std::uint8_t*>(""), data ? size : 0);
    } catch (const std::bad_alloc&) {
        // Also reached from the readers' own throws when a name could not be stored in full.
        return ReadResult::OutOfMemory();
    }
}

ReadResult ParseRig(Rig& rig, const ByteBuffer& bytes) { return ParseRig(rig, bytes.Data(), bytes.Size()); }

}  // namespace tarvox
