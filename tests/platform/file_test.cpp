/*
 * Runs the file layer against real files and checks paths, opening modes, positional reads and
 * writes, sharing, handle ownership, folder creation and deletion. The tests that touch the disk
 * use their own ScratchFolder: Program() supplies the backslash path for the code under test,
 * while System(), Write() and ReadAll() go straight to the file system and so set up or check
 * results independently. The folder is declared before the File objects, so it is removed after
 * they are destroyed. The last test works with raw descriptors, because it depends on which
 * descriptor numbers are free.
 */
#include "platform/file.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/scratch_folder.h"

namespace tarvox {
namespace {

using test::ScratchFolder;

// Pure string mapping, with no file needed: only the separators change, a relative path stays
// relative and an empty one stays empty.
TEST(FilePaths, MapBetweenProgramAndSystemForm) {
    EXPECT_EQ(ToSystemPath("\\tmp\\a\\b.pack"), "/tmp/a/b.pack");
    EXPECT_EQ(ToSystemPath("rel\\x"), "rel/x");
    EXPECT_EQ(FromSystemPath("/home/u/.local/share"), "\\home\\u\\.local\\share");
    EXPECT_EQ(ToSystemPath(""), "");
}

TEST(FileOpen, RefusesMissingEmptyNullAndFolders) {
    ScratchFolder folder;
    EXPECT_FALSE(OpenFileForRead(folder.Program("missing.pack").c_str()).IsValid());
    EXPECT_FALSE(OpenFileForRead("").IsValid());
    EXPECT_FALSE(OpenFileForRead(nullptr).IsValid());
    // A read-only POSIX open of a directory succeeds, so refusing one takes more than checking
    // that the open worked.
    std::filesystem::create_directory(folder.System("sub"));
    EXPECT_FALSE(OpenFileForRead(folder.Program("sub").c_str()).IsValid());
}

TEST(FileOpen, BackslashPathReachesTheFile) {
    ScratchFolder folder;
    std::filesystem::create_directory(folder.System("d"));
    // The file is created through forward slashes. A backslash is an ordinary file name character
    // on POSIX, so the open below finds the file only if the path is converted first.
    folder.Write("d/f.bin", "hello");
    File file;
    ASSERT_TRUE(file.OpenForRead(folder.Program("d/f.bin").c_str()));
    std::uint64_t size = 0;
    ASSERT_TRUE(file.Size(&size));
    EXPECT_EQ(size, 5u);
}

TEST(FileRead, IsPositionalAndStopsAtTheEnd) {
    ScratchFolder folder;
    folder.Write("f.bin", "0123456789");
    File file(OpenFileForRead(folder.Program("f.bin").c_str()));
    ASSERT_TRUE(file.IsOpen());

    struct Case {
        std::uint64_t offset;
        std::size_t count;
        std::string expected;
    };
    // Interleaved offsets: no read depends on where the one before ended.
    const std::vector<Case> cases = {
        {6, 3, "678"}, {0, 2, "01"}, {8, 10, "89"}, {10, 4, ""}, {1000, 4, ""}, {3, 0, ""}, {0, 10, "0123456789"},
    };
    // Reaching the end is a success with a short count: ten bytes asked for at offset 8 of a
    // ten-byte file give 2, and offsets 10 and 1000 give 0.
    for (const Case& c : cases) {
        std::string buffer(c.count, '\0');
        // Starts at a wrong count: if the read at offset 10 left it alone, four zero bytes would
        // be compared with the empty string and fail.
        std::size_t got = 99;
        EXPECT_TRUE(file.ReadAt(c.offset, buffer.data(), c.count, &got)) << c.offset;
        EXPECT_EQ(buffer.substr(0, got), c.expected) << c.offset;
    }
}

TEST(FileRead, FailsOnAnInvalidHandle) {
    char byte = 0;
    // Starts nonzero to show that a failed read resets the count.
    std::size_t got = 7;
    EXPECT_FALSE(ReadFileAt(kNoFile, 0, &byte, 1, &got));
    EXPECT_EQ(got, 0u);
    std::uint64_t size = 0;
    EXPECT_FALSE(GetFileSize(kNoFile, &size));
    CloseFile(kNoFile);  // harmless
}

TEST(FileWrite, WritesAtOffsetsAndResizes) {
    ScratchFolder folder;
    File file;
    ASSERT_TRUE(file.Open(folder.Program("w.bin").c_str(), FileAccess::ReadWrite, FileOpening::CreateOrTruncate,
                          FileSharing::Exclusive));
    std::size_t done = 0;
    // Writing at 4 first leaves a gap. Bytes 0 and 1 are then filled with "ab", 2 and 3 read as
    // zero, and growing from 6 to 8 bytes adds two more zeros.
    ASSERT_TRUE(file.WriteAt(4, "xy", 2, &done));
    EXPECT_EQ(done, 2u);
    ASSERT_TRUE(file.WriteAt(0, "ab", 2, &done));
    ASSERT_TRUE(SetFileSize(file.Handle(), 8));
    file.Close();
    // The explicit length 8 is needed because the expected string contains zero bytes, where a
    // plain literal would stop.
    EXPECT_EQ(folder.ReadAll("w.bin"), std::string("ab\0\0xy\0\0", 8));
}

TEST(FileOpen, OpeningModesKeepOrEmptyTheFile) {
    ScratchFolder folder;
    folder.Write("keep.bin", "abc");
    folder.Write("trunc.bin", "abc");
    File keep, trunc;
    ASSERT_TRUE(keep.Open(folder.Program("keep.bin").c_str(), FileAccess::Write, FileOpening::OpenOrCreate,
                          FileSharing::ShareRead));
    ASSERT_TRUE(trunc.Open(folder.Program("trunc.bin").c_str(), FileAccess::Write, FileOpening::CreateOrTruncate,
                           FileSharing::ShareRead));
    // ExistingOnly must not create the missing file; the other two modes differ in whether the
    // three old bytes survive.
    EXPECT_FALSE(File().Open(folder.Program("none.bin").c_str(), FileAccess::Read, FileOpening::ExistingOnly,
                             FileSharing::ShareRead));
    std::uint64_t size = 0;
    ASSERT_TRUE(keep.Size(&size));
    EXPECT_EQ(size, 3u);
    ASSERT_TRUE(trunc.Size(&size));
    EXPECT_EQ(size, 0u);
}

// The handles here belong to one process, so the rule has to hold between two opens of the same
// process. POSIX fcntl record locks would not give that, since they belong to the process as a
// whole.
TEST(FileSharingRules, ExclusiveRefusesOthersAndReadersShare) {
    ScratchFolder folder;
    folder.Write("s.bin", "x");
    const std::string path = folder.Program("s.bin");
    File first(OpenFileForRead(path.c_str()));
    File second(OpenFileForRead(path.c_str()));
    ASSERT_TRUE(first.IsOpen());
    EXPECT_TRUE(second.IsOpen());
    EXPECT_FALSE(File().Open(path.c_str(), FileAccess::Read, FileOpening::ExistingOnly, FileSharing::Exclusive));
    // Both readers must go before the exclusive open can succeed, as either one would block it.
    first.Close();
    second.Close();

    File exclusive;
    ASSERT_TRUE(exclusive.Open(path.c_str(), FileAccess::Read, FileOpening::ExistingOnly, FileSharing::Exclusive));
    EXPECT_FALSE(OpenFileForRead(path.c_str()).IsValid());
    exclusive.Close();
    File again(OpenFileForRead(path.c_str()));
    EXPECT_TRUE(again.IsOpen());
}

TEST(FileOwnership, MoveAndReleaseHandOverTheHandle) {
    ScratchFolder folder;
    folder.Write("o.bin", "x");
    File a(OpenFileForRead(folder.Program("o.bin").c_str()));
    const FileHandle handle = a.Handle();
    File b(std::move(a));
    // Looks at the moved-from object on purpose: it must have given the handle up, or two owners
    // would hold the same one.
    EXPECT_FALSE(a.IsOpen());
    EXPECT_EQ(b.Handle(), handle);
    File c;
    c = std::move(b);
    EXPECT_EQ(c.Handle(), handle);
    // After Release the caller owns the handle, which is why it is closed by hand below.
    const FileHandle raw = c.Release();
    EXPECT_FALSE(c.IsOpen());
    std::uint64_t size = 0;
    EXPECT_TRUE(GetFileSize(raw, &size));  // still open after Release
    CloseFile(raw);
}

TEST(Folders, CreationReportsAlreadyExistsDistinctly) {
    ScratchFolder folder;
    folder.Write("file", "x");
    EXPECT_EQ(CreateFolder(folder.Program("new").c_str()), CreateFolderResult::Created);
    EXPECT_EQ(CreateFolder(folder.Program("new").c_str()), CreateFolderResult::AlreadyExists);
    EXPECT_EQ(CreateFolder((folder.Program("new") + "\\").c_str()), CreateFolderResult::AlreadyExists);
    // Only the last folder of a path is made, so a missing parent is a failure.
    EXPECT_EQ(CreateFolder(folder.Program("no/parent").c_str()), CreateFolderResult::Failed);
    // mkdir reports EEXIST for a plain file as well as for a folder, so telling Failed from
    // AlreadyExists requires looking at what is there.
    EXPECT_EQ(CreateFolder(folder.Program("file").c_str()), CreateFolderResult::Failed);
    EXPECT_EQ(CreateFolder(""), CreateFolderResult::Failed);
    EXPECT_TRUE(std::filesystem::is_directory(folder.System("new")));
}

TEST(Files, DeleteRemovesOnlyWhatExists) {
    ScratchFolder folder;
    folder.Write("d.bin", "x");
    EXPECT_TRUE(DeleteFile(folder.Program("d.bin").c_str()));
    EXPECT_FALSE(std::filesystem::exists(folder.System("d.bin")));
    EXPECT_FALSE(DeleteFile(folder.Program("d.bin").c_str()));
    EXPECT_FALSE(DeleteFile(nullptr));
}

}  // namespace
}  // namespace tarvox

namespace tarvox {
namespace {

// Making room for descriptors takes none away: one that sits where the room ends stays open,
// and every descriptor opened afterwards works.
TEST(FileHandles, ReservingRoomLeavesOpenDescriptorsOpen) {
    ScratchFolder folder;
    folder.Write("f.bin", "x");
    const int low = open("/", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(low, 0);
    // A descriptor where a room of 40 from the lowest free one would end.
    const int occupied = fcntl(low, F_DUPFD_CLOEXEC, low + 40);
    ASSERT_GE(occupied, 0);
    // Frees the lowest number again, so that the room is counted from here up to the occupied
    // descriptor.
    close(low);
    // 40 and 41 lie on either side of the occupied number, 0 asks for nothing, and 2 to the 40th
    // is more than an int descriptor can express.
    for (const std::size_t count : {std::size_t{0}, std::size_t{40}, std::size_t{41}, std::size_t{1} << 40}) {
        ReserveFileHandles(count);
        // F_GETFD fails with -1 on a closed descriptor, so this detects one that was closed along
        // the way.
        EXPECT_NE(fcntl(occupied, F_GETFD), -1) << count;
    }
    std::vector<FileHandle> files;
    // Fifty files open at once exceed the 40 numbers below the occupied one, so some handles have
    // to land beyond it.
    for (int i = 0; i < 50; ++i) files.push_back(OpenFileForRead(folder.Program("f.bin").c_str()));
    for (FileHandle file : files) {
        char byte = 0;
        std::size_t got = 0;
        EXPECT_TRUE(ReadFileAt(file, 0, &byte, 1, &got) && got == 1 && byte == 'x');
        CloseFile(file);
    }
    close(occupied);
}

}  // namespace
}  // namespace tarvox
