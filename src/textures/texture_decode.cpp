#include <algorithm>
#include <climits>
#include <new>
#include <squish.h>
#include <stb_image.h>

#include "textures/dds_reader.h"
#include "textures/png_row_writer.h"
#include "textures/texture_image.h"

namespace tarvox {

namespace {

bool DecodeDds(const std::uint8_t* bytes, std::size_t size, RgbaImage& image, std::string& why) {
    DdsImage dds;
    if (ReadResult read = ReadDds(dds, bytes, size, 1); !read) {
        why = read.Describe();
        return false;
    }
    DdsLevel& level = dds.levels.front();
    image.width = level.width;
    image.height = level.height;
    if (dds.format == DdsFormat::kRgba8) {
        image.pixels = std::move(level.bytes);
        return true;
    }
    const int flags = dds.format == DdsFormat::kDxt1   ? squish::kDxt1
                      : dds.format == DdsFormat::kDxt3 ? squish::kDxt3
                                                       : squish::kDxt5;
    // Block by block: the library's whole-picture call runs OpenMP threads that spin on every
    // core beside our own pool. The reader kept exactly the blocks the level needs.
    const std::size_t blockBytes = dds.format == DdsFormat::kDxt1 ? 8 : 16;
    const std::uint32_t blocksAcross = (level.width + 3) / 4;
    const std::uint32_t blocksDown = (level.height + 3) / 4;
    if (level.bytes.size() < std::size_t{blocksAcross} * blocksDown * blockBytes) {
        why = "pixel data cut off";
        return false;
    }
    image.pixels.resize(std::size_t{level.width} * level.height * 4);
    const std::uint8_t* block = level.bytes.data();
    for (std::uint32_t by = 0; by < blocksDown; ++by) {
        const std::uint32_t lines = std::min(4u, level.height - by * 4);
        for (std::uint32_t bx = 0; bx < blocksAcross; ++bx, block += blockBytes) {
            std::uint8_t pixels[64];
            squish::Decompress(pixels, block, flags);
            // Edge blocks reach past the picture; only what lies inside is kept.
            const std::uint32_t columns = std::min(4u, level.width - bx * 4);
            for (std::uint32_t y = 0; y < lines; ++y)
                std::copy(pixels + 16 * y, pixels + 16 * y + 4 * columns,
                          image.pixels.data() + ((std::size_t{by} * 4 + y) * level.width + bx * 4) * 4);
        }
    }
    return true;
}

// Frees what the picture reader allocated.
struct StbPixels {
    stbi_uc* data = nullptr;
    ~StbPixels() { stbi_image_free(data); }
};

constexpr std::uint64_t kMaxPixelBytesPerFileByte = 1024;
constexpr std::uint64_t kPixelBytesAnyPictureMayHave = 1u << 20;

// The system's picture library reads past the end of a binary PNM file whose samples are 16-bit,
// so PNM files ("P5", "P6") are not handed to it.
bool IsPnmFile(const std::uint8_t* bytes, std::size_t size) {
    return size >= 2 && bytes[0] == 'P' && (bytes[1] == '5' || bytes[1] == '6');
}

bool DecodePicture(const std::uint8_t* bytes, std::size_t size, RgbaImage& image, std::string& why) {
    if (size > static_cast<std::size_t>(INT_MAX)) {
        why = "picture file too large";
        return false;
    }
    if (IsPnmFile(bytes, size)) {
        why = "PNM pictures are not read";
        return false;
    }
    const int length = static_cast<int>(size);
    int width = 0, height = 0, channels = 0;
    // The size comes from the header alone, so an oversized picture is refused before its
    // pixels are allocated.
    if (!stbi_info_from_memory(bytes, length, &width, &height, &channels)) {
        why = std::string("not a picture file the reader knows (") + stbi_failure_reason() + ")";
        return false;
    }
    if (width <= 0 || height <= 0 || static_cast<std::uint32_t>(width) > kMaxTextureEdge ||
        static_cast<std::uint32_t>(height) > kMaxTextureEdge) {
        why = "bad picture size " + std::to_string(width) + "x" + std::to_string(height);
        return false;
    }
    // However well a picture compresses, its pixels may cost only so much more than its bytes: a
    // few bytes whose header claims a large picture, mostly missing, are refused before anything
    // is allocated. A thousand times is about what deflate reaches at best.
    const std::uint64_t pixelBytes =
        std::uint64_t{static_cast<std::uint32_t>(width)} * static_cast<std::uint32_t>(height) * 4;
    if (pixelBytes > kMaxPixelBytesPerFileByte * size + kPixelBytesAnyPictureMayHave) {
        why = "picture of " + std::to_string(width) + "x" + std::to_string(height) + " pixels is larger than its " +
              std::to_string(size) + " bytes can hold";
        return false;
    }
    StbPixels pixels;
    pixels.data = stbi_load_from_memory(bytes, length, &width, &height, &channels, 4);
    if (pixels.data == nullptr) {
        why = std::string("picture cannot be decoded (") + stbi_failure_reason() + ")";
        return false;
    }
    image.width = static_cast<std::uint32_t>(width);
    image.height = static_cast<std::uint32_t>(height);
    image.pixels.assign(pixels.data, pixels.data + std::size_t{image.width} * image.height * 4);
    return true;
}

}  // namespace

bool DecodeTexture(const std::uint8_t* bytes, std::size_t size, RgbaImage& image, std::string& why) {
    image = RgbaImage();
    if (bytes == nullptr || size == 0) {
        why = "empty file";
        return false;
    }
    try {
        const bool decoded =
            IsDdsFile(bytes, size) ? DecodeDds(bytes, size, image, why) : DecodePicture(bytes, size, image, why);
        if (!decoded) image = RgbaImage();
        return decoded;
    } catch (const std::bad_alloc&) {
        image = RgbaImage();
        why = "out of memory";
        return false;
    }
}

namespace {

int SquishFlags(DdsFormat format) {
    return format == DdsFormat::kDxt1 ? squish::kDxt1 : format == DdsFormat::kDxt3 ? squish::kDxt3 : squish::kDxt5;
}

// Each row of blocks is decoded into four rows of pixels and handed on before the next.
bool BlocksToPng(const DdsLevel& level, DdsFormat format, std::vector<std::uint8_t>& png, std::string& why) {
    const int flags = SquishFlags(format);
    const std::size_t blockBytes = format == DdsFormat::kDxt1 ? 8 : 16;
    const std::uint32_t blocksAcross = (level.width + 3) / 4;
    const std::uint32_t blocksDown = (level.height + 3) / 4;
    if (level.bytes.size() < std::size_t{blocksAcross} * blocksDown * blockBytes) {
        why = "pixel data cut off";
        return false;
    }
    std::vector<std::uint8_t> rows(std::size_t{level.width} * 4 * 4);
    PngRowWriter writer(level.width, level.height);
    if (!writer.Start(why)) return false;
    const std::uint8_t* block = level.bytes.data();
    for (std::uint32_t by = 0; by < blocksDown; ++by) {
        for (std::uint32_t bx = 0; bx < blocksAcross; ++bx, block += blockBytes) {
            std::uint8_t pixels[64];
            squish::Decompress(pixels, block, flags);
            // Edge blocks reach past the picture; only what lies inside is kept.
            const std::uint32_t columns = std::min(4u, level.width - bx * 4);
            for (std::uint32_t y = 0; y < 4; ++y)
                std::copy(pixels + 16 * y, pixels + 16 * y + 4 * columns,
                          rows.data() + (std::size_t{y} * level.width + bx * 4) * 4);
        }
        const std::uint32_t lines = std::min(4u, level.height - by * 4);
        for (std::uint32_t y = 0; y < lines; ++y)
            if (!writer.Row(rows.data() + std::size_t{y} * level.width * 4, why)) return false;
    }
    return writer.Finish(png, why);
}

}  // namespace

bool TextureToPng(const std::uint8_t* bytes, std::size_t size, std::vector<std::uint8_t>& png, std::uint32_t& width,
                  std::uint32_t& height, std::string& why) {
    png.clear();
    width = height = 0;
    try {
        if (IsDdsFile(bytes, size)) {
            DdsImage dds;
            if (ReadResult read = ReadDds(dds, bytes, size, 1); !read) {
                why = read.Describe();
                return false;
            }
            const DdsLevel& level = dds.levels.front();
            if (dds.format != DdsFormat::kRgba8) {
                if (!BlocksToPng(level, dds.format, png, why)) return false;
                width = level.width;
                height = level.height;
                return true;
            }
        }
        RgbaImage image;
        if (!DecodeTexture(bytes, size, image, why) || !EncodePng(image, png, why)) return false;
        width = image.width;
        height = image.height;
        return true;
    } catch (const std::bad_alloc&) {
        png.clear();
        why = "out of memory";
        return false;
    }
}

}  // namespace tarvox
