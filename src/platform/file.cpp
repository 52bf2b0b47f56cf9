/*
 * Wraps POSIX descriptors for files and folders. Opening goes through OpenWithReason, which
 * converts the path, opens it, refuses folders and takes the sharing lock before handing out a
 * handle. Reads and writes pass explicit offsets, so they neither use nor move the descriptor's
 * own position. A plain FileHandle must be closed by its holder, while File owns one handle and
 * gives it up through Release or a move.
 */
#include "platform/file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvox {
namespace {

// One system read or write moves at most this much, so counts never exceed what the
// calls accept.
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

bool IsEmpty(const char* path) { return path == nullptr || path[0] == '\0'; }

int OpenFlags(FileAccess access, FileOpening opening) {
    // Close-on-exec keeps descriptors from leaking into programs this process starts.
    int flags = O_CLOEXEC;
    switch (access) {
        case FileAccess::Read:
            flags |= O_RDONLY;
            break;
        case FileAccess::Write:
            flags |= O_WRONLY;
            break;
        case FileAccess::ReadWrite:
            flags |= O_RDWR;
            break;
    }
    switch (opening) {
        case FileOpening::ExistingOnly:
            break;
        case FileOpening::CreateOrTruncate:
            flags |= O_CREAT | O_TRUNC;
            break;
        case FileOpening::OpenOrCreate:
            flags |= O_CREAT;
            break;
    }
    return flags;
}

// Sharing is enforced with whole-file locks among the openers that ask for them; a file system
// without such locks opens without them.
bool TakeSharingLock(int fd, FileSharing sharing) {
    // LOCK_NB makes a conflicting lock fail at once instead of waiting. The lock belongs to this
    // open of the file, so it lasts until the descriptor is closed, and a second open in the same
    // process can conflict with it too.
    const int operation = (sharing == FileSharing::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    while (flock(fd, operation) != 0) {
        if (errno == EINTR) continue;
        // Only EWOULDBLOCK means a conflicting lock is held; other errors let the open go ahead.
        return errno != EWOULDBLOCK;
    }
    return true;
}

}  // namespace

std::string ToSystemPath(std::string_view path) {
    std::string out(path);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

std::string FromSystemPath(std::string_view path) {
    std::string out(path);
    std::replace(out.begin(), out.end(), '/', '\\');
    return out;
}

namespace {

// On failure returns kNoFile and, when `error` is given, fills in the reason. The flag stored
// first is true when there is no name or the path does not exist, and false for other failures.
FileHandle OpenWithReason(const char* path, FileAccess access, FileOpening opening, FileSharing sharing,
                          FileOpenError* error) {
    if (IsEmpty(path)) {
        if (error) *error = {true, "no file name"};
        return kNoFile;
    }
    const std::string systemPath = ToSystemPath(path);
    int fd;
    do {
        // The mode applies only when the file is created, and the process umask can narrow it
        // further.
        fd = open(systemPath.c_str(), OpenFlags(access, opening), 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // ENOTDIR counts as not found as well: part of the path is a file where a folder is
        // needed.
        if (error) *error = {errno == ENOENT || errno == ENOTDIR, std::strerror(errno)};
        return kNoFile;
    }

    struct stat info {};
    const char* refused = nullptr;
    if (fstat(fd, &info) != 0) {
        refused = std::strerror(errno);
    } else if (S_ISDIR(info.st_mode)) {
        // Opening a folder for reading succeeds on POSIX systems, so it has to be refused here.
        refused = "it is a folder";
    } else if (!TakeSharingLock(fd, sharing)) {
        refused = "another program holds it locked";
    }
    if (refused != nullptr) {
        if (error) *error = {false, refused};
        close(fd);
        return kNoFile;
    }
    return FileHandle{fd};
}

}  // namespace

FileHandle OpenFile(const char* path, FileAccess access, FileOpening opening, FileSharing sharing) {
    return OpenWithReason(path, access, opening, sharing, nullptr);
}

FileHandle OpenFileForRead(const char* path) {
    return OpenFile(path, FileAccess::Read, FileOpening::ExistingOnly, FileSharing::ShareRead);
}

FileHandle OpenFileForRead(const char* path, FileOpenError& error) {
    // Cleared first, so a reason left from an earlier call does not outlast a successful open.
    error = {};
    return OpenWithReason(path, FileAccess::Read, FileOpening::ExistingOnly, FileSharing::ShareRead, &error);
}

// Raises the soft descriptor limit to the hard one, which needs no privilege. It is tried once per
// process, and a failure leaves the old limit in place.
void RaiseOpenFileLimit() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct rlimit limit {};
        if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    });
}

void ReserveFileHandles(std::size_t count) {
    if (count == 0) return;
    // The lowest free descriptor shows where new ones will go; a duplicate far above it makes
    // the table grow to cover everything in between.
    const int low = open("/", O_RDONLY | O_CLOEXEC | O_DIRECTORY);
    if (low < 0) return;
    struct rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        const std::uint64_t want = static_cast<std::uint64_t>(low) + count;
        // The soft limit may be unlimited, so INT_MAX keeps the value within a descriptor's range.
        const std::uint64_t cap = std::min<std::uint64_t>(limit.rlim_cur, INT_MAX);
        if (cap > 0) {
            // Descriptors must stay below the limit. With low 5 and count 1000, the target is 1005
            // under a limit of 1024, but 255 under a limit of 256.
            const int high = static_cast<int>(std::min<std::uint64_t>(want, cap - 1));
            // F_DUPFD_CLOEXEC takes the lowest free descriptor at or above `high`, so one already
            // in use is never replaced. The copy can be closed at once, since only the table's
            // growth matters.
            const int copy = high > low ? fcntl(low, F_DUPFD_CLOEXEC, high) : -1;
            if (copy >= 0) close(copy);
        }
    }
    close(low);
}

// Reaching the end of the file is not a failure: the result is true with fewer bytes than asked,
// so callers needing all of them must compare `bytesRead`. After an error it holds what arrived
// before it.
bool ReadFileAt(FileHandle file, std::uint64_t offset, void* buffer, std::size_t count, std::size_t* bytesRead) {
    std::size_t done = 0;
    if (bytesRead != nullptr) *bytesRead = 0;
    if (!file.IsValid() || (buffer == nullptr && count != 0)) return false;
    auto* out = static_cast<unsigned char*>(buffer);
    bool ok = true;
    while (done < count) {
        const std::uint64_t at = offset + done;
        if (at > static_cast<std::uint64_t>(LLONG_MAX)) break;  // nothing lies beyond
        const std::size_t chunk = std::min(count - done, kMaxTransfer);
        // pread may return less than asked, so the loop goes on from `done` until the count is
        // met, the file ends or an error comes.
        const ssize_t n = pread(file.fd, out + done, chunk, static_cast<off_t>(at));
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        if (n == 0) break;  // end of file
        done += static_cast<std::size_t>(n);
    }
    if (bytesRead != nullptr) *bytesRead = done;
    return ok;
}

bool WriteFileAt(FileHandle file, std::uint64_t offset, const void* buffer, std::size_t count,
                 std::size_t* bytesWritten) {
    std::size_t done = 0;
    if (bytesWritten != nullptr) *bytesWritten = 0;
    if (!file.IsValid() || (buffer == nullptr && count != 0)) return false;
    const auto* in = static_cast<const unsigned char*>(buffer);
    bool ok = true;
    while (done < count) {
        const std::uint64_t at = offset + done;
        // Unlike a read, a write past the largest offset fails, because its bytes would have
        // nowhere to go.
        if (at > static_cast<std::uint64_t>(LLONG_MAX)) {
            ok = false;
            break;
        }
        const std::size_t chunk = std::min(count - done, kMaxTransfer);
        const ssize_t n = pwrite(file.fd, in + done, chunk, static_cast<off_t>(at));
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        // No progress counts as failure; otherwise the loop could spin forever.
        if (n == 0) {
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (bytesWritten != nullptr) *bytesWritten = done;
    return ok;
}

bool GetFileSize(FileHandle file, std::uint64_t* size) {
    if (!file.IsValid() || size == nullptr) return false;
    struct stat info {};
    if (fstat(file.fd, &info) != 0 || info.st_size < 0) return false;
    *size = static_cast<std::uint64_t>(info.st_size);
    return true;
}

bool SetFileSize(FileHandle file, std::uint64_t size) {
    if (!file.IsValid() || size > static_cast<std::uint64_t>(LLONG_MAX)) return false;
    // Shrinking discards the tail, and growing adds bytes that read as zero.
    while (ftruncate(file.fd, static_cast<off_t>(size)) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

void CloseFile(FileHandle file) {
    if (file.IsValid()) close(file.fd);
}

CreateFolderResult CreateFolder(const char* path) {
    if (IsEmpty(path)) return CreateFolderResult::Failed;
    const std::string systemPath = ToSystemPath(path);
    if (mkdir(systemPath.c_str(), 0755) == 0) return CreateFolderResult::Created;
    // Trying mkdir first and examining EEXIST afterwards leaves no gap between a check and the
    // creation. Missing parent folders are not created, so they end up as Failed.
    if (errno != EEXIST) return CreateFolderResult::Failed;
    // Only an existing folder counts; a file of that name is a failure.
    struct stat info {};
    if (stat(systemPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        return CreateFolderResult::AlreadyExists;
    }
    return CreateFolderResult::Failed;
}

bool DeleteFile(const char* path) {
    if (IsEmpty(path)) return false;
    const std::string systemPath = ToSystemPath(path);
    return unlink(systemPath.c_str()) == 0;
}

// Closes the handle held so far before taking the other's, which is left empty. The self check
// keeps a self-move from closing its own file.
File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = other.Release();
    }
    return *this;
}

bool File::Open(const char* path, FileAccess access, FileOpening opening, FileSharing sharing) {
    // The old file is closed even if the new open then fails, leaving the object empty.
    Close();
    handle_ = OpenFile(path, access, opening, sharing);
    return handle_.IsValid();
}

bool File::OpenForRead(const char* path) {
    Close();
    handle_ = OpenFileForRead(path);
    return handle_.IsValid();
}

void File::Close() {
    CloseFile(handle_);
    // Resetting the handle makes a second Close harmless, where closing the same number again
    // could hit a descriptor reused elsewhere.
    handle_ = kNoFile;
}

// Hands ownership to the caller, who must now close the handle; this object no longer will.
FileHandle File::Release() {
    const FileHandle handle = handle_;
    handle_ = kNoFile;
    return handle;
}

}  // namespace tarvox
