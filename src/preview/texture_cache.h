// The textures of the loaded actor by name: 256 buckets chosen by the low 8 bits of the name's
// case-folded hash, each a chain of blocks of 8 entries taken from a pool. Names compare without
// regard to ASCII case, so every spelling of a name shares one texture. Emptying keeps the
// blocks and the names' storage for the next actor.
#pragma once

#include <cstdint>

#include "foundation/byte_buffer.h"
#include "foundation/object_pool.h"
#include "foundation/string_buffer.h"
#include "gamedata/asset_store.h"

namespace tarvox {

// Makes and frees the device's textures; a texture is a nonzero handle.
class ITextureFactory {
  public:
    virtual ~ITextureFactory() = default;
    // 0 when the bytes are no texture the device can take.
    virtual std::uint32_t CreateTexture(const std::uint8_t* bytes, std::uint32_t size) = 0;
    virtual void ReleaseTexture(std::uint32_t texture) = 0;
};

struct TextureCacheEntry {
    bool inUse = false;
    std::uint32_t hash = 0;
    TStringBufferA<48> name;
    std::uint32_t texture = 0;  // owned
};

struct TextureCacheBlock : TAutoPoolClass<TextureCacheBlock, 32> {
    static constexpr std::uint32_t kEntries = 8;
    TextureCacheEntry entries[kEntries];
    TextureCacheBlock* next = nullptr;
};

class TextureCache {
  public:
    static constexpr std::uint32_t kBuckets = 256;

    TextureCache() = default;
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The store textures are read from and the device they go to; either may be null.
    void Attach(const AssetStore* store, ITextureFactory* factory);
    // Releases every texture; keeps the blocks.
    void Empty();
    // The texture of that name, read and created on first use; 0 when there is none.
    std::uint32_t GetTexture(const char* name);

    std::uint32_t EntryCount() const { return entryCount_; }
    std::uint32_t BlockCount() const;

  private:
    TextureCacheEntry* Find(const char* name, std::uint32_t hash);
    TextureCacheEntry* Insert(const char* name, std::uint32_t hash);
    void Remove(TextureCacheEntry& entry);

    const AssetStore* store_ = nullptr;
    ITextureFactory* factory_ = nullptr;
    ByteBuffer readBuffer_{16777216};
    TextureCacheBlock* buckets_[kBuckets] = {};
    std::uint32_t entryCount_ = 0;
};

}  // namespace tarvox
