// A strict reader of binary FBX (below version 7500) for checking what the writer lays out.
// Header-only, so that every test suite that writes FBX files can include it.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>
#include <zlib.h>

namespace tarvox::fbx::test {

// One decoded property. ReadValue sets type and then fills only the members that type uses, so the
// rest keep their zero or empty defaults; a lookup that reads s on a number sees an empty string.
struct FbxValue {
    char type = 0;
    std::int64_t i = 0;            // Y C I L
    double d = 0.0;                // F D
    std::string s;                 // S R
    std::vector<double> da;        // f d
    std::vector<std::int64_t> ia;  // i l b
    // How an array was stored: 0 for plain bytes, 1 for a zlib stream. ReadArray sets it so that a
    // test can tell which form was written; for single values it stays 0.
    std::uint32_t encoding = 0;
};

// A record owns its children by value, so the whole tree goes with the root. The lookups return
// pointers into children, which hold only as long as that vector and its owner are neither changed
// nor destroyed.
struct FbxNodeRecord {
    std::string name;
    std::vector<FbxValue> props;
    std::vector<FbxNodeRecord> children;

    const FbxNodeRecord* Child(const std::string& childName) const;
    // Keeps the order of the file; the result is empty when nothing matches. Child returns only
    // the first match, so names that repeat need this one.
    std::vector<const FbxNodeRecord*> All(const std::string& childName) const;
    // The "P" record of a Properties70 child, by property name.
    const FbxNodeRecord* Property(const std::string& propertyName) const;
};

struct FbxFile {
    std::uint32_t version = 0;
    FbxNodeRecord root;  // its children are the top-level records
};

// False with the first malformation named: wrong header, an end offset or
// property length that does not match, a nested list without its null
// record, an array that does not inflate to its declared size.
inline bool ReadFbxFile(const std::vector<unsigned char>& bytes, FbxFile& file, std::string& error);

namespace reader_detail {

// Reading position shared by all the readers below. It refers to the bytes and the error text
// without copying them, so both must outlive it.
class Cursor {
  public:
    Cursor(const std::vector<unsigned char>& b, std::string& error) : b_(b), error_(error) {}
    bool Fail(const std::string& what) {
        // The first message is kept, because it names the spot where the reading went wrong; a
        // later one would only describe a consequence. An error text that is not empty beforehand
        // would hide it, hence the clear in ReadFbxFile.
        if (error_.empty()) error_ = what + " at offset " + std::to_string(pos_);
        return false;
    }
    template <class T>
    bool Read(T& out) {
        if (pos_ + sizeof(T) > b_.size()) return Fail("unexpected end of file");
        // Copied instead of read through a cast pointer, since records are packed and a number may
        // start at an unaligned offset. The bytes are taken in the order of the host.
        std::memcpy(&out, b_.data() + pos_, sizeof(T));
        pos_ += sizeof(T);
        return true;
    }
    bool Bytes(std::size_t n, std::string& out) {
        // Compares with what is left instead of adding n to pos_, so that a huge length from the
        // file cannot wrap. This relies on pos_ never being past the end, which both read methods
        // keep.
        if (n > b_.size() - pos_) return Fail("unexpected end of file");
        out.assign(reinterpret_cast<const char*>(b_.data()) + pos_, n);
        pos_ += n;
        return true;
    }
    std::size_t pos_ = 0;
    const std::vector<unsigned char>& b_;
    std::string& error_;
};

// An array starts with three 32-bit numbers, the element count, the encoding and the stored byte
// length, followed by that many bytes. Both encodings end in raw, so one length check and one
// decoding loop serve them.
inline bool ReadArray(Cursor& c, char type, FbxValue& v) {
    std::uint32_t count = 0, encoding = 0, length = 0;
    if (!c.Read(count) || !c.Read(encoding) || !c.Read(length)) return false;
    std::string data;
    if (!c.Bytes(length, data)) return false;
    // Bytes per element: 8 for d and l, 1 for b, 4 for f and i. Three elements of d must therefore
    // give 24 raw bytes.
    const std::size_t elem = (type == 'd' || type == 'l') ? 8 : (type == 'b' ? 1 : 4);
    std::string raw;
    v.encoding = encoding;
    if (encoding == 0) {
        raw = data;
    } else if (encoding == 1) {
        raw.resize(static_cast<std::size_t>(count) * elem);
        // Goes in as the room in raw and comes back as the bytes produced, so a stream that
        // inflates to less than declared is caught by comparing it with raw.size(); one that needs
        // more room makes uncompress fail.
        uLongf size = static_cast<uLongf>(raw.size());
        if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                       static_cast<uLong>(data.size())) != Z_OK ||
            size != raw.size())
            return c.Fail("array that does not inflate to its size");
    } else {
        return c.Fail("unknown array encoding");
    }
    // Also covers the plain encoding, where length and count come from the file separately and
    // might disagree. The loop below indexes raw by count and depends on this.
    if (raw.size() != static_cast<std::size_t>(count) * elem) return c.Fail("array of the wrong length");
    for (std::size_t k = 0; k < count; ++k) {
        const char* p = raw.data() + k * elem;
        if (type == 'd') {
            double x = 0;
            std::memcpy(&x, p, 8);
            v.da.push_back(x);
        } else if (type == 'f') {
            float x = 0;
            std::memcpy(&x, p, 4);
            v.da.push_back(x);
        } else if (type == 'l') {
            std::int64_t x = 0;
            std::memcpy(&x, p, 8);
            v.ia.push_back(x);
        } else if (type == 'i') {
            std::int32_t x = 0;
            std::memcpy(&x, p, 4);
            v.ia.push_back(x);
        } else {
            // Widened through unsigned char, so a byte of 0xFF becomes 255 and not -1.
            v.ia.push_back(static_cast<unsigned char>(*p));
        }
    }
    return true;
}

// The type byte decides how many bytes follow. An unknown type has to fail, because without its
// size the next property cannot be found.
inline bool ReadValue(Cursor& c, FbxValue& v) {
    std::uint8_t type = 0;
    if (!c.Read(type)) return false;
    v.type = static_cast<char>(type);
    switch (v.type) {
        case 'Y': {
            std::int16_t x = 0;
            if (!c.Read(x)) return false;
            v.i = x;
            return true;
        }
        case 'C': {
            std::uint8_t x = 0;
            if (!c.Read(x)) return false;
            v.i = x;
            return true;
        }
        case 'I': {
            std::int32_t x = 0;
            if (!c.Read(x)) return false;
            v.i = x;
            return true;
        }
        case 'L':
            return c.Read(v.i);
        case 'F': {
            float x = 0;
            if (!c.Read(x)) return false;
            v.d = x;
            return true;
        }
        case 'D':
            return c.Read(v.d);
        case 'S':
        case 'R': {
            std::uint32_t n = 0;
            return c.Read(n) && c.Bytes(n, v.s);
        }
        case 'f':
        case 'd':
        case 'l':
        case 'i':
        case 'b':
            return ReadArray(c, v.type, v);
        default:
            return c.Fail(std::string("unknown property type '") + v.type + "'");
    }
}

// Returns false on error; sets isNull for a null record.
inline bool ReadRecord(Cursor& c, FbxNodeRecord& r, bool& isNull) {
    const std::size_t start = c.pos_;
    std::uint32_t end = 0, count = 0, listLength = 0;
    std::uint8_t nameLength = 0;
    if (!c.Read(end) || !c.Read(count) || !c.Read(listLength) || !c.Read(nameLength)) return false;
    // A null record is a head of 13 zero bytes. It has no name or properties, so reading stops
    // right after it and the caller takes it as the end of a list.
    isNull = end == 0 && count == 0 && listLength == 0 && nameLength == 0;
    if (isNull) return true;
    // End offsets count from the start of the file, not of the record. One that does not move
    // forward could not belong to a real record.
    if (end <= start || end > c.b_.size()) return c.Fail("end offset outside the file");
    if (!c.Bytes(nameLength, r.name)) return false;
    const std::size_t propsStart = c.pos_;
    for (std::uint32_t k = 0; k < count; ++k) {
        r.props.emplace_back();
        if (!ReadValue(c, r.props.back())) return false;
    }
    // Checks the declared length against the bytes the values really took, so a wrong length shows
    // up here and not as a garbled child later.
    if (c.pos_ - propsStart != listLength) return c.Fail("property list length of " + r.name + " does not match");
    // Without a nested list the record stops right after its properties, and no null record is
    // expected.
    if (c.pos_ == end) return true;
    // A nested list, closed by a null record that ends exactly at the end offset.
    while (c.pos_ < end) {
        FbxNodeRecord child;
        bool childNull = false;
        if (!ReadRecord(c, child, childNull)) return false;
        if (childNull) {
            if (c.pos_ != end) return c.Fail("null record of " + r.name + " before its end");
            return true;
        }
        r.children.push_back(std::move(child));
    }
    // Reached when the children run up to or past the end offset without a null record, and also
    // when the properties already ran past it, as the loop is then not entered.
    return c.Fail("nested list of " + r.name + " without its null record");
}

}  // namespace reader_detail

inline const FbxNodeRecord* FbxNodeRecord::Child(const std::string& childName) const {
    for (const auto& c : children)
        if (c.name == childName) return &c;
    return nullptr;
}

inline std::vector<const FbxNodeRecord*> FbxNodeRecord::All(const std::string& childName) const {
    std::vector<const FbxNodeRecord*> out;
    for (const auto& c : children)
        if (c.name == childName) out.push_back(&c);
    return out;
}

// Looks for the name in the first property of each P record. Returns null both when there is no
// Properties70 and when the name is not in it.
inline const FbxNodeRecord* FbxNodeRecord::Property(const std::string& propertyName) const {
    const FbxNodeRecord* p70 = Child("Properties70");
    if (!p70) return nullptr;
    for (const auto& p : p70->children)
        if (p.name == "P" && !p.props.empty() && p.props[0].s == propertyName) return &p;
    return nullptr;
}

inline bool ReadFbxFile(const std::vector<unsigned char>& bytes, FbxFile& file, std::string& error) {
    error.clear();
    static const char kMagic[] = "Kaydara FBX Binary  ";
    // The 21 bytes compared are the 20 characters of the text and its closing zero. With the two
    // bytes after them and the 4-byte version at offset 23 the header takes 27 bytes, where the
    // first record starts.
    if (bytes.size() < 27 || std::memcmp(bytes.data(), kMagic, 21) != 0 || bytes[21] != 0x1A || bytes[22] != 0) {
        error = "not a binary FBX header";
        return false;
    }
    std::memcpy(&file.version, bytes.data() + 23, 4);
    reader_detail::Cursor c(bytes, error);
    c.pos_ = 27;
    // The top level is a list like any nested one and ends at a null record; what follows that is
    // not read. Records are appended to file.root, so pass an empty FbxFile. On failure the
    // records read so far stay in it.
    for (;;) {
        FbxNodeRecord r;
        bool isNull = false;
        if (!reader_detail::ReadRecord(c, r, isNull)) return false;
        if (isNull) break;
        file.root.children.push_back(std::move(r));
    }
    return true;
}

}  // namespace tarvox::fbx::test
