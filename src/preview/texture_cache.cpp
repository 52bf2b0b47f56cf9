/*
 * Serves device textures by name, reading and creating each one on first request and handing back
 * the stored handle afterwards. A request hashes the name and searches one bucket; on a miss it
 * claims a free slot there and fills it through the store and the factory. Handles are released
 * through whichever factory is attached at that moment, so call Empty before attaching another
 * one, and keep the factory alive until the cache is destroyed or detached from it.
 */
#include "preview/texture_cache.h"

#include "foundation/name_hashes.h"

namespace tarvox {

namespace {

bool SameNameNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        char ca = *a, cb = *b;
        if (ca >= 'A' && ca <= 'Z') ca = static_cast<char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z') cb = static_cast<char>(cb - 'A' + 'a');
        if (ca != cb) return false;
        if (ca == 0) return true;
    }
}

}  // namespace

TextureCache::~TextureCache() {
    // Must come before the blocks are deleted: an entry holds only a bare handle, so deleting its
    // block would not release the device texture.
    Empty();
    for (TextureCacheBlock*& head : buckets_) {
        while (head != nullptr) {
            TextureCacheBlock* next = head->next;
            delete head;
            head = next;
        }
    }
}

void TextureCache::Attach(const AssetStore* store, ITextureFactory* factory) {
    store_ = store;
    factory_ = factory;
}

void TextureCache::Empty() {
    for (TextureCacheBlock* block : buckets_)
        for (; block != nullptr; block = block->next)
            for (TextureCacheEntry& entry : block->entries)
                if (entry.inUse) Remove(entry);
}

std::uint32_t TextureCache::BlockCount() const {
    std::uint32_t count = 0;
    for (const TextureCacheBlock* block : buckets_)
        for (; block != nullptr; block = block->next) ++count;
    return count;
}

TextureCacheEntry* TextureCache::Find(const char* name, std::uint32_t hash) {
    // Hash 0x12AB searches bucket 0xAB. Comparing the full hash first spares most text
    // comparisons, and the name then settles equal hashes.
    for (TextureCacheBlock* block = buckets_[hash & 0xFFu]; block != nullptr; block = block->next)
        for (TextureCacheEntry& entry : block->entries)
            if (entry.inUse && entry.hash == hash && SameNameNoCase(entry.name.Text(), name)) return &entry;
    return nullptr;
}

TextureCacheEntry* TextureCache::Insert(const char* name, std::uint32_t hash) {
    TextureCacheBlock*& head = buckets_[hash & 0xFFu];
    TextureCacheEntry* slot = nullptr;
    for (TextureCacheBlock* block = head; block != nullptr && slot == nullptr; block = block->next)
        for (TextureCacheEntry& entry : block->entries)
            if (!entry.inUse) {
                slot = &entry;
                break;
            }
    if (slot == nullptr) {
        auto* block = new TextureCacheBlock();
        if (block == nullptr) return nullptr;
        block->next = head;
        head = block;
        slot = &block->entries[0];
    }
    slot->name.Assign(name);
    // Nothing was stored for a nonempty name. The slot is not yet marked in use, so it stays free
    // for the next insert.
    if (slot->name.Length() == 0 && name[0] != 0) return nullptr;
    slot->inUse = true;
    slot->hash = hash;
    slot->texture = 0;
    ++entryCount_;
    return slot;
}

void TextureCache::Remove(TextureCacheEntry& entry) {
    if (entry.texture != 0 && factory_ != nullptr) factory_->ReleaseTexture(entry.texture);
    entry.texture = 0;
    entry.inUse = false;
    entry.name.Clear(false);
    --entryCount_;
}

std::uint32_t TextureCache::GetTexture(const char* name) {
    if (store_ == nullptr || factory_ == nullptr || name == nullptr) return 0;
    const std::uint32_t hash = NoCaseNameHash(name);
    TextureCacheEntry* entry = Find(name, hash);
    if (entry == nullptr) entry = Insert(name, hash);
    if (entry == nullptr) return 0;
    if (entry->texture == 0) {
        if (store_->ReadEntry(name, readBuffer_))
            entry->texture = factory_->CreateTexture(readBuffer_.Data(), readBuffer_.Size());
        // A failed read or creation gives the slot back, so failures are not remembered and the
        // next request for the name tries again.
        if (entry->texture == 0) {
            Remove(*entry);
            return 0;
        }
    }
    return entry->texture;
}

}  // namespace tarvox
