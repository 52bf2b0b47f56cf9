// Writes models: the "DMOD" file (version 4) with an optional embedded palette, the bounds,
// meshes whose vertex streams are encoded by an input layout, draw calls, the bone map and the
// bones.
//
// Two levels: ModelData describes a model by decoded vertex attributes and lets the writer lay
// out streams, draw calls and the bone map; RawModel is the file's sections as they are stored,
// for tests that need data no consistent model has.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvox::titlegen {

// Element types and usages, numbered as the material definitions number them.
enum class VertexType : std::uint32_t {
    Float1 = 0,
    Float2,
    Float3,
    Float4,
    D3dcolor,
    Ubyte4,
    Short2,
    Short4,
    Ubyte4n,
    Short2n,
    Short4n,
    Ushort2n,
    Ushort4n,
    Udec3,
    Dec3n,
    Float16_2,
    Float16_4,
    Unknown
};
enum class VertexUsage : std::uint32_t {
    Position = 0,
    BlendWeight,
    BlendIndices,
    Normal,
    Psize,
    Texcoord,
    Tangent,
    Binormal,
    PositionT,
    Color,
    Fog,
    Depth,
    Unknown
};

std::uint32_t VertexTypeSize(VertexType type);
// The names the material definitions file uses: "Float16_2", "Texcoord", ...
const char* VertexTypeName(VertexType type);
const char* VertexUsageName(VertexUsage usage);

struct VertexElement {
    std::uint32_t stream = 0;
    VertexType type = VertexType::Float3;
    VertexUsage usage = VertexUsage::Position;
    std::uint32_t usageIndex = 0;
};
// In material-file order; each element's offset is the sum of the sizes of the earlier elements
// of its stream, and a stream's stride is the sum of all of them.
using VertexLayout = std::vector<VertexElement>;

std::uint32_t ElementOffset(const VertexLayout& layout, std::size_t element);
// One stride per stream number 0 .. 1 + the largest stream number.
std::vector<std::uint32_t> StreamStrides(const VertexLayout& layout);

struct Vec2f {
    float x = 0, y = 0;
};
struct Vec3f {
    float x = 0, y = 0, z = 0;
};
struct Vec4f {
    float x = 0, y = 0, z = 0, w = 0;
};

// Decoded vertex attributes, one entry per vertex in each array the layout uses (arrays the
// layout does not use may stay empty). The writer stores them the way readers expect:
// normals, tangents and binormals are unit vectors and are stored as v * 0.5 + 0.5; a tangent's
// w is the handedness (+1 or -1) and is stored as (w + 1) / 2; colours and weights are 0..1.
struct MeshVertices {
    std::vector<Vec3f> positions;
    std::vector<Vec3f> normals;
    std::vector<Vec4f> tangents;
    std::vector<Vec3f> binormals;
    std::vector<std::vector<Vec2f>> uvs;  // uvs[k] is the "Texcoord" k set
    std::vector<Vec4f> colours;
    // Bone palette slots and their weights (the "BlendIndices" and "BlendWeight" elements).
    std::vector<std::array<std::uint8_t, 4>> blendIndices;
    std::vector<Vec4f> blendWeights;
    // Rigidly skinned vertices keep their palette slot in the binormal's fourth component, stored
    // as a raw integer; empty means slot 0 everywhere.
    std::vector<std::uint8_t> rigidSlots;
};

// One draw call of a mesh. Its bone-map entries are paletteBones in order: slot s names model
// bone paletteBones[s]; the slots land at paletteBase + s in the mesh's bone palette.
struct DrawCallData {
    std::uint32_t firstVertex = 0;
    std::uint32_t vertexCount = 0;
    std::uint32_t paletteBase = 0;
    std::vector<std::uint16_t> paletteBones;
    // The words readers keep but do not interpret (0, 4, 7 and 8).
    std::array<std::uint32_t, 4> otherWords{};
};

// A draw call over vertices 0 .. vertexCount - 1 whose palette slot i is model bone bones[i].
DrawCallData DrawAll(std::uint32_t vertexCount, std::vector<std::uint16_t> bones = {});

struct MeshData {
    VertexLayout layout;
    MeshVertices vertices;
    std::vector<std::uint32_t> indices;
    std::uint32_t indexSize = 2;  // 2 or 4
    std::vector<DrawCallData> drawCalls;
    // Unset: the largest paletteBase + paletteBones.size() of the draw calls.
    std::optional<std::uint32_t> bonePaletteSize;
    std::uint32_t headerWord3 = 0;
};

struct BoneData {
    std::string name;  // stored as its name hash
    // Rows 0-2 and row 3 (the translation) of the bone's transform, three floats each.
    std::array<std::array<float, 3>, 4> rows{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}};
    std::array<float, 6> bounds{};
};

BoneData BoneAt(const std::string& name, float x, float y, float z);

struct ModelData {
    std::string palette;  // an embedded "DMAT" chunk (WritePalette); empty for none
    // Unset: the box around every mesh's positions (zeros for a model without vertices).
    std::optional<std::array<float, 6>> bounds;
    std::vector<MeshData> meshes;
    std::vector<BoneData> bones;
};

// The file's sections as stored.
struct RawStream {
    std::uint32_t stride = 0;
    std::string bytes;  // stride * vertexCount bytes for a consistent file
};
struct RawMesh {
    // firstDrawCall, drawCallCount, bonePaletteSize, word 3, streamCount, indexSize, indexCount,
    // vertexCount - written as given, so a test can make them disagree with the data.
    std::array<std::uint32_t, 8> header{};
    std::vector<RawStream> streams;
    std::string indexBytes;
};
struct RawBone {
    std::uint32_t nameHash = 0;
    std::array<float, 12> transform{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    std::array<float, 6> bounds{};
};
struct RawModel {
    std::uint32_t version = 4;
    std::string palette;
    // Unset: the palette's own size. A test may claim another size.
    std::optional<std::uint32_t> paletteSize;
    std::array<float, 6> bounds{};
    std::vector<RawMesh> meshes;
    std::vector<std::array<std::uint32_t, 9>> drawCalls;
    std::vector<std::uint32_t> boneMap;  // slot << 16 | bone
    std::vector<RawBone> bones;
    // Write the bone count but stop there (a file whose bone sections are missing).
    bool omitBoneSections = false;
};

// A mesh header consistent with its streams and index bytes (the counts given).
RawMesh MakeRawMesh(std::vector<RawStream> streams, std::uint32_t vertexCount, std::uint32_t indexSize,
                    std::string indexBytes, std::uint32_t firstDrawCall = 0, std::uint32_t drawCallCount = 0,
                    std::uint32_t bonePaletteSize = 0);

std::string WriteRawModel(const RawModel& model);

// Lays a model out. Fails with a message naming the mesh and element when an attribute array
// the layout needs has the wrong length, an index does not fit the index size, or a draw call
// covers vertices the mesh does not have.
bool BuildRawModel(const ModelData& model, RawModel& raw, std::string& error);
bool WriteModel(const ModelData& model, std::string& bytes, std::string& error);

// Stores one value as an element of the given type: components beyond the type's count are
// dropped, normalised types scale from 0..1 (or -1..1 for the signed ones) and round. Components
// whose bit is set in `rawComponents` (bit 0 = x) are stored as integers without scaling.
void EncodeElement(VertexType type, Vec4f value, unsigned rawComponents, std::string& out);
std::uint16_t FloatToHalf(float value);

}  // namespace tarvox::titlegen
