// The node-record tree of a binary FBX file and its serialisation (version 7200 layout).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarvox::fbx {

// Bytes held in memory of their own: allocated without being zeroed (pages a compressor never
// reaches cost nothing) and shrunk in place once the final size is known.
class FbxByteBlock {
  public:
    FbxByteBlock() = default;
    ~FbxByteBlock() { std::free(data_); }
    FbxByteBlock(const FbxByteBlock&) = delete;
    FbxByteBlock& operator=(const FbxByteBlock&) = delete;
    FbxByteBlock(FbxByteBlock&& other) noexcept : data_(other.data_), size_(other.size_) {
        other.data_ = nullptr;
        other.size_ = 0;
    }
    FbxByteBlock& operator=(FbxByteBlock&& other) noexcept {
        if (this != &other) {
            std::free(data_);
            data_ = other.data_;
            size_ = other.size_;
            other.data_ = nullptr;
            other.size_ = 0;
        }
        return *this;
    }

    // Replaces the block by size unset bytes; false (and empty) when memory runs out.
    bool Allocate(std::size_t size) {
        std::free(data_);
        data_ = size > 0 ? static_cast<unsigned char*>(std::malloc(size)) : nullptr;
        size_ = data_ ? size : 0;
        return data_ != nullptr || size == 0;
    }
    // Keeps the first size bytes (size not above Size()).
    void ShrinkTo(std::size_t size) {
        if (size >= size_) return;
        if (size == 0) {
            std::free(data_);
            data_ = nullptr;
        } else if (void* shrunk = std::realloc(data_, size)) {
            data_ = static_cast<unsigned char*>(shrunk);
        }
        size_ = size;
    }
    unsigned char* data() { return data_; }
    const unsigned char* data() const { return data_; }
    std::size_t size() const { return size_; }

  private:
    unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
};

std::size_t ArrayElementSize(char type);

// A typed array property. The raw little-endian element bytes are either read
// in place (direct, when the scene stores them as the file does) or produced on
// demand by fill (into a buffer of count x element size), so that repacked
// copies of large arrays exist only while they are compressed.
struct FbxArrayPayload {
    char type = 'd';  // 'd' double, 'f' float, 'i' int32, 'l' int64, 'b' bool
    std::uint32_t count = 0;
    const unsigned char* direct = nullptr;
    std::function<void(unsigned char* out)> fill;
    // Set by EncodeArrays: 0 raw, 1 zlib. Raw arrays read in place stay in
    // place (direct), others are held in bytes. A large array compressed in
    // parallel is held as pieces that follow each other in the file, one zlib
    // stream in all.
    std::uint32_t encoding = 0;
    FbxByteBlock bytes;
    std::vector<FbxByteBlock> pieces;

    std::size_t StoredSize() const;
    // Calls out(data, size) for the stored bytes in file order.
    template <class Out>
    void ForEachStoredPiece(Out&& out) const {
        if (direct) {
            out(direct, static_cast<std::size_t>(count) * ArrayElementSize(type));
            return;
        }
        if (pieces.empty()) {
            out(bytes.data(), bytes.size());
            return;
        }
        for (const FbxByteBlock& piece : pieces) out(piece.data(), piece.size());
    }
};

struct FbxRecordProperty {
    char type = 'I';
    std::vector<unsigned char> bytes;  // encoded value after the type code (scalars, strings, raw)
    std::unique_ptr<FbxArrayPayload> array;
};

class FbxRecord {
  public:
    explicit FbxRecord(std::string name) : name_(std::move(name)) {}

    FbxRecord& Add(std::string_view name);
    FbxRecord& Int16(std::int16_t v);
    FbxRecord& Bool(bool v);  // 'C'
    FbxRecord& Int32(std::int32_t v);
    FbxRecord& Int64(std::int64_t v);
    FbxRecord& Float(float v);
    FbxRecord& Double(double v);
    FbxRecord& String(std::string_view v);
    FbxRecord& Raw(const void* data, std::size_t size);
    FbxRecord& Array(std::unique_ptr<FbxArrayPayload> payload);

    // A "P" child of a Properties70 record: name, type, label, flags, then values.
    FbxRecord& P(std::string_view name, std::string_view type, std::string_view label, std::string_view flags);

    const std::string& Name() const { return name_; }
    const std::vector<FbxRecordProperty>& Properties() const { return props_; }
    const std::vector<std::unique_ptr<FbxRecord>>& Children() const { return children_; }
    std::vector<FbxRecordProperty>& MutableProperties() { return props_; }
    std::vector<std::unique_ptr<FbxRecord>>& MutableChildren() { return children_; }

  private:
    FbxRecordProperty& NewProperty(char type);

    std::string name_;
    std::vector<FbxRecordProperty> props_;
    std::vector<std::unique_ptr<FbxRecord>> children_;
};

// Array helpers: an array of count elements whose bytes fill produces.
std::unique_ptr<FbxArrayPayload> MakeArray(char type, std::uint32_t count, std::function<void(unsigned char*)> fill);
std::unique_ptr<FbxArrayPayload> MakeDoubleArray(const std::vector<double>& values);
// Reads count elements of type in place; the memory must outlive the encoding.
std::unique_ptr<FbxArrayPayload> MakeDirectArray(char type, std::uint32_t count, const void* data);
std::unique_ptr<FbxArrayPayload> MakeIntArray(const std::vector<std::int32_t>& values);

// Fills and encodes every array of the tree (compressing large ones at the
// given zlib level, 0 = none, on up to threads threads). False when memory runs out. With
// idleLanesHelp, lanes of the shared pool that have nothing else to do take arrays as well; the
// arrays are still cut as for `threads`, so the bytes do not change.
bool EncodeArrays(std::vector<std::unique_ptr<FbxRecord>>& top, int level, int threads, bool idleLanesHelp = false);

struct FbxFileFrame {
    std::uint32_t version = 7200;
    unsigned char footerId[16] = {};
};

// Receives the file's bytes in order; false stops the serialisation.
using FbxByteSink = std::function<bool(const unsigned char* data, std::size_t size)>;

// Header, the top-level records, the closing null record and the footer.
// False when the file would exceed the 4 GiB the 32-bit offsets address, the
// sink refuses bytes, or memory runs out.
bool SerializeRecords(const std::vector<std::unique_ptr<FbxRecord>>& top, const FbxFileFrame& frame,
                      const FbxByteSink& sink);

// Replaces `size` bytes the sink took already, at offset `at` of the file; false on failure.
using FbxBytePatch = std::function<bool(std::size_t at, const unsigned char* data, std::size_t size)>;

class FbxArrayEncoding;

// The same bytes, laid out while `encoding` compresses the arrays of `top`: each record is
// written once its own arrays are ready, and the end offsets of records that hold arrays are
// patched in once known. False also when the encoding fails.
bool SerializeRecordsWhileEncoding(const std::vector<std::unique_ptr<FbxRecord>>& top, const FbxFileFrame& frame,
                                   const FbxByteSink& sink, const FbxBytePatch& patch, FbxArrayEncoding& encoding);

}  // namespace tarvox::fbx
