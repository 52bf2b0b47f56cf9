/*
 * Reads a file through a position kept in the stream itself. Create hands out one reference, Open
 * attaches a file, and the Release that drops the last reference closes it and frees the object.
 * Calls that use the open file hold lock_, but Open and Release do not, so neither an Open nor the
 * last Release may overlap other use of the stream. Open marks the stream read-only, which makes
 * Write and SetSize answer with access denied.
 */
#include "foundation/file_stream.h"

#include <cstring>
#include <new>
#include <string>

#include "foundation/folder_path.h"
#include "foundation/utf_convert.h"

namespace tarvox {
namespace {

std::string Narrow(const CStringW& path) { return Utf16ToUtf8(std::u16string_view(path.Text(), path.Length())); }

}  // namespace

// Only the first two characters count: "r+" gives ReadWrite, while "rb" is the same as "r". On
// false, out is left untouched.
bool ParseFileMode(const char* mode, FileMode* out) {
    if (mode == nullptr || out == nullptr) return false;
    // Testing mode[0] first keeps an empty text from being read past its terminator.
    const bool plus = mode[0] != '\0' && mode[1] == '+';
    switch (mode[0]) {
        case 'r':
            *out = {plus ? FileAccess::ReadWrite : FileAccess::Read, FileOpening::ExistingOnly, false};
            return true;
        case 'w':
            *out = {plus ? FileAccess::ReadWrite : FileAccess::Write, FileOpening::CreateOrTruncate, false};
            return true;
        // Existing contents are kept, unlike with 'w'; the true makes OpenWithMode start at the
        // file's current size.
        case 'a':
            *out = {plus ? FileAccess::ReadWrite : FileAccess::Write, FileOpening::OpenOrCreate, true};
            return true;
        default:
            return false;
    }
}

CFileStream* CFileStream::Create() { return new (std::nothrow) CFileStream(); }

// Must run before Open replaces path_ and the flags, because they still describe the file being
// closed here.
void CFileStream::CloseCurrent() {
    if (!file_.IsValid()) return;
    tarvox::CloseFile(file_);
    if (deleteOnClose_ && !readOnly_) DeleteFile(Narrow(path_).c_str());
    file_ = kNoFile;
    position_ = 0;
}

// Sets file_ and position_ only once every step has succeeded, so a failure leaves the stream as
// it was.
bool CFileStream::OpenWithMode(const char* path, const char* mode) {
    FileMode how{};
    if (!ParseFileMode(mode, &how)) return false;
    const FileHandle file = OpenFile(path, how.access, how.opening, FileSharing::Exclusive);
    if (!file.IsValid()) return false;
    std::uint64_t position = 0;
    if (how.atEnd && !GetFileSize(file, &position)) {
        // file_ does not hold the new handle yet, so nothing else would close it.
        tarvox::CloseFile(file);
        return false;
    }
    file_ = file;
    position_ = position;
    return true;
}

bool CFileStream::Open(const char16_t* path) {
    // Closing comes before the null check, so even a null path detaches the old file.
    CloseCurrent();
    if (path == nullptr) return false;
    path_.Assign(path);
    readOnly_ = true;
    deleteOnClose_ = false;
    const std::string narrow = Narrow(path_);
    // The folders are made even though "r" needs an existing file, so a failed Open can leave new
    // folders behind.
    if (!CreateFoldersAlongPath(narrow.c_str())) return false;
    return OpenWithMode(narrow.c_str(), "r");
}

HRESULT CFileStream::QueryInterface(const Guid& iid, void** object) { return QueryStreamInterface(this, iid, object); }

std::uint32_t CFileStream::AddRef() { return static_cast<std::uint32_t>(++count_); }

std::uint32_t CFileStream::Release() {
    // The count is kept in a local because no member may be touched after the delete below.
    const std::int32_t count = --count_;
    if (count == 0) {
        CloseCurrent();
        delete this;
    }
    return static_cast<std::uint32_t>(count);
}

HRESULT CFileStream::Read(void* buffer, std::uint32_t count, std::uint32_t* read) {
    std::lock_guard hold(lock_);
    if (read != nullptr) *read = 0;
    if (!file_.IsValid()) return STG_E_INVALIDHANDLE;
    if (buffer == nullptr) return STG_E_INVALIDPOINTER;
    if (count == 0) return E_INVALIDARG;
    std::size_t got = 0;
    // A failed read counts as zero bytes, so the caller gets S_FALSE just as at the end of the
    // file.
    if (!ReadFileAt(file_, position_, buffer, count, &got)) got = 0;
    position_ += got;
    if (read != nullptr) *read = static_cast<std::uint32_t>(got);
    // A short read is still S_OK; the caller learns the real length only from *read.
    return got > 0 ? S_OK : S_FALSE;
}

HRESULT CFileStream::Write(const void* buffer, std::uint32_t count, std::uint32_t* written) {
    std::lock_guard hold(lock_);
    if (written != nullptr) *written = 0;
    if (!file_.IsValid()) return STG_E_INVALIDHANDLE;
    if (readOnly_) return STG_E_ACCESSDENIED;
    std::size_t done = 0;
    const bool ok = WriteFileAt(file_, position_, buffer, count, &done);
    // Moves past whatever was written, even when the write as a whole failed.
    position_ += done;
    if (written != nullptr) *written = static_cast<std::uint32_t>(done);
    return ok ? S_OK : STG_E_ACCESSDENIED;
}

HRESULT CFileStream::Seek(std::int64_t move, std::uint32_t origin, std::uint64_t* position) {
    std::lock_guard hold(lock_);
    if (position != nullptr) *position = 0;
    if (!file_.IsValid()) return STG_E_INVALIDHANDLE;
    const auto bits = static_cast<std::uint64_t>(move);
    // Only moves from 0 to 4294967295 pass. A negative move has its upper bits set, so going back
    // means seeking from the start.
    if ((bits >> 32) != 0) return STG_E_INVALIDFUNCTION;
    if (origin > STREAM_SEEK_END) return E_INVALIDARG;
    std::uint64_t base = 0;
    bool moved = true;
    if (origin == STREAM_SEEK_CUR) base = position_;
    if (origin == STREAM_SEEK_END) moved = GetFileSize(file_, &base);
    if (moved) position_ = base + (bits & 0xFFFFFFFFu);
    // When the file size cannot be had, position_ stays put and the caller gets all ones with
    // S_OK.
    if (position != nullptr) *position = moved ? position_ : ~std::uint64_t{0};
    return S_OK;
}

HRESULT CFileStream::SetSize(std::uint64_t size) {
    std::lock_guard hold(lock_);
    if (!file_.IsValid()) return STG_E_INVALIDHANDLE;
    if (readOnly_) return STG_E_ACCESSDENIED;
    return SetFileSize(file_, size) ? S_OK : STG_E_ACCESSDENIED;
}

HRESULT CFileStream::CopyTo(IStream*, std::uint64_t, std::uint64_t*, std::uint64_t*) {
    return STG_E_UNIMPLEMENTEDFUNCTION;
}
HRESULT CFileStream::Commit(std::uint32_t) { return STG_E_UNIMPLEMENTEDFUNCTION; }
HRESULT CFileStream::Revert() { return STG_E_UNIMPLEMENTEDFUNCTION; }
HRESULT CFileStream::LockRegion(std::uint64_t, std::uint64_t, std::uint32_t) { return STG_E_UNIMPLEMENTEDFUNCTION; }
HRESULT CFileStream::UnlockRegion(std::uint64_t, std::uint64_t, std::uint32_t) { return STG_E_UNIMPLEMENTEDFUNCTION; }
HRESULT CFileStream::Clone(IStream**) { return STG_E_UNIMPLEMENTEDFUNCTION; }

HRESULT CFileStream::Stat(StatStg* statistics, std::uint32_t flags) {
    std::lock_guard hold(lock_);
    if (!file_.IsValid()) return STG_E_INVALIDHANDLE;
    if (statistics == nullptr) return STG_E_INVALIDPOINTER;
    std::memset(statistics, 0, sizeof(*statistics));
    std::uint64_t size = 0;
    statistics->size = GetFileSize(file_, &size) ? size : ~std::uint64_t{0};
    statistics->mode = readOnly_ ? STGM_READ : STGM_READWRITE;
    if (flags == STATFLAG_DEFAULT) {
        // Counts the terminator: a path of 5 units takes (5 + 1) * 2 = 12 bytes.
        const std::size_t bytes = (std::size_t{path_.Length()} + 1) * sizeof(char16_t);
        auto* name = static_cast<char16_t*>(TaskMemAlloc(bytes));
        if (name != nullptr) std::memcpy(name, path_.Text(), bytes);
        // The caller owns the name and frees it with TaskMemFree. It is null when memory ran out,
        // and the call still succeeds.
        statistics->name = name;
    }
    statistics->type = STGTY_STREAM;
    return S_OK;
}

// Gives null instead of throwing; blocks must go back through TaskMemFree, which uses the matching
// delete.
void* TaskMemAlloc(std::size_t size) { return ::operator new(size, std::nothrow); }
void TaskMemFree(void* block) { ::operator delete(block); }

}  // namespace tarvox
