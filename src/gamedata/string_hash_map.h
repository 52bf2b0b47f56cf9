// A map from name strings to values. Entries stand densely in insertion order (0 .. count-1);
// buckets chain entry indexes, newest first. Capacity grows 1, 3, 7, 15, ... (2 x capacity + 1)
// and there are 2 x capacity - 1 buckets, chosen by HashName modulo the bucket count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "foundation/allocation.h"
#include "foundation/small_string.h"
#include "gamedata/hash_name.h"

namespace tarvox {

template <class V>
class TStringHashMap {
 public:
  static constexpr std::uint32_t kNoIndex = 0xFFFFFFFF;

  struct Entry {
    CStringA key;
    V value;
  };

  TStringHashMap() = default;
  ~TStringHashMap() { Destroy(); }
  TStringHashMap(const TStringHashMap&) = delete;
  TStringHashMap& operator=(const TStringHashMap&) = delete;

  std::uint32_t Count() const { return count_; }
  std::uint32_t Capacity() const { return capacity_; }
  std::uint32_t BucketCount() const { return capacity_ == 0 ? 0 : 2 * capacity_ - 1; }

  const CStringA& KeyAt(std::uint32_t index) const { return entries_[index].key; }
  V& ValueAt(std::uint32_t index) { return entries_[index].value; }
  const V& ValueAt(std::uint32_t index) const { return entries_[index].value; }
  // The chains, for inspection: the first index of a bucket and the index after one.
  std::uint32_t BucketHead(std::uint32_t bucket) const { return buckets_[bucket]; }
  std::uint32_t NextIndex(std::uint32_t index) const { return next_[index]; }

  // The index of the key, or Count() when it is absent.
  std::uint32_t Find(const CStringA& key) const { return FindHashed(key, HashName(key.Text())); }
  std::uint32_t Find(const char* text) const {
    CStringA key;
    key.Refer(text);
    return Find(key);
  }
  // Find with the key's HashName already known.
  std::uint32_t FindHashed(const CStringA& key, std::uint32_t hash) const {
    if (count_ == 0) return count_;
    for (std::uint32_t i = buckets_[hash % BucketCount()]; i < count_; i = next_[i])
      if (hashes_[i] == hash && entries_[i].key == key) return i;
    return count_;
  }

  // Find for a key given as `length` bytes without a NUL among them, with their HashName.
  std::uint32_t FindBytes(const char* bytes, std::uint32_t length, std::uint32_t hash) const {
    if (count_ == 0) return count_;
    for (std::uint32_t i = buckets_[hash % BucketCount()]; i < count_; i = next_[i]) {
      if (hashes_[i] != hash) continue;
      const char* text = entries_[i].key.Text();
      if (std::strncmp(text, bytes, length) == 0 && text[length] == '\0') return i;
    }
    return count_;
  }

  // Adds an entry for a key the caller knows to be absent; the key is moved in and left empty.
  // Null when memory for growing runs out (the map is then unchanged).
  V* Insert(CStringA&& key, V value) {
    const std::uint32_t hash = HashName(key.Text());
    return InsertHashed(std::move(key), hash, std::move(value));
  }
  V* InsertHashed(CStringA&& key, std::uint32_t hash, V value) {
    if (count_ >= capacity_ && !Grow(capacity_ == 0 ? 1 : capacity_ * 2 + 1)) return nullptr;
    const std::uint32_t index = count_++;
    Entry* entry = new (&entries_[index]) Entry{std::move(key), std::move(value)};
    hashes_[index] = hash;
    const std::uint32_t bucket = hash % BucketCount();
    next_[index] = buckets_[bucket];
    buckets_[bucket] = index;
    return &entry->value;
  }

  // The value of the key's entry, or of a new entry with a default value (the key is then
  // moved in). Null when memory runs out.
  V* FindOrInsert(CStringA&& key) {
    const std::uint32_t hash = HashName(key.Text());
    const std::uint32_t index = FindHashed(key, hash);
    if (index < count_) return &entries_[index].value;
    return InsertHashed(std::move(key), hash, V{});
  }
  // As above for a text, copied into the map when a new entry is made.
  V* FindOrInsert(const char* text) {
    CStringA key;
    key.Refer(text);
    const std::uint32_t hash = HashName(text);
    const std::uint32_t index = FindHashed(key, hash);
    if (index < count_) return &entries_[index].value;
    CStringA copy(text);
    return InsertHashed(std::move(copy), hash, V{});
  }

  // Removes the key's entry; the final entry moves into its place.
  bool Erase(const CStringA& key) {
    if (count_ == 0) return false;
    const std::uint32_t hash = HashName(key.Text());
    std::uint32_t* link = &buckets_[hash % BucketCount()];
    while (*link < count_ && !(hashes_[*link] == hash && entries_[*link].key == key)) link = &next_[*link];
    if (*link >= count_) return false;
    const std::uint32_t index = *link;
    *link = next_[index];
    const std::uint32_t last = --count_;
    if (index == last) {
      entries_[index].~Entry();
      return true;
    }
    // Find what links to the final entry, then let that link name the freed slot.
    std::uint32_t* lastLink = &buckets_[hashes_[last] % BucketCount()];
    while (*lastLink < last) lastLink = &next_[*lastLink];
    if (*lastLink == last) {
      entries_[index].key = std::move(entries_[last].key);
      entries_[index].value = std::move(entries_[last].value);
      hashes_[index] = hashes_[last];
      next_[index] = next_[last];
      *lastLink = index;
    } else {
      // Only a damaged chain gets here; the slot is given up rather than linked wrongly.
      entries_[index].~Entry();
      new (&entries_[index]) Entry{std::move(entries_[last].key), std::move(entries_[last].value)};
      hashes_[index] = kNoIndex;
      next_[index] = kNoIndex;
    }
    entries_[last].~Entry();
    return true;
  }

  // Destroys every entry; capacity and storage stay.
  void Clear() {
    for (std::uint32_t i = 0; i < count_; ++i) entries_[i].~Entry();
    count_ = 0;
    for (std::uint32_t b = 0; b < BucketCount(); ++b) buckets_[b] = kNoIndex;
  }

  // Destroys every entry and releases the storage.
  void Destroy() {
    for (std::uint32_t i = 0; i < count_; ++i) entries_[i].~Entry();
    MemFree(entries_);
    entries_ = nullptr;
    hashes_ = next_ = buckets_ = nullptr;
    count_ = capacity_ = 0;
  }

 private:
  static_assert(alignof(Entry) >= alignof(std::uint32_t) && alignof(Entry) <= alignof(std::max_align_t));

  // One block: the entries, then their hashes, next links and buckets.
  bool Grow(std::uint32_t capacity) {
    if (capacity <= capacity_ || capacity >= 0x7FFFFFFF) return false;
    const std::uint64_t buckets = 2ull * capacity - 1;
    const std::uint64_t bytes = std::uint64_t{capacity} * sizeof(Entry) + (2ull * capacity + buckets) * 4;
    if (bytes > SIZE_MAX) return false;
    void* block = MemAllocate(static_cast<std::size_t>(bytes));
    if (block == nullptr) return false;
    auto* entries = static_cast<Entry*>(block);
    auto* hashes = reinterpret_cast<std::uint32_t*>(entries + capacity);
    std::uint32_t* next = hashes + capacity;
    std::uint32_t* bucketArray = next + capacity;
    for (std::uint64_t b = 0; b < buckets; ++b) bucketArray[b] = kNoIndex;
    for (std::uint32_t i = 0; i < count_; ++i) {
      new (&entries[i]) Entry{std::move(entries_[i].key), std::move(entries_[i].value)};
      entries_[i].~Entry();
      hashes[i] = hashes_[i];
      const std::uint32_t bucket = static_cast<std::uint32_t>(hashes[i] % buckets);
      next[i] = bucketArray[bucket];
      bucketArray[bucket] = i;
    }
    MemFree(entries_);
    entries_ = entries;
    hashes_ = hashes;
    next_ = next;
    buckets_ = bucketArray;
    capacity_ = capacity;
    return true;
  }

  Entry* entries_ = nullptr;
  std::uint32_t* hashes_ = nullptr;
  std::uint32_t* next_ = nullptr;
  std::uint32_t* buckets_ = nullptr;
  std::uint32_t count_ = 0;
  std::uint32_t capacity_ = 0;
};

}  // namespace tarvox
