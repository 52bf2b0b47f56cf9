/*
 * Builds a tree of named records with typed properties and lays it out as the bytes of a binary
 * FBX file. The builder calls append each value in its file form at once, while arrays stay
 * payloads whose stored bytes are walked only for sizing and writing. Every record begins with the
 * offset of its end. SerializeRecords measures the tree to know those offsets beforehand, so its
 * arrays must be encoded already; SerializeRecordsWhileEncoding writes as arrays become ready and
 * fills in missing offsets afterwards. Both send their bytes through one SinkWriter, which tracks
 * the file position.
 */
#include "fbx/fbx_record.h"

#include <limits>

#include "fbx/fbx_array_encoding.h"
#include "fbx/fbx_bytes.h"

namespace tarvox::fbx {

// Bytes per element as stored raw. The default covers 'b', one byte per bool, and also any code
// not listed.
std::size_t ArrayElementSize(char type) {
    switch (type) {
        case 'd':
        case 'l':
            return 8;
        case 'f':
        case 'i':
            return 4;
        default:
            return 1;
    }
}

// Sums the same walk that WriteProperty uses for output, so the size announced and the bytes
// written agree. A payload that has only its fill function counts as 0 until it is encoded.
std::size_t FbxArrayPayload::StoredSize() const {
    std::size_t size = 0;
    ForEachStoredPiece([&size](const unsigned char*, std::size_t n) { size += n; });
    return size;
}

// Returns the new child, not this record, so chained calls continue on the child. The child is
// allocated separately, so the reference stays valid when more siblings are added.
FbxRecord& FbxRecord::Add(std::string_view name) {
    children_.push_back(std::make_unique<FbxRecord>(std::string(name)));
    return *children_.back();
}

// The reference holds only until the next property is added, since the vector may then move its
// elements.
FbxRecordProperty& FbxRecord::NewProperty(char type) {
    props_.emplace_back();
    props_.back().type = type;
    return props_.back();
}

FbxRecord& FbxRecord::Int16(std::int16_t v) {
    AppendLE(NewProperty('Y').bytes, v);
    return *this;
}

// Stored as one byte, 1 or 0.
FbxRecord& FbxRecord::Bool(bool v) {
    NewProperty('C').bytes.push_back(v ? 1 : 0);
    return *this;
}

FbxRecord& FbxRecord::Int32(std::int32_t v) {
    AppendLE(NewProperty('I').bytes, v);
    return *this;
}

FbxRecord& FbxRecord::Int64(std::int64_t v) {
    AppendLE(NewProperty('L').bytes, v);
    return *this;
}

FbxRecord& FbxRecord::Float(float v) {
    AppendLE(NewProperty('F').bytes, v);
    return *this;
}

FbxRecord& FbxRecord::Double(double v) {
    AppendLE(NewProperty('D').bytes, v);
    return *this;
}

// A 32-bit length comes first and no terminating zero follows: "abc" takes 4 + 3 = 7 bytes after
// the type code.
FbxRecord& FbxRecord::String(std::string_view v) {
    auto& bytes = NewProperty('S').bytes;
    AppendLE(bytes, static_cast<std::uint32_t>(v.size()));
    bytes.insert(bytes.end(), v.begin(), v.end());
    return *this;
}

// Same layout as String under another type code. The data is copied, so the caller's memory may go
// away afterwards.
FbxRecord& FbxRecord::Raw(const void* data, std::size_t size) {
    auto& bytes = NewProperty('R').bytes;
    AppendLE(bytes, static_cast<std::uint32_t>(size));
    const auto* p = static_cast<const unsigned char*>(data);
    bytes.insert(bytes.end(), p, p + size);
    return *this;
}

// Takes ownership of the payload, which must not be null: its element type is read to become the
// property's type code.
FbxRecord& FbxRecord::Array(std::unique_ptr<FbxArrayPayload> payload) {
    const char type = payload->type;
    NewProperty(type).array = std::move(payload);
    return *this;
}

// Returns the "P" child, so values chained after the call become its fifth and later properties.
FbxRecord& FbxRecord::P(std::string_view name, std::string_view type, std::string_view label, std::string_view flags) {
    return Add("P").String(name).String(type).String(label).String(flags);
}

// Only stores fill; nothing is produced here. When called, fill has to write count times the
// element size in bytes.
std::unique_ptr<FbxArrayPayload> MakeArray(char type, std::uint32_t count, std::function<void(unsigned char*)> fill) {
    auto payload = std::make_unique<FbxArrayPayload>();
    payload->type = type;
    payload->count = count;
    payload->fill = std::move(fill);
    return payload;
}

// The lambda keeps its own copy of the values, because it runs after this call has returned.
std::unique_ptr<FbxArrayPayload> MakeDoubleArray(const std::vector<double>& values) {
    return MakeArray('d', static_cast<std::uint32_t>(values.size()), [values](unsigned char* out) {
        for (std::size_t i = 0; i < values.size(); ++i) StoreLE(out + 8 * i, values[i]);
    });
}

// Keeps just the pointer. With direct set, the stored bytes are read from that memory both when
// sizing and when writing, so it must also stay unchanged until the file is written.
std::unique_ptr<FbxArrayPayload> MakeDirectArray(char type, std::uint32_t count, const void* data) {
    auto payload = std::make_unique<FbxArrayPayload>();
    payload->type = type;
    payload->count = count;
    payload->direct = static_cast<const unsigned char*>(data);
    return payload;
}

std::unique_ptr<FbxArrayPayload> MakeIntArray(const std::vector<std::int32_t>& values) {
    return MakeArray('i', static_cast<std::uint32_t>(values.size()), [values](unsigned char* out) {
        for (std::size_t i = 0; i < values.size(); ++i) StoreLE(out + 4 * i, values[i]);
    });
}

namespace {

constexpr std::size_t kNullRecordSize = 13;  // three u32 and a name length byte, all zero

// One byte is the type code; the 12 are an array's count, encoding and stored size, 4 bytes each.
// A raw array of three int32 takes 1 + 12 + 12 = 25 bytes, a single Int32 takes 5.
std::size_t PropertySize(const FbxRecordProperty& p) {
    if (p.array) return 1 + 12 + p.array->StoredSize();
    return 1 + p.bytes.size();
}

// Collects small pieces and hands them to the sink in large blocks; array
// payloads go to the sink directly.
class SinkWriter {
  public:
    // Holds the sink by reference, so the sink must outlive the writer.
    explicit SinkWriter(const FbxByteSink& sink) : sink_(sink) { buffer_.reserve(kBlock); }
    // Bytes written so far, buffered or not.
    std::size_t Position() const { return sunk_ + buffer_.size(); }
    // Replaces the four bytes at `at` (written already) by value: in the buffer while they are
    // there, else later through the sink's patch.
    void PatchLE32(std::size_t at, std::uint32_t value) {
        // Buffer offset 0 is file offset sunk_: with 65536 bytes sunk, offset 65600 is buffer byte
        // 64. A four-byte field cannot straddle the border, because LE appends it whole before the
        // buffer may be flushed.
        if (at >= sunk_) {
            StoreLE(buffer_.data() + (at - sunk_), value);
            return;
        }
        patches_.push_back({at, value});
    }
    // Applies the patches for bytes the sink has; false when one fails.
    bool ApplyPatches(const FbxBytePatch& patch) {
        // Runs after the final Flush, since the sink must already hold the bytes being replaced.
        for (const auto& [at, value] : patches_) {
            unsigned char bytes[4];
            StoreLE(bytes, value);
            if (!patch(at, bytes, sizeof bytes)) return false;
        }
        return true;
    }
    template <class T>
    void LE(T value) {
        AppendLE(buffer_, value);
        Spill();
    }
    void Bytes(const unsigned char* data, std::size_t size) {
        // A large piece skips the buffer to save a copy. What is buffered comes earlier in the
        // file, so it has to go out first.
        if (size >= kBlock) {
            Flush();
            if (ok_) ok_ = sink_(data, size);
            sunk_ += size;
            return;
        }
        buffer_.insert(buffer_.end(), data, data + size);
        Spill();
    }
    void Zeros(std::size_t size) {
        buffer_.insert(buffer_.end(), size, 0);
        Spill();
    }
    void Flush() {
        // After one refusal the sink is not called again, but the bytes are still counted so that
        // Position stays consistent. Callers learn of the failure through Ok.
        if (ok_ && !buffer_.empty()) ok_ = sink_(buffer_.data(), buffer_.size());
        sunk_ += buffer_.size();
        buffer_.clear();
    }
    bool Ok() const { return ok_; }

  private:
    static constexpr std::size_t kBlock = 1 << 16;
    void Spill() {
        if (buffer_.size() >= kBlock) Flush();
    }

    const FbxByteSink& sink_;
    std::vector<unsigned char> buffer_;
    std::size_t sunk_ = 0;
    std::vector<std::pair<std::size_t, std::uint32_t>> patches_;
    bool ok_ = true;
};

// The three fields written before an array's data are the 12 bytes that PropertySize counts; a
// change to one needs the same change in the other.
void WriteProperty(SinkWriter& w, const FbxRecordProperty& p) {
    const unsigned char type = static_cast<unsigned char>(p.type);
    w.Bytes(&type, 1);
    if (!p.array) {
        w.Bytes(p.bytes.data(), p.bytes.size());
        return;
    }
    w.LE(p.array->count);
    w.LE(p.array->encoding);
    w.LE(static_cast<std::uint32_t>(p.array->StoredSize()));
    p.array->ForEachStoredPiece([&w](const unsigned char* data, std::size_t size) { w.Bytes(data, size); });
}

// Readers expect a nested list, and an empty record, to end with a null record.
bool EndsWithNullRecord(const FbxRecord& r) { return !r.Children().empty() || r.Properties().empty(); }

// Full size including all descendants. The 13 are three 32-bit fields and the name length byte. A
// childless "P" with one Int32 takes 13 + 1 + 5 = 19 bytes; with no property at all it takes 14
// plus the 13 of the null record.
std::size_t RecordSize(const FbxRecord& r) {
    std::size_t size = 13 + r.Name().size();
    for (const auto& p : r.Properties()) size += PropertySize(p);
    for (const auto& c : r.Children()) size += RecordSize(*c);
    if (EndsWithNullRecord(r)) size += kNullRecordSize;
    return size;
}

// A record's header, name and properties; returns the properties' size.
std::size_t WriteRecordHead(SinkWriter& w, const FbxRecord& r, std::size_t end) {
    std::size_t propBytes = 0;
    for (const auto& p : r.Properties()) propBytes += PropertySize(p);
    // The end is an offset from the start of the file, not a length.
    w.LE(static_cast<std::uint32_t>(end));
    w.LE(static_cast<std::uint32_t>(r.Properties().size()));
    w.LE(static_cast<std::uint32_t>(propBytes));
    // The length field is a single byte, so names must not exceed 255 bytes.
    const unsigned char nameLength = static_cast<unsigned char>(r.Name().size());
    w.Bytes(&nameLength, 1);
    w.Bytes(reinterpret_cast<const unsigned char*>(r.Name().data()), r.Name().size());
    for (const auto& p : r.Properties()) WriteProperty(w, p);
    return propBytes;
}

// start must equal the writer's current position, because the end offsets of this record and its
// children are computed from it.
void WriteRecord(SinkWriter& w, const FbxRecord& r, std::size_t start) {
    const std::size_t propBytes = WriteRecordHead(w, r, start + RecordSize(r));
    // The first child begins right after the header, name and properties; each next one follows by
    // the size of its predecessor.
    std::size_t at = start + 13 + r.Name().size() + propBytes;
    for (const auto& c : r.Children()) {
        WriteRecord(w, *c, at);
        at += RecordSize(*c);
    }
    if (EndsWithNullRecord(r)) w.Zeros(kNullRecordSize);
}

// These 23 bytes and the 4-byte version put the first record at offset 27.
const unsigned char kHeaderMagic[23] = {'K', 'a', 'y', 'd', 'a', 'r', 'a', ' ', 'F', 'B',  'X', ' ',
                                        'B', 'i', 'n', 'a', 'r', 'y', ' ', ' ', 0,   0x1A, 0};
const unsigned char kFooterMagic[16] = {0xF8, 0x5A, 0x8C, 0x6A, 0xDE, 0xF5, 0xD9, 0x7E,
                                        0xEC, 0xE9, 0x0C, 0xE3, 0x75, 0x8F, 0x29, 0x0B};

// Looks through the whole subtree, since an array at any depth leaves the end offset of every
// record above it unknown.
bool HasArrays(const FbxRecord& r) {
    for (const auto& p : r.Properties())
        if (p.array) return true;
    for (const auto& c : r.Children())
        if (HasArrays(*c)) return true;
    return false;
}

// As WriteRecord, for a file written while its arrays are encoded: a record waits for its own
// arrays, and one holding arrays below it gets its end offset once its end is reached. False when
// the encoding failed.
bool WriteRecordWhileEncoding(SinkWriter& w, const FbxRecord& r, FbxArrayEncoding& encoding) {
    const std::size_t start = w.Position();
    // Without arrays the size is known now, so the offsets can be written directly and no patch is
    // needed.
    if (!HasArrays(r)) {
        WriteRecord(w, r, start);
        return true;
    }
    // Must come before the head is written: the head contains the property size and each array's
    // stored size, which are settled only once the arrays are encoded.
    for (const auto& p : r.Properties())
        if (p.array && !encoding.Ready(*p.array)) return false;
    WriteRecordHead(w, r, 0);  // the end offset, once known
    for (const auto& c : r.Children())
        if (!WriteRecordWhileEncoding(w, *c, encoding)) return false;
    if (EndsWithNullRecord(r)) w.Zeros(kNullRecordSize);
    // The end offset is the first field of the head, so it lies at start itself. The position is
    // taken after the null record, which belongs to the record.
    w.PatchLE32(start, static_cast<std::uint32_t>(w.Position()));
    return true;
}

void WriteFooter(SinkWriter& w, const FbxFileFrame& frame, std::size_t total) {
    w.Bytes(frame.footerId, sizeof frame.footerId);
    w.Zeros(4);
    const std::size_t end = total + sizeof frame.footerId + 4;
    // Pads to a multiple of 16, with a full 16 zeros when already aligned. For a total of 1000,
    // end is 1020 and pad 4; for 1004, end is 1024 and 16 zeros follow.
    const std::size_t pad = ((end + 15) & ~static_cast<std::size_t>(15)) - end;
    w.Zeros(pad == 0 ? 16 : pad);
    w.LE(frame.version);
    w.Zeros(120);
    w.Bytes(kFooterMagic, sizeof kFooterMagic);
}

}  // namespace

// Measures everything first, so a file that is too large is refused before the sink gets a byte.
bool SerializeRecords(const std::vector<std::unique_ptr<FbxRecord>>& top, const FbxFileFrame& frame,
                      const FbxByteSink& sink) {
    std::size_t total = sizeof(kHeaderMagic) + 4;
    for (const auto& r : top) total += RecordSize(*r);
    total += kNullRecordSize;
    if (total > std::numeric_limits<std::uint32_t>::max()) return false;
    try {
        SinkWriter w(sink);
        w.Bytes(kHeaderMagic, sizeof kHeaderMagic);
        w.LE(frame.version);
        std::size_t at = sizeof(kHeaderMagic) + 4;
        for (const auto& r : top) {
            WriteRecord(w, *r, at);
            at += RecordSize(*r);
        }
        w.Zeros(kNullRecordSize);
        WriteFooter(w, frame, total);
        w.Flush();
        return w.Ok();
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// The size is unknown until the last array is encoded, so the limit is tested after the records
// are laid out. A false result can therefore leave a partial file with the sink.
bool SerializeRecordsWhileEncoding(const std::vector<std::unique_ptr<FbxRecord>>& top, const FbxFileFrame& frame,
                                   const FbxByteSink& sink, const FbxBytePatch& patch, FbxArrayEncoding& encoding) {
    try {
        SinkWriter w(sink);
        w.Bytes(kHeaderMagic, sizeof kHeaderMagic);
        w.LE(frame.version);
        for (const auto& r : top)
            if (!WriteRecordWhileEncoding(w, *r, encoding)) return false;
        w.Zeros(kNullRecordSize);
        const std::size_t total = w.Position();
        if (total > std::numeric_limits<std::uint32_t>::max()) return false;
        WriteFooter(w, frame, total);
        w.Flush();
        // The flush above has to come first, and patches are tried only when the sink accepted all
        // bytes.
        return w.Ok() && w.ApplyPatches(patch);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace tarvox::fbx
