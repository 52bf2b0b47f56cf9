// The model ("DMOD" file, version 4): an optional embedded palette, the bounds, meshes with
// their vertex streams and index data kept undecoded, draw calls, the bone map and the bones.
// What a vertex's bytes mean is decided later by an input layout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/material_palette.h"
#include "foundation/byte_buffer.h"
#include "foundation/read_result.h"

namespace tarvox {

struct VertexStream {
    std::uint32_t byteSize = 0;  // stride * the mesh's vertexCount
    std::uint32_t stride = 0;
    ByteBuffer data{8192};
    std::uint32_t streamIndex = 0;  // layout entries name streams by this number
};

// The 32-byte mesh header, word by word.
enum MeshHeaderWord : std::uint32_t {
    kHeaderFirstDrawCall = 0,
    kHeaderDrawCallCount = 1,
    kHeaderBonePaletteSize = 2,
    kHeaderWord3 = 3,  // kept, interpreted by nothing
    kHeaderStreamCount = 4,
    kHeaderIndexSize = 5,
    kHeaderIndexCount = 6,
    kHeaderVertexCount = 7,
};

struct ModelMesh {
    float bounds[6] = {};  // a copy of the model's bounds
    std::vector<VertexStream> streams;
    std::uint32_t indexDataSize = 0;  // indexSize * indexCount
    std::uint32_t indexSize = 0;
    std::uint32_t indexCount = 0;
    ByteBuffer indices{8192};  // little-endian, as stored
    std::uint32_t vertexCount = 0;
    std::uint32_t firstDrawCall = 0;
    std::uint32_t meshIndex = 0;
    std::uint32_t drawCallCount = 0;
    std::uint32_t header[8] = {};

    std::uint32_t BonePaletteSize() const { return header[kHeaderBonePaletteSize]; }
};

// Nine words kept as stored; five of them are interpreted.
struct DrawCall {
    std::uint32_t words[9] = {};

    std::uint32_t FirstBoneMapEntry() const { return words[1]; }
    std::uint32_t BoneMapEntryCount() const { return words[2]; }
    std::uint32_t PaletteBase() const { return words[3]; }  // added to each entry's slot
    std::uint32_t FirstVertex() const { return words[5]; }
    std::uint32_t VertexCount() const { return words[6]; }
};

// Low 16 bits: a bone of the model; high 16 bits: a slot in a draw call's part of the palette.
struct BoneMapEntry {
    std::uint32_t value = 0;

    std::uint32_t Bone() const { return value & 0xFFFFu; }
    std::uint32_t Slot() const { return value >> 16; }
};

struct ModelBone {
    std::uint32_t nameHash = 0;  // UpperNameHash of the bone's name
    // Row-major; rows 0-2 end in 0, row 3 (the translation) in 1.
    float transform[4][4] = {};
    float bounds[6] = {};
    bool referenced = false;  // named by at least one bone-map entry
};

struct Model {
    std::vector<ModelMesh> meshes;  // mesh i goes with palette material i
    float bounds[6] = {};           // min x, y, z, max x, y, z
    std::vector<ModelBone> bones;
    std::vector<DrawCall> drawCalls;
    std::vector<BoneMapEntry> boneMap;
};

// Reads a whole file into `model` (supplied empty) and its embedded palette, when it has one,
// into `palette`, which is otherwise left untouched. A failure says what was malformed and at
// which byte of the file reading stopped ("mesh 1: stream 0 vertex data cut off" at byte 4120);
// both then hold what was read before the failing step and must be discarded.
ReadResult ReadModel(Model& model, const ByteBuffer& buffer, MaterialPalette& palette);

// Frees the meshes with their stream and index buffers, the bones, draw calls and bone map.
void DestroyModel(Model& model);

}  // namespace tarvox
