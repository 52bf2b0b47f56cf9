// A table keyed by a 32-bit name hash. Entries stand densely in insertion order
// (0 .. count - 1); 2 x capacity - 1 buckets chain entry indexes, newest first, and the bucket of
// a key is the key modulo the bucket count. Capacity grows 1, 3, 7, 15, ... (2 x capacity + 1).
// Entries, next links and buckets share one block from the allocation table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "foundation/allocation.h"

namespace tarvox {

template <class V>
class TNameHashMap {
 public:
  static constexpr std::uint32_t kNoIndex = 0xFFFFFFFF;

  TNameHashMap() = default;
  ~TNameHashMap() { Destroy(); }
  TNameHashMap(const TNameHashMap&) = delete;
  TNameHashMap& operator=(const TNameHashMap&) = delete;

  std::uint32_t Count() const { return count_; }
  std::uint32_t Capacity() const { return capacity_; }
  std::uint32_t BucketCount() const { return capacity_ == 0 ? 0 : 2 * capacity_ - 1; }

  std::uint32_t KeyAt(std::uint32_t index) const { return entries_[index].key; }
  V& ValueAt(std::uint32_t index) { return entries_[index].value; }
  const V& ValueAt(std::uint32_t index) const { return entries_[index].value; }

  // The index of the key's entry, or Count() when there is none.
  std::uint32_t IndexOf(std::uint32_t key) const {
    if (count_ == 0) return count_;
    for (std::uint32_t i = buckets_[key % BucketCount()]; i < count_; i = next_[i])
      if (entries_[i].key == key) return i;
    return count_;
  }
  V* Find(std::uint32_t key) {
    const std::uint32_t i = IndexOf(key);
    return i < count_ ? &entries_[i].value : nullptr;
  }
  const V* Find(std::uint32_t key) const {
    const std::uint32_t i = IndexOf(key);
    return i < count_ ? &entries_[i].value : nullptr;
  }

  // The existing entry's value, or a new entry's default value. Null when the table would have
  // to grow and no memory can be had (the table is then unchanged).
  V* FindOrInsert(std::uint32_t key) {
    if (V* found = Find(key)) return found;
    if (count_ >= capacity_ && !Grow(capacity_ == 0 ? 1 : capacity_ * 2 + 1)) return nullptr;
    const std::uint32_t index = count_++;
    Entry* entry = new (&entries_[index]) Entry{key, V{}};
    Link(index);
    return &entry->value;
  }

  // Destroys every value and empties the buckets; the block stays.
  void Clear() {
    for (std::uint32_t i = 0; i < count_; ++i) entries_[i].~Entry();
    count_ = 0;
    for (std::uint32_t b = 0; b < BucketCount(); ++b) buckets_[b] = kNoIndex;
  }

  // Destroys every value and frees the block.
  void Destroy() {
    for (std::uint32_t i = 0; i < count_; ++i) entries_[i].~Entry();
    MemFree(block_);
    block_ = nullptr;
    entries_ = nullptr;
    next_ = nullptr;
    buckets_ = nullptr;
    count_ = 0;
    capacity_ = 0;
  }

 private:
  struct Entry {
    std::uint32_t key;
    V value;
  };

  static std::size_t EntryBytes(std::uint32_t capacity) {
    constexpr std::size_t kAlign = alignof(std::uint32_t);
    return (sizeof(Entry) * capacity + kAlign - 1) / kAlign * kAlign;
  }

  void Link(std::uint32_t index) {
    const std::uint32_t bucket = entries_[index].key % BucketCount();
    next_[index] = buckets_[bucket];
    buckets_[bucket] = index;
  }

  bool Grow(std::uint32_t capacity) {
    // Capacities beyond this would overflow the bucket count.
    if (capacity >= 0x7FFFFFFFu) return false;
    const std::uint64_t bytes =
        EntryBytes(capacity) + std::uint64_t{sizeof(std::uint32_t)} * (capacity + 2ull * capacity - 1);
    if (bytes > SIZE_MAX) return false;
    void* block = MemAllocate(static_cast<std::size_t>(bytes));
    if (block == nullptr) return false;
    Entry* entries = static_cast<Entry*>(block);
    auto* next = reinterpret_cast<std::uint32_t*>(static_cast<char*>(block) + EntryBytes(capacity));
    std::uint32_t* buckets = next + capacity;
    for (std::uint32_t i = 0; i < count_; ++i) {
      new (&entries[i]) Entry{entries_[i].key, std::move(entries_[i].value)};
      entries_[i].~Entry();
    }
    MemFree(block_);
    block_ = block;
    entries_ = entries;
    next_ = next;
    buckets_ = buckets;
    capacity_ = capacity;
    for (std::uint32_t b = 0; b < BucketCount(); ++b) buckets_[b] = kNoIndex;
    for (std::uint32_t i = 0; i < count_; ++i) Link(i);
    return true;
  }

  void* block_ = nullptr;
  Entry* entries_ = nullptr;
  std::uint32_t* next_ = nullptr;
  std::uint32_t* buckets_ = nullptr;
  std::uint32_t count_ = 0;
  std::uint32_t capacity_ = 0;
};

}  // namespace tarvox
