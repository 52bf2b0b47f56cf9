/*
 * Writes the header and chunks straight to a file in a single pass. All lengths are worked out
 * beforehand, so nothing has to be patched afterwards. WriteGlbFile checks the size limit, opens
 * the file and cleans up on failure, while WriteChunks lays out the bytes through GlbOut, whose
 * methods return false on a short write.
 */
#include "gltf/glb_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace tarvox::gltf {

namespace {

constexpr std::uint32_t kMagic = 0x46546C67;  // "glTF"
constexpr std::uint32_t kVersion = 2;
constexpr std::uint32_t kJsonChunk = 0x4E4F534A;  // "JSON"
constexpr std::uint32_t kBinChunk = 0x004E4942;   // "BIN\0"

std::size_t Padded(std::size_t n) { return (n + 3) & ~std::size_t{3}; }

void PutU32(std::uint8_t* out, std::uint32_t v) {
    out[0] = static_cast<std::uint8_t>(v);
    out[1] = static_cast<std::uint8_t>(v >> 8);
    out[2] = static_cast<std::uint8_t>(v >> 16);
    out[3] = static_cast<std::uint8_t>(v >> 24);
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

class GlbOut {
  public:
    explicit GlbOut(std::FILE* file) : file_(file) {}
    bool Put(const void* data, std::size_t size) { return size == 0 || std::fwrite(data, 1, size, file_) == size; }
    // count must be at most four, the size of pad; rounding up to a multiple of four needs at most
    // three.
    bool Zeros(std::size_t count, std::uint8_t value) {
        const std::uint8_t pad[4] = {value, value, value, value};
        return count == 0 || Put(pad, count);
    }
    // length counts the padded data only, not these eight bytes.
    bool ChunkHeader(std::size_t length, std::uint32_t type) {
        std::uint8_t header[8];
        PutU32(header, static_cast<std::uint32_t>(length));
        PutU32(header + 4, type);
        return Put(header, sizeof header);
    }

  private:
    std::FILE* file_;
};

bool WriteChunks(GlbOut& out, const std::string& json, const GlbBinary& binary) {
    const std::size_t jsonLength = Padded(json.size());
    const bool hasBinary = binary.Size() > 0;
    // With 10 bytes of JSON and no binary data this is 12 + 8 + 12 = 32.
    const std::size_t total = 12 + 8 + jsonLength + (hasBinary ? 8 + binary.Size() : 0);
    std::uint8_t header[12];
    PutU32(header, kMagic);
    PutU32(header + 4, kVersion);
    PutU32(header + 8, static_cast<std::uint32_t>(total));
    if (!out.Put(header, sizeof header) || !out.ChunkHeader(jsonLength, kJsonChunk)) return false;
    if (!out.Put(json.data(), json.size()) || !out.Zeros(jsonLength - json.size(), ' ')) return false;
    if (!hasBinary) return true;
    if (!out.ChunkHeader(binary.Size(), kBinChunk)) return false;
    std::size_t at = 0;
    for (const GlbBinary::Piece& piece : binary.Pieces()) {
        // The offset is rounded up from the previous piece's end, so the gap is zero to three
        // bytes.
        if (!out.Zeros(piece.offset - at, 0) || !out.Put(piece.bytes, piece.size)) return false;
        at = piece.offset + piece.size;
    }
    return out.Zeros(binary.Size() - at, 0);
}

}  // namespace

bool WriteGlbFile(const std::string& path, const std::string& json, const GlbBinary& binary, std::string& error) {
    // Checked before the file is created, so an existing file stays as it was when the model is
    // too large.
    const std::size_t total = 12 + 8 + Padded(json.size()) + 8 + binary.Size();
    if (total > UINT32_MAX) {
        error = "The model is too large for a glTF binary file (over 4 GiB): " + path;
        return false;
    }
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        error = "Cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    GlbOut out(file.get());
    bool written = WriteChunks(out, json, binary);
    const int writeErrno = errno;
    // fclose flushes buffered bytes and can fail itself, so it is called whatever written holds;
    // release keeps FileCloser from closing twice. errno was saved first because fclose may change
    // it.
    written = std::fclose(file.release()) == 0 && written;
    if (!written) {
        error = "Cannot write " + path + ": " + std::strerror(writeErrno != 0 ? writeErrno : errno);
        std::remove(path.c_str());
        return false;
    }
    return true;
}

}  // namespace tarvox::gltf
