/*
 * Pins down the contracts of a growing hash map and of the vertex element name tables. The map
 * test takes one object through its whole life, from a lookup while empty through eight inserts,
 * colliding keys and Clear to Destroy, so later steps rely on what the earlier ones left in it.
 * The table test looks up a list of names twice, as a type and as a usage, since a name may be
 * known to one table and not to the other.
 */
#include "descriptors/name_hash_map.h"

#include <gtest/gtest.h>

#include "descriptors/vertex_element_types.h"

namespace tarvox {
namespace {

TEST(NameHashMap, GrowsByTheRuleAndKeepsInsertionOrder) {
    TNameHashMap<int> map;
    EXPECT_EQ(map.Find(5), nullptr);
    // A full map goes from capacity c to 2c + 1, so inserts 1, 2, 4 and 8 step through 1, 3, 7 and
    // 15, with 1, 5, 13 and 29 buckets.
    const std::uint32_t capacities[] = {1, 3, 3, 7, 7, 7, 7, 15};
    for (std::uint32_t i = 0; i < 8; ++i) {
        int* value = map.FindOrInsert(i * 13);
        ASSERT_NE(value, nullptr);
        *value = static_cast<int>(i);
        EXPECT_EQ(map.Capacity(), capacities[i]);
        EXPECT_EQ(map.BucketCount(), 2 * capacities[i] - 1);
    }
    for (std::uint32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(map.KeyAt(i), i * 13);
        ASSERT_NE(map.Find(i * 13), nullptr);
        EXPECT_EQ(*map.Find(i * 13), static_cast<int>(i));
    }
    // Keys that share a bucket are still told apart.
    const std::uint32_t buckets = map.BucketCount();
    *map.FindOrInsert(7 + buckets) = 100;
    *map.FindOrInsert(7 + 2 * buckets) = 200;
    // With 29 buckets the two keys are 36 and 65, both 7 modulo 29.
    EXPECT_EQ(*map.Find(7 + buckets), 100);
    EXPECT_EQ(*map.Find(7 + 2 * buckets), 200);
    EXPECT_EQ(*map.FindOrInsert(13), 1);
    map.Clear();
    EXPECT_EQ(map.Count(), 0u);
    EXPECT_EQ(map.Capacity(), 15u);
    EXPECT_EQ(map.Find(13), nullptr);
    map.Destroy();
    EXPECT_EQ(map.Capacity(), 0u);
}

TEST(VertexElement, NamesIgnoreCaseAndUnknownNamesGetTheOtherValue) {
    struct Case {
        const char* name;
        std::uint32_t type;
        std::uint32_t usage;
    };
    const Case cases[] = {
        {"texcoord", kTypeOther, kUsageTexcoord},   {"TexCoords", kTypeOther, kUsageOther},
        {"float16_2", kTypeFloat16_2, kUsageOther}, {"FLOAT3", kTypeFloat3, kUsageOther},
        {"Unknown", kTypeUnknown, kUsageUnknown},   {"", kTypeOther, kUsageOther},
        {"PositionT", kTypeOther, kUsagePositionT}, {"d3dcolor", kTypeD3dcolor, kUsageOther},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ElementTypeFromName(c.name), c.type) << c.name;
        EXPECT_EQ(ElementUsageFromName(c.name), c.usage) << c.name;
    }
    EXPECT_EQ(ElementTypeSize(kTypeFloat4), 16u);
    EXPECT_EQ(ElementTypeSize(kTypeUdec3), 0u);
    EXPECT_EQ(ElementTypeSize(kTypeDec3n), 0u);
    EXPECT_EQ(ElementTypeSize(kTypeOther), 0u);
    EXPECT_EQ(ElementTypeSize(1000), 0u);
    EXPECT_STREQ(ElementTypeName(kTypeOther), "Other");
    EXPECT_STREQ(ElementUsageName(kUsageBlendIndices), "BlendIndices");
    EXPECT_STREQ(ElementUsageName(99), "Other");
}

}  // namespace
}  // namespace tarvox
