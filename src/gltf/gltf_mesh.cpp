/*
 * Turns one decoded mesh into a glTF mesh of a single primitive, with its attributes and indices
 * in the binary chunk. AddMesh validates the arrays before anything is written, then adds normals,
 * tangents, positions, UV sets, skin data and indices. Positions and UV sets are moved into the
 * chunk, while the others are converted into fresh bytes, so the order matters: whatever reads an
 * array must run before it is moved. The public query functions apply the same tests to a mesh
 * beforehand, and work only while it still has its arrays.
 */
#include "gltf/gltf_mesh.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "foundation/parallel_runs.h"
#include "gltf/joint_weights.h"
#include "gltf/tangent_frame.h"

namespace tarvox::gltf {

namespace {

// Large per-vertex arrays are filled in runs on the shared pool; fewer records than this are not
// worth handing over.
constexpr std::uint32_t kRecordsPerRun = 32768;

// The sign is tested before the cast, as -1 would become a huge index. NaN fails the weight > 0
// test, and isfinite turns away infinity.
bool IsInfluence(const BoneInfluence& in, std::size_t boneCount) {
    return in.bone >= 0 && static_cast<std::size_t>(in.bone) < boneCount && in.weight > 0.0f &&
           std::isfinite(in.weight);
}

bool VertexWeighted(const ExportMesh& g, std::uint32_t v, std::size_t boneCount) {
    const BoneInfluence* in = g.influences.Data() + static_cast<std::size_t>(v) * kExportInfluencesPerVertex;
    for (int k = 0; k < kExportInfluencesPerVertex; ++k)
        if (IsInfluence(in[k], boneCount)) return true;
    return false;
}

bool HasChannel(const ExportMesh& g, std::uint32_t k) {
    return (g.flags & ExportUvFlag(k)) != 0 && g.uvs[k].Count() == g.vertexCount;
}

// The product is taken in 64 bits, so a large vertex count cannot wrap round and match by chance.
bool HasInfluenceArray(const ExportMesh& g) {
    return (g.flags & kExportInfluences) != 0 &&
           g.influences.Count() == static_cast<std::uint64_t>(g.vertexCount) * kExportInfluencesPerVertex;
}

Json Vec3(const float v[3]) { return Json::array({v[0], v[1], v[2]}); }

// The array goes into the binary chunk as it is, without a copy; the mesh no longer has it.
template <class T>
std::size_t AddArrayAttribute(GltfDocument& doc, DecodedArray<T>& array, const char* type) {
    // owner is shared with the piece in the chunk, which keeps the array alive until the file is
    // written. Data is read after the move, from the array in its final place.
    auto owner = std::make_shared<DecodedArray<T>>(std::move(array));
    const std::size_t view =
        AddOwnedBufferView(doc, owner->Data(), std::size_t{owner->Count()} * sizeof(T), kArrayBuffer, owner);
    return AddAccessor(doc, view, kFloat, owner->Count(), type);
}

float Finite(float c) { return std::isfinite(c) ? c : 0.0f; }

// A component that is not a finite number has no place to be; it becomes 0, as the format allows
// nothing else.
void MakeFinite(DecodedArray<Float3>& positions) {
    for (Float3& p : positions) p = {Finite(p.x), Finite(p.y), Finite(p.z)};
}
void MakeFinite(DecodedArray<Float2>& uvs) {
    for (Float2& uv : uvs) uv = {Finite(uv.x), Finite(uv.y)};
}

// Positions with the bounds the format requires.
std::size_t AddPositions(GltfDocument& doc, ExportMesh& g) {
    // Must come before the bounds, or a NaN or infinity could end up in min and max, which JSON
    // cannot hold as numbers.
    MakeFinite(g.positions);
    float lo[3] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                   std::numeric_limits<float>::max()};
    // Starts from the widest inverted range, so the first position replaces both ends. AddMesh
    // never gets here with no vertices.
    float hi[3] = {-lo[0], -lo[1], -lo[2]};
    for (const Float3& p : g.positions) {
        const float c[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], c[k]);
            hi[k] = std::max(hi[k], c[k]);
        }
    }
    const std::size_t accessor = AddArrayAttribute(doc, g.positions, "VEC3");
    doc.json["accessors"][accessor]["min"] = Vec3(lo);
    doc.json["accessors"][accessor]["max"] = Vec3(hi);
    return accessor;
}

// Unit normals, as the format requires. A normal of zero length (or not finite) has no direction
// to keep; it becomes +Y up.
Float3* AddNormals(GltfDocument& doc, const ExportMesh& g, std::size_t& accessor) {
    std::uint8_t* bytes = nullptr;
    const std::size_t view = AddBufferView(doc, static_cast<std::size_t>(g.vertexCount) * 12, kArrayBuffer, bytes);
    Float3* out = reinterpret_cast<Float3*>(bytes);
    ParallelFill(g.vertexCount, kRecordsPerRun, [&g, out](std::uint32_t first, std::uint32_t end) {
        for (std::uint32_t v = first; v < end; ++v) {
            const Float3 n = g.normals[v];
            // Squared in double: a component of 1e-30 gives 1e-60, which a float would flush to
            // zero, and 1e30 gives 1e60, which would overflow one.
            const double len = std::sqrt(double(n.x) * n.x + double(n.y) * n.y + double(n.z) * n.z);
            // Written as !(len > 0) so that a NaN length is caught as well as zero.
            if (!(len > 0) || !std::isfinite(len)) {
                out[v] = {0, 1, 0};
                continue;
            }
            out[v] = {static_cast<float>(n.x / len), static_cast<float>(n.y / len), static_cast<float>(n.z / len)};
        }
    });
    accessor = AddAccessor(doc, view, kFloat, g.vertexCount, "VEC3");
    // Points into the chunk, where adding more pieces moves nothing, so AddTangents can read these
    // normals.
    return out;
}

std::size_t AddTangents(GltfDocument& doc, const ExportMesh& g, const Float3* normals, const Float2* uvs) {
    std::uint8_t* bytes = nullptr;
    const std::size_t view = AddBufferView(doc, static_cast<std::size_t>(g.vertexCount) * 16, kArrayBuffer, bytes);
    // Reads the unit normals as written, not g.normals, and the indices in the mesh's own order,
    // before FillIndices swaps corners.
    ComputeTangents(g.positions.Data(), normals, uvs, g.vertexCount, g.indices.Data(), g.indexCount / 3 * 3,
                    reinterpret_cast<Float4*>(bytes));
    return AddAccessor(doc, view, kFloat, g.vertexCount, "VEC4");
}

// Writes four joints and weights for each vertex in [first, end) and returns how many vertices had
// influences dropped. Runs touch separate records, so they can go in parallel.
template <class Joint>
std::uint32_t FillSkinRun(const ExportMesh& g, const MeshLayout& layout, std::size_t boneCount, Joint* joints,
                          float* weights, std::uint32_t first, std::uint32_t end) {
    std::uint32_t losing = 0;
    for (std::uint32_t v = first; v < end; ++v) {
        const BoneInfluence* in = g.influences.Data() + static_cast<std::size_t>(v) * kExportInfluencesPerVertex;
        Influence kept[kExportInfluencesPerVertex];
        std::uint32_t count = 0;
        for (int k = 0; k < kExportInfluencesPerVertex; ++k)
            if (IsInfluence(in[k], boneCount)) kept[count++] = {static_cast<std::uint32_t>(in[k].bone), in[k].weight};
        JointWeights out;
        bool dropped = false;
        // When StrongestFour returns false, the vertex is bound fully to the extra joint if the
        // layout has one, so its weights still add up to 1.
        if (!StrongestFour(kept, count, out, dropped) && layout.unweightedJoint >= 0) {
            out.joints[0] = static_cast<std::uint16_t>(layout.unweightedJoint);
            out.weights[0] = 1.0f;
        }
        if (dropped) ++losing;
        for (int s = 0; s < 4; ++s) {
            joints[v * 4 + s] = static_cast<Joint>(out.joints[s]);
            weights[v * 4 + s] = out.weights[s];
        }
    }
    return losing;
}

template <class Joint>
std::uint32_t FillSkin(const ExportMesh& g, const MeshLayout& layout, std::size_t boneCount, Joint* joints,
                       float* weights) {
    std::atomic<std::uint32_t> losing{0};
    ParallelFill(g.vertexCount, kRecordsPerRun, [&](std::uint32_t first, std::uint32_t end) {
        losing += FillSkinRun(g, layout, boneCount, joints, weights, first, end);
    });
    return losing.load();
}

void AddSkinAttributes(GltfDocument& doc, const ExportMesh& g, const MeshLayout& layout, std::size_t boneCount,
                       Json& attributes, MeshWritten& written) {
    // 256 joints have indices 0 to 255 and fit a byte; 257 need unsigned short. The same choice
    // sets the Joint type that FillSkinRun casts to.
    const bool bytes = layout.jointCount <= 256;
    std::uint8_t* jointBytes = nullptr;
    const std::size_t jointView =
        AddBufferView(doc, static_cast<std::size_t>(g.vertexCount) * 4 * (bytes ? 1 : 2), kArrayBuffer, jointBytes);
    std::uint8_t* weightBytes = nullptr;
    const std::size_t weightView =
        AddBufferView(doc, static_cast<std::size_t>(g.vertexCount) * 16, kArrayBuffer, weightBytes);
    float* weights = reinterpret_cast<float*>(weightBytes);
    written.verticesLosingInfluences =
        bytes ? FillSkin(g, layout, boneCount, jointBytes, weights)
              : FillSkin(g, layout, boneCount, reinterpret_cast<std::uint16_t*>(jointBytes), weights);
    attributes["JOINTS_0"] = AddAccessor(doc, jointView, bytes ? kUnsignedByte : kUnsignedShort, g.vertexCount, "VEC4");
    attributes["WEIGHTS_0"] = AddAccessor(doc, weightView, kFloat, g.vertexCount, "VEC4");
}

template <class Index>
void FillIndices(const ExportMesh& g, std::uint32_t count, Index* out) {
    const std::uint32_t* in = g.indices.Data();
    // Counted in triangles, so no run begins in the middle of one: the run [2, 4) covers indices 6
    // to 11.
    ParallelFill(count / 3, kRecordsPerRun, [in, out](std::uint32_t first, std::uint32_t end) {
        for (std::uint32_t t = first * 3; t < end * 3; t += 3) {
            // Swapping the last two corners reverses the winding, (0, 1, 2) to (0, 2, 1), so that
            // front faces run counter-clockwise as glTF expects.
            out[t] = static_cast<Index>(in[t]);
            out[t + 1] = static_cast<Index>(in[t + 2]);
            out[t + 2] = static_cast<Index>(in[t + 1]);
        }
    });
}

// Unsigned short where every index fits below 65535, which the format keeps for restarting
// strips; else unsigned int.
std::size_t AddIndices(GltfDocument& doc, const ExportMesh& g, std::uint32_t count) {
    // With 65535 vertices the highest index is 65534; one vertex more would allow 65535.
    // CheckArrays has made sure that every index is below vertexCount.
    const bool shortIndices = g.vertexCount <= 65535;
    std::uint8_t* bytes = nullptr;
    const std::size_t view =
        AddBufferView(doc, static_cast<std::size_t>(count) * (shortIndices ? 2 : 4), kElementArrayBuffer, bytes);
    if (shortIndices) {
        FillIndices(g, count, reinterpret_cast<std::uint16_t*>(bytes));
    } else {
        FillIndices(g, count, reinterpret_cast<std::uint32_t*>(bytes));
    }
    return AddAccessor(doc, view, shortIndices ? kUnsignedShort : kUnsignedInt, count, "SCALAR");
}

bool CheckArrays(const SceneMesh& mesh, std::uint32_t indexCount, std::string& error) {
    const ExportMesh& g = mesh.geometry;
    const std::uint32_t n = g.vertexCount;
    if (g.positions.Count() != n || g.indices.Count() < indexCount) {
        error = mesh.name + ": the decoded mesh does not hold one position per vertex";
        return false;
    }
    for (std::uint32_t i = 0; i < indexCount; ++i) {
        if (g.indices[i] < n) continue;
        error = mesh.name + ": triangle " + std::to_string(i / 3) + " names vertex " + std::to_string(g.indices[i]) +
                " of " + std::to_string(n);
        return false;
    }
    return true;
}

}  // namespace

std::int32_t TexcoordOfChannel(const ExportMesh& geometry, std::int32_t channel) {
    if (channel < 0 || channel >= 8 || !HasChannel(geometry, static_cast<std::uint32_t>(channel))) return -1;
    std::int32_t set = 0;
    // With channels 0 and 2 present, channel 2 becomes set 1, and channel 1 gives -1. AddMesh
    // numbers its TEXCOORD_ attributes the same way, and the two must agree.
    for (std::int32_t k = 0; k < channel; ++k) set += HasChannel(geometry, static_cast<std::uint32_t>(k)) ? 1 : 0;
    return set;
}

bool CanCarryNormalMap(const ExportMesh& geometry, std::int32_t channel) {
    return (geometry.flags & kExportNormals) != 0 && geometry.normals.Count() == geometry.vertexCount &&
           TexcoordOfChannel(geometry, channel) >= 0;
}

bool HasSkinInfluence(const SceneMesh& mesh, std::size_t boneCount) {
    const ExportMesh& g = mesh.geometry;
    if (!HasInfluenceArray(g)) return false;
    for (const BoneInfluence& in : g.influences)
        if (IsInfluence(in, boneCount)) return true;
    return false;
}

bool HasUnweightedVertex(const SceneMesh& mesh, std::size_t boneCount) {
    const ExportMesh& g = mesh.geometry;
    // Without an influence array no vertex is weighted, so any vertex at all counts.
    if (!HasInfluenceArray(g)) return g.vertexCount > 0;
    for (std::uint32_t v = 0; v < g.vertexCount; ++v)
        if (!VertexWeighted(g, v, boneCount)) return true;
    return false;
}

bool AddMesh(GltfDocument& doc, SceneMesh& mesh, const MeshLayout& layout, MeshWritten& written, std::string& error) {
    ExportMesh& g = mesh.geometry;
    // Drops an incomplete last triangle: 7 indices become 6.
    const std::uint32_t indexCount = g.indexCount / 3 * 3;
    if (!CheckArrays(mesh, indexCount, error)) return false;
    // Not a failure: written.mesh stays as the caller set it, and no mesh is added.
    if (g.vertexCount == 0 || indexCount == 0) return true;

    // The extra joint sits right after the bones, so its index is also their number: with 40 bones
    // it is 40 and jointCount is 41. Influences are tested against the bones alone.
    const std::size_t boneCount =
        layout.unweightedJoint >= 0 ? static_cast<std::size_t>(layout.unweightedJoint) : layout.jointCount;
    Json attributes = Json::object();
    // Done here because the tangents read the UVs before they are moved out.
    for (std::uint32_t k = 0; k < 8; ++k)
        if (HasChannel(g, k)) MakeFinite(g.uvs[k]);
    const Float3* normals = nullptr;
    if ((g.flags & kExportNormals) != 0 && g.normals.Count() == g.vertexCount) {
        std::size_t accessor = 0;
        normals = AddNormals(doc, g, accessor);
        attributes["NORMAL"] = accessor;
    }
    const std::int32_t mapChannel = layout.normalMapChannel;
    if (normals != nullptr && CanCarryNormalMap(g, mapChannel)) {
        // AddPositions does this too, but the tangents are computed first and need finite input.
        MakeFinite(g.positions);
        attributes["TANGENT"] = AddTangents(doc, g, normals, g.uvs[mapChannel].Data());
    }
    // Positions and UV sets go into the file as they are (after the tangents, which read them).
    attributes["POSITION"] = AddPositions(doc, g);
    std::uint32_t texcoord = 0;
    for (std::uint32_t k = 0; k < 8; ++k) {
        if (!HasChannel(g, k)) continue;
        // The model's V already grows down the image, as glTF's does.
        attributes["TEXCOORD_" + std::to_string(texcoord++)] = AddArrayAttribute(doc, g.uvs[k], "VEC2");
    }
    if (layout.skinned && HasInfluenceArray(g)) AddSkinAttributes(doc, g, layout, boneCount, attributes, written);

    Json primitive = {{"attributes", std::move(attributes)}, {"indices", AddIndices(doc, g, indexCount)}, {"mode", 4}};
    if (layout.material >= 0) primitive["material"] = layout.material;
    // What was not moved has been copied by now, so the mesh can give up its memory; the moved
    // arrays live on in the chunk's pieces.
    g.Clear();
    written.mesh = static_cast<std::int32_t>(
        Append(doc.json, "meshes", {{"name", mesh.name}, {"primitives", Json::array({std::move(primitive)})}}));
    return true;
}

}  // namespace tarvox::gltf
