#include "gamedata/rig_read.h"
#include "gamedata/rig_string_table.h"

namespace tarvox {

namespace {

bool Fail(std::string& why, const char* what) {
    why = what;
    return false;
}

// How name entry i finds its skeleton id in the network definition: k = stride * i + base
// selects a record of node P's record array, whose first word leads to the id.
struct IdLookup {
    std::uint64_t node = 0;
    std::uint64_t records = 0;
    std::uint8_t stride = 0;
    std::uint8_t base = 0;
};

bool LocateIdLookup(const ByteCursor& definition, IdLookup& lookup, std::string& why) {
    std::uint32_t nodeArray = 0, node = 0;
    if (!definition.U32At(84, nodeArray) || !definition.U32At(nodeArray, node))
        return Fail(why, "network definition node array outside the data");
    std::uint32_t key = 0, records = 0, entryCount = 0, entriesAt = 0;
    if (!definition.U32At(node, key) || !definition.U32At(std::uint64_t(node) + 32, records) ||
        !definition.U32At(std::uint64_t(node) + 140, entryCount) ||
        !definition.U32At(std::uint64_t(node) + 144, entriesAt))
        return Fail(why, "network definition node outside the data");
    const std::uint64_t entries = std::uint64_t(node) + entriesAt;
    if (!definition.Contains(entries, 4 * std::uint64_t(entryCount)))
        return Fail(why, "network definition entry array outside the data");

    bool found = false;
    std::uint64_t entry = 0;
    for (std::uint32_t j = 0; j < entryCount && !found; ++j) {
        std::uint32_t offset = 0, entryKey = 0;
        definition.U32At(entries + 4 * std::uint64_t(j), offset);
        entry = std::uint64_t(node) + offset;
        if (!definition.U32At(entry, entryKey)) return Fail(why, "network definition entry outside the data");
        found = entryKey == key;
    }
    if (!found) {
        // Without an entry of the node's key, the first offset of the array is taken, counted
        // from the array itself; an empty array has none.
        std::uint32_t offset = 0;
        if (entryCount == 0) return Fail(why, "network definition has no entries");
        definition.U32At(entries, offset);
        entry = entries + offset;
    }
    std::uint32_t toF = 0;
    if (!definition.U8At(entry + 4, lookup.stride) || !definition.U32At(entry + 8, toF) ||
        !definition.U8At(entry + toF + 16, lookup.base))
        return Fail(why, "network definition entry outside the data");
    lookup.node = node;
    lookup.records = std::uint64_t(node) + records;
    return true;
}

bool ResolveId(const ByteCursor& definition, const IdLookup& lookup, std::uint32_t index, std::uint32_t& id) {
    const std::uint64_t k = std::uint64_t(lookup.stride) * index + lookup.base;
    std::uint32_t target = 0;
    if (!definition.U32At(lookup.records + 12 * k, target)) return false;
    return definition.U32At(lookup.node + target + 8, id);
}

}  // namespace

bool ReadSkeletonNames(const ByteCursor& nameTable, const ByteCursor& definition, Rig& rig, std::string& why) {
    std::uint32_t tableAt = 0;
    RigStringTable table;
    if (!nameTable.U32At(0, tableAt) || !OpenRigStringTable(nameTable, tableAt, table))
        return Fail(why, "skeleton name table outside the data");
    IdLookup lookup;
    if (!LocateIdLookup(definition, lookup, why)) return false;

    rig.skeletonNames.resize(table.count);
    for (std::uint32_t i = 0; i < table.count; ++i) {
        const char* name = LookupRigString(table, i);
        if (!name) return Fail(why, "skeleton name outside the data");
        rig.skeletonNames[i].name.Assign(name);
        if (!ResolveId(definition, lookup, i, rig.skeletonNames[i].id))
            return Fail(why, "skeleton id record outside the network definition");
    }
    return true;
}

}  // namespace tarvox
