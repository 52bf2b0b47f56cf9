// PNG files: written with libpng (measured about twice as fast as libspng at the same settings
// on 2048 x 2048 textures), read with stb_image like the other picture formats.
#include <csetjmp>
#include <cstring>
#include <new>
#include <png.h>
#include <stb_image.h>

#include "textures/png_row_writer.h"
#include "textures/texture_image.h"

namespace tarvox {

struct PngRowWriter::State {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<std::uint8_t> bytes;
    std::string error;
};

namespace {

void OnError(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngRowWriter::State*>(png_get_error_ptr(png));
    state->error = message != nullptr ? message : "PNG encoding failed";
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void OnWrite(png_structp png, png_bytep data, png_size_t size) {
    auto* state = static_cast<PngRowWriter::State*>(png_get_io_ptr(png));
    try {
        state->bytes.insert(state->bytes.end(), data, data + size);
    } catch (const std::bad_alloc&) {
        png_error(png, "out of memory");
    }
}

void OnFlush(png_structp) {}

}  // namespace

PngRowWriter::PngRowWriter(std::uint32_t width, std::uint32_t height)
    : state_(new (std::nothrow) State), width_(width), height_(height) {}

PngRowWriter::~PngRowWriter() {
    if (state_ != nullptr && state_->png != nullptr) png_destroy_write_struct(&state_->png, &state_->info);
    delete state_;
}

// Every libpng call below sits behind setjmp: libpng reports errors by jumping back. The
// functions hold no objects with destructors across the jump.
bool PngRowWriter::Start(std::string& why) {
    if (state_ == nullptr) {
        why = "out of memory";
        return false;
    }
    State& s = *state_;
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, state_, OnError, OnWarning);
    if (s.png != nullptr) s.info = png_create_info_struct(s.png);
    if (s.png == nullptr || s.info == nullptr) {
        why = "out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(s.png))) {
        why = "PNG encoding: " + s.error;
        return false;
    }
    png_set_write_fn(s.png, state_, OnWrite, OnFlush);
    // Fast: the lowest compression level with one cheap filter for every row costs a fraction of
    // the adaptive default and loses little on game textures.
    png_set_compression_level(s.png, 1);
    png_set_filter(s.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(s.png, s.info, width_, height_, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(s.png, s.info);
    return true;
}

bool PngRowWriter::Row(const std::uint8_t* rgba, std::string& why) {
    State& s = *state_;
    if (setjmp(png_jmpbuf(s.png))) {
        why = "PNG encoding: " + s.error;
        return false;
    }
    png_write_row(s.png, rgba);
    return true;
}

bool PngRowWriter::Finish(std::vector<std::uint8_t>& png, std::string& why) {
    State& s = *state_;
    if (setjmp(png_jmpbuf(s.png))) {
        why = "PNG encoding: " + s.error;
        return false;
    }
    png_write_end(s.png, s.info);
    png.swap(s.bytes);
    return true;
}

bool EncodePng(const RgbaImage& image, std::vector<std::uint8_t>& png, std::string& why) {
    png.clear();
    if (image.width == 0 || image.height == 0 || image.width > kMaxTextureEdge || image.height > kMaxTextureEdge ||
        image.pixels.size() != std::size_t{image.width} * image.height * 4) {
        why = "no picture to encode";
        return false;
    }
    PngRowWriter writer(image.width, image.height);
    if (!writer.Start(why)) return false;
    const std::size_t stride = std::size_t{image.width} * 4;
    for (std::uint32_t y = 0; y < image.height; ++y)
        if (!writer.Row(image.pixels.data() + stride * y, why)) return false;
    return writer.Finish(png, why);
}

bool DecodePng(const std::uint8_t* bytes, std::size_t size, RgbaImage& image, std::string& why) {
    image = RgbaImage();
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes == nullptr || size < sizeof kSignature || std::memcmp(bytes, kSignature, sizeof kSignature) != 0) {
        why = "not a PNG file";
        return false;
    }
    return DecodeTexture(bytes, size, image, why);
}

}  // namespace tarvox
