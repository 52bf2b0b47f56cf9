/*
 * Serves reads and seeks over size_ bytes of a file starting at offset_, using a handle it neither
 * opens nor closes. Read and Seek share position_, which counts from the start of the stretch, and
 * both hold lock_ while using it. A failed or short file read sets failed_, after which Read
 * answers as at the end; ReadFailed tells the two apart. Calls that would change the data are
 * refused.
 */
#include "foundation/file_region_stream.h"

namespace tarvox {

CFileRegionStream::CFileRegionStream(FileHandle file, std::uint64_t offset, std::uint32_t size)
    : file_(file), offset_(offset), size_(size) {}

HRESULT CFileRegionStream::QueryInterface(const Guid& iid, void** object) {
    return QueryStreamInterface(this, iid, object);
}

std::uint32_t CFileRegionStream::AddRef() { return static_cast<std::uint32_t>(++count_); }

// A local stream is not freed here: its scope ends it.
std::uint32_t CFileRegionStream::Release() { return static_cast<std::uint32_t>(--count_); }

HRESULT CFileRegionStream::Read(void* buffer, std::uint32_t count, std::uint32_t* read) {
    const std::lock_guard<std::mutex> hold(lock_);
    if (read != nullptr) *read = 0;
    if (count == 0) return E_INVALIDARG;
    if (buffer == nullptr) return STG_E_INVALIDPOINTER;
    // failed_ is never cleared, so seeking back after a bad read does not make the stream readable
    // again.
    if (position_ >= size_ || failed_.load()) return S_FALSE;
    // The check above keeps the subtraction from wrapping. With size_ 100 and position_ 90, a
    // request for 16 bytes becomes 10.
    const std::uint32_t wanted = count < size_ - position_ ? count : size_ - position_;
    std::size_t got = 0;
    // On failure position_ and the reported count stay as they were, even if some bytes reached
    // the buffer.
    if (!ReadFileAt(file_, offset_ + position_, buffer, wanted, &got) || got != wanted) {
        failed_.store(true);
        return S_FALSE;
    }
    position_ += wanted;
    if (read != nullptr) *read = wanted;
    return S_OK;
}

HRESULT CFileRegionStream::Write(const void*, std::uint32_t, std::uint32_t* written) {
    if (written != nullptr) *written = 0;
    return STG_E_ACCESSDENIED;
}

HRESULT CFileRegionStream::Seek(std::int64_t move, std::uint32_t origin, std::uint64_t* position) {
    const std::lock_guard<std::mutex> hold(lock_);
    // A refused seek thus still reports the unchanged position.
    if (position != nullptr) *position = position_;
    std::int64_t base = 0;
    switch (origin) {
        case STREAM_SEEK_SET:
            break;
        case STREAM_SEEK_CUR:
            base = position_;
            break;
        case STREAM_SEEK_END:
            base = size_;
            break;
        default:
            return STG_E_INVALIDFUNCTION;
    }
    // Positions stay within the stretch and its end.
    if ((move < 0 && -move > base) || (move > 0 && move > std::int64_t{size_} - base)) return STG_E_SEEKERROR;
    // With size_ 100, a move of -10 from the end gives 90. Position 100 is allowed too, and the
    // next Read there returns S_FALSE.
    position_ = static_cast<std::uint32_t>(base + move);
    if (position != nullptr) *position = position_;
    return S_OK;
}

HRESULT CFileRegionStream::SetSize(std::uint64_t) { return STG_E_ACCESSDENIED; }
HRESULT CFileRegionStream::CopyTo(IStream*, std::uint64_t, std::uint64_t*, std::uint64_t*) { return E_NOTIMPL; }
HRESULT CFileRegionStream::Commit(std::uint32_t) { return E_NOTIMPL; }
HRESULT CFileRegionStream::Revert() { return E_NOTIMPL; }
HRESULT CFileRegionStream::LockRegion(std::uint64_t, std::uint64_t, std::uint32_t) { return E_NOTIMPL; }
HRESULT CFileRegionStream::UnlockRegion(std::uint64_t, std::uint64_t, std::uint32_t) { return E_NOTIMPL; }

HRESULT CFileRegionStream::Stat(StatStg* statistics, std::uint32_t) { return StatReadOnlyStream(statistics, size_); }

HRESULT CFileRegionStream::Clone(IStream**) { return E_NOTIMPL; }

}  // namespace tarvox
