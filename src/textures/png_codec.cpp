#include <cstdlib>
#include <new>
#include <spng.h>

#include "textures/png_row_writer.h"
#include "textures/texture_image.h"

namespace tarvox {

namespace {

struct SpngContext {
    spng_ctx* ctx;
    explicit SpngContext(int flags) : ctx(spng_ctx_new(flags)) {}
    ~SpngContext() { spng_ctx_free(ctx); }
    SpngContext(const SpngContext&) = delete;
    SpngContext& operator=(const SpngContext&) = delete;
};

bool Failed(int error, const char* step, std::string& why) {
    if (error == 0) return false;
    why = std::string(step) + ": " + spng_strerror(error);
    return true;
}

bool StartEncoder(spng_ctx* ctx, std::uint32_t width, std::uint32_t height, std::string& why) {
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    // Fast: the lowest compression level with one cheap filter for every row costs a fraction of
    // the adaptive default and loses little on game textures.
    spng_set_option(ctx, SPNG_IMG_COMPRESSION_LEVEL, 1);
    spng_set_option(ctx, SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_SUB);
    spng_ihdr header{};
    header.width = width;
    header.height = height;
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    return !Failed(spng_set_ihdr(ctx, &header), "PNG header", why);
}

// The finished file's bytes, copied out of the encoder's buffer.
bool TakePng(spng_ctx* ctx, std::vector<std::uint8_t>& png, std::string& why) {
    std::size_t size = 0;
    int error = 0;
    void* bytes = spng_get_png_buffer(ctx, &size, &error);
    if (bytes == nullptr) {
        why = std::string("PNG encoding: ") + spng_strerror(error);
        return false;
    }
    try {
        png.assign(static_cast<const std::uint8_t*>(bytes), static_cast<const std::uint8_t*>(bytes) + size);
    } catch (const std::bad_alloc&) {
        std::free(bytes);
        why = "out of memory";
        return false;
    }
    std::free(bytes);
    return true;
}

}  // namespace

PngRowWriter::PngRowWriter(std::uint32_t width, std::uint32_t height)
    : ctx_(spng_ctx_new(SPNG_CTX_ENCODER)), width_(width), height_(height) {}

PngRowWriter::~PngRowWriter() { spng_ctx_free(ctx_); }

bool PngRowWriter::Start(std::string& why) {
    if (ctx_ == nullptr) {
        why = "out of memory";
        return false;
    }
    if (!StartEncoder(ctx_, width_, height_, why)) return false;
    return !Failed(spng_encode_image(ctx_, nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE),
                   "PNG encoding", why);
}

bool PngRowWriter::Row(const std::uint8_t* rgba, std::string& why) {
    const int error = spng_encode_row(ctx_, rgba, std::size_t{width_} * 4);
    // The last row ends the image.
    if (error == SPNG_EOI) return true;
    return !Failed(error, "PNG encoding", why);
}

bool PngRowWriter::Finish(std::vector<std::uint8_t>& png, std::string& why) { return TakePng(ctx_, png, why); }

bool EncodePng(const RgbaImage& image, std::vector<std::uint8_t>& png, std::string& why) {
    png.clear();
    if (image.width == 0 || image.height == 0 || image.pixels.size() != std::size_t{image.width} * image.height * 4) {
        why = "no picture to encode";
        return false;
    }
    SpngContext encoder(SPNG_CTX_ENCODER);
    if (encoder.ctx == nullptr) {
        why = "out of memory";
        return false;
    }
    spng_ctx* ctx = encoder.ctx;
    if (!StartEncoder(ctx, image.width, image.height, why)) return false;
    if (Failed(spng_encode_image(ctx, image.pixels.data(), image.pixels.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE),
               "PNG encoding", why))
        return false;
    return TakePng(ctx, png, why);
}

bool DecodePng(const std::uint8_t* bytes, std::size_t size, RgbaImage& image, std::string& why) {
    image = RgbaImage();
    SpngContext decoder(0);
    if (decoder.ctx == nullptr) {
        why = "out of memory";
        return false;
    }
    spng_ctx* ctx = decoder.ctx;
    spng_set_image_limits(ctx, kMaxTextureEdge, kMaxTextureEdge);
    // Ancillary chunks are not read; bound what their storage may cost.
    spng_set_chunk_limits(ctx, 1u << 20, 1u << 24);
    if (Failed(spng_set_png_buffer(ctx, bytes, size), "PNG", why)) return false;
    spng_ihdr header{};
    if (Failed(spng_get_ihdr(ctx, &header), "PNG header", why)) return false;
    std::size_t length = 0;
    if (Failed(spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &length), "PNG size", why)) return false;
    try {
        image.pixels.resize(length);
    } catch (const std::bad_alloc&) {
        why = "out of memory";
        return false;
    }
    if (Failed(spng_decode_image(ctx, image.pixels.data(), length, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS), "PNG decoding",
               why)) {
        image = RgbaImage();
        return false;
    }
    image.width = header.width;
    image.height = header.height;
    return true;
}

}  // namespace tarvox
