/*
 * Checks that a TextureCache turns entry names into textures, makes each one once and gives them
 * back when emptied. Load packs the entries into a title and attaches its store and the
 * CountingFactory to the cache; the tests then ask the cache for names. The factory plays the
 * graphics device: its created count tells a cache hit from a new texture, and its alive set holds
 * what has not been released yet.
 */
#include "preview/texture_cache.h"

#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>

#include "foundation/name_hashes.h"
#include "preview_fixture.h"

namespace tarvox {
namespace {

using previewtest::PackTitle;

// Hands out numbered textures for any bytes but "bad", and remembers what is still alive.
class CountingFactory final : public ITextureFactory {
  public:
    std::uint32_t CreateTexture(const std::uint8_t* bytes, std::uint32_t size) override {
        if (std::string(reinterpret_cast<const char*>(bytes), size) == "bad") return 0;
        ++created;
        alive.insert(next);
        return next++;
    }
    void ReleaseTexture(std::uint32_t texture) override {
        // Numbers are not reused, so erase returns 1 just for a texture that is still alive; a
        // second release or an unknown number returns 0 and fails the test.
        EXPECT_EQ(alive.erase(texture), 1u) << "texture " << texture << " released twice or never made";
    }

    int created = 0;
    std::set<std::uint32_t> alive;

  private:
    // Starts at 1 because 0 is what CreateTexture returns on failure.
    std::uint32_t next = 1;
};

// Names whose case-folded hashes share the low 8 bits, so that they land in one bucket.
std::vector<std::string> NamesInOneBucket(std::size_t count) {
    std::vector<std::string> names;
    const std::uint32_t bucket = NoCaseNameHash("t0.dds") & 0xFFu;
    // With i = 0 the name is "t0.dds" itself, so it is the first one found; later names match
    // about once in 256 tries.
    for (int i = 0; names.size() < count; ++i) {
        const std::string name = "t" + std::to_string(i) + ".dds";
        if ((NoCaseNameHash(name.c_str()) & 0xFFu) == bucket) names.push_back(name);
    }
    return names;
}

class TextureCacheTest : public ::testing::Test {
  protected:
    void Load(std::map<std::string, std::string> entries) {
        std::string error;
        ASSERT_TRUE(title.LoadEntries(entries, error)) << error;
        cache.Attach(&title.store, &factory);
    }

    PackTitle title;
    CountingFactory factory;
    // Declared last, so it is destroyed first, while the store and the factory it points to still
    // exist.
    TextureCache cache;
};

TEST_F(TextureCacheTest, EverySpellingOfANameSharesOneTexture) {
    Load({{"Crate_D.dds", "pixels"}});
    const std::uint32_t texture = cache.GetTexture("Crate_D.dds");
    ASSERT_NE(texture, 0u);
    EXPECT_EQ(cache.GetTexture("CRATE_d.DDS"), texture);
    EXPECT_EQ(cache.GetTexture("crate_d.dds"), texture);
    EXPECT_EQ(factory.created, 1);
    EXPECT_EQ(cache.EntryCount(), 1u);
}

TEST_F(TextureCacheTest, ATextureThatCannotBeReadOrMadeLeavesNoEntry) {
    Load({{"bad.dds", "bad"}, {"good.dds", "pixels"}});
    // The cast is needed: a bare nullptr has another type than the string literals, and the list's
    // element type could not be deduced.
    for (const char* name : {"missing.dds", "bad.dds", static_cast<const char*>(nullptr)}) {
        EXPECT_EQ(cache.GetTexture(name), 0u) << (name ? name : "null");
        EXPECT_EQ(cache.EntryCount(), 0u) << (name ? name : "null");
    }
    // Asked again, the read is tried again.
    EXPECT_EQ(cache.GetTexture("bad.dds"), 0u);
    EXPECT_NE(cache.GetTexture("good.dds"), 0u);
    EXPECT_EQ(factory.alive.size(), 1u);
}

TEST_F(TextureCacheTest, WithoutStoreOrDeviceThereAreNoTextures) {
    Load({{"a.dds", "pixels"}});
    // Load has attached both, so each half of the test takes away just one of them.
    cache.Attach(nullptr, &factory);
    EXPECT_EQ(cache.GetTexture("a.dds"), 0u);
    cache.Attach(&title.store, nullptr);
    EXPECT_EQ(cache.GetTexture("a.dds"), 0u);
    EXPECT_EQ(factory.created, 0);
}

TEST_F(TextureCacheTest, EmptyingReleasesEveryTextureAndKeepsTheBlocksForTheNextActor) {
    // One entry more than two full blocks hold, the smallest count that needs a third block.
    const std::vector<std::string> names = NamesInOneBucket(TextureCacheBlock::kEntries * 2 + 1);
    std::map<std::string, std::string> entries;
    for (const std::string& name : names) entries[name] = "pixels of " + name;
    Load(entries);

    std::set<std::uint32_t> textures;
    for (const std::string& name : names) textures.insert(cache.GetTexture(name.c_str()));
    EXPECT_EQ(textures.size(), names.size());
    // One failed texture would still leave 17 different values, 0 among them, so the size check
    // alone would miss it.
    EXPECT_EQ(textures.count(0u), 0u);
    // Seventeen entries of one bucket take three blocks of eight.
    EXPECT_EQ(cache.BlockCount(), 3u);
    for (const std::string& name : names) EXPECT_TRUE(textures.count(cache.GetTexture(name.c_str()))) << name;

    cache.Empty();
    EXPECT_TRUE(factory.alive.empty());
    EXPECT_EQ(cache.EntryCount(), 0u);
    EXPECT_EQ(cache.BlockCount(), 3u);

    for (const std::string& name : names) EXPECT_NE(cache.GetTexture(name.c_str()), 0u) << name;
    EXPECT_EQ(cache.BlockCount(), 3u);
    // 17 textures before emptying and 17 after make 34; the repeated lookups in between must have
    // made none.
    EXPECT_EQ(factory.created, static_cast<int>(2 * names.size()));
}

TEST_F(TextureCacheTest, LongNamesLiveOutsideTheEntryAndStillMatch) {
    const std::string name(120, 'x');
    Load({{name + ".dds", "pixels"}});
    const std::uint32_t texture = cache.GetTexture((name + ".dds").c_str());
    ASSERT_NE(texture, 0u);
    std::string upper(120, 'X');
    EXPECT_EQ(cache.GetTexture((upper + ".DDS").c_str()), texture);
}

}  // namespace
}  // namespace tarvox
