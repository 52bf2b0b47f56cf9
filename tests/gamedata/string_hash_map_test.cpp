#include "gamedata/string_hash_map.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

#include "foundation/allocation.h"
#include "gamedata/hash_name.h"
#include "titlegen/colliding_names.h"

namespace tarvox {
namespace {

using Map = TStringHashMap<int>;

void Add(Map& map, const std::string& name, int value) {
    CStringA key(name.c_str());
    ASSERT_NE(map.Insert(std::move(key), value), nullptr);
}

template <class M>
std::vector<std::string> Keys(const M& map) {
    std::vector<std::string> keys;
    for (std::uint32_t i = 0; i < map.Count(); ++i) keys.emplace_back(map.KeyAt(i).Text());
    return keys;
}

// Every entry must be reachable from its own bucket, and the chains must hold nothing else.
template <class M>
void ExpectConsistent(const M& map) {
    std::uint32_t linked = 0;
    for (std::uint32_t b = 0; b < map.BucketCount(); ++b)
        for (std::uint32_t i = map.BucketHead(b); i < map.Count(); i = map.NextIndex(i)) {
            EXPECT_EQ(HashName(map.KeyAt(i).Text()) % map.BucketCount(), b) << map.KeyAt(i).Text();
            ++linked;
        }
    EXPECT_EQ(linked, map.Count());
    for (std::uint32_t i = 0; i < map.Count(); ++i) EXPECT_EQ(map.Find(map.KeyAt(i).Text()), i);
}

TEST(StringHashMap, GrowsByTheFixedSequenceAndKeepsInsertionOrder) {
    Map map;
    EXPECT_EQ(map.Find("absent"), 0u);
    const std::uint32_t capacities[] = {1, 3, 3, 7, 7, 7, 7, 15};
    const std::uint32_t buckets[] = {1, 5, 5, 13, 13, 13, 13, 29};
    std::vector<std::string> names;
    for (int i = 0; i < 8; ++i) {
        names.push_back("entry_" + std::to_string(i));
        Add(map, names.back(), i);
        EXPECT_EQ(map.Capacity(), capacities[i]);
        EXPECT_EQ(map.BucketCount(), buckets[i]);
    }
    EXPECT_EQ(Keys(map), names);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(map.ValueAt(map.Find(names[i].c_str())), i);
    EXPECT_EQ(map.Find("entry_8"), map.Count());
    EXPECT_EQ(map.Find("ENTRY_1"), map.Count()) << "keys are case-sensitive";
    ExpectConsistent(map);
}

TEST(StringHashMap, NewEntriesGoToTheHeadOfTheirChainAlsoAfterGrowth) {
    // With one bucket every entry shares the chain; a second key of the same text (which callers
    // never insert, but which shows the order) is found before the first.
    Map map;
    Add(map, "same", 1);
    EXPECT_EQ(map.BucketHead(0), 0u);
    Add(map, "same", 2);  // grows to 3 slots, 5 buckets; relinked in index order
    EXPECT_EQ(map.ValueAt(map.Find("same")), 2);
    const std::uint32_t bucket = HashName("same") % map.BucketCount();
    EXPECT_EQ(map.BucketHead(bucket), 1u);
    EXPECT_EQ(map.NextIndex(1), 0u);
    Add(map, "other", 3);
    Add(map, "same", 4);  // grows to 7 slots
    EXPECT_EQ(map.ValueAt(map.Find("same")), 4);
}

TEST(StringHashMap, EraseMovesTheFinalEntryIntoTheGap) {
    struct Case {
        std::vector<std::string> before;
        std::string erase;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {{"a", "b", "c"}, "a", {"c", "b"}},  {{"a", "b", "c"}, "b", {"a", "c"}},
        {{"a", "b", "c"}, "c", {"a", "b"}},  {{"only"}, "only", {}},
        {{"a", "b"}, "missing", {"a", "b"}}, {{}, "a", {}},
    };
    for (const Case& c : cases) {
        Map map;
        for (std::size_t i = 0; i < c.before.size(); ++i) Add(map, c.before[i], static_cast<int>(i));
        const bool present = std::find(c.before.begin(), c.before.end(), c.erase) != c.before.end();
        EXPECT_EQ(map.Erase(CStringA(c.erase.c_str())), present) << c.erase;
        EXPECT_EQ(Keys(map), c.after) << "erasing " << c.erase;
        ExpectConsistent(map);
    }
}

TEST(StringHashMap, ManyInsertsAndErasesStayConsistent) {
    Map map;
    for (int i = 0; i < 500; ++i) Add(map, "name" + std::to_string(i), i);
    for (int i = 0; i < 500; i += 3) EXPECT_TRUE(map.Erase(CStringA(("name" + std::to_string(i)).c_str())));
    ExpectConsistent(map);
    for (int i = 0; i < 500; ++i) {
        const std::uint32_t index = map.Find(("name" + std::to_string(i)).c_str());
        if (i % 3 == 0) {
            EXPECT_EQ(index, map.Count());
        } else {
            ASSERT_LT(index, map.Count());
            EXPECT_EQ(map.ValueAt(index), i);
        }
    }
}

TEST(StringHashMap, FindOrInsertAddsADefaultValueOnce) {
    Map map;
    int* first = map.FindOrInsert("rig");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(*first, 0);
    *first = 7;
    EXPECT_EQ(*map.FindOrInsert("rig"), 7);
    EXPECT_EQ(map.Count(), 1u);
    // The map keeps its own copy of a text key.
    std::string text = "temporary";
    map.FindOrInsert(text.c_str());
    text.assign("overwrite");
    EXPECT_STREQ(map.KeyAt(1).Text(), "temporary");
}

TEST(StringHashMap, ClearKeepsStorageAndDestroyReleasesIt) {
    Map map;
    for (int i = 0; i < 5; ++i) Add(map, "k" + std::to_string(i), i);
    map.Clear();
    EXPECT_EQ(map.Count(), 0u);
    EXPECT_EQ(map.Capacity(), 7u);
    EXPECT_EQ(map.Find("k1"), 0u);
    Add(map, "k9", 9);
    EXPECT_EQ(map.Capacity(), 7u);
    EXPECT_EQ(map.ValueAt(map.Find("k9")), 9);
    map.Destroy();
    EXPECT_EQ(map.Count(), 0u);
    EXPECT_EQ(map.Capacity(), 0u);
    Add(map, "again", 1);
    EXPECT_EQ(map.Capacity(), 1u);
}

// Names that all share one HashName, as a hostile pack holds them: the chain of their bucket is
// as long as the map, yet each lookup compares a bounded number of keys.
TEST(StringHashMap, ALookupInAFloodedChainComparesBoundedlyManyKeys) {
    const std::vector<std::string> names = titlegen::CollidingNames("flood_", 12, ".bin", 7);
    ASSERT_EQ(names.size(), 4096u);
    for (const std::string& name : names) ASSERT_EQ(HashName(name.c_str()), HashName(names[0].c_str())) << name;
    Map map;
    // As the pack index adds names: look for it, then insert when absent.
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        const std::uint32_t hash = HashNameBytes(name.data(), name.size());
        ASSERT_EQ(map.FindBytes(name.data(), static_cast<std::uint32_t>(name.size()), hash), map.Count());
        ASSERT_NE(map.InsertReference(name.c_str(), hash, static_cast<int>(i)), nullptr);
    }
    // A chain walked whole would compare about 8 million keys.
    const std::uint64_t perLookup = 20;
    EXPECT_LE(map.KeyComparisons(), names.size() * perLookup);
    const std::uint64_t before = map.KeyComparisons();
    for (std::size_t i = 0; i < names.size(); ++i) ASSERT_EQ(map.Find(names[i].c_str()), i) << names[i];
    EXPECT_LE(map.KeyComparisons() - before, names.size() * perLookup);

    // What shows of the map is what it was: the order, the growth, one chain newest first.
    EXPECT_EQ(Keys(map), names);
    EXPECT_EQ(map.Capacity(), 4095u * 2 + 1);
    const std::uint32_t bucket = HashName(names[0].c_str()) % map.BucketCount();
    std::uint32_t expected = map.Count();
    for (std::uint32_t i = map.BucketHead(bucket); i < map.Count(); i = map.NextIndex(i)) ASSERT_EQ(i, --expected);
    EXPECT_EQ(expected, 0u);
    ExpectConsistent(map);
}

TEST(StringHashMap, AFloodedChainStaysConsistentThroughErasesAndDuplicates) {
    const std::vector<std::string> names = titlegen::CollidingNames("", 7, "", 3);
    Map map;
    for (std::size_t i = 0; i < names.size(); ++i) Add(map, names[i], static_cast<int>(i));
    // The second key of a text, which callers never insert, is still found first.
    Add(map, names[5], 1000);
    EXPECT_EQ(map.ValueAt(map.Find(names[5].c_str())), 1000);
    EXPECT_TRUE(map.Erase(CStringA(names[5].c_str())));
    EXPECT_EQ(map.ValueAt(map.Find(names[5].c_str())), 5);
    for (std::size_t i = 0; i < names.size(); i += 2) EXPECT_TRUE(map.Erase(CStringA(names[i].c_str())));
    ExpectConsistent(map);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::uint32_t index = map.Find(names[i].c_str());
        if (i % 2 == 0) {
            EXPECT_EQ(index, map.Count()) << names[i];
        } else {
            ASSERT_LT(index, map.Count()) << names[i];
            EXPECT_EQ(map.ValueAt(index), static_cast<int>(i));
        }
    }
    map.Clear();
    for (std::size_t i = 0; i < names.size(); ++i) Add(map, names[i], static_cast<int>(i));
    ExpectConsistent(map);
}

TEST(StringHashMap, ReservingGrowsOnceToWhereTheSequenceWouldHaveGrown) {
    Map map;
    ASSERT_TRUE(map.Reserve(100));
    EXPECT_EQ(map.Capacity(), 127u);
    EXPECT_EQ(map.BucketCount(), 253u);
    for (int i = 0; i < 100; ++i) Add(map, "r" + std::to_string(i), i);
    EXPECT_EQ(map.Capacity(), 127u);
    ExpectConsistent(map);
}

// The preparation of a new block comes before anything is written into it: what it leaves in
// the block is never read.
TEST(StringHashMap, ABlockPreparedBeforeTheFillHoldsNothingOfThePreparation) {
    Map map;
    Add(map, "kept", 7);
    int calls = 0;
    const auto scribble = [&](void* block, std::size_t bytes) {
        ++calls;
        std::memset(block, 0xA5, bytes);
    };
    ASSERT_TRUE(map.Reserve(1000, scribble));
    EXPECT_EQ(calls, 1);
    for (int i = 0; i < 1000; ++i) Add(map, "p" + std::to_string(i), i);
    ASSERT_TRUE(map.Reserve(1000, scribble));
    EXPECT_EQ(calls, 1);
    ExpectConsistent(map);
    EXPECT_EQ(map.ValueAt(map.Find("kept")), 7);
    EXPECT_EQ(map.ValueAt(map.Find("p999")), 999);
    EXPECT_EQ(map.Find("absent"), map.Count());
}

template <class Map>
auto ReferencesTo(const std::vector<std::string>& names) {
    return [&names](std::uint32_t i) {
        return typename Map::Reference{names[i].c_str(), HashName(names[i].c_str()), int(i)};
    };
}

const auto kOneByOneParts = [](std::size_t n, auto&& work) {
    for (std::size_t i = n; i-- > 0;) work(i);
};

// Filling an empty map at once, in any number of parts, gives the map that inserting the same
// entries one by one gives: the same entries in the same order and the same chains, bucket by
// bucket; chains that come out long are in the side index, so lookups in them stay bounded. The
// same holds for a map of keys that are only references (the pack index), and for the fill that
// looks for repeated texts when none repeats; that fill refuses names that crowd one chain.
template <class Map>
void ExpectFillingAtOnceGivesInsertionsOneByOne() {
    const std::vector<std::string> flooded = titlegen::CollidingNames("f_", 9, ".adr", 9);
    std::vector<std::vector<std::string>> nameSets;
    for (const int count : {1, 7, 100, 5000}) {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) names.push_back("n" + std::to_string(i * 7919 % 100003));
        nameSets.push_back(names);
    }
    nameSets.push_back(flooded);
    const auto noRepeat = [](std::size_t, std::uint32_t, std::uint32_t) {
        ADD_FAILURE() << "no text repeats";
        return true;
    };
    for (const std::vector<std::string>& names : nameSets) {
        const auto count = static_cast<std::uint32_t>(names.size());
        const bool crowded = &names == &nameSets.back();
        Map oneByOne;
        for (std::uint32_t i = 0; i < count; ++i)
            ASSERT_NE(oneByOne.InsertReference(names[i].c_str(), HashName(names[i].c_str()), int(i)), nullptr);
        for (const bool findingRepeats : {false, true})
            for (const unsigned parts : {1u, 3u, 64u}) {
                Map atOnce;
                ASSERT_TRUE(atOnce.Reserve(count));
                if (findingRepeats) {
                    const auto result = atOnce.FillEmptyWithReferencesUnlessRepeated(
                        count, parts, ReferencesTo<Map>(names), kOneByOneParts, noRepeat);
                    if (crowded) {
                        EXPECT_EQ(result, Map::FillResult::kRefused);
                        EXPECT_EQ(atOnce.Count(), 0u);
                        EXPECT_EQ(atOnce.Find(names[0].c_str()), 0u);
                        continue;
                    }
                    ASSERT_EQ(result, Map::FillResult::kFilled);
                } else {
                    ASSERT_TRUE(atOnce.FillEmptyWithReferences(count, parts, ReferencesTo<Map>(names), kOneByOneParts));
                }
                ASSERT_EQ(atOnce.Count(), count);
                ASSERT_EQ(atOnce.BucketCount(), oneByOne.BucketCount());
                for (std::uint32_t b = 0; b < atOnce.BucketCount(); ++b) {
                    std::uint32_t i = atOnce.BucketHead(b), j = oneByOne.BucketHead(b);
                    for (; i < count && j < count; i = atOnce.NextIndex(i), j = oneByOne.NextIndex(j))
                        ASSERT_EQ(i, j) << "bucket " << b << ", " << parts << " parts";
                    ASSERT_TRUE(i >= count && j >= count) << "bucket " << b << ", " << parts << " parts";
                }
                EXPECT_EQ(Keys(atOnce), names);
                const std::uint64_t before = atOnce.KeyComparisons();
                for (std::uint32_t i = 0; i < count; ++i) ASSERT_EQ(atOnce.Find(names[i].c_str()), i);
                EXPECT_LE(atOnce.KeyComparisons() - before, std::uint64_t{count} * 20) << parts << " parts";
                EXPECT_FALSE(atOnce.FillEmptyWithReferences(1, parts, ReferencesTo<Map>(names), kOneByOneParts))
                    << "a map that is not empty";
            }
    }
    Map small;
    const std::vector<std::string> two = {"x", "y"};
    EXPECT_FALSE(small.FillEmptyWithReferences(2, 1, ReferencesTo<Map>(two), kOneByOneParts)) << "a map without room";
}

TEST(StringHashMap, FillingAtOnceGivesTheMapOfInsertionsOneByOne) {
    ExpectFillingAtOnceGivesInsertionsOneByOne<TStringHashMap<int>>();
    ExpectFillingAtOnceGivesInsertionsOneByOne<TStringHashMap<int, NameReference>>();
}

// The fill that looks for repeated texts names every later entry whose text an earlier one had,
// with the first entry of that text, and leaves the map empty (and fit to be filled again).
TEST(StringHashMap, AFillAtOnceNamesEveryRepeatedTextWithItsFirstEntry) {
    using RefMap = TStringHashMap<int, NameReference>;
    std::vector<std::string> names;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> expected;  // (later, first)
    for (std::uint32_t i = 0; i < 3000; ++i) {
        if (i % 7 == 3) {
            // A text first named at a multiple of 7, some of them named three times or more.
            const std::uint32_t first = i / 2 / 7 * 7;
            names.push_back(names[first]);
            expected.emplace_back(i, first);
            continue;
        }
        names.push_back("r" + std::to_string(i));
    }
    for (const unsigned parts : {1u, 3u, 64u}) {
        RefMap map;
        ASSERT_TRUE(map.Reserve(static_cast<std::uint32_t>(names.size())));
        std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>> byPart(parts);
        const auto result = map.FillEmptyWithReferencesUnlessRepeated(
            static_cast<std::uint32_t>(names.size()), parts, ReferencesTo<RefMap>(names), kOneByOneParts,
            [&](std::size_t part, std::uint32_t later, std::uint32_t first) {
                byPart.at(part).emplace_back(later, first);
                return true;
            });
        ASSERT_EQ(result, RefMap::FillResult::kRepeated) << parts << " parts";
        std::vector<std::pair<std::uint32_t, std::uint32_t>> found;
        for (const auto& part : byPart) found.insert(found.end(), part.begin(), part.end());
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, expected) << parts << " parts";
        EXPECT_EQ(map.Count(), 0u);
        EXPECT_EQ(map.Find(names[0].c_str()), 0u);
        const std::vector<std::string> fresh = {"a", "b", "c"};
        ASSERT_TRUE(map.FillEmptyWithReferences(3, parts, ReferencesTo<RefMap>(fresh), kOneByOneParts));
        EXPECT_EQ(map.Find("b"), 1u);
        ExpectConsistent(map);
    }
}

void* FailingAllocate(std::size_t) { return nullptr; }

TEST(StringHashMap, AFailedGrowthLeavesTheMapAsItWas) {
    Map map;
    Add(map, "one", 1);
    const AllocatorPair previous = SetAllocator({FailingAllocate, nullptr});
    CStringA key("two");
    int* value = map.Insert(std::move(key), 2);
    SetAllocator(previous);
    EXPECT_EQ(value, nullptr);
    EXPECT_EQ(map.Count(), 1u);
    EXPECT_EQ(map.Capacity(), 1u);
    EXPECT_EQ(map.ValueAt(map.Find("one")), 1);
}

}  // namespace
}  // namespace tarvox

namespace tarvox {
namespace {

TEST(BucketModulus, AgreesWithTheDivision) {
    std::vector<std::uint32_t> divisors = {1, 2, 3, 5, 13, 29, 61, 1048573, 0x7FFFFFFD, 0xFFFFFFFF};
    std::vector<std::uint32_t> values = {0, 1, 2, 12, 13, 14, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF};
    std::uint32_t x = 0x12345678;
    for (int i = 0; i < 2000; ++i) {
        x = x * 1664525u + 1013904223u;
        values.push_back(x);
    }
    for (std::uint32_t d : divisors) {
        const BucketModulus modulus(d);
        for (std::uint32_t v : values) ASSERT_EQ(modulus.Of(v), v % d) << v << " mod " << d;
    }
}

TEST(HashNameBatch, AgreesWithOneNameAtATime) {
    // Lengths from 0 to past the sort's length classes, and counts that are no multiple of the
    // side-by-side group nor of the chunk.
    std::vector<std::string> texts;
    for (int i = 0; i < 600; ++i) {
        std::string text;
        for (int j = 0; j < (i * 37) % 300; ++j)
            text.push_back(static_cast<char>('a' + (i + j) % 26 + (j % 5 == 0 ? 0x70 : 0)));
        texts.push_back(text);
    }
    for (std::size_t count :
         {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{4}, std::size_t{257}, texts.size()}) {
        std::vector<const char*> names;
        std::vector<std::uint32_t> lengths;
        for (std::size_t i = 0; i < count; ++i) {
            names.push_back(texts[i].data());
            lengths.push_back(static_cast<std::uint32_t>(texts[i].size()));
        }
        std::vector<std::uint32_t> hashes(count, 0);
        HashNameBatch(names.data(), lengths.data(), count, hashes.data());
        for (std::size_t i = 0; i < count; ++i)
            ASSERT_EQ(hashes[i], HashName(texts[i].c_str())) << i << " of " << count;
    }
}

}  // namespace
}  // namespace tarvox
