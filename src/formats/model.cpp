/*
 * Reads a whole model from a buffer in one forward pass: header, optional embedded palette,
 * bounds, meshes, draw calls, bone map and bones. ReadModel guards ReadModelBody, which goes
 * through ReadCount for most record counts and through ReadMesh for each mesh. ReadBlock copies
 * stream and index bytes into buffers the mesh holds. The sections have no directory, so each one
 * starts where the previous read stopped and the order of the reads is the format. A failed read
 * leaves in the model whatever was stored before it.
 */
#include "formats/model.h"

#include <cstring>
#include <new>
#include <string>

#include "foundation/parallel_runs.h"

namespace tarvox {

namespace {

constexpr std::uint32_t kModelMagic = 0x444F4D44;  // "DMOD"
constexpr std::uint32_t kModelVersion = 4;
constexpr std::uint32_t kMeshHeaderSize = 32;
constexpr std::uint32_t kDrawCallSize = 36;
// A transform is stored as 12 floats and the bounds as 6, which makes 76 bytes a bone. The parts
// lie in separate sections, but their sum still bounds the bone count.
constexpr std::uint32_t kBoneSize = 48 + 24 + 4;  // transform, bounds and name hash of one bone

// Names what was malformed and the byte of the file where reading stopped.
ReadResult Fail(const ByteCursor& reader, const std::string& what) { return ReadResult::AtByte(reader.Offset(), what); }

std::string MeshPart(std::uint32_t mesh, const char* part) { return "mesh " + std::to_string(mesh) + ": " + part; }

// Copies n bytes from the reader into a fresh buffer; the bytes must be there before anything
// is reserved, so a size claimed by the file never allocates more than the file holds.
bool ReadBlock(ByteCursor& reader, std::uint64_t n, ByteBuffer& out) {
    if (n > reader.Remaining()) return false;
    const auto size = static_cast<std::uint32_t>(n);
    const std::uint8_t* bytes = nullptr;
    if (!reader.ReadBytes(size, bytes)) return false;
    // A file of many tiny streams would otherwise cost a whole granule per stream.
    if (size < out.Granule()) out.SetGranule((size + 15u) & ~15u);
    if (!out.ResizeForOverwrite(size)) return false;
    // An empty block succeeds here and never reaches the copy.
    if (size == 0) return true;
    // The vertex streams of a large model are megabytes each; they are copied side by side.
    std::uint8_t* to = out.Data();
    // The runs cover separate byte ranges, so the order in which they finish does not matter.
    ParallelFill(size, std::uint32_t{1} << 20, [to, bytes](std::uint32_t first, std::uint32_t end) {
        std::memcpy(to + first, bytes + first, end - first);
    });
    return true;
}

ReadResult ReadMesh(ModelMesh& mesh, std::uint32_t index, ByteCursor& reader) {
    // The header is kept whole in the mesh, and the fields below are copies of single words picked
    // by the kHeader positions.
    for (std::uint32_t& word : mesh.header)
        if (!reader.ReadU32(word)) return Fail(reader, MeshPart(index, "header cut off"));
    mesh.firstDrawCall = mesh.header[kHeaderFirstDrawCall];
    mesh.drawCallCount = mesh.header[kHeaderDrawCallCount];
    const std::uint32_t streamCount = mesh.header[kHeaderStreamCount];
    mesh.indexSize = mesh.header[kHeaderIndexSize];
    mesh.indexCount = mesh.header[kHeaderIndexCount];
    mesh.vertexCount = mesh.header[kHeaderVertexCount];

    // Each stream starts with its stride word.
    if (streamCount > reader.Remaining() / 4) return Fail(reader, MeshPart(index, "more streams than the data holds"));
    mesh.streams.resize(streamCount);
    for (std::uint32_t s = 0; s < streamCount; ++s) {
        VertexStream& stream = mesh.streams[s];
        const std::string part = "stream " + std::to_string(s);
        if (!reader.ReadU32(stream.stride)) return Fail(reader, MeshPart(index, (part + " stride cut off").c_str()));
        // Multiplied in 64 bits so that the check below sees the true size. A stride of 64 with
        // 100,000,000 vertices is 6,400,000,000 bytes; in 32 bits it would wrap to 2,105,032,704
        // and look valid.
        const std::uint64_t byteSize = static_cast<std::uint64_t>(stream.stride) * mesh.vertexCount;
        if (byteSize > UINT32_MAX)
            return Fail(reader, MeshPart(index, (part + ": stride times vertex count exceeds 32 bits").c_str()));
        stream.byteSize = static_cast<std::uint32_t>(byteSize);
        if (!ReadBlock(reader, byteSize, stream.data))
            return Fail(reader, MeshPart(index, (part + " vertex data cut off").c_str()));
        stream.streamIndex = s;
    }

    // Index sizes other than 2 and 4 are accepted here as long as the data is present;
    // WidenIndices is what refuses them.
    const std::uint64_t indexDataSize = static_cast<std::uint64_t>(mesh.indexSize) * mesh.indexCount;
    if (indexDataSize > UINT32_MAX)
        return Fail(reader, MeshPart(index, "index size times index count exceeds 32 bits"));
    mesh.indexDataSize = static_cast<std::uint32_t>(indexDataSize);
    if (!ReadBlock(reader, indexDataSize, mesh.indices)) return Fail(reader, MeshPart(index, "index data cut off"));
    return ReadResult::Success();
}

// `recordSize` is the least a record takes and must not be 0. For meshes it covers the header
// alone, so ReadMesh still checks its streams and indices. Draw calls and bone-map entries have a
// fixed size, so for them this one check covers the whole section.
ReadResult ReadCount(ByteCursor& reader, std::uint32_t recordSize, std::uint32_t& count, const char* what) {
    if (!reader.ReadU32(count)) return Fail(reader, std::string(what) + " count cut off");
    // Every record needs its bytes, so a count the data cannot hold fails before anything is
    // allocated for it.
    if (count > reader.Remaining() / recordSize)
        return Fail(reader, std::to_string(count) + " " + what + " records, more than the data holds");
    return ReadResult::Success();
}

ReadResult ReadModelBody(Model& model, const ByteBuffer& buffer, MaterialPalette& palette) {
    ByteCursor reader(buffer);
    std::uint32_t magic = 0, version = 0, paletteSize = 0;
    if (reader.Remaining() < 12) return Fail(reader, "shorter than the 12-byte header");
    reader.ReadU32(magic);
    reader.ReadU32(version);
    reader.ReadU32(paletteSize);
    if (magic != kModelMagic) return Fail(reader, "no DMOD magic");
    if (version != kModelVersion) return Fail(reader, "version " + std::to_string(version) + ", not 4");

    // A size of 0 means that no palette is embedded, and the caller's palette is then left
    // untouched.
    if (paletteSize != 0) {
        if (ReadResult read = ReadPalette(palette, reader); !read) {
            // Only failures with a byte position get the prefix; running out of memory is passed
            // on as it is.
            if (read.Where() != ReadResult::Place::kByte) return read;
            return ReadResult::AtByte(read.ByteOffset(), "embedded palette: " + read.What());
        }
        // The palette reader follows its own counts and never sees this size. A palette of 100
        // bytes must therefore end at position 112; stopping short or running past it would put
        // every later section at the wrong place.
        if (reader.Position() != 12ull + paletteSize)
            return Fail(reader,
                        "embedded palette does not end where its size of " + std::to_string(paletteSize) + " says");
    }

    if (!reader.ReadF32s(model.bounds, 6)) return Fail(reader, "bounds cut off");
    std::uint32_t meshCount = 0;
    if (ReadResult read = ReadCount(reader, kMeshHeaderSize, meshCount, "mesh"); !read) return read;
    model.meshes.resize(meshCount);
    for (std::uint32_t i = 0; i < meshCount; ++i) {
        ModelMesh& mesh = model.meshes[i];
        if (ReadResult read = ReadMesh(mesh, i, reader); !read) return read;
        mesh.meshIndex = i;
        // The file holds one set of bounds for the model, and each mesh receives a copy of it.
        std::memcpy(mesh.bounds, model.bounds, sizeof mesh.bounds);
    }

    std::uint32_t drawCallCount = 0;
    if (ReadResult read = ReadCount(reader, kDrawCallSize, drawCallCount, "draw call"); !read) return read;
    model.drawCalls.resize(drawCallCount);
    // ReadCount has already found the bytes for these records, so the results of the single reads
    // are not checked. The same holds for the bone map below.
    for (DrawCall& drawCall : model.drawCalls)
        for (std::uint32_t& word : drawCall.words) reader.ReadU32(word);

    std::uint32_t boneMapCount = 0;
    if (ReadResult read = ReadCount(reader, 4, boneMapCount, "bone map"); !read) return read;
    model.boneMap.resize(boneMapCount);
    for (BoneMapEntry& entry : model.boneMap) reader.ReadU32(entry.value);

    std::uint32_t boneCount = 0;
    if (!reader.ReadU32(boneCount)) return Fail(reader, "bone count cut off");
    // Without bones there are no bone sections to read, and the bone map stays as it was read.
    if (boneCount == 0) return ReadResult::Success();
    if (boneCount > reader.Remaining() / kBoneSize)
        return Fail(reader, std::to_string(boneCount) + " bones, more than the data holds");
    model.bones.resize(boneCount);
    // Marks the bones that at least one bone-map entry names. An entry outside the bone list is
    // skipped here rather than refused; BuildExportMesh fails when it meets one it needs.
    for (const BoneMapEntry& entry : model.boneMap)
        if (entry.Bone() < boneCount) model.bones[entry.Bone()].referenced = true;

    // The count check above covers all three bone sections, so these reads cannot run out.
    for (ModelBone& bone : model.bones) {
        std::memset(bone.transform, 0, sizeof bone.transform);
        // The file stores four rows of three floats and leaves out the fourth column. It is filled
        // in as 0, 0, 0, 1 from top to bottom, which completes an affine matrix.
        for (int row = 0; row < 4; ++row) {
            if (!reader.ReadF32s(bone.transform[row], 3)) return Fail(reader, "bone transforms cut off");
            bone.transform[row][3] = row == 3 ? 1.0f : 0.0f;
        }
    }
    // The file holds the transforms of all bones, then all bounds, then all name hashes. The loops
    // must stay separate and in this order, since a single loop per bone would read the wrong
    // bytes.
    for (ModelBone& bone : model.bones)
        if (!reader.ReadF32s(bone.bounds, 6)) return Fail(reader, "bone bounds cut off");
    for (ModelBone& bone : model.bones)
        if (!reader.ReadU32(bone.nameHash)) return Fail(reader, "bone name hashes cut off");
    return ReadResult::Success();
}

}  // namespace

ReadResult ReadModel(Model& model, const ByteBuffer& buffer, MaterialPalette& palette) {
    try {
        // Sizing the vectors and building messages can throw; callers get a result instead of the
        // exception.
        return ReadModelBody(model, buffer, palette);
    } catch (const std::bad_alloc&) {
        return ReadResult::OutOfMemory();
    }
}

// Clearing a vector destroys its elements but keeps its capacity, so shrink_to_fit follows to ask
// for that memory back. The model's own bounds are not reset.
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
