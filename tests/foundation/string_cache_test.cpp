/*
 * Exercises a process-wide cache of reference-counted text records. Acquire hands out a record,
 * reusing one given back earlier if there is any, and Recycle moves it from the records in use to
 * the free ones. The cache holds a reference of its own all the while, so a record in a caller's
 * hands counts 2 and a free one counts 1. Empty gives up the cache's references on both kinds, and
 * a record somebody else still holds lives on without it.
 */
#include "foundation/string_cache.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "foundation/failing_allocator.h"

namespace tarvox {
namespace {

// The cache is process-wide; every test starts and ends with it empty.
class StringCacheTest : public testing::Test {
  protected:
    void SetUp() override { StringCache().Empty(); }
    void TearDown() override { StringCache().Empty(); }
};

TEST_F(StringCacheTest, AFreshRecordIsEmptyAndHeldTwice) {
    TRefStr* record = StringCache().Acquire();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->RefCount(), 2);
    EXPECT_STREQ(record->Text(), "");
    EXPECT_EQ(StringCache().InUseCount(), 1u);
    EXPECT_EQ(StringCache().FreeCount(), 0u);
    // Recycling gives back the caller's reference; the cache's own is dropped by Empty() in
    // TearDown.
    StringCache().Recycle(record);
}

TEST_F(StringCacheTest, ARecycledRecordComesBackWithItsOldText) {
    TRefStr* record = StringCache().Acquire();
    ASSERT_NE(record, nullptr);
    record->Assign("urn:a long namespace uri");
    StringCache().Recycle(record);
    // The record may still be read here only because the cache's reference keeps it alive.
    EXPECT_EQ(record->RefCount(), 1);
    EXPECT_EQ(StringCache().InUseCount(), 0u);
    EXPECT_EQ(StringCache().FreeCount(), 1u);

    TRefStr* again = StringCache().Acquire();
    EXPECT_EQ(again, record);
    EXPECT_EQ(again->RefCount(), 2);
    // The old text is not cleared, so whoever acquires a record has to assign its text before
    // relying on it.
    EXPECT_STREQ(again->Text(), "urn:a long namespace uri");
    StringCache().Recycle(again);
}

TEST_F(StringCacheTest, RecyclingKeepsTheOtherRecordsInOrder) {
    TRefStr* a = StringCache().Acquire();
    TRefStr* b = StringCache().Acquire();
    TRefStr* c = StringCache().Acquire();
    ASSERT_TRUE(a && b && c);
    // The order b, c, a differs from the order of acquiring, and from its reverse once read
    // backwards, so reuse by last returned or by first acquired would fail the checks below.
    StringCache().Recycle(b);
    StringCache().Recycle(c);
    StringCache().Recycle(a);
    // Reuse follows the order the records were given back.
    EXPECT_EQ(StringCache().Acquire(), b);
    EXPECT_EQ(StringCache().Acquire(), c);
    EXPECT_EQ(StringCache().Acquire(), a);
    EXPECT_EQ(StringCache().InUseCount(), 3u);
}

TEST_F(StringCacheTest, RecyclingTwiceOrAForeignRecordIsIgnored) {
    TRefStr* record = StringCache().Acquire();
    ASSERT_NE(record, nullptr);
    StringCache().Recycle(record);
    StringCache().Recycle(record);  // already back
    // A second release would take the count to 0 and free a record that is still in the free list.
    EXPECT_EQ(record->RefCount(), 1);
    EXPECT_EQ(StringCache().FreeCount(), 1u);
    StringCache().Recycle(nullptr);
    EXPECT_EQ(StringCache().Acquire(), record);
    EXPECT_EQ(record->RefCount(), 2);
}

TEST_F(StringCacheTest, EmptyDropsTheCachesReferences) {
    TRefStr* kept = StringCache().Acquire();
    TRefStr* given = StringCache().Acquire();
    ASSERT_TRUE(kept && given);
    given->Assign("a text with its own heap block");
    StringCache().Recycle(given);  // freed by Empty below, block included
    kept->AddRef();                // a third holder
    StringCache().Empty();
    EXPECT_EQ(StringCache().InUseCount(), 0u);
    EXPECT_EQ(StringCache().FreeCount(), 0u);
    // Two holders and the extra one made 3, and Empty took away the cache's. The two left belong
    // to this test and are released below.
    EXPECT_EQ(kept->RefCount(), 2);
    EXPECT_EQ(kept->Release(), 1);
    EXPECT_EQ(kept->Release(), 0);  // gone back to its pool
}

TEST_F(StringCacheTest, NoRecordWithoutMemory) {
    test::FailingAllocator failing;
    // The pools may still hold free slots from earlier tests; take them all first.
    std::vector<TRefStr*> got;
    // Acquire reports a lack of memory with null, which is what ends this loop.
    while (TRefStr* record = StringCache().Acquire()) {
        got.push_back(record);
        // The bound stops the test if allocation never fails, instead of letting it fill the
        // memory.
        ASSERT_LT(got.size(), 100000u);
    }
    // The failed call at the end must not have left a half-made record in the count.
    EXPECT_EQ(StringCache().InUseCount(), got.size());
    for (TRefStr* record : got) StringCache().Recycle(record);
}

}  // namespace
}  // namespace tarvox
