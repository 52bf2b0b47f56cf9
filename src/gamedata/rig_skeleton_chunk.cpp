/*
 * Decodes one rig chunk into bones by following offsets from the chunk's start to its blocks, and
 * from there to the translation, rotation, parent and name arrays. The bone count is checked
 * against the three numeric arrays before anything is allocated, so a huge stored count fails
 * early. Names go through the string table and are charged to the budget shared by the whole
 * network. Parent links are checked for loops last, once every index is known to be in range.
 */
#include <new>
#include <string>
#include <vector>

#include "gamedata/rig_read.h"
#include "gamedata/rig_string_table.h"

namespace tarvox {

namespace {

// Every bone must reach a root by its parents; a loop would make the bone its own ancestor,
// which nothing downstream can build a hierarchy from. Linear: each bone is settled once.
bool ParentChainsEnd(const std::vector<RigBone>& bones) {
    // kWalking marks bones on the current path and kSettled those known to reach a root, so
    // meeting a walking bone again means a loop.
    enum : std::uint8_t { kOpen, kWalking, kSettled };
    std::vector<std::uint8_t> state(bones.size(), kOpen);
    std::vector<std::size_t> path;
    for (std::size_t start = 0; start < bones.size(); ++start) {
        path.clear();
        std::size_t bone = start;
        while (state[bone] == kOpen) {
            state[bone] = kWalking;
            path.push_back(bone);
            // A root ends the walk while still marked kWalking, which is why the test after the
            // loop also looks at its parent.
            if (bones[bone].parent < 0) break;
            bone = std::size_t(bones[bone].parent);
        }
        // With parents 1, 2, -1 the walk from bone 0 stops at root 2 and passes; with parents 1, 0
        // it comes back to bone 0, still walking and with a parent, and fails.
        if (state[bone] == kWalking && bones[bone].parent >= 0) return false;
        for (std::size_t walked : path) state[walked] = kSettled;
    }
    return true;
}

}  // namespace

ReadResult ReadRigSkeleton(const ByteCursor& chunk, RigSkeleton& skeleton, RigNameBudget& budget) {
    std::uint32_t hierarchy = 0, nameTableAt = 0, blockS = 0;
    if (!chunk.U32At(32, hierarchy) || !chunk.U32At(44, nameTableAt) || !chunk.U32At(48, blockS))
        return RigFailure(chunk, 32, "rig chunk too short for its block offsets");

    std::uint32_t toB = 0;
    if (!chunk.U32At(std::uint64_t(blockS) + 8, toB))
        return RigFailure(chunk, 48, "rig chunk block S outside the data");
    // Offsets add up from block to block in 64 bits. With blockS 100 and toB 40, blockB is 140,
    // the count is read at 148 and the arrays offset at 164; if that is 32, the two array
    // positions are read at 172 and 176.
    const std::uint64_t blockB = std::uint64_t(blockS) + toB;
    std::uint32_t count = 0, arrays = 0, translationsAt = 0, rotationsAt = 0;
    if (!chunk.U32At(blockB + 8, count) || !chunk.U32At(blockB + 24, arrays))
        return RigFailure(chunk, std::uint64_t(blockS) + 8, "rig chunk bind pose block outside the data");
    if (!chunk.U32At(blockB + arrays, translationsAt) || !chunk.U32At(blockB + arrays + 4, rotationsAt))
        return RigFailure(chunk, blockB + 24, "rig chunk bind pose arrays outside the data");
    const std::uint64_t translations = blockB + translationsAt;
    const std::uint64_t rotations = blockB + rotationsAt;
    // The parent indices start 8 bytes into the hierarchy block, one 32-bit word per bone.
    const std::uint64_t parents = std::uint64_t(hierarchy) + 8;
    // Each translation or rotation takes 16 bytes. The product is formed in 64 bits, so no 32-bit
    // count can wrap it into a small number that passes.
    if (!chunk.Contains(translations, 16 * std::uint64_t(count)) ||
        !chunk.Contains(rotations, 16 * std::uint64_t(count)))
        return RigFailure(chunk, blockB + 8, "rig chunk bone count beyond the bind pose data");
    if (!chunk.Contains(parents, 4 * std::uint64_t(count)))
        return RigFailure(chunk, blockB + 8, "rig chunk bone count beyond the hierarchy");

    RigStringTable names;
    if (!OpenRigStringTable(chunk, nameTableAt, names))
        return RigFailure(chunk, 44, "rig chunk bone name table outside the data");

    skeleton.bones.clear();
    skeleton.bones.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        RigBone& bone = skeleton.bones[i];
        std::size_t length = 0;
        // A name table shorter than the bone list is no failure: the remaining bones get the fixed
        // invalid-index text, which is charged to the budget too.
        const char* name = LookupRigString(names, i, &length);
        if (!name)
            return RigFailure(chunk, names.offsets + 4 * std::uint64_t(i), "rig chunk bone name outside the data");
        // Charged before the copy is made, so a name over the budget is never allocated.
        if (!budget.Take(length))
            return RigFailure(chunk, names.offsets + 4 * std::uint64_t(i),
                              "rig bone names take more than " + std::to_string(RigNameBudget::kBytesPerFileByte) +
                                  " times the network's size");
        bone.name.Assign(name, static_cast<std::uint32_t>(length));
        // A length that differs after Assign is treated as a failed allocation, which ParseRig
        // reports as out of memory.
        if (bone.name.Length() != length) throw std::bad_alloc();
        chunk.F32sAt(translations + 16 * std::uint64_t(i), bone.translation, 4);
        chunk.F32sAt(rotations + 16 * std::uint64_t(i), bone.rotation, 4);
        std::uint32_t parent = 0;
        // The result needs no check here, as the range test before the loop covered every parent
        // word.
        chunk.U32At(parents + 4 * std::uint64_t(i), parent);
        const std::int32_t signedParent = static_cast<std::int32_t>(parent);
        // ParentChainsEnd indexes its arrays by parent without a check of its own, so this test
        // must come first.
        if (signedParent >= 0 && std::uint32_t(signedParent) >= count)
            return RigFailure(chunk, parents + 4 * std::uint64_t(i), "rig bone parent is not a bone");
        // Every negative value is folded to -1, the one mark for a root.
        bone.parent = signedParent < 0 ? -1 : signedParent;
    }
    if (!ParentChainsEnd(skeleton.bones)) return RigFailure(chunk, parents, "rig bone parents form a loop");
    return ReadResult::Success();
}

}  // namespace tarvox
