#include "foundation/file_region_stream.h"

#include <gtest/gtest.h>
#include <string>

#include "foundation/xml.h"
#include "platform/file.h"
#include "platform/scratch_folder.h"

namespace tarvox {
namespace {

using test::ScratchFolder;

std::string Bytes(std::size_t count) {
    std::string bytes(count, '\0');
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>('a' + i % 26);
    return bytes;
}

// Reads the stream to its end in reads of `piece` bytes.
std::string ReadAll(IStream& stream, std::uint32_t piece) {
    std::string read;
    std::string buffer(piece, '\0');
    for (;;) {
        std::uint32_t got = 0;
        const HRESULT result = stream.Read(buffer.data(), piece, &got);
        read.append(buffer.data(), got);
        if (result != S_OK) return read;
    }
}

TEST(FileRegionStream, ReadsItsStretchAndNothingAround) {
    ScratchFolder folder;
    const std::string bytes = Bytes(10000);
    folder.Write("pack.bin", bytes);
    File file(OpenFileForRead(folder.Program("pack.bin").c_str()));
    ASSERT_TRUE(file.IsOpen());
    for (const std::uint32_t piece : {1u, 999u, 5000u, 65536u}) {
        CFileRegionStream stream(file.Handle(), 100, 5000);
        EXPECT_EQ(ReadAll(stream, piece), bytes.substr(100, 5000)) << piece;
        EXPECT_FALSE(stream.ReadFailed());
    }
    CFileRegionStream stream(file.Handle(), 100, 5000);
    StatStg statistics{};
    ASSERT_EQ(stream.Stat(&statistics, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(statistics.size, 5000u);
    std::uint64_t at = 0;
    EXPECT_EQ(stream.Seek(-10, STREAM_SEEK_END, &at), S_OK);
    EXPECT_EQ(at, 4990u);
    EXPECT_EQ(ReadAll(stream, 64), bytes.substr(5090, 10));
    EXPECT_EQ(stream.Seek(1, STREAM_SEEK_END, &at), STG_E_SEEKERROR);
    EXPECT_EQ(stream.Seek(-1, STREAM_SEEK_SET, &at), STG_E_SEEKERROR);
    EXPECT_EQ(at, 5000u);
    std::uint32_t written = 1;
    EXPECT_EQ(stream.Write("x", 1, &written), STG_E_ACCESSDENIED);
    EXPECT_EQ(written, 0u);
}

TEST(FileRegionStream, AStretchPastTheFilesEndEndsEarlyAndSaysSo) {
    ScratchFolder folder;
    folder.Write("pack.bin", Bytes(300));
    File file(OpenFileForRead(folder.Program("pack.bin").c_str()));
    ASSERT_TRUE(file.IsOpen());
    CFileRegionStream stream(file.Handle(), 200, 500);
    EXPECT_EQ(ReadAll(stream, 64), Bytes(300).substr(200, 64));
    EXPECT_TRUE(stream.ReadFailed());
}

TEST(FileRegionStream, ADocumentParsesFromTheMiddleOfAFile) {
    ScratchFolder folder;
    std::string document = "<r>";
    for (int i = 0; i < 20000; ++i) document += "<e n=\"" + std::to_string(i) + "\"/>";
    document += "</r>";
    folder.Write("pack.bin", "junk before" + document + "junk after");
    File file(OpenFileForRead(folder.Program("pack.bin").c_str()));
    ASSERT_TRUE(file.IsOpen());
    CFileRegionStream stream(file.Handle(), 11, static_cast<std::uint32_t>(document.size()));
    TXMLRef<IXML> xml(CreateXMLDocument());
    ASSERT_TRUE(xml->LoadStream(&stream)) << xml->GetLastError();
    int elements = 0;
    for (IXMLData* child = xml->GetRoot()->GetFirstChild(); child != nullptr; child = child->GetNextSibling())
        ++elements;
    EXPECT_EQ(elements, 20000);
}

}  // namespace
}  // namespace tarvox
