// The material file ("materials_3.xml"), loaded twice into one library as a second title load
// would, with every layout and definition looked up again.
#include "descriptors/descriptors.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const tarvox::fuzz::HeapBound bound(size);
    using namespace tarvox;
    const ByteBuffer buffer = fuzz::BufferOf(data, size);
    MaterialLibrary library;
    if (!fuzz::Succeeded(LoadMaterialLibrary(library, buffer), size)) return 0;
    for (std::uint32_t i = 0; i < library.inputLayouts.Count(); ++i)
        FindInputLayout(library, library.inputLayouts.ValueAt(i).name.Text());
    for (std::uint32_t i = 0; i < library.definitions.Count(); ++i)
        FindMaterialDefinition(library, library.definitions.KeyAt(i));
    if (!fuzz::Succeeded(LoadMaterialLibrary(library, buffer), size)) __builtin_trap();  // as the first time
    ClearInputLayouts(library);
    ClearMaterialDefinitions(library);
    return 0;
}
