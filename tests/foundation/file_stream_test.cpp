#include "foundation/file_stream.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "foundation/folder_path.h"
#include "foundation/utf_convert.h"
#include "platform/file.h"
#include "platform/scratch_folder.h"

namespace tarvox {
namespace {

using test::ScratchFolder;

// Streams are reference counted; the test's reference goes at the end of its scope.
struct StreamRef {
    CFileStream* stream = CFileStream::Create();
    ~StreamRef() {
        if (stream != nullptr) stream->Release();
    }
    CFileStream* operator->() const { return stream; }
};

// Runs a test with the current folder set to `folder` and puts the old one back.
class InFolder {
  public:
    explicit InFolder(const std::filesystem::path& folder) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~InFolder() { std::filesystem::current_path(old_); }

  private:
    std::filesystem::path old_;
};

TEST(FileMode, FirstCharacterSelectsAccessAndOpening) {
    struct Case {
        const char* mode;
        bool ok;
        FileAccess access;
        FileOpening opening;
        bool atEnd;
    };
    const std::vector<Case> cases = {
        {"r", true, FileAccess::Read, FileOpening::ExistingOnly, false},
        {"w", true, FileAccess::Write, FileOpening::CreateOrTruncate, false},
        {"a", true, FileAccess::Write, FileOpening::OpenOrCreate, true},
        {"r+", true, FileAccess::ReadWrite, FileOpening::ExistingOnly, false},
        {"w+", true, FileAccess::ReadWrite, FileOpening::CreateOrTruncate, false},
        {"a+", true, FileAccess::ReadWrite, FileOpening::OpenOrCreate, true},
        {"", false, {}, {}, false},
        {"x", false, {}, {}, false},
        {"+r", false, {}, {}, false},
    };
    for (const Case& c : cases) {
        FileMode mode{};
        EXPECT_EQ(ParseFileMode(c.mode, &mode), c.ok) << c.mode;
        if (!c.ok) continue;
        EXPECT_EQ(mode.access, c.access) << c.mode;
        EXPECT_EQ(mode.opening, c.opening) << c.mode;
        EXPECT_EQ(mode.atEnd, c.atEnd) << c.mode;
    }
    FileMode mode{};
    EXPECT_FALSE(ParseFileMode(nullptr, &mode));
}

TEST(FoldersAlongPath, CreatesEveryFolderButTheFileName) {
    ScratchFolder folder;
    InFolder here(folder.System(""));
    struct Case {
        const char* path;
        bool ok;
        std::vector<const char*> folders;  // relative to the scratch folder
    };
    const std::vector<Case> cases = {
        {"a/b/f.xml", true, {"a", "a/b"}},
        {"c\\\\d\\e.xml", true, {"c", "c/d"}},  // doubled separators count once
        {"plain.xml", true, {}},
        {"X:\\g\\h\\f.xml", false, {}},  // the drive itself is never created; here it is missing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CreateFoldersAlongPath(c.path), c.ok) << c.path;
        for (const char* made : c.folders) {
            EXPECT_TRUE(std::filesystem::is_directory(folder.System(made))) << made;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(folder.System("plain.xml")));
    EXPECT_FALSE(std::filesystem::exists(folder.System("a/b/f.xml")));

    std::filesystem::create_directory(folder.System("X:"));
    EXPECT_TRUE(CreateFoldersAlongPath("X:\\g\\h\\f.xml"));
    EXPECT_TRUE(std::filesystem::is_directory(folder.System("X:/g/h")));

    folder.Write("blocker", "a file where a folder should be");
    EXPECT_FALSE(CreateFoldersAlongPath("blocker\\inside\\f.xml"));
    EXPECT_FALSE(CreateFoldersAlongPath(nullptr));
}

TEST(FileStream, OpenCreatesTheFoldersThenNeedsTheFile) {
    ScratchFolder folder;
    StreamRef stream;
    ASSERT_NE(stream.stream, nullptr);
    const std::u16string path = Utf8ToUtf16(folder.Program("a/b/f.xml"));
    EXPECT_FALSE(stream->Open(path.c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(folder.System("a/b")));
    EXPECT_FALSE(stream->IsOpen());
    char buffer[4];
    std::uint32_t read = 1;
    EXPECT_EQ(stream->Read(buffer, 4, &read), STG_E_INVALIDHANDLE);
    EXPECT_EQ(read, 0u);

    folder.Write("a/b/f.xml", "<x/>");
    EXPECT_TRUE(stream->Open(path.c_str()));
    EXPECT_FALSE(stream->Open(nullptr));
    EXPECT_FALSE(stream->IsOpen());
}

TEST(FileStream, WithoutAFileEveryOperationSaysSo) {
    StreamRef stream;
    std::uint64_t position = 5;
    StatStg statistics{};
    std::uint32_t written = 5;
    EXPECT_EQ(stream->Seek(0, STREAM_SEEK_SET, &position), STG_E_INVALIDHANDLE);
    EXPECT_EQ(position, 0u);
    EXPECT_EQ(stream->Stat(&statistics, STATFLAG_NONAME), STG_E_INVALIDHANDLE);
    EXPECT_EQ(stream->Write("x", 1, &written), STG_E_INVALIDHANDLE);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(stream->SetSize(1), STG_E_INVALIDHANDLE);
}

class OpenFileStream : public testing::Test {
  protected:
    void SetUp() override {
        folder_.Write("data.bin", "abcdefghij");
        path_ = Utf8ToUtf16(folder_.Program("data.bin"));
        ASSERT_TRUE(stream_->Open(path_.c_str()));
    }
    ScratchFolder folder_;
    std::u16string path_;
    StreamRef stream_;
};

TEST_F(OpenFileStream, ReadsFromItsPositionToTheEnd) {
    char buffer[8];
    std::uint32_t read = 0;
    EXPECT_EQ(stream_->Read(buffer, 4, &read), S_OK);
    EXPECT_EQ(std::string(buffer, read), "abcd");
    EXPECT_EQ(stream_->Read(buffer, 8, &read), S_OK);
    EXPECT_EQ(std::string(buffer, read), "efghij");
    EXPECT_EQ(stream_->Read(buffer, 8, &read), S_FALSE);
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(stream_->Read(buffer, 0, &read), E_INVALIDARG);
    EXPECT_EQ(stream_->Read(nullptr, 1, &read), STG_E_INVALIDPOINTER);
}

TEST_F(OpenFileStream, SeekRules) {
    struct Case {
        std::int64_t move;
        std::uint32_t origin;
        HRESULT result;
        std::uint64_t position;
    };
    const std::vector<Case> cases = {
        {2, STREAM_SEEK_SET, S_OK, 2},
        {3, STREAM_SEEK_CUR, S_OK, 5},
        {0, STREAM_SEEK_END, S_OK, 10},
        {5, STREAM_SEEK_END, S_OK, 15},
        {0xFFFFFFFF, STREAM_SEEK_SET, S_OK, 0xFFFFFFFF},  // an unsigned 32-bit offset
        {-1, STREAM_SEEK_SET, STG_E_INVALIDFUNCTION, 0},
        {1, 3, E_INVALIDARG, 0},
    };
    for (const Case& c : cases) {
        std::uint64_t position = 99;
        EXPECT_EQ(stream_->Seek(c.move, c.origin, &position), c.result) << c.move;
        EXPECT_EQ(position, c.position) << c.move;
    }
    ASSERT_EQ(stream_->Seek(7, STREAM_SEEK_SET, nullptr), S_OK);
    char buffer[4];
    std::uint32_t read = 0;
    EXPECT_EQ(stream_->Read(buffer, 4, &read), S_OK);
    EXPECT_EQ(std::string(buffer, read), "hij");
}

TEST_F(OpenFileStream, StatGivesSizeModeAndACopyOfThePath) {
    StatStg statistics{};
    ASSERT_EQ(stream_->Stat(&statistics, STATFLAG_DEFAULT), S_OK);
    EXPECT_EQ(statistics.type, STGTY_STREAM);
    EXPECT_EQ(statistics.size, 10u);
    EXPECT_EQ(statistics.mode, STGM_READ);
    ASSERT_NE(statistics.name, nullptr);
    EXPECT_EQ(std::u16string(statistics.name), path_);
    TaskMemFree(statistics.name);

    ASSERT_EQ(stream_->Stat(&statistics, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(statistics.name, nullptr);
    EXPECT_EQ(stream_->Stat(nullptr, 0), STG_E_INVALIDPOINTER);
}

TEST_F(OpenFileStream, WritingIsRefusedAndTheRestUnimplemented) {
    std::uint32_t written = 3;
    IStream* clone = nullptr;
    EXPECT_EQ(stream_->Write("x", 1, &written), STG_E_ACCESSDENIED);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(stream_->SetSize(0), STG_E_ACCESSDENIED);
    EXPECT_EQ(stream_->CopyTo(stream_.stream, 1, nullptr, nullptr), STG_E_UNIMPLEMENTEDFUNCTION);
    EXPECT_EQ(stream_->Commit(0), STG_E_UNIMPLEMENTEDFUNCTION);
    EXPECT_EQ(stream_->Revert(), STG_E_UNIMPLEMENTEDFUNCTION);
    EXPECT_EQ(stream_->LockRegion(0, 1, 0), STG_E_UNIMPLEMENTEDFUNCTION);
    EXPECT_EQ(stream_->UnlockRegion(0, 1, 0), STG_E_UNIMPLEMENTEDFUNCTION);
    EXPECT_EQ(stream_->Clone(&clone), STG_E_UNIMPLEMENTEDFUNCTION);
    EXPECT_EQ(folder_.ReadAll("data.bin"), "abcdefghij");
}

TEST_F(OpenFileStream, HoldsTheFileAgainstOtherOpenersUntilReleased) {
    const std::string path = folder_.Program("data.bin");
    EXPECT_FALSE(OpenFileForRead(path.c_str()).IsValid());
    StreamRef second;
    EXPECT_FALSE(second->Open(path_.c_str()));

    void* object = nullptr;
    ASSERT_EQ(stream_->QueryInterface(IID_IUnknown, &object), S_OK);
    EXPECT_EQ(stream_->Release(), 1u);
    EXPECT_EQ(stream_->QueryInterface(IID_ISequentialStream, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);

    stream_->Release();
    stream_.stream = nullptr;
    File reader(OpenFileForRead(path.c_str()));
    EXPECT_TRUE(reader.IsOpen());
    EXPECT_TRUE(std::filesystem::exists(folder_.System("data.bin")));  // reading never deletes
}

}  // namespace
}  // namespace tarvox
