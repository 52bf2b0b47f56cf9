// A map from name strings to values, keyed by HashName: the dense table of
// foundation/dense_hash_map.h (entries in insertion order, 2 x capacity - 1 buckets, growth to
// 2 x capacity + 1, new entries at the head of their chain, erase moving the final entry into
// the freed place). Two keys are equal when their bytes are, up to the NUL.
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>

#include "foundation/dense_hash_map.h"
#include "foundation/small_string.h"
#include "gamedata/hash_name.h"

namespace tarvox {

template <class V>
class TStringHashMap : public TDenseHashMap<CStringA, V> {
    using Base = TDenseHashMap<CStringA, V>;

  public:
    using Base::Count;
    using typename Base::Entry;

    // The index of the key, or Count() when it is absent.
    std::uint32_t Find(const CStringA& key) const { return FindHashed(key, HashName(key.Text())); }
    std::uint32_t Find(const char* text) const {
        CStringA key;
        key.Refer(text);
        return Find(key);
    }
    // Find with the key's HashName already known.
    std::uint32_t FindHashed(const CStringA& key, std::uint32_t hash) const {
        return Base::FindWhere(hash, [&](const CStringA& stored) { return stored == key; });
    }
    // Find for a key given as `length` bytes without a NUL among them, with their HashName.
    std::uint32_t FindBytes(const char* bytes, std::uint32_t length, std::uint32_t hash) const {
        return Base::FindWhere(hash, [&](const CStringA& stored) {
            const char* text = stored.Text();
            return std::strncmp(text, bytes, length) == 0 && text[length] == '\0';
        });
    }

    // Adds an entry for a key the caller knows to be absent; the key is moved in and left empty.
    // Null when memory for growing runs out (the map is then unchanged).
    V* Insert(CStringA&& key, V value) {
        const std::uint32_t hash = HashName(key.Text());
        return InsertHashed(std::move(key), hash, std::move(value));
    }
    V* InsertHashed(CStringA&& key, std::uint32_t hash, V value) {
        Entry* entry = Base::InsertHashed(std::move(key), hash, std::move(value));
        return entry != nullptr ? &entry->value : nullptr;
    }

    // Insert with a key that refers to `text` (which the caller keeps alive and unchanged while
    // the entry exists) and whose HashName is `hash`.
    V* InsertReference(const char* text, std::uint32_t hash, V value) {
        Entry* entry = Base::InsertDefaultKey(hash, std::move(value));
        if (entry == nullptr) return nullptr;
        entry->key.Refer(text);
        return &entry->value;
    }

    // The value of the key's entry, or of a new entry with a default value (the key is then
    // moved in). Null when memory runs out.
    V* FindOrInsert(CStringA&& key) {
        const std::uint32_t hash = HashName(key.Text());
        const std::uint32_t index = FindHashed(key, hash);
        if (index < Count()) return &Base::ValueAt(index);
        return InsertHashed(std::move(key), hash, V{});
    }
    // As above for a text, copied into the map when a new entry is made.
    V* FindOrInsert(const char* text) {
        CStringA key;
        key.Refer(text);
        const std::uint32_t hash = HashName(text);
        const std::uint32_t index = FindHashed(key, hash);
        if (index < Count()) return &Base::ValueAt(index);
        CStringA copy(text);
        return InsertHashed(std::move(copy), hash, V{});
    }

    // Removes the key's entry; the final entry moves into its place.
    bool Erase(const CStringA& key) {
        return Base::EraseWhere(HashName(key.Text()), [&](const CStringA& stored) { return stored == key; });
    }
};

}  // namespace tarvox
