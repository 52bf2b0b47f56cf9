#include <climits>
#include <new>
#include <squish.h>
#include <stb_image.h>

#include "textures/dds_reader.h"
#include "textures/texture_image.h"

namespace tarvox {

namespace {

bool DecodeDds(const std::uint8_t* bytes, std::size_t size, RgbaImage& image, std::string& why) {
    DdsImage dds;
    if (ReadResult read = ReadDds(bytes, size, dds, 1); !read) {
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
    // The reader kept exactly the blocks the level needs, so the decoder reads within them.
    image.pixels.resize(std::size_t{level.width} * level.height * 4);
    squish::DecompressImage(image.pixels.data(), static_cast<int>(level.width), static_cast<int>(level.height),
                            level.bytes.data(), flags);
    return true;
}

// Frees what the picture reader allocated.
struct StbPixels {
    stbi_uc* data = nullptr;
    ~StbPixels() { stbi_image_free(data); }
};

bool DecodePicture(const std::uint8_t* bytes, std::size_t size, RgbaImage& image, std::string& why) {
    if (size > static_cast<std::size_t>(INT_MAX)) {
        why = "picture file too large";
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

}  // namespace tarvox
