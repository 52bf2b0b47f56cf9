// A read-only stream over a stretch of an open file (a pack entry): the XML layer can parse an
// entry straight from its pack, a chunk at a time, without its bytes being read into memory
// first. The file stays open for as long as the stream is used.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "foundation/stream.h"
#include "platform/file.h"

namespace tarvox {

class CFileRegionStream final : public IStream {
  public:
    // A local stream, as a CMemoryStream made on the stack: its scope ends it. The caller has
    // checked that the stretch lies within the file.
    CFileRegionStream(FileHandle file, std::uint64_t offset, std::uint32_t size);
    ~CFileRegionStream() = default;
    CFileRegionStream(const CFileRegionStream&) = delete;
    CFileRegionStream& operator=(const CFileRegionStream&) = delete;

    // A read of the file failed or came short: the stream then ends early.
    bool ReadFailed() const { return failed_.load(); }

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

  private:
    FileHandle file_;
    std::uint64_t offset_;
    std::uint32_t size_;
    std::uint32_t position_ = 0;  // under lock_
    std::atomic<std::int32_t> count_{1};
    std::atomic<bool> failed_{false};
    std::mutex lock_;
};

}  // namespace tarvox
