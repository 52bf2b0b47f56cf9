// Texture files: the DDS reader, with every level checked against the size its format gives it,
// and the decoding into RGBA pixels that the outputs use.
#include "fuzz_input.h"
#include "textures/dds_reader.h"
#include "textures/texture_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A picture's pixels may take about a thousand times its bytes (what deflate reaches at best),
    // and decoding holds a few such buffers at once.
    const tarvox::fuzz::HeapBound bound(size, 4 * 1100, std::size_t{8} << 20);
    using namespace tarvox;
    RgbaImage picture;
    std::string why;
    if (DecodeTexture(data, size, picture, why) &&
        picture.pixels.size() != std::size_t{picture.width} * picture.height * 4)
        __builtin_trap();
    if (!IsDdsFile(data, size)) return 0;
    DdsImage image;
    if (!fuzz::Succeeded(ReadDds(image, data, size), size)) return 0;
    if (image.levels.empty()) __builtin_trap();
    for (const DdsLevel& level : image.levels)
        if (level.bytes.size() != DdsLevelSize(image.format, level.width, level.height)) __builtin_trap();
    return 0;
}
