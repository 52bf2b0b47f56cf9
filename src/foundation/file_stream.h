// A stream over a file; the XML layer's file loading reads through it. The program opens file
// streams only for reading, so writing and resizing are refused.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "foundation/small_string.h"
#include "foundation/stream.h"
#include "platform/file.h"

namespace tarvox {

// How a mode text in the manner of the C library's fopen opens a file: r, w or a selects the
// access and the opening, a second character + adds the other access.
struct FileMode {
    FileAccess access;
    FileOpening opening;
    bool atEnd;  // the position starts at the end of the file
};
// False for an empty mode or any other first character.
bool ParseFileMode(const char* mode, FileMode* out);

class CFileStream final : public IStream {
  public:
    // A stream with one reference and no file. Null when no memory can be had.
    static CFileStream* Create();

    // Closes what is open, creates the folders along the path and opens the file for reading
    // (existing files only, no sharing). A failed Open leaves the stream without a file.
    bool Open(const char16_t* path);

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

    bool IsOpen() const { return file_.IsValid(); }

  private:
    CFileStream() = default;
    ~CFileStream() = default;
    CFileStream(const CFileStream&) = delete;
    CFileStream& operator=(const CFileStream&) = delete;

    bool OpenWithMode(const char* path, const char* mode);
    void CloseCurrent();

    std::atomic<std::int32_t> count_{1};
    FileHandle file_{};
    std::uint64_t position_ = 0;  // the stream's own file position; reads are positional
    CStringW path_;
    bool readOnly_ = true;
    bool deleteOnClose_ = false;
    std::recursive_mutex lock_;
};

}  // namespace tarvox
