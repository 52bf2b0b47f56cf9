#include "formats/model.h"

#include <cstring>
#include <new>

namespace tarvox {

namespace {

constexpr std::uint32_t kModelMagic = 0x444F4D44;  // "DMOD"
constexpr std::uint32_t kModelVersion = 4;
constexpr std::uint32_t kMeshHeaderSize = 32;
constexpr std::uint32_t kDrawCallSize = 36;
constexpr std::uint32_t kBoneSize = 48 + 24 + 4;  // transform, bounds and name hash of one bone

// Copies n bytes from the reader into a fresh buffer; the bytes must be there before anything
// is reserved, so a size claimed by the file never allocates more than the file holds.
bool ReadBlock(ByteReader& reader, std::uint64_t n, ByteBuffer& out) {
    if (n > reader.Remaining()) return false;
    const auto size = static_cast<std::uint32_t>(n);
    const std::uint8_t* bytes = nullptr;
    reader.ReadBytes(size, bytes);
    // A file of many tiny streams would otherwise cost a whole granule per stream.
    if (size < out.Granule()) out.SetGranule((size + 15u) & ~15u);
    if (!out.Resize(size)) return false;
    if (size) std::memcpy(out.Data(), bytes, size);
    return true;
}

bool ReadMesh(ModelMesh& mesh, ByteReader& reader) {
    for (std::uint32_t& word : mesh.header)
        if (!reader.ReadU32(word)) return false;
    mesh.firstDrawCall = mesh.header[kHeaderFirstDrawCall];
    mesh.drawCallCount = mesh.header[kHeaderDrawCallCount];
    const std::uint32_t streamCount = mesh.header[kHeaderStreamCount];
    mesh.indexSize = mesh.header[kHeaderIndexSize];
    mesh.indexCount = mesh.header[kHeaderIndexCount];
    mesh.vertexCount = mesh.header[kHeaderVertexCount];

    // Each stream starts with its stride word.
    if (streamCount > reader.Remaining() / 4) return false;
    mesh.streams.resize(streamCount);
    for (std::uint32_t s = 0; s < streamCount; ++s) {
        VertexStream& stream = mesh.streams[s];
        if (!reader.ReadU32(stream.stride)) return false;
        const std::uint64_t byteSize = static_cast<std::uint64_t>(stream.stride) * mesh.vertexCount;
        if (byteSize > UINT32_MAX) return false;
        stream.byteSize = static_cast<std::uint32_t>(byteSize);
        if (!ReadBlock(reader, byteSize, stream.data)) return false;
        stream.streamIndex = s;
    }

    const std::uint64_t indexDataSize = static_cast<std::uint64_t>(mesh.indexSize) * mesh.indexCount;
    if (indexDataSize > UINT32_MAX) return false;
    mesh.indexDataSize = static_cast<std::uint32_t>(indexDataSize);
    return ReadBlock(reader, indexDataSize, mesh.indices);
}

bool ReadFloats(ByteReader& reader, float* out, int n) {
    for (int i = 0; i < n; ++i)
        if (!reader.ReadF32(out[i])) return false;
    return true;
}

bool ReadModelBody(Model& model, const ByteBuffer& buffer, MaterialPalette& palette) {
    ByteReader reader(buffer);
    std::uint32_t magic = 0, version = 0, paletteSize = 0;
    if (reader.Remaining() < 12) return false;
    reader.ReadU32(magic);
    reader.ReadU32(version);
    reader.ReadU32(paletteSize);
    if (magic != kModelMagic || version != kModelVersion) return false;

    if (paletteSize != 0) {
        if (!ReadPalette(palette, reader)) return false;
        if (reader.position != 12ull + paletteSize) return false;
    }

    if (!ReadFloats(reader, model.bounds, 6)) return false;
    std::uint32_t meshCount = 0;
    if (!reader.ReadU32(meshCount)) return false;
    if (meshCount > reader.Remaining() / kMeshHeaderSize) return false;
    model.meshes.resize(meshCount);
    for (std::uint32_t i = 0; i < meshCount; ++i) {
        ModelMesh& mesh = model.meshes[i];
        if (!ReadMesh(mesh, reader)) return false;
        mesh.meshIndex = i;
        std::memcpy(mesh.bounds, model.bounds, sizeof mesh.bounds);
    }

    std::uint32_t drawCallCount = 0;
    if (!reader.ReadU32(drawCallCount)) return false;
    if (drawCallCount > reader.Remaining() / kDrawCallSize) return false;
    model.drawCalls.resize(drawCallCount);
    for (DrawCall& drawCall : model.drawCalls)
        for (std::uint32_t& word : drawCall.words) reader.ReadU32(word);

    std::uint32_t boneMapCount = 0;
    if (!reader.ReadU32(boneMapCount)) return false;
    if (boneMapCount > reader.Remaining() / 4) return false;
    model.boneMap.resize(boneMapCount);
    for (BoneMapEntry& entry : model.boneMap) reader.ReadU32(entry.value);

    std::uint32_t boneCount = 0;
    if (!reader.ReadU32(boneCount)) return false;
    if (boneCount == 0) return true;
    if (boneCount > reader.Remaining() / kBoneSize) return false;
    model.bones.resize(boneCount);
    for (const BoneMapEntry& entry : model.boneMap)
        if (entry.Bone() < boneCount) model.bones[entry.Bone()].referenced = true;

    for (ModelBone& bone : model.bones) {
        std::memset(bone.transform, 0, sizeof bone.transform);
        for (int row = 0; row < 4; ++row) {
            if (!ReadFloats(reader, bone.transform[row], 3)) return false;
            bone.transform[row][3] = row == 3 ? 1.0f : 0.0f;
        }
    }
    for (ModelBone& bone : model.bones)
        if (!ReadFloats(reader, bone.bounds, 6)) return false;
    for (ModelBone& bone : model.bones)
        if (!reader.ReadU32(bone.nameHash)) return false;
    return true;
}

}  // namespace

bool ReadModel(Model& model, const ByteBuffer& buffer, MaterialPalette& palette) {
    try {
        return ReadModelBody(model, buffer, palette);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void DestroyModel(Model& model) {
    model.meshes.clear();
    model.meshes.shrink_to_fit();
    model.bones.clear();
    model.bones.shrink_to_fit();
    model.drawCalls.clear();
    model.drawCalls.shrink_to_fit();
    model.boneMap.clear();
    model.boneMap.shrink_to_fit();
}

}  // namespace tarvox
