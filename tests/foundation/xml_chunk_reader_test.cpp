// A long document's chunks are read and guarded ahead of the parser on another lane; what the
// parser gets, and which failure a document reports, must be what reading one chunk after
// another gives.
#include "foundation/xml_chunk_reader.h"

#include <chrono>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <thread>

#include "foundation/memory_stream.h"
#include "xml_test_support.h"

namespace tarvox::test {
namespace {

// Lines of elements, line N (from 1) being "<e n="N"/>" inside the root.
std::string LongDocument(int lines, int wideAt = -1, int brokenAt = -1) {
    std::string text = "<r>\n";
    for (int n = 2; n < lines; ++n) {
        if (n == wideAt) {
            text += "<e";
            for (int i = 0; i < 1100; ++i) text += " a" + std::to_string(i) + "=\"v\"";
            text += "/>\n";
        } else if (n == brokenAt) {
            text += "<e></f>\n";
        } else {
            text += "<e n=\"" + std::to_string(n) + "\"/>\n";
        }
    }
    return text + "</r>";
}

TEST(XMLChunkReader, GivesTheStreamsBytesInOrderWhetherOrNotALaneReadsAhead) {
    const std::string text = LongDocument(60000);
    ASSERT_GT(text.size(), 12 * CXMLChunkReader::kChunkBytes);
    struct Case {
        const char* what;
        bool ahead;
        bool slow;  // the parser's side takes its time, so the lane ahead fills every slot
    };
    const Case cases[] = {{"alone", false, false}, {"ahead", true, false}, {"ahead of a slow reader", true, true}};
    for (const Case& c : cases) {
        CMemoryStream stream(text.data(), static_cast<std::uint32_t>(text.size()));
        CXMLChunkReader chunks(&stream);
        ASSERT_TRUE(chunks.Ready());
        if (c.ahead) chunks.ReadAhead();
        std::string read;
        for (;;) {
            const CXMLChunkReader::Chunk chunk = chunks.Next();
            ASSERT_FALSE(chunk.refused) << c.what;
            if (chunk.count == 0) break;
            read.append(chunk.bytes, chunk.count);
            if (c.slow) std::this_thread::sleep_for(std::chrono::microseconds(300));
            chunks.Done();
        }
        EXPECT_EQ(read, text) << c.what;
    }
}

// The chunk that holds line `line` of a LongDocument.
std::size_t ChunkOfLine(const std::string& text, int line) {
    std::size_t at = 0;
    for (int n = 1; n < line; ++n) at = text.find('\n', at) + 1;
    return at / CXMLChunkReader::kChunkBytes;
}

TEST(XMLChunkReader, ALongDocumentReportsItsFirstFailureWhereverTheGuardGotTo) {
    // The parser fails at a broken element in a chunk before the one where the guard refuses,
    // however far ahead the guard has read.
    const std::string refusedFarIn = LongDocument(60000, 40000);
    int before = 40000;
    while (ChunkOfLine(refusedFarIn, before) + 1 != ChunkOfLine(refusedFarIn, 40000)) before -= 500;
    const std::string brokenChunkBefore = LongDocument(60000, 40000, before);
    ASSERT_EQ(ChunkOfLine(brokenChunkBefore, before) + 1, ChunkOfLine(brokenChunkBefore, 40000));
    const std::string brokenBeforeReport = "at line " + std::to_string(before) + ", position ";
    struct Case {
        const char* what;
        const std::string& text;
        const char* report;  // part of the last error
    };
    const std::string brokenAlone = LongDocument(60000, -1, 30000);
    const Case cases[] = {
        {"a start tag the guard refuses far in", refusedFarIn, "00000001 at line 40000, position "},
        {"a broken element in the chunk before", brokenChunkBefore, brokenBeforeReport.c_str()},
        {"a broken element alone", brokenAlone, "at line 30000, position "},
    };
    for (const Case& c : cases) {
        const LoadedXML xml = LoadXML(c.text);
        EXPECT_FALSE(xml.loaded) << c.what;
        const std::string report = xml.document->GetLastError();
        EXPECT_NE(report.find(c.report), std::string::npos) << c.what << ": " << report;
    }
    const LoadedXML whole = LoadXML(LongDocument(60000));
    ASSERT_TRUE(whole.loaded) << whole.document->GetLastError();
    std::size_t elements = 0;
    for (IXMLData* child : Children(whole.Root())) elements += std::string(child->GetName()) == "e" ? 1 : 0;
    EXPECT_EQ(elements, 59998u);
}

}  // namespace
}  // namespace tarvox::test
