// DDS textures, with every level checked against the size its format gives it.
#include "fuzz_input.h"
#include "preview/dds_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const tarvox::fuzz::HeapBound bound(size);
    using namespace tarvox;
    if (!IsDdsFile(data, size)) return 0;
    DdsImage image;
    std::string why;
    if (!ReadDds(data, size, image, why)) return 0;
    if (image.levels.empty()) __builtin_trap();
    for (const DdsLevel& level : image.levels)
        if (level.bytes.size() != DdsLevelSize(image.format, level.width, level.height)) __builtin_trap();
    return 0;
}
