/*
 * Serves bytes from memory through the IStream interface: a 32-bit position moves over a buffer
 * that the stream only borrows. Read and Seek share that position, and they take the same lock as
 * the reference count, so a call sees the position the previous one left. Operations that would
 * write, lock or duplicate answer E_NOTIMPL.
 */
#include "foundation/memory_stream.h"

#include <cstring>
#include <new>

namespace tarvox {

CMemoryStream::CMemoryStream(const void* data, std::uint32_t size)
    : size_(size), data_(static_cast<const std::uint8_t*>(data)) {}

// Keeps the pointer that Data() gives at this moment, so the buffer's storage must stay in place
// while the stream is read.
CMemoryStream::CMemoryStream(const ByteBuffer& buffer) : CMemoryStream(buffer.Data(), buffer.Size()) {}

CMemoryStream* CMemoryStream::Create(const void* data, std::uint32_t size) {
    auto* stream = new (std::nothrow) CMemoryStream(data, size);
    if (stream != nullptr) stream->onHeap_ = true;
    return stream;
}

HRESULT CMemoryStream::QueryInterface(const Guid& iid, void** object) {
    return QueryStreamInterface(this, iid, object);
}

std::uint32_t CMemoryStream::AddRef() {
    SpinLockGuard hold(lock_);
    return static_cast<std::uint32_t>(++count_);
}

std::uint32_t CMemoryStream::Release() {
    std::int32_t count;
    {
        // The guard must end before the delete below: lock_ is a member, and unlocking it
        // afterwards would touch freed memory. The local count serves the return value for the
        // same reason.
        SpinLockGuard hold(lock_);
        count = --count_;
    }
    // A local stream is not freed here: its scope ends it.
    if (count == 0 && onHeap_) delete this;
    return static_cast<std::uint32_t>(count);
}

HRESULT CMemoryStream::Read(void* buffer, std::uint32_t count, std::uint32_t* read) {
    SpinLockGuard hold(lock_);
    if (read != nullptr) *read = 0;
    if (count == 0) return E_INVALIDARG;
    if (buffer == nullptr || data_ == nullptr) return STG_E_INVALIDPOINTER;
    if (position_ >= size_) return S_FALSE;
    // The check above keeps position_ below size_, so the subtraction cannot wrap. With size_ 10
    // and position_ 8, a request for 4 copies 2 bytes and still returns S_OK; the next request
    // returns S_FALSE with a read count of 0.
    const std::uint32_t n = count < size_ - position_ ? count : size_ - position_;
    std::memcpy(buffer, data_ + position_, n);
    if (read != nullptr) *read = n;
    position_ += n;
    return S_OK;
}

HRESULT CMemoryStream::Write(const void*, std::uint32_t, std::uint32_t*) { return E_NOTIMPL; }

HRESULT CMemoryStream::Seek(std::int64_t move, std::uint32_t origin, std::uint64_t* position) {
    SpinLockGuard hold(lock_);
    if (position != nullptr) *position = 0;
    const auto bits = static_cast<std::uint64_t>(move);
    // A negative 64-bit move has upper bits set and is refused for every origin. A step back is
    // passed as its 32-bit wrapped value: from position 10, STREAM_SEEK_CUR with 0xFFFFFFFE lands
    // on 8.
    if ((bits >> 32) != 0) return STG_E_INVALIDPARAMETER;
    const auto low = static_cast<std::uint32_t>(bits);
    // 32-bit arithmetic that wraps, as positions are 32-bit.
    switch (origin) {
        case STREAM_SEEK_SET:
            position_ = low;
            break;
        case STREAM_SEEK_CUR:
            position_ += low;
            break;
        case STREAM_SEEK_END:
            position_ = size_ + low;
            break;
        default:
            return STG_E_SEEKERROR;
    }
    if (position != nullptr) *position = position_;
    return S_OK;
}

HRESULT CMemoryStream::SetSize(std::uint64_t) { return E_NOTIMPL; }
HRESULT CMemoryStream::CopyTo(IStream*, std::uint64_t, std::uint64_t*, std::uint64_t*) { return E_NOTIMPL; }
HRESULT CMemoryStream::Commit(std::uint32_t) { return E_NOTIMPL; }
HRESULT CMemoryStream::Revert() { return E_NOTIMPL; }
HRESULT CMemoryStream::LockRegion(std::uint64_t, std::uint64_t, std::uint32_t) { return E_NOTIMPL; }
HRESULT CMemoryStream::UnlockRegion(std::uint64_t, std::uint64_t, std::uint32_t) { return E_NOTIMPL; }

HRESULT CMemoryStream::Stat(StatStg* statistics, std::uint32_t) { return StatReadOnlyStream(statistics, size_); }

HRESULT CMemoryStream::Clone(IStream**) { return E_NOTIMPL; }

std::uint32_t CMemoryStream::Position() const {
    SpinLockGuard hold(lock_);
    return position_;
}

}  // namespace tarvox
