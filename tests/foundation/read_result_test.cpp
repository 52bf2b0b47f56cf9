/*
 * Checks the value that a reader hands back to its caller. Success converts to true and describes
 * itself as an empty text; a failure converts to false and carries a message with at most one kind
 * of place, a byte offset or a line. The cases build results through the static makers and compare
 * the composed description, in which an entry name goes in front of everything else.
 */
#include "foundation/read_result.h"

#include <gtest/gtest.h>

namespace tarvox {
namespace {

TEST(ReadResult, SuccessSaysNothing) {
    const ReadResult ok;
    EXPECT_TRUE(ok);
    EXPECT_TRUE(ok.Ok());
    EXPECT_EQ(ok.Describe(), "");
    EXPECT_EQ(ReadResult::Success().Where(), ReadResult::Place::kNone);
    // An entry name is for failures only.
    ReadResult named = ReadResult::Success();
    named.InEntry("Hero.dmod");
    EXPECT_EQ(named.Entry(), "");
}

TEST(ReadResult, AFailureSaysWhatAndWhere) {
    const struct {
        ReadResult result;
        ReadResult::Place place;
        const char* described;
    } cases[] = {
        {ReadResult::AtByte(4120, "mesh 1: index data cut off"), ReadResult::Place::kByte,
         "mesh 1: index data cut off at byte 4120"},
        {ReadResult::AtLine(3, "XML parse error"), ReadResult::Place::kLine, "line 3: XML parse error"},
        {ReadResult::Failure("cannot get the size of the file"), ReadResult::Place::kNone,
         "cannot get the size of the file"},
        {ReadResult::OutOfMemory(), ReadResult::Place::kNone, "out of memory"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.result) << c.described;
        EXPECT_EQ(c.result.Where(), c.place) << c.described;
        EXPECT_EQ(c.result.Describe(), c.described);
    }
    // The number that does not belong to the result's place reads as 0, so callers have to look at
    // Where() before they use either one.
    EXPECT_EQ(cases[0].result.ByteOffset(), 4120u);
    EXPECT_EQ(cases[0].result.Line(), 0u);
    EXPECT_EQ(cases[1].result.Line(), 3u);
    EXPECT_EQ(cases[1].result.ByteOffset(), 0u);
}

TEST(ReadResult, TheInnermostEntryNameStays) {
    ReadResult result = ReadResult::AtByte(12, "no DMOD magic").InEntry("Hero.dmod");
    EXPECT_EQ(result.Describe(), "Hero.dmod: no DMOD magic at byte 12");
    // A second name is ignored. A result handed up through nested containers therefore keeps the
    // name given closest to the failure.
    result.InEntry("Hero.adr");
    EXPECT_EQ(result.Entry(), "Hero.dmod");
    EXPECT_EQ(ReadResult::AtLine(2, "bad").InEntry("materials_3.xml").Describe(), "materials_3.xml: line 2: bad");
}

}  // namespace
}  // namespace tarvox
