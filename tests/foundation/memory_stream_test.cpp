#include "foundation/memory_stream.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tarvox {
namespace {

constexpr char kTen[] = "0123456789";

TEST(MemoryStream, ReadsUntilTheDataEnds) {
    CMemoryStream stream(kTen, 10);
    struct Step {
        std::uint32_t count;
        HRESULT result;
        std::string bytes;
    };
    const std::vector<Step> steps = {{4, S_OK, "0123"}, {10, S_OK, "456789"}, {1, S_FALSE, ""}, {0, E_INVALIDARG, ""}};
    for (const Step& step : steps) {
        char buffer[16] = {};
        std::uint32_t read = 99;
        EXPECT_EQ(stream.Read(buffer, step.count, &read), step.result) << step.count;
        EXPECT_EQ(read, step.bytes.size());
        EXPECT_EQ(std::string(buffer, read), step.bytes);
    }
}

TEST(MemoryStream, ReadArgumentsAreChecked) {
    char buffer[4];
    std::uint32_t read = 5;
    CMemoryStream stream(kTen, 10);
    EXPECT_EQ(stream.Read(buffer, 0, &read), E_INVALIDARG);  // also at the start
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(stream.Read(nullptr, 4, &read), STG_E_INVALIDPOINTER);
    CMemoryStream noData(nullptr, 10);
    EXPECT_EQ(noData.Read(buffer, 4, &read), STG_E_INVALIDPOINTER);
    EXPECT_EQ(stream.Read(buffer, 4, nullptr), S_OK);
    EXPECT_EQ(stream.Position(), 4u);
}

TEST(MemoryStream, SeekRules) {
    struct Case {
        std::uint32_t start;
        std::int64_t move;
        std::uint32_t origin;
        HRESULT result;
        std::uint64_t reported;
        std::uint32_t position;
    };
    const std::vector<Case> cases = {
        {3, 5, STREAM_SEEK_SET, S_OK, 5, 5},
        {3, 4, STREAM_SEEK_CUR, S_OK, 7, 7},
        {3, 0, STREAM_SEEK_END, S_OK, 10, 10},
        {3, 100, STREAM_SEEK_SET, S_OK, 100, 100},
        {3, -1, STREAM_SEEK_SET, STG_E_INVALIDPARAMETER, 0, 3},
        {3, -1, STREAM_SEEK_CUR, STG_E_INVALIDPARAMETER, 0, 3},
        {3, -1, STREAM_SEEK_END, STG_E_INVALIDPARAMETER, 0, 3},
        {3, std::int64_t{1} << 32, STREAM_SEEK_SET, STG_E_INVALIDPARAMETER, 0, 3},
        {3, 1, 3, STG_E_SEEKERROR, 0, 3},
        {10, 0xFFFFFFF8, STREAM_SEEK_CUR, S_OK, 2, 2},  // 32-bit positions wrap
    };
    for (const Case& c : cases) {
        CMemoryStream stream(kTen, 10);
        ASSERT_EQ(stream.Seek(c.start, STREAM_SEEK_SET, nullptr), S_OK);
        std::uint64_t reported = 77;
        EXPECT_EQ(stream.Seek(c.move, c.origin, &reported), c.result) << c.move << " " << c.origin;
        EXPECT_EQ(reported, c.reported) << c.move << " " << c.origin;
        EXPECT_EQ(stream.Position(), c.position) << c.move << " " << c.origin;
    }
}

TEST(MemoryStream, ReadingBeyondTheEndGivesFalse) {
    CMemoryStream stream(kTen, 10);
    ASSERT_EQ(stream.Seek(100, STREAM_SEEK_SET, nullptr), S_OK);
    char buffer[4];
    std::uint32_t read = 9;
    EXPECT_EQ(stream.Read(buffer, 4, &read), S_FALSE);
    EXPECT_EQ(read, 0u);
}

TEST(MemoryStream, OnlyTheStreamAndUnknownInterfaces) {
    CMemoryStream stream(kTen, 10);
    for (const Guid* iid : {&IID_IStream, &IID_IUnknown}) {
        void* object = nullptr;
        EXPECT_EQ(stream.QueryInterface(*iid, &object), S_OK);
        EXPECT_EQ(object, static_cast<IStream*>(&stream));
        EXPECT_EQ(stream.RefCount(), 2);
        EXPECT_EQ(stream.Release(), 1u);
    }
    void* object = &stream;
    EXPECT_EQ(stream.QueryInterface(IID_ISequentialStream, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(stream.QueryInterface(IID_IStream, nullptr), E_POINTER);
    EXPECT_EQ(stream.RefCount(), 1);
}

TEST(MemoryStream, StatGivesSizeAndTypeButNoName) {
    CMemoryStream stream(kTen, 10);
    for (std::uint32_t flags : {STATFLAG_DEFAULT, STATFLAG_NONAME}) {
        StatStg statistics;
        std::memset(&statistics, 0xAB, sizeof(statistics));
        EXPECT_EQ(stream.Stat(&statistics, flags), S_OK);
        EXPECT_EQ(statistics.type, STGTY_STREAM);
        EXPECT_EQ(statistics.size, 10u);
        EXPECT_EQ(statistics.mode, 0u);
        EXPECT_EQ(statistics.name, nullptr);
        EXPECT_EQ(statistics.modified.low, 0u);
    }
    EXPECT_EQ(stream.Stat(nullptr, 0), E_POINTER);
}

TEST(MemoryStream, EverythingElseIsNotImplemented) {
    CMemoryStream stream(kTen, 10);
    std::uint32_t written = 3;
    IStream* clone = nullptr;
    EXPECT_EQ(stream.Write("x", 1, &written), E_NOTIMPL);
    EXPECT_EQ(stream.SetSize(1), E_NOTIMPL);
    EXPECT_EQ(stream.CopyTo(&stream, 1, nullptr, nullptr), E_NOTIMPL);
    EXPECT_EQ(stream.Commit(0), E_NOTIMPL);
    EXPECT_EQ(stream.Revert(), E_NOTIMPL);
    EXPECT_EQ(stream.LockRegion(0, 1, 0), E_NOTIMPL);
    EXPECT_EQ(stream.UnlockRegion(0, 1, 0), E_NOTIMPL);
    EXPECT_EQ(stream.Clone(&clone), E_NOTIMPL);
}

TEST(MemoryStream, AHeapStreamFreesItselfButNotTheData) {
    std::vector<char> data(kTen, kTen + 10);
    CMemoryStream* stream = CMemoryStream::Create(data.data(), 10);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->AddRef(), 2u);
    EXPECT_EQ(stream->Release(), 1u);
    EXPECT_EQ(stream->Release(), 0u);  // freed here; the sanitizers see a leak otherwise
    EXPECT_EQ(data[0], '0');
}

TEST(MemoryStream, ALocalStreamOutlivesAReleaseToZero) {
    CMemoryStream stream(kTen, 10);
    EXPECT_EQ(stream.Release(), 0u);  // its scope ends it, not the count
}

TEST(MemoryStream, OverAByteBuffer) {
    ByteBuffer buffer(16);
    ASSERT_TRUE(buffer.Resize(3));
    std::memcpy(buffer.Data(), "xyz", 3);
    CMemoryStream stream(buffer);
    char out[8];
    std::uint32_t read = 0;
    EXPECT_EQ(stream.Read(out, 8, &read), S_OK);
    EXPECT_EQ(std::string(out, read), "xyz");
}

}  // namespace
}  // namespace tarvox
