// The byte-stream interface the XML parser reads from, in the layout and with the result codes
// of the platform's component interfaces: IUnknown, ISequentialStream and IStream with their
// fourteen operations in the platform's order.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarvox {

using HRESULT = std::int32_t;

inline constexpr HRESULT S_OK = 0;
// Positive, so Succeeded() accepts it as well; a caller that must tell it from S_OK has to compare
// the value itself.
inline constexpr HRESULT S_FALSE = 1;
// Failure codes have the top bit set and exceed the range of HRESULT as unsigned literals; the
// cast keeps the bits and makes them negative, so 0x80004001 becomes -2147467263.
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT STG_E_INVALIDFUNCTION = static_cast<HRESULT>(0x80030001u);
inline constexpr HRESULT STG_E_ACCESSDENIED = static_cast<HRESULT>(0x80030005u);
inline constexpr HRESULT STG_E_INVALIDHANDLE = static_cast<HRESULT>(0x80030006u);
inline constexpr HRESULT STG_E_INVALIDPOINTER = static_cast<HRESULT>(0x80030009u);
inline constexpr HRESULT STG_E_SEEKERROR = static_cast<HRESULT>(0x80030019u);
inline constexpr HRESULT STG_E_INVALIDPARAMETER = static_cast<HRESULT>(0x80030057u);
inline constexpr HRESULT STG_E_UNIMPLEMENTEDFUNCTION = static_cast<HRESULT>(0x800300FEu);

// Looks at the sign alone: 0 and 1 pass, while the codes from 0x80000000 up are negative and fail.
constexpr bool Succeeded(HRESULT result) { return result >= 0; }

struct Guid {
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    std::uint8_t data4[8];

    friend bool operator==(const Guid&, const Guid&) = default;
};

inline constexpr Guid IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr Guid IID_ISequentialStream{
    0x0C733A30, 0x2A1C, 0x11CE, {0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x07, 0x7D}};
inline constexpr Guid IID_IStream{0x0000000C, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// Seek origins.
inline constexpr std::uint32_t STREAM_SEEK_SET = 0;
inline constexpr std::uint32_t STREAM_SEEK_CUR = 1;
inline constexpr std::uint32_t STREAM_SEEK_END = 2;

// Stat flags: the default asks for the name.
inline constexpr std::uint32_t STATFLAG_DEFAULT = 0;
// Spares the caller the name, and with it the TaskMemFree that a returned name calls for.
inline constexpr std::uint32_t STATFLAG_NONAME = 1;

inline constexpr std::uint32_t STGTY_STREAM = 2;
inline constexpr std::uint32_t STGM_READ = 0;
inline constexpr std::uint32_t STGM_READWRITE = 2;

struct FileTime {
    std::uint32_t low;
    std::uint32_t high;
};

struct StatStg {
    char16_t* name;  // from TaskMemAlloc; the caller frees it with TaskMemFree
    std::uint32_t type;
    std::uint64_t size;
    FileTime modified;
    FileTime created;
    FileTime accessed;
    std::uint32_t mode;
    std::uint32_t locksSupported;
    Guid classId;
    std::uint32_t stateBits;
    std::uint32_t reserved;
};

class IStream;

// QueryInterface of a stream that is nothing but a stream: itself, with a reference added, for
// IStream and IUnknown.
HRESULT QueryStreamInterface(IStream* stream, const Guid& iid, void** object);
// Stat of a read-only stream of `size` bytes, without a name.
HRESULT StatReadOnlyStream(StatStg* statistics, std::uint64_t size);

// The allocator for memory a stream hands to its caller (the Stat name).
void* TaskMemAlloc(std::size_t size);
void TaskMemFree(void* block);

class IUnknown {
  public:
    virtual HRESULT QueryInterface(const Guid& iid, void** object) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

  protected:
    ~IUnknown() = default;
};

class ISequentialStream : public IUnknown {
  public:
    virtual HRESULT Read(void* buffer, std::uint32_t count, std::uint32_t* read) = 0;
    virtual HRESULT Write(const void* buffer, std::uint32_t count, std::uint32_t* written) = 0;

  protected:
    ~ISequentialStream() = default;
};

class IStream : public ISequentialStream {
  public:
    virtual HRESULT Seek(std::int64_t move, std::uint32_t origin, std::uint64_t* position) = 0;
    virtual HRESULT SetSize(std::uint64_t size) = 0;
    virtual HRESULT CopyTo(IStream* target, std::uint64_t count, std::uint64_t* read, std::uint64_t* written) = 0;
    virtual HRESULT Commit(std::uint32_t flags) = 0;
    virtual HRESULT Revert() = 0;
    virtual HRESULT LockRegion(std::uint64_t offset, std::uint64_t count, std::uint32_t type) = 0;
    virtual HRESULT UnlockRegion(std::uint64_t offset, std::uint64_t count, std::uint32_t type) = 0;
    virtual HRESULT Stat(StatStg* statistics, std::uint32_t flags) = 0;
    virtual HRESULT Clone(IStream** copy) = 0;

  protected:
    ~IStream() = default;
};

}  // namespace tarvox
