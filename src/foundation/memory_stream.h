// A read-only stream over bytes its creator owns; the XML layer parses pack entries read into
// memory through it. It never frees the bytes.
#pragma once

#include <cstdint>

#include "foundation/byte_buffer.h"
#include "foundation/spin_lock.h"
#include "foundation/stream.h"

namespace tarvox {

class CMemoryStream final : public IStream {
  public:
    // A local stream: it ends with its creator's scope, and every reference taken on it is given
    // back before that (its count never reaches 0 through Release).
    CMemoryStream(const void* data, std::uint32_t size);
    explicit CMemoryStream(const ByteBuffer& buffer);
    ~CMemoryStream() = default;
    CMemoryStream(const CMemoryStream&) = delete;
    CMemoryStream& operator=(const CMemoryStream&) = delete;

    // A stream on the heap with one reference; it frees itself when the last one goes.
    // Null when no memory can be had.
    static CMemoryStream* Create(const void* data, std::uint32_t size);

    HRESULT QueryInterface(const Guid& iid, void** object) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    HRESULT Read(void* buffer, std::uint32_t count, std::uint32_t* read) override;
    HRESULT Write(const void* buffer, std::uint32_t count, std::uint32_t* written) override;
    HRESULT Seek(std::int64_t move, std::uint32_t origin, std::uint64_t* position) override;
    HRESULT SetSize(std::uint64_t size) override;
    HRESULT CopyTo(IStream* target, std::uint64_t count, std::uint64_t* read, std::uint64_t* written) override;
    HRESULT Commit(std::uint32_t flags) override;
    HRESULT Revert() override;
    HRESULT LockRegion(std::uint64_t offset, std::uint64_t count, std::uint32_t type) override;
    HRESULT UnlockRegion(std::uint64_t offset, std::uint64_t count, std::uint32_t type) override;
    HRESULT Stat(StatStg* statistics, std::uint32_t flags) override;
    HRESULT Clone(IStream** copy) override;

    std::uint32_t Position() const;
    std::int32_t RefCount() const { return count_; }

  private:
    std::int32_t count_ = 1;
    std::uint32_t size_;
    std::uint32_t position_ = 0;  // may lie beyond size_
    const std::uint8_t* data_;
    mutable RecursiveSpinLock lock_;
    bool onHeap_ = false;
};

}  // namespace tarvox
