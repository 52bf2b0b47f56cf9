/*
 * Turns a mesh's packed vertex streams into one array per field, with widened indices and with
 * palette slots replaced by the model's bones. BuildExportMesh clears the target and runs Build,
 * which looks up the elements, limits the decoded size, allocates the arrays and decodes the
 * vertices in parallel runs. Influences come out of decoding as palette slots; the draw calls then
 * resolve them in order, because the palette carries over from one to the next. The field flags
 * decide what is allocated and the ExportElements what is written, so the two must agree. A
 * failure at any step leaves the mesh empty.
 */
#include "formats/export_mesh.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <new>
#include <unordered_map>
#include <vector>

#include "formats/mesh_elements.h"
#include "formats/mesh_vectors.h"
#include "formats/vertex_decode.h"
#include "foundation/debug_print.h"
#include "foundation/parallel_runs.h"

namespace tarvox {

namespace {

// The vertex VertexAt starts from: a field the mesh lacks stays zero, and a missing influence has
// bone -1, meaning no bone, with weight 0.
constexpr ExportVertex kInitialVertex = {
    {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {}, {{-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}}, {0, 0, 0, 0}};

// Colour types with an alpha channel.
bool IsFourComponentColour(std::uint32_t type) {
    switch (type) {
        case kTypeFloat4:
        case kTypeD3dcolor:
        case kTypeUbyte4:
        case kTypeShort4:
        case kTypeUbyte4n:
        case kTypeShort4n:
        case kTypeUshort4n:
        case kTypeFloat16_4:
            return true;
        default:
            return false;
    }
}

// Where normals come from: kNormal and kNormalAndFrame decode the normal element, while kFrame
// derives the normal from binormal and tangent when there is no normal element.
enum class NormalSource { kNone, kNormal, kNormalAndFrame, kFrame };
enum class Skinning { kNone, kSkinned, kRigid };

// What one mesh offers, found once before the vertices are decoded.
struct ExportElements {
    // The binormal has two uses: part of the tangent frame and, for rigid skinning, the carrier of
    // the bone slot in its fourth component.
    ElementAccessor position, normal, binormal, tangent, colour, weights, indices;
    ElementAccessor uv[8];
    // Channel numbers of the packed uv entries; the first uvCount are set. A mesh with channels 0
    // and 2 has uvCount 2 and uvChannels {0, 2}.
    std::uint32_t uvChannels[8];
    int uvCount = 0;
    NormalSource normals = NormalSource::kNone;
    Skinning skinning = Skinning::kNone;
    bool hasColour = false;
    bool colourAlpha = false;
};

// Fills `e` and returns the matching flags. The position is not looked up here: Build has already
// found it, which is why kExportPositions is set unconditionally.
std::uint32_t FindElements(const InputLayout* layout, const ModelMesh& mesh, std::uint32_t propertyFlags,
                           ExportElements& e) {
    std::uint32_t flags = kExportPositions;
    const bool hasNormal = FindAvailableElement(layout, mesh, kUsageNormal, 0, e.normal);
    // A frame needs both elements; with just one of them the mesh gets no tangent frame.
    const bool hasFrame = FindAvailableElement(layout, mesh, kUsageBinormal, 0, e.binormal) &&
                          FindAvailableElement(layout, mesh, kUsageTangent, 0, e.tangent);
    if (hasNormal) {
        flags |= kExportNormals;
        e.normals = NormalSource::kNormal;
        if (hasFrame) {
            flags |= kExportTangentFrame;
            e.normals = NormalSource::kNormalAndFrame;
        }
    } else if (hasFrame) {
        // The frame also yields normals here, so their array must be allocated too.
        flags |= kExportNormals | kExportTangentFrame;
        e.normals = NormalSource::kFrame;
    }

    for (std::uint32_t channel = 0; channel < 8; ++channel) {
        // The lookup fills the next free entry, and uvCount moves on only when the channel is
        // found, so a missing channel leaves no gap.
        if (!FindAvailableElement(layout, mesh, kUsageTexcoord, channel, e.uv[e.uvCount])) continue;
        flags |= ExportUvFlag(channel);
        e.uvChannels[e.uvCount++] = channel;
    }

    if (FindAvailableElement(layout, mesh, kUsageColor, 0, e.colour)) {
        flags |= kExportColour;
        e.hasColour = true;
        e.colourAlpha = IsFourComponentColour(e.colour.type);
        if (e.colourAlpha) flags |= kExportColourAlpha;
    }

    // The skinned property wins when both are set. A skinned mesh lacking weights or indices gets
    // no influences and does not fall back to the rigid case.
    if (propertyFlags & kPropertySkinned) {
        if (FindAvailableElement(layout, mesh, kUsageBlendWeight, 0, e.weights) &&
            FindAvailableElement(layout, mesh, kUsageBlendIndices, 0, e.indices)) {
            flags |= kExportInfluences;
            e.skinning = Skinning::kSkinned;
        }
    } else if (propertyFlags & kPropertyRigidSkinned) {
        if (FindAvailableElement(layout, mesh, kUsageBinormal, 0, e.binormal)) {
            flags |= kExportInfluences;
            e.skinning = Skinning::kRigid;
        }
    }
    return flags;
}

// Writes vertices [first, end) into the fields `flags` names; every field array is allocated.
void DecodeRange(const ExportElements& e, ExportMesh& out, std::uint32_t first, std::uint32_t end) {
    for (std::uint32_t v = first; v < end; ++v) out.positions[v] = DecodeFloat3(e.position.At(v), e.position.type);

    switch (e.normals) {
        case NormalSource::kNone:
            break;
        case NormalSource::kNormal:
            for (std::uint32_t v = first; v < end; ++v)
                out.normals[v] = NormalizeSnapped(Expand(DecodeFloat3(e.normal.At(v), e.normal.type)));
            break;
        case NormalSource::kNormalAndFrame:
            for (std::uint32_t v = first; v < end; ++v) {
                out.normals[v] = NormalizeSnapped(Expand(DecodeFloat3(e.normal.At(v), e.normal.type)));
                out.binormals[v] = NormalizeSnapped(Expand(DecodeFloat3(e.binormal.At(v), e.binormal.type)));
                out.tangents[v] = NormalizeSnapped(Expand(DecodeFloat3(e.tangent.At(v), e.tangent.type)));
            }
            break;
        case NormalSource::kFrame:
            // The binormal and tangent are written through the two pointers, while the normal is
            // the return value.
            for (std::uint32_t v = first; v < end; ++v)
                out.normals[v] = NormalFromTangentFrame(e.binormal, e.tangent, v, &out.binormals[v], &out.tangents[v]);
            break;
    }

    for (int i = 0; i < e.uvCount; ++i) {
        // Output goes under the original channel number, not the packed position i, so channel 2
        // lands in uvs[2] even when channel 1 is absent.
        DecodedArray<Float2>& uvs = out.uvs[e.uvChannels[i]];
        for (std::uint32_t v = first; v < end; ++v) uvs[v] = DecodeFloat2(e.uv[i].At(v), e.uv[i].type);
    }

    if (e.hasColour) {
        for (std::uint32_t v = first; v < end; ++v) {
            if (e.colourAlpha) {
                out.colours[v] = DecodeFloat4(e.colour.At(v), e.colour.type);
            } else {
                // Without an alpha channel the stored alpha is 0, and kExportColourAlpha stays
                // unset to tell readers that it did not come from the data.
                const Float3 rgb = DecodeFloat3(e.colour.At(v), e.colour.type);
                out.colours[v] = {rgb.x, rgb.y, rgb.z, 0.0f};
            }
        }
    }

    if (e.skinning == Skinning::kSkinned) {
        for (std::uint32_t v = first; v < end; ++v) {
            // These numbers are still palette slots; ResolveInfluences turns them into bones once
            // all vertices are decoded.
            const Int4 bones = DecodeInt4(e.indices.At(v), e.indices.type);
            const Float4 weights = DecodeFloat4(e.weights.At(v), e.weights.type);
            BoneInfluence* influences = &out.influences[v * kExportInfluencesPerVertex];
            influences[0] = {bones.x, weights.x};
            influences[1] = {bones.y, weights.y};
            influences[2] = {bones.z, weights.z};
            influences[3] = {bones.w, weights.w};
        }
    } else if (e.skinning == Skinning::kRigid) {
        for (std::uint32_t v = first; v < end; ++v) {
            BoneInfluence* influences = &out.influences[v * kExportInfluencesPerVertex];
            // One influence carries the full weight. The other three get bone 0 at weight 0 and
            // are not resolved, yet InfluencesNameBones still checks them, so a rigid mesh needs a
            // model with at least one bone.
            influences[0] = {DecodeInt4(e.binormal.At(v), e.binormal.type).w, 1.0f};
            for (int j = 1; j < kExportInfluencesPerVertex; ++j) influences[j] = {0, 0.0f};
        }
    }
}

// Vertices are independent, so large meshes are cut into runs that the shared pool's lanes
// decode side by side; small ones are not worth the handing over.
constexpr std::uint32_t kVerticesPerRun = 8192;

// Each run writes just its own vertices in arrays allocated beforehand, so the runs share no
// output and need no lock.
void DecodeVertices(const ExportElements& e, ExportMesh& out) {
    ParallelFill(out.vertexCount, kVerticesPerRun,
                 [&](std::uint32_t first, std::uint32_t end) { DecodeRange(e, out, first, end); });
}

// The palette's slots: slots below 65536 are a plain table; a palette that claims more keeps
// only the high slots some vertex names, since no other high slot is ever read.
class PaletteSlots {
  public:
    static constexpr std::uint32_t kDenseSlots = 65536;

    // Slots start as bone 0, and the plain table never exceeds 65536 entries however large a size
    // the mesh claims.
    explicit PaletteSlots(std::uint32_t size) : size_(size), dense_(std::min(size, kDenseSlots), 0) {}

    // Must be called before the first Set, which drops high slots not watched. In a palette of
    // 70000, slot 66000 is kept, slot 100 already lies in the table, and 70001 is ignored here
    // because resolving rejects it. The 64-bit comparison turns negative slots away before the
    // cast.
    void WatchSlot(std::int32_t slot) {
        if (slot >= static_cast<std::int64_t>(kDenseSlots) && static_cast<std::uint32_t>(slot) < size_)
            high_.emplace(static_cast<std::uint32_t>(slot), 0);
    }
    void Set(std::uint32_t slot, std::uint32_t bone) {
        // The caller has reduced the slot modulo the palette size, so it is inside the table.
        if (slot < kDenseSlots) {
            dense_[slot] = bone;
            return;
        }
        if (auto it = high_.find(slot); it != high_.end()) it->second = bone;
    }
    // `slot` is below the palette size.
    std::uint32_t Get(std::uint32_t slot) const {
        if (slot < kDenseSlots) return dense_[slot];
        const auto it = high_.find(slot);
        // An unwatched slot reads as 0, the same as a slot no entry has filled.
        return it == high_.end() ? 0 : it->second;
    }
    std::uint32_t Size() const { return size_; }
    bool NeedsHighSlots() const { return size_ > kDenseSlots; }

  private:
    std::uint32_t size_;
    std::vector<std::uint32_t> dense_;
    std::unordered_map<std::uint32_t, std::uint32_t> high_;
};

// Every resolved influence names a bone of the model: a slot no entry filled resolves to bone 0,
// which a model without bones does not have.
bool ResolveVertexRun(BoneInfluence* all, const PaletteSlots& slots, std::uint32_t first, std::uint32_t end,
                      int influenceCount, std::size_t boneCount) {
    // Works in place, so a failure leaves earlier vertices already resolved; the caller then
    // discards the whole mesh.
    const std::uint32_t size = slots.Size();
    for (std::uint32_t v = first; v < end; ++v) {
        BoneInfluence* influences = all + static_cast<std::size_t>(v) * kExportInfluencesPerVertex;
        for (int j = 0; j < influenceCount; ++j) {
            const std::int32_t slot = influences[j].bone;
            // The sign is tested first, since a negative slot cast to unsigned would be a huge
            // number.
            if (slot < 0 || static_cast<std::uint32_t>(slot) >= size) return false;
            const std::uint32_t bone = slots.Get(static_cast<std::uint32_t>(slot));
            if (bone >= boneCount) return false;
            influences[j].bone = static_cast<std::int32_t>(bone);
        }
    }
    return true;
}

// The vertices of one draw call are independent of each other (the palette only changes between
// draw calls), so a large draw call's go side by side. A failure fails the whole mesh.
bool ResolveVertices(BoneInfluence* all, const PaletteSlots& slots, std::uint32_t first, std::uint32_t count,
                     int influenceCount, std::size_t boneCount) {
    // Runs on different lanes may write this at once, hence the atomic. It goes only from true to
    // false, so the order of writes does not matter.
    std::atomic<bool> ok{true};
    ParallelFill(count, kVerticesPerRun, [&](std::uint32_t from, std::uint32_t end) {
        // Runs count from 0 within the draw call. With `first` at 1000, a run starting at 8192
        // begins at vertex 9192 of the mesh.
        if (!ResolveVertexRun(all, slots, first + from, first + end, influenceCount, boneCount)) ok = false;
    });
    return ok;
}

// Whether every influence names no bone (-1) or a bone of the model.
bool InfluencesNameBones(const BoneInfluence* all, std::uint32_t vertexCount, std::size_t boneCount) {
    std::atomic<bool> ok{true};
    ParallelFill(vertexCount, kVerticesPerRun, [&](std::uint32_t first, std::uint32_t end) {
        // All influences of a vertex are checked, including those that the rigid case does not
        // resolve.
        for (std::size_t i = std::size_t{first} * kExportInfluencesPerVertex;
             i < std::size_t{end} * kExportInfluencesPerVertex; ++i)
            if (all[i].bone < -1 || (all[i].bone >= 0 && static_cast<std::size_t>(all[i].bone) >= boneCount)) {
                ok = false;
                // Ends this run only; other runs carry on, and the result is false either way.
                return;
            }
    });
    return ok;
}

// Each draw call in turn fills part of the palette (which is not cleared between draw calls)
// from the model's bone map, then turns the slots of the vertices it covers into bones. In the
// rigid case every bone-map entry is also written to the diagnostics output as "slot - bone".
bool ResolveInfluences(ExportMesh& out, const Model& model, const ModelMesh& mesh, int influenceCount,
                       bool writeDiagnostics) {
    BoneInfluence* all = out.influences.Data();
    PaletteSlots slots(mesh.BonePaletteSize());
    // Watching has to happen now, while the vertices still hold slots and before any draw call
    // writes to the palette.
    if (slots.NeedsHighSlots())
        for (std::uint32_t v = 0; v < out.vertexCount; ++v)
            for (int j = 0; j < influenceCount; ++j) slots.WatchSlot(all[v * kExportInfluencesPerVertex + j].bone);

    const std::uint64_t drawCallTotal = model.drawCalls.size();
    for (std::uint64_t k = 0; k < mesh.drawCallCount; ++k) {
        const std::uint64_t d = static_cast<std::uint64_t>(mesh.firstDrawCall) + k;
        if (d >= drawCallTotal) break;  // every later draw call is missing as well
        const DrawCall& drawCall = model.drawCalls[d];

        // Both ends are summed in 64 bits so that they cannot wrap past the checks below:
        // 4294967295 + 2 gives 4294967297 here, but would be 1 in 32 bits.
        const std::uint64_t entryEnd =
            static_cast<std::uint64_t>(drawCall.FirstBoneMapEntry()) + drawCall.BoneMapEntryCount();
        const std::uint64_t vertexEnd = static_cast<std::uint64_t>(drawCall.FirstVertex()) + drawCall.VertexCount();
        if (entryEnd > model.boneMap.size() || vertexEnd > mesh.vertexCount) return false;
        // An empty palette is acceptable only for a draw call with no entries and no vertices.
        // This also keeps the modulo below from dividing by zero.
        if (slots.Size() == 0 && (drawCall.BoneMapEntryCount() > 0 || drawCall.VertexCount() > 0)) return false;

        // Entries wrap around the palette: slot 60 with palette base 10 in a palette of 64 lands
        // in slot 70 % 64 = 6. A later entry for the same slot replaces the earlier one.
        for (std::uint32_t e = drawCall.FirstBoneMapEntry(); e < entryEnd; ++e) {
            const BoneMapEntry entry = model.boneMap[e];
            if (writeDiagnostics) DebugPrintW(u"%u - %u\n", entry.Slot(), entry.Bone());
            // What a draw call puts in the palette must be a bone of the model.
            if (entry.Bone() >= model.bones.size()) return false;
            // 32-bit sum, as the palette base and slot are stored.
            slots.Set((entry.Slot() + drawCall.PaletteBase()) % slots.Size(), entry.Bone());
        }
        // Has to run before the next draw call's entries go in, as they may overwrite slots these
        // vertices name.
        if (!ResolveVertices(all, slots, drawCall.FirstVertex(), drawCall.VertexCount(), influenceCount,
                             model.bones.size()))
            return false;
    }
    // A vertex no draw call covers keeps its slot numbers: they too must name bones of the model.
    return InfluencesNameBones(all, out.vertexCount, model.bones.size());
}

// The bytes the decoded fields of one vertex take.
std::uint64_t DecodedBytesPerVertex(std::uint32_t flags) {
    // Must count the same fields as AllocateFields, or the size limit in Build no longer matches
    // what is allocated. With 4-byte floats and no padding, positions, normals and one UV channel
    // make 12 + 12 + 8 = 32 bytes.
    std::uint64_t bytes = sizeof(Float3);
    if (flags & kExportNormals) bytes += sizeof(Float3);
    if (flags & kExportTangentFrame) bytes += 2 * sizeof(Float3);
    for (std::uint32_t k = 0; k < 8; ++k)
        if (flags & ExportUvFlag(k)) bytes += sizeof(Float2);
    if (flags & kExportColour) bytes += sizeof(Float4);
    if (flags & kExportInfluences) bytes += kExportInfluencesPerVertex * sizeof(BoneInfluence);
    return bytes;
}

// Fields not named in `flags` stay empty, which is how VertexAt recognises them. On failure some
// arrays may already be held; BuildExportMesh releases them.
bool AllocateFields(ExportMesh& out, std::uint32_t flags, std::uint32_t n) {
    if (!out.positions.Allocate(n)) return false;
    if ((flags & kExportNormals) && !out.normals.Allocate(n)) return false;
    if ((flags & kExportTangentFrame) && !(out.tangents.Allocate(n) && out.binormals.Allocate(n))) return false;
    for (std::uint32_t k = 0; k < 8; ++k)
        if ((flags & ExportUvFlag(k)) && !out.uvs[k].Allocate(n)) return false;
    if ((flags & kExportColour) && !out.colours.Allocate(n)) return false;
    if (flags & kExportInfluences) {
        // Guards the 32-bit product below. With four influences per vertex, 1073741824 vertices
        // would wrap to 0 records, which Allocate accepts without taking any memory.
        if (n > UINT32_MAX / kExportInfluencesPerVertex) return false;
        if (!out.influences.Allocate(n * kExportInfluencesPerVertex)) return false;
    }
    return true;
}

bool Build(ExportMesh& out, const Model& model, const ModelMesh& mesh, const InputLayout* layout,
           std::uint32_t propertyFlags) {
    if (!WidenIndices(mesh, out.indices)) return false;
    out.indexCount = mesh.indexCount;

    if (!layout || layout->entryCount == 0) return false;
    ExportElements e;
    if (!FindAvailableElement(layout, mesh, kUsagePosition, 0, e.position)) return false;
    // Decoding reads at first + v * stride without a bounds check, so this has to pass before any
    // vertex is decoded.
    if (!StreamsHoldVertices(mesh)) return false;
    const std::uint32_t flags = FindElements(layout, mesh, propertyFlags, e);
    // Ties the decoded size to the stream bytes before anything is allocated, so a large vertex
    // count alone cannot claim memory. When StreamBytes gives 0, only a mesh with no vertices
    // passes.
    if (DecodedBytesPerVertex(flags) * mesh.vertexCount > kDecodedBytesPerStreamByte * StreamBytes(mesh)) return false;

    if (!AllocateFields(out, flags, mesh.vertexCount)) return false;
    // Set before decoding, because DecodeVertices and ResolveInfluences take the number of
    // vertices from `out`.
    out.vertexCount = mesh.vertexCount;
    DecodeVertices(e, out);

    // Skinned vertices have four slots to resolve, rigid ones just the first.
    if (e.skinning == Skinning::kSkinned && !ResolveInfluences(out, model, mesh, 4, false)) return false;
    if (e.skinning == Skinning::kRigid && !ResolveInfluences(out, model, mesh, 1, true)) return false;
    // Set last, so the flags stay 0 until the mesh is complete.
    out.flags = flags;
    return true;
}

}  // namespace

void ExportMesh::Clear() {
    ReleaseVertices();
    indices.Release();
    vertexCount = 0;
    indexCount = 0;
    flags = 0;
}

// Frees the vertex arrays but keeps the indices, both counts and the flags. Afterwards the flags
// still name fields whose arrays are empty, and VertexAt returns its initial values.
void ExportMesh::ReleaseVertices() {
    positions.Release();
    normals.Release();
    tangents.Release();
    binormals.Release();
    for (DecodedArray<Float2>& channel : uvs) channel.Release();
    colours.Release();
    influences.Release();
}

// Gathers one vertex from the separate arrays into a copy. It tests whether each array is empty
// rather than the flags; `v` must be below vertexCount, which is not checked here.
ExportVertex ExportMesh::VertexAt(std::uint32_t v) const {
    ExportVertex out = kInitialVertex;
    if (!positions.Empty()) out.position = positions[v];
    if (!normals.Empty()) out.normal = normals[v];
    if (!tangents.Empty()) out.tangent = tangents[v];
    if (!binormals.Empty()) out.binormal = binormals[v];
    for (std::uint32_t k = 0; k < 8; ++k)
        if (!uvs[k].Empty()) out.uv[k] = uvs[k][v];
    if (!colours.Empty()) out.colour = colours[v];
    if (!influences.Empty())
        for (int j = 0; j < kExportInfluencesPerVertex; ++j)
            out.influences[j] = influences[v * kExportInfluencesPerVertex + j];
    return out;
}

// Any previous content is dropped first, so a mesh object can be reused. Running out of memory
// shows up in two ways, as false from the decoded arrays and as bad_alloc from the palette's
// containers; both end as false with an empty mesh.
bool BuildExportMesh(ExportMesh& exportMesh, const Model& model, const ModelMesh& mesh, const InputLayout* layout,
                     std::uint32_t propertyFlags) {
    exportMesh.Clear();
    bool ok = false;
    try {
        ok = Build(exportMesh, model, mesh, layout, propertyFlags);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok) exportMesh.Clear();
    return ok;
}

}  // namespace tarvox
