/*
 * Parses a DDS file held in memory in two stages: the header is reduced to a PixelLayout, and that
 * layout then drives a walk over the mip levels. The layout comes from the classic pixel format
 * or, when that names DX10, from the extended header behind it. A bytesPerPixel of 0 in the layout
 * marks block data, whose levels are copied unchanged, while other levels go through ConvertPixels
 * and its channel masks. The functions keep no state between calls, and ReadDds checks that the
 * fixed header is present before header words are interpreted.
 */
#include "textures/dds_reader.h"

#include <algorithm>
#include <cstring>

#include "foundation/byte_cursor.h"

namespace tarvox {

namespace {

constexpr std::uint32_t kMagic = 0x20534444u;  // "DDS "
constexpr std::uint32_t kHeaderSize = 124;
constexpr std::uint32_t kPixelFormatSize = 32;
// Offsets into the header fields start after the 4-byte magic, so the fixed part ends at byte 128.
constexpr std::uint32_t kDataStart = 4 + kHeaderSize;
constexpr std::uint32_t kDx10HeaderSize = 20;

constexpr std::uint32_t kFlagMipMapCount = 0x20000;
constexpr std::uint32_t kFlagDepth = 0x800000;
constexpr std::uint32_t kPixelAlpha = 0x1;
constexpr std::uint32_t kPixelFourCc = 0x4;
constexpr std::uint32_t kPixelRgb = 0x40;
constexpr std::uint32_t kCaps2CubeMap = 0x200;
constexpr std::uint32_t kCaps2Volume = 0x200000;

// Packs the first character into the lowest byte, matching a little-endian word: DXT1 becomes
// 0x31545844. Going through unsigned char keeps a negative char from spreading its sign into the
// higher bytes.
constexpr std::uint32_t FourCc(char a, char b, char c, char d) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(a)) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d)) << 24;
}

// A word of the header; the callers have checked that the header is there, so a word past the
// end (which reads as 0) only follows from a fault of this file.
std::uint32_t Word(const ByteCursor& bytes, std::uint64_t offset) {
    std::uint32_t value = 0;
    return bytes.U32At(offset, value) ? value : 0;
}

// One channel of an uncompressed pixel: where its bits are and how many.
struct Channel {
    std::uint32_t mask = 0;
    std::uint32_t shift = 0;
    std::uint32_t bits = 0;

    // Derives shift and width from the mask: 0xFF00 gives shift 8 and bits 8. A zero mask must
    // return early, because the search for the lowest set bit would otherwise never end.
    explicit Channel(std::uint32_t m) : mask(m) {
        if (mask == 0) return;
        while (((mask >> shift) & 1u) == 0) ++shift;
        while (shift + bits < 32 && ((mask >> (shift + bits)) & 1u) != 0) ++bits;
    }

    // Scales the channel to 0..255 with rounding: in a 5-bit channel top is 31, so 16 becomes (16
    // * 255 + 15) / 31 = 132. The arithmetic is 64-bit because a 32-bit wide channel would
    // overflow both the shift and the product. A channel without bits yields the caller's default.
    std::uint8_t Extract(std::uint32_t pixel, std::uint8_t absent) const {
        if (bits == 0) return absent;
        const std::uint64_t value = (pixel & mask) >> shift;
        const std::uint64_t top = (std::uint64_t{1} << bits) - 1;
        return static_cast<std::uint8_t>((value * 255 + top / 2) / top);
    }
};

struct PixelLayout {
    DdsFormat format = DdsFormat::kRgba8;
    std::uint32_t bytesPerPixel = 0;  // 0 for block-compressed data
    std::uint32_t red = 0, green = 0, blue = 0, alpha = 0;
};

// Block formats leave bytesPerPixel at 0, and uncompressed ones set it along with the masks.
// Linear and sRGB variants share a case, so sample values are passed on without any colour space
// conversion.
bool FormatFromDx10(std::uint32_t dxgiFormat, PixelLayout& layout) {
    switch (dxgiFormat) {
        case 71:
        case 72:
            layout.format = DdsFormat::kDxt1;
            return true;  // BC1
        case 74:
        case 75:
            layout.format = DdsFormat::kDxt3;
            return true;  // BC2
        case 77:
        case 78:
            layout.format = DdsFormat::kDxt5;
            return true;  // BC3
        case 28:
        case 29:  // R8G8B8A8
            layout.bytesPerPixel = 4;
            layout.red = 0xFF;
            layout.green = 0xFF00;
            layout.blue = 0xFF0000;
            layout.alpha = 0xFF000000u;
            return true;
        case 87:
        case 91:  // B8G8R8A8
        case 88:
        case 93:  // B8G8R8X8
            layout.bytesPerPixel = 4;
            layout.red = 0xFF0000;
            layout.green = 0xFF00;
            layout.blue = 0xFF;
            layout.alpha = (dxgiFormat == 87 || dxgiFormat == 91) ? 0xFF000000u : 0;
            return true;
        default:
            return false;
    }
}

constexpr std::uint64_t kPixelFormatAt = 4 + 72;

// For DX10 only the flag is set and the layout stays untouched, so the caller has to complete it
// with FormatFromDx10. The four-character code takes precedence over the RGB flag and its masks.
ReadResult FormatFromPixelFormat(const ByteCursor& bytes, PixelLayout& layout, bool& dx10) {
    const std::uint64_t pf = kPixelFormatAt;
    const std::uint32_t flags = Word(bytes, pf + 4);
    if (flags & kPixelFourCc) {
        const std::uint32_t code = Word(bytes, pf + 8);
        if (code == FourCc('D', 'X', '1', '0')) {
            dx10 = true;
            return ReadResult::Success();
        }
        if (code == FourCc('D', 'X', 'T', '1'))
            layout.format = DdsFormat::kDxt1;
        else if (code == FourCc('D', 'X', 'T', '2') || code == FourCc('D', 'X', 'T', '3'))
            layout.format = DdsFormat::kDxt3;
        else if (code == FourCc('D', 'X', 'T', '4') || code == FourCc('D', 'X', 'T', '5'))
            layout.format = DdsFormat::kDxt5;
        else
            return ReadResult::AtByte(pf + 8, "unsupported compressed format");
        return ReadResult::Success();
    }
    if ((flags & kPixelRgb) == 0) return ReadResult::AtByte(pf + 4, "unsupported pixel format");
    const std::uint32_t bitCount = Word(bytes, pf + 12);
    if (bitCount != 32 && bitCount != 24) return ReadResult::AtByte(pf + 12, "unsupported bit count");
    layout.bytesPerPixel = bitCount / 8;
    layout.red = Word(bytes, pf + 16);
    layout.green = Word(bytes, pf + 20);
    layout.blue = Word(bytes, pf + 24);
    // Without the alpha flag the mask field is ignored; the zero mask makes ConvertPixels write
    // 255, fully opaque.
    layout.alpha = (flags & kPixelAlpha) ? Word(bytes, pf + 28) : 0;
    return ReadResult::Success();
}

// The source must hold width * height * bytesPerPixel bytes with no padding between rows; ReadDds
// obtains exactly that many before calling. Width and height of the level must already be set.
void ConvertPixels(const PixelLayout& layout, const std::uint8_t* source, DdsLevel& level) {
    const Channel red(layout.red), green(layout.green), blue(layout.blue), alpha(layout.alpha);
    const std::size_t count = static_cast<std::size_t>(level.width) * level.height;
    level.bytes.resize(count * 4);
    std::uint8_t* out = level.bytes.data();
    for (std::size_t i = 0; i < count; ++i, source += layout.bytesPerPixel, out += 4) {
        std::uint32_t pixel = static_cast<std::uint32_t>(source[0]) | static_cast<std::uint32_t>(source[1]) << 8 |
                              static_cast<std::uint32_t>(source[2]) << 16;
        // A 24-bit pixel has no fourth byte, and reading one at the last pixel would run past the
        // level.
        if (layout.bytesPerPixel == 4) pixel |= static_cast<std::uint32_t>(source[3]) << 24;
        out[0] = red.Extract(pixel, 0);
        out[1] = green.Extract(pixel, 0);
        out[2] = blue.Extract(pixel, 0);
        out[3] = alpha.Extract(pixel, 255);
    }
}

// Size in the file, which differs from the size in memory for 24-bit pixels: 3 bytes each here, 4
// after conversion.
std::uint64_t StoredLevelSize(const PixelLayout& layout, std::uint32_t width, std::uint32_t height) {
    if (layout.bytesPerPixel == 0) return DdsLevelSize(layout.format, width, height);
    return std::uint64_t{width} * height * layout.bytesPerPixel;
}

}  // namespace

// Partial blocks count as whole ones: 5x3 pixels take 2 x 1 blocks, so 16 bytes as DXT1 and 32 as
// DXT3 or DXT5. Widening before the addition keeps large edges from wrapping.
std::uint64_t DdsLevelSize(DdsFormat format, std::uint32_t width, std::uint32_t height) {
    const std::uint64_t blocks = (std::uint64_t{width} + 3) / 4 * ((std::uint64_t{height} + 3) / 4);
    switch (format) {
        case DdsFormat::kDxt1:
            return blocks * 8;
        case DdsFormat::kDxt3:
        case DdsFormat::kDxt5:
            return blocks * 16;
        case DdsFormat::kRgba8:
            return std::uint64_t{width} * height * 4;
    }
    return 0;
}

// Null and short input give false before any byte is read; TextureToPng relies on this, as it
// calls here without checking its pointer.
bool IsDdsFile(const std::uint8_t* bytes, std::size_t size) {
    return bytes != nullptr && size >= 4 && Word(ByteCursor(bytes, size), 0) == kMagic;
}

// Every failure leaves levels empty, since they are cleared first and an error after the loop is
// returned only when none was stored.
ReadResult ReadDds(DdsImage& image, const std::uint8_t* data, std::size_t size, std::uint32_t maxLevels) {
    image.levels.clear();
    if (!IsDdsFile(data, size)) return ReadResult::AtByte(0, "not a DDS file");
    const ByteCursor bytes(data, size);
    if (size < kDataStart) return ReadResult::AtByte(size, "header cut off");
    constexpr std::uint64_t header = 4;
    if (Word(bytes, header) != kHeaderSize) return ReadResult::AtByte(header, "bad header size");
    if (Word(bytes, header + 72) != kPixelFormatSize) return ReadResult::AtByte(header + 72, "bad header size");
    const std::uint32_t flags = Word(bytes, header + 4);
    const std::uint32_t height = Word(bytes, header + 8);
    const std::uint32_t width = Word(bytes, header + 12);
    const std::uint32_t depth = Word(bytes, header + 20);
    const std::uint32_t caps2 = Word(bytes, header + 108);
    if (width == 0 || height == 0 || width > kMaxDdsEdge || height > kMaxDdsEdge)
        return ReadResult::AtByte(header + 8,
                                  "bad texture size " + std::to_string(width) + "x" + std::to_string(height));
    // A depth of 0 or 1 passes even with the depth flag set.
    if ((caps2 & (kCaps2CubeMap | kCaps2Volume)) != 0 || ((flags & kFlagDepth) != 0 && depth > 1))
        return ReadResult::AtByte(header + 108, "not a two-dimensional texture");

    PixelLayout layout;
    bool dx10 = false;
    if (ReadResult format = FormatFromPixelFormat(bytes, layout, dx10); !format) return format;
    std::size_t offset = kDataStart;
    if (dx10) {
        if (size < kDataStart + kDx10HeaderSize) return ReadResult::AtByte(size, "extended header cut off");
        const std::uint64_t extended = kDataStart;
        const std::uint32_t dimension = Word(bytes, extended + 4);
        const std::uint32_t arraySize = Word(bytes, extended + 12);
        // An array size of 0 is accepted like 1.
        if (dimension != 3 || arraySize > 1 || (Word(bytes, extended + 8) & 0x4) != 0)
            return ReadResult::AtByte(extended + 4, "not a two-dimensional texture");
        if (!FormatFromDx10(Word(bytes, extended), layout)) return ReadResult::AtByte(extended, "unsupported format");
        offset += kDx10HeaderSize;
    }
    // Uncompressed levels are reported as kRgba8 whatever their channel order in the file, because
    // ConvertPixels has already reordered them.
    image.format = layout.bytesPerPixel == 0 ? layout.format : DdsFormat::kRgba8;

    // The chain ends at 1x1 whatever the header claims, and wherever the bytes end.
    std::uint32_t declared = (flags & kFlagMipMapCount) ? Word(bytes, header + 24) : 1;
    if (declared == 0) declared = 1;
    // A maxLevels of 0 still reads one level.
    declared = std::min(declared, std::max(1u, maxLevels));
    std::uint32_t w = width, h = height;
    // Levels lie back to back, largest first. An 8x2 DXT1 texture with four levels goes 8x2, 4x1,
    // 2x1, 1x1 and takes 16 + 8 + 8 + 8 bytes from offset 128.
    for (std::uint32_t level = 0; level < declared; ++level) {
        const std::uint64_t stored = StoredLevelSize(layout, w, h);
        const std::uint8_t* levelBytes = nullptr;
        ByteCursor at(data, size, offset);
        // A short level ends the chain quietly; only when it is the first does the check after the
        // loop turn this into an error.
        if (!at.ReadBytes(stored, levelBytes)) break;
        DdsLevel out;
        out.width = w;
        out.height = h;
        if (layout.bytesPerPixel == 0)
            out.bytes.assign(levelBytes, levelBytes + stored);
        else
            ConvertPixels(layout, levelBytes, out);
        image.levels.push_back(std::move(out));
        offset += static_cast<std::size_t>(stored);
        // Halving is clamped to 1, so without this exit a too large level count would keep reading
        // further 1x1 levels from whatever bytes follow.
        if (w == 1 && h == 1) break;
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
    }
    if (image.levels.empty()) return ReadResult::AtByte(offset, "pixel data cut off");
    return ReadResult::Success();
}

}  // namespace tarvox
