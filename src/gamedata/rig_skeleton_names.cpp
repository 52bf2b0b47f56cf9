/*
 * Pairs each entry of the skeleton name table with a skeleton id held in the network definition.
 * The definition is searched once for the stride and base that map an entry's index to a record;
 * each name is then copied and its id fetched through that record. Name table offsets count from
 * the table, while most offsets in the definition count from the node. Failures are reported
 * against whichever of the two chunks held the bad value.
 */
#include <new>
#include <string>

#include "gamedata/rig_read.h"
#include "gamedata/rig_string_table.h"

namespace tarvox {

namespace {

// How name entry i finds its skeleton id in the network definition: k = stride * i + base
// selects a record of node P's record array, whose first word leads to the id.
struct IdLookup {
    // Both positions count from the start of the definition chunk, with the node's own position
    // already added to the records offset.
    std::uint64_t node = 0;
    std::uint64_t records = 0;
    std::uint8_t stride = 0;
    std::uint8_t base = 0;
};

// Follows the definition's first node to the entry whose key equals the node's own, then takes the
// stride from that entry and the base from a block the entry points to. The lookup is filled
// completely only on success.
ReadResult LocateIdLookup(const ByteCursor& definition, IdLookup& lookup) {
    std::uint32_t nodeArray = 0, node = 0;
    if (!definition.U32At(84, nodeArray) || !definition.U32At(nodeArray, node))
        return RigFailure(definition, 84, "network definition node array outside the data");
    std::uint32_t key = 0, records = 0, entryCount = 0, entriesAt = 0;
    if (!definition.U32At(node, key) || !definition.U32At(std::uint64_t(node) + 32, records) ||
        !definition.U32At(std::uint64_t(node) + 140, entryCount) ||
        !definition.U32At(std::uint64_t(node) + 144, entriesAt))
        return RigFailure(definition, nodeArray, "network definition node outside the data");
    // The array holds one 32-bit offset per entry, and checking it whole here lets the loop below
    // read its words without testing each result.
    const std::uint64_t entries = std::uint64_t(node) + entriesAt;
    if (!definition.Contains(entries, 4 * std::uint64_t(entryCount)))
        return RigFailure(definition, std::uint64_t(node) + 144, "network definition entry array outside the data");

    bool found = false;
    std::uint64_t entry = 0;
    // The first entry with the node's key wins, and the loop stops with its position left in
    // entry. An entry outside the data fails the read even if a later one would have matched.
    for (std::uint32_t j = 0; j < entryCount && !found; ++j) {
        std::uint32_t offset = 0, entryKey = 0;
        definition.U32At(entries + 4 * std::uint64_t(j), offset);
        entry = std::uint64_t(node) + offset;
        if (!definition.U32At(entry, entryKey))
            return RigFailure(definition, entries + 4 * std::uint64_t(j), "network definition entry outside the data");
        found = entryKey == key;
    }
    if (!found) {
        // Without an entry of the node's key, the first offset of the array is taken, counted
        // from the array itself; an empty array has none.
        std::uint32_t offset = 0;
        if (entryCount == 0)
            return RigFailure(definition, std::uint64_t(node) + 140, "network definition has no entries");
        definition.U32At(entries, offset);
        entry = entries + offset;
    }
    // toF counts from the entry, not the node: with the entry at 200 and toF 24, the stride is the
    // byte at 204 and the base the byte at 240.
    std::uint32_t toF = 0;
    if (!definition.U8At(entry + 4, lookup.stride) || !definition.U32At(entry + 8, toF) ||
        !definition.U8At(entry + toF + 16, lookup.base))
        return RigFailure(definition, entry, "network definition entry outside the data");
    lookup.node = node;
    lookup.records = std::uint64_t(node) + records;
    return ReadResult::Success();
}

// Follows two links: the record's first word gives an offset from the node, and the id lies 8
// bytes past that place. False when either read leaves the definition.
bool ResolveId(const ByteCursor& definition, const IdLookup& lookup, std::uint32_t index, std::uint32_t& id) {
    // Records are 12 bytes apart. With stride 2 and base 1, entry 3 gives k = 7, so its record
    // starts 84 bytes into the array. The sum is 64-bit, so a large index cannot wrap.
    const std::uint64_t k = std::uint64_t(lookup.stride) * index + lookup.base;
    std::uint32_t target = 0;
    if (!definition.U32At(lookup.records + 12 * k, target)) return false;
    return definition.U32At(lookup.node + target + 8, id);
}

}  // namespace

ReadResult ReadSkeletonNames(const ByteCursor& nameTable, const ByteCursor& definition, Rig& rig,
                             RigNameBudget& budget) {
    std::uint32_t tableAt = 0;
    RigStringTable table;
    if (!nameTable.U32At(0, tableAt) || !OpenRigStringTable(nameTable, tableAt, table))
        return RigFailure(nameTable, 0, "skeleton name table outside the data");
    IdLookup lookup;
    // Done before the names are sized or copied, so an unusable definition fails early and leaves
    // the list empty.
    if (ReadResult located = LocateIdLookup(definition, lookup); !located) return located;

    // The count is already bounded: opening the table checked that 4 bytes per entry lie inside
    // the chunk.
    rig.skeletonNames.resize(table.count);
    for (std::uint32_t i = 0; i < table.count; ++i) {
        const std::uint64_t offsetAt = table.offsets + 4 * std::uint64_t(i);
        std::size_t length = 0;
        const char* name = LookupRigString(table, i, &length);
        if (!name) return RigFailure(nameTable, offsetAt, "skeleton name outside the data");
        // Draws on what the bone names left over, as the same budget has already passed through
        // every skeleton.
        if (!budget.Take(length))
            return RigFailure(nameTable, offsetAt,
                              "skeleton names take more than " + std::to_string(RigNameBudget::kBytesPerFileByte) +
                                  " times the network's size");
        rig.skeletonNames[i].name.Assign(name, static_cast<std::uint32_t>(length));
        // Treated as out of memory, so a shortened name never passes for the real one.
        if (rig.skeletonNames[i].name.Length() != length) throw std::bad_alloc();
        // The id goes straight into the entry. Nothing here requires a skeleton with that id to
        // exist; FindSkeleton returns null for such a name.
        if (!ResolveId(definition, lookup, i, rig.skeletonNames[i].id))
            return RigFailure(definition, lookup.node + 32, "skeleton id record outside the network definition");
    }
    return ReadResult::Success();
}

}  // namespace tarvox
