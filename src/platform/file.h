// Files as the rest of the program sees them: paths arrive backslash-normalised and are turned
// into the system's '/' form only here. Reads are positional, so several readers of one handle
// never disturb each other through a shared file position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarvox {

// A plain, copyable handle; `File` below owns one.
struct FileHandle {
    int fd = -1;

    bool IsValid() const { return fd >= 0; }
    friend bool operator==(FileHandle, FileHandle) = default;
};

inline constexpr FileHandle kNoFile{};

enum class FileAccess : std::uint8_t { Read, Write, ReadWrite };

enum class FileOpening : std::uint8_t {
    ExistingOnly,      // fails when the file is missing
    CreateOrTruncate,  // a missing file is created, an existing one emptied
    OpenOrCreate,      // a missing file is created, an existing one kept
};

enum class FileSharing : std::uint8_t {
    ShareRead,  // other readers may hold the file too
    Exclusive,  // other openers are refused while this handle holds the file
};

// Opens `path` (UTF-8, backslashes as separators). kNoFile on failure or a null/empty path.
FileHandle OpenFile(const char* path, FileAccess access, FileOpening opening, FileSharing sharing);

// Read access, existing files only, shared for reading: how packs are opened.
FileHandle OpenFileForRead(const char* path);

// Why an open failed: a file that is not there differs from one that is there and cannot be
// opened (no permission, out of descriptors, a folder of that name, an I/O error).
struct FileOpenError {
    bool missing = false;  // nothing of that name exists
    std::string reason;    // the system's words for why not, e.g. "Permission denied"
};
// As above; on failure `error` says why.
FileHandle OpenFileForRead(const char* path, FileOpenError& error);

// Raises the process's soft limit of open files to its hard limit, so that a title of a thousand
// packs, all kept open, fits under the usual defaults. Once per process; later calls do nothing.
void RaiseOpenFileLimit();

// Makes room at once in the process's table of open files for `count` more. The table grows by
// doublings, and while other threads run each doubling waits for every core to pass through the
// scheduler, which costs milliseconds; opening many files from several threads would otherwise
// pay that several times. Best effort: nothing is reported.
void ReserveFileHandles(std::size_t count);

// Reads up to `count` bytes at `offset` without moving any file position. Stops early only at
// the end of the file. `*bytesRead` (when given) receives what was read, also on failure.
// False on an invalid handle or a read error.
bool ReadFileAt(FileHandle file, std::uint64_t offset, void* buffer, std::size_t count, std::size_t* bytesRead);

// Writes `count` bytes at `offset`; `*bytesWritten` as for ReadFileAt.
bool WriteFileAt(FileHandle file, std::uint64_t offset, const void* buffer, std::size_t count,
                 std::size_t* bytesWritten);

bool GetFileSize(FileHandle file, std::uint64_t* size);

// Cuts or extends the file to `size` bytes.
bool SetFileSize(FileHandle file, std::uint64_t size);

// Closing kNoFile does nothing.
void CloseFile(FileHandle file);

// The distinct "already exists" outcome is what lets a caller walk a path creating each folder.
enum class CreateFolderResult : std::uint8_t { Created, AlreadyExists, Failed };

// The system's own code for "already exists"; folder creation reports it as AlreadyExists.
inline constexpr std::uint32_t kErrorAlreadyExists = 183;

CreateFolderResult CreateFolder(const char* path);

bool DeleteFile(const char* path);

// The system form of a program path ('\\' becomes '/') and back.
std::string ToSystemPath(std::string_view path);
std::string FromSystemPath(std::string_view path);

// Owns one handle and closes it on destruction.
class File {
  public:
    File() = default;
    explicit File(FileHandle handle) : handle_(handle) {}
    ~File() { Close(); }

    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& other) noexcept : handle_(other.Release()) {}
    File& operator=(File&& other) noexcept;

    bool Open(const char* path, FileAccess access, FileOpening opening, FileSharing sharing);
    bool OpenForRead(const char* path);
    void Close();

    bool IsOpen() const { return handle_.IsValid(); }
    FileHandle Handle() const { return handle_; }
    // Gives up ownership without closing.
    FileHandle Release();

    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t count, std::size_t* bytesRead) const {
        return ReadFileAt(handle_, offset, buffer, count, bytesRead);
    }
    bool WriteAt(std::uint64_t offset, const void* buffer, std::size_t count, std::size_t* bytesWritten) const {
        return WriteFileAt(handle_, offset, buffer, count, bytesWritten);
    }
    bool Size(std::uint64_t* size) const { return GetFileSize(handle_, size); }

  private:
    FileHandle handle_{};
};

}  // namespace tarvox
