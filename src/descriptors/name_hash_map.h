// A table keyed by a 32-bit name hash: the dense table of foundation/dense_hash_map.h with the
// hash itself as the key, so the bucket of a key is the key modulo the bucket count and two keys
// are equal when the numbers are.
#pragma once

#include <cstdint>
#include <utility>

#include "foundation/dense_hash_map.h"

namespace tarvox {

template <class V>
class TNameHashMap : public TDenseHashMap<std::uint32_t, V> {
    using Base = TDenseHashMap<std::uint32_t, V>;

  public:
    using Base::Count;

    // The index of the key's entry, or Count() when there is none.
    std::uint32_t IndexOf(std::uint32_t key) const {
        return Base::FindWhere(key, [](std::uint32_t) { return true; });
    }
    V* Find(std::uint32_t key) {
        const std::uint32_t i = IndexOf(key);
        return i < Count() ? &Base::ValueAt(i) : nullptr;
    }
    const V* Find(std::uint32_t key) const {
        const std::uint32_t i = IndexOf(key);
        return i < Count() ? &Base::ValueAt(i) : nullptr;
    }

    // The existing entry's value, or a new entry's default value. Null when the table would have
    // to grow and no memory can be had (the table is then unchanged).
    V* FindOrInsert(std::uint32_t key) {
        if (V* found = Find(key)) return found;
        std::uint32_t stored = key;
        auto* entry = Base::InsertHashed(std::move(stored), key, V{});
        return entry != nullptr ? &entry->value : nullptr;
    }
};

}  // namespace tarvox
