// The material palette ("DMAT"), with every texture parameter resolved as the export does.
#include "formats/formats.h"
#include "fuzz_input.h"

// Parses the input as one palette and asks for each texture parameter's entry. Nothing is
// compared; the run looks only for crashes and for memory beyond the bound.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const tarvox::fuzz::HeapBound bound(size);
    using namespace tarvox;
    const ByteBuffer buffer = fuzz::BufferOf(data, size);
    ByteCursor reader(buffer, 0);
    MaterialPalette palette;
    if (!fuzz::Succeeded(ReadPalette(palette, reader), size)) return 0;
    // The loop ends when PaletteMaterialAt returns null, so it needs no count.
    for (std::uint32_t i = 0; const PaletteMaterial* material = PaletteMaterialAt(palette, i); ++i)
        for (const MaterialParameter& parameter : material->parameters)
            if (IsTextureParameter(parameter)) FindPaletteTexture(*material, TextureParameterHash(parameter));
    return 0;
}
