// The model ("DMOD") with its embedded palette, and every mesh through both mesh builders. The
// input layout and material properties come first (the framing is in titlegen/fuzz_seeds.h).
#include "descriptors/descriptors.h"
#include "formats/formats.h"
#include "foundation/allocation.h"
#include "fuzz_input.h"
#include "titlegen/fuzz_seeds.h"

namespace {

using namespace tarvox;

// Reads the layout header; false when the input is shorter than it.
bool ReadLayout(const std::uint8_t*& data, std::size_t& size, InputLayout& layout, std::uint32_t& properties) {
    if (size < titlegen::kFuzzLayoutHeaderBytes) return false;
    properties = data[0];
    const std::uint32_t count = data[1];
    const std::size_t header = titlegen::kFuzzLayoutHeaderBytes + count * titlegen::kFuzzLayoutElementBytes;
    if (count == 0 || size < header) return false;
    layout.entries = static_cast<LayoutEntry*>(MemAllocate(sizeof(LayoutEntry) * count));
    if (layout.entries == nullptr) return false;
    layout.entryCount = count;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* element = data + titlegen::kFuzzLayoutHeaderBytes + i * titlegen::kFuzzLayoutElementBytes;
        layout.entries[i] = LayoutEntry{};
        layout.entries[i].stream = element[0];
        layout.entries[i].type = element[1];
        layout.entries[i].usage = element[2];
        layout.entries[i].usageIndex = element[3];
    }
    data += header;
    size -= header;
    return ComputeLayoutOffsets(layout);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Decoding may cost a few times the vertex bytes (every field of every vertex), not more.
    const tarvox::fuzz::HeapBound bound(size, 32);
    InputLayout layout;
    std::uint32_t properties = 0;
    if (!ReadLayout(data, size, layout, properties)) return 0;
    const ByteBuffer buffer = fuzz::BufferOf(data, size);
    Model model;
    MaterialPalette palette;
    if (fuzz::Succeeded(ReadModel(model, buffer, palette), size)) {
        for (const ModelMesh& mesh : model.meshes) {
            ExportMesh exportMesh;
            if (BuildExportMesh(exportMesh, model, mesh, &layout, properties))
                for (std::uint32_t v = 0; v < exportMesh.vertexCount; ++v)
                    for (const BoneInfluence& influence : exportMesh.VertexAt(v).influences)
                        // A built mesh names only bones the model has.
                        if (influence.bone < -1 || influence.bone >= static_cast<std::int32_t>(model.bones.size()))
                            __builtin_trap();
            PreviewMesh previewMesh;
            BuildPreviewMesh(previewMesh, mesh, &layout);
        }
    }
    DestroyModel(model);
    return 0;
}
