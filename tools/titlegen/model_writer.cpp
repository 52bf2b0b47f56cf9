/*
 * Turns a model given as decoded vertex attributes into the bytes of a "DMOD" file, in two steps.
 * BuildRawModel checks each mesh, encodes its vertices into per-stream byte strings and flattens
 * the draw calls and bone-map entries of the meshes into two model-wide lists; WriteRawModel then
 * writes the sections one after another without checking them. Within a mesh, CheckAttributes has
 * to pass before ElementValue picks the values, because the picking indexes the arrays unchecked.
 * EncodeElement turns each value into bytes, and those bytes must add up to the strides computed
 * from VertexTypeSize.
 */
#include "titlegen/model_writer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "titlegen/palette_writer.h"

namespace tarvox::titlegen {

namespace {

// Has to agree with VertexTypeSize: this count times the bytes EncodeComponent appends per
// component must equal that size, or the vertices drift off their stride. Udec3, Dec3n and Unknown
// give 0 in both, so such an element takes no space.
int ComponentCount(VertexType type) {
    switch (type) {
        case VertexType::Float1:
            return 1;
        case VertexType::Float2:
        case VertexType::Short2:
        case VertexType::Short2n:
        case VertexType::Ushort2n:
        case VertexType::Float16_2:
            return 2;
        case VertexType::Float3:
            return 3;
        case VertexType::Float4:
        case VertexType::D3dcolor:
        case VertexType::Ubyte4:
        case VertexType::Ubyte4n:
        case VertexType::Short4:
        case VertexType::Short4n:
        case VertexType::Ushort4n:
        case VertexType::Float16_4:
            return 4;
        default:
            return 0;
    }
}

// NaN is caught first because clamp lets it through and lround has no defined result for it.
// Infinities end up on the nearer limit. Halves round away from zero, so 127.5 becomes 128.
long RoundClamped(double value, double low, double high) {
    if (std::isnan(value)) return 0;
    return std::lround(std::clamp(value, low, high));
}

// Low byte first, with the bits above 16 dropped. A negative short arrives in two's complement, so
// -2 comes in as 0xFFFFFFFE and is stored as FE FF.
void AppendU16(std::string& out, std::uint32_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

// The raw flag matters only for the normalised types, where it turns the scaling off; the others
// store the number itself either way.
void EncodeComponent(VertexType type, float value, bool raw, std::string& out) {
    switch (type) {
        case VertexType::Float1:
        case VertexType::Float2:
        case VertexType::Float3:
        case VertexType::Float4:
            AppendF32(out, value);
            return;
        case VertexType::D3dcolor:
        case VertexType::Ubyte4n:
            // Scaled, 0.5 gives 127.5 and is stored as 128. A raw 3 stays 3, where scaling would
            // give 765 and clamp to 255.
            out.push_back(static_cast<char>(RoundClamped(raw ? value : value * 255.0, 0, 255)));
            return;
        case VertexType::Ubyte4:
            out.push_back(static_cast<char>(RoundClamped(value, 0, 255)));
            return;
        case VertexType::Short2:
        case VertexType::Short4:
            AppendU16(out, static_cast<std::uint32_t>(RoundClamped(value, -32768, 32767)));
            return;
        case VertexType::Short2n:
        case VertexType::Short4n:
            // Scaling by 32767 makes 1 and -1 symmetric: -1 is stored as -32767. Only values below
            // -1, or raw ones, reach -32768.
            AppendU16(out, static_cast<std::uint32_t>(RoundClamped(raw ? value : value * 32767.0, -32768, 32767)));
            return;
        case VertexType::Ushort2n:
        case VertexType::Ushort4n:
            AppendU16(out, static_cast<std::uint32_t>(RoundClamped(raw ? value : value * 65535.0, 0, 65535)));
            return;
        case VertexType::Float16_2:
        case VertexType::Float16_4:
            AppendU16(out, FloatToHalf(value));
            return;
        default:
            return;
    }
}

// Moves x, y and z from -1..1 to 0..1, so that -1, 0 and 1 become 0, 0.5 and 1 and fit the
// unsigned types. w passes through untouched; callers map it themselves.
Vec4f Stored(Vec3f v, float w) { return {v.x * 0.5f + 0.5f, v.y * 0.5f + 0.5f, v.z * 0.5f + 0.5f, w}; }

// Writes `error` only on a mismatch, so a caller can chain checks with && and keep the first
// message.
template <typename T>
bool CheckCount(const std::vector<T>& values, std::size_t vertexCount, std::size_t meshIndex, const char* what,
                std::string& error) {
    if (values.size() == vertexCount) return true;
    error = "mesh " + std::to_string(meshIndex) + ": " + what + " has " + std::to_string(values.size()) +
            " entries for " + std::to_string(vertexCount) + " vertices";
    return false;
}

// The value one vertex stores for one element, and which of its components are raw integers.
bool ElementValue(const MeshVertices& v, const VertexElement& e, std::size_t i, Vec4f& value, unsigned& raw) {
    // Relies on CheckAttributes having accepted the mesh: every array below is indexed without a
    // check. Components an attribute lacks get a fixed filler, which shows only if the element
    // type is wide enough to store it.
    raw = 0;
    switch (e.usage) {
        case VertexUsage::Position:
            value = {v.positions[i].x, v.positions[i].y, v.positions[i].z, 1.0f};
            return true;
        case VertexUsage::Normal:
            value = Stored(v.normals[i], 0.0f);
            return true;
        case VertexUsage::Tangent: {
            const Vec4f& t = v.tangents[i];
            // Stored leaves w alone, so the handedness is mapped here: -1 becomes 0 and +1 becomes
            // 1.
            value = Stored({t.x, t.y, t.z}, (t.w + 1.0f) * 0.5f);
            return true;
        }
        case VertexUsage::Binormal:
            value = Stored(v.binormals[i], v.rigidSlots.empty() ? 0.0f : static_cast<float>(v.rigidSlots[i]));
            // Bit 3 marks w alone. Slot 5 in a Ubyte4n is then stored as the byte 5, while x, y
            // and z are still scaled from 0..1.
            raw = 8;
            return true;
        case VertexUsage::Texcoord:
            value = {v.uvs[e.usageIndex][i].x, v.uvs[e.usageIndex][i].y, 0, 0};
            return true;
        case VertexUsage::Color:
            value = v.colours[i];
            return true;
        case VertexUsage::BlendIndices: {
            const auto& b = v.blendIndices[i];
            value = {static_cast<float>(b[0]), static_cast<float>(b[1]), static_cast<float>(b[2]),
                     static_cast<float>(b[3])};
            // All four bits: the indices are integers and must not be scaled even when the layout
            // gives them a normalised type.
            raw = 15;
            return true;
        }
        case VertexUsage::BlendWeight:
            value = v.blendWeights[i];
            return true;
        default:
            // Usages without an attribute array are filled with zeros, so the element still
            // occupies the bytes its stride counts.
            value = {};
            return true;
    }
}

// The number of positions defines the vertex count, and the arrays named by the layout are
// measured against it. Arrays the layout doesn't name are ignored, whatever their length. The
// first mismatch ends the check.
bool CheckAttributes(const MeshData& mesh, std::size_t m, std::string& error) {
    const MeshVertices& v = mesh.vertices;
    const std::size_t n = v.positions.size();
    for (const VertexElement& e : mesh.layout) {
        bool ok = true;
        switch (e.usage) {
            case VertexUsage::Normal:
                ok = CheckCount(v.normals, n, m, "normals", error);
                break;
            case VertexUsage::Tangent:
                ok = CheckCount(v.tangents, n, m, "tangents", error);
                break;
            case VertexUsage::Binormal:
                // Rigid slots may be missing altogether, since ElementValue then uses slot 0, but
                // a partly filled array is rejected.
                ok = CheckCount(v.binormals, n, m, "binormals", error) &&
                     (v.rigidSlots.empty() || CheckCount(v.rigidSlots, n, m, "rigid slots", error));
                break;
            case VertexUsage::Texcoord:
                // Must come before the count check, which indexes uvs with this number.
                if (e.usageIndex >= v.uvs.size()) {
                    error = "mesh " + std::to_string(m) + ": no UV set " + std::to_string(e.usageIndex);
                    return false;
                }
                ok = CheckCount(v.uvs[e.usageIndex], n, m, "a UV set", error);
                break;
            case VertexUsage::Color:
                ok = CheckCount(v.colours, n, m, "colours", error);
                break;
            case VertexUsage::BlendIndices:
                ok = CheckCount(v.blendIndices, n, m, "blend indices", error);
                break;
            case VertexUsage::BlendWeight:
                ok = CheckCount(v.blendWeights, n, m, "blend weights", error);
                break;
            default:
                break;
        }
        if (!ok) return false;
    }
    return true;
}

// Returns the three minima followed by the three maxima. Meshes without vertices don't affect the
// box.
std::array<float, 6> BoundsOf(const ModelData& model) {
    std::array<float, 6> b{};
    bool any = false;
    for (const MeshData& mesh : model.meshes) {
        for (const Vec3f& p : mesh.vertices.positions) {
            const float c[3] = {p.x, p.y, p.z};
            for (int k = 0; k < 3; ++k) {
                // The first vertex replaces the zeros instead of being compared with them. A lone
                // vertex at (5, 6, 7) gives 5, 6, 7 for both corners; otherwise the minimum would
                // stick at the origin.
                b[k] = any ? std::min(b[k], c[k]) : c[k];
                b[3 + k] = any ? std::max(b[3 + k], c[k]) : c[k];
            }
            // Set after all three axes, so that y and z are also seeded from the first vertex.
            any = true;
        }
    }
    return b;
}

}  // namespace

// Strides and offsets are sums of these sizes. A type with no encoding returns 0 and so moves
// nothing that follows it.
std::uint32_t VertexTypeSize(VertexType type) {
    switch (type) {
        case VertexType::Float1:
        case VertexType::D3dcolor:
        case VertexType::Ubyte4:
        case VertexType::Short2:
        case VertexType::Ubyte4n:
        case VertexType::Short2n:
        case VertexType::Ushort2n:
        case VertexType::Float16_2:
            return 4;
        case VertexType::Float2:
        case VertexType::Short4:
        case VertexType::Short4n:
        case VertexType::Ushort4n:
        case VertexType::Float16_4:
            return 8;
        case VertexType::Float3:
            return 12;
        case VertexType::Float4:
            return 16;
        default:
            return 0;
    }
}

// The table is indexed by the enum's value, so its order must follow VertexType exactly. A value
// cast from outside the enum falls back to "Unknown".
const char* VertexTypeName(VertexType type) {
    static const char* const names[] = {"Float1",   "Float2", "Float3",  "Float4",    "D3dcolor",  "Ubyte4",
                                        "Short2",   "Short4", "Ubyte4n", "Short2n",   "Short4n",   "Ushort2n",
                                        "Ushort4n", "Udec3",  "Dec3n",   "Float16_2", "Float16_4", "Unknown"};
    const auto i = static_cast<std::uint32_t>(type);
    return i < std::size(names) ? names[i] : "Unknown";
}

// Indexed by value like the type names: a new usage needs its name at the same position here.
const char* VertexUsageName(VertexUsage usage) {
    static const char* const names[] = {"Position", "BlendWeight", "BlendIndices", "Normal",    "Psize",
                                        "Texcoord", "Tangent",     "Binormal",     "PositionT", "Color",
                                        "Fog",      "Depth",       "Unknown"};
    const auto i = static_cast<std::uint32_t>(usage);
    return i < std::size(names) ? names[i] : "Unknown";
}

// Skips elements of other streams. With a Float3 in stream 0, a Ubyte4n in stream 1 and a
// Float16_2 in stream 0, the last one has offset 12, not 16.
std::uint32_t ElementOffset(const VertexLayout& layout, std::size_t element) {
    std::uint32_t offset = 0;
    for (std::size_t i = 0; i < element && i < layout.size(); ++i)
        if (layout[i].stream == layout[element].stream) offset += VertexTypeSize(layout[i].type);
    return offset;
}

std::vector<std::uint32_t> StreamStrides(const VertexLayout& layout) {
    std::vector<std::uint32_t> strides;
    for (const VertexElement& e : layout) {
        // Growing to the element's stream number leaves a stride of 0 for numbers no element uses.
        // A layout with only streams 0 and 2 gives three strides, the middle one 0.
        if (e.stream >= strides.size()) strides.resize(e.stream + 1, 0);
        strides[e.stream] += VertexTypeSize(e.type);
    }
    return strides;
}

// Rounds to the nearest half and, on a tie, to the one with an even last bit. The sign is moved
// into place once and added to every result, so negative zero survives.
std::uint16_t FloatToHalf(float value) {
    const std::uint32_t x = std::bit_cast<std::uint32_t>(value);
    const std::uint32_t sign = (x >> 16) & 0x8000u;
    std::uint32_t mantissa = x & 0x7FFFFFu;
    const int exponent = static_cast<int>((x >> 23) & 0xFFu);
    // Infinity keeps an empty mantissa. Any NaN becomes a NaN with just the top mantissa bit set,
    // because shifting its payload down could leave zero and turn it into infinity.
    if (exponent == 255) return static_cast<std::uint16_t>(sign | 0x7C00u | (mantissa ? 0x200u : 0u));
    // Exchanges the float's exponent bias of 127 for the half's 15. 1.0 has exponent 127, so e is
    // 15 and the result is 0x3C00; 65536 gives 31, which is too large and becomes infinity.
    const int e = exponent - 127 + 15;
    if (e >= 31) return static_cast<std::uint16_t>(sign | 0x7C00u);
    if (e <= 0) {
        // Below 2^-25 even rounding up can't reach the smallest half, 2^-24. Zero and subnormal
        // floats also leave here.
        if (e < -10) return static_cast<std::uint16_t>(sign);
        // A subnormal half has no implied leading one, so the float's own is made explicit before
        // shifting. For 2^-24, e is -9 and the shift 23, which leaves 1.
        mantissa |= 0x800000u;
        const int shift = 14 - e;
        std::uint32_t half = mantissa >> shift;
        const std::uint32_t rest = mantissa & ((1u << shift) - 1);
        const std::uint32_t middle = 1u << (shift - 1);
        // Rounding 0x3FF up gives 0x400, which is already the correct encoding of the smallest
        // normal half.
        if (rest > middle || (rest == middle && (half & 1))) ++half;
        return static_cast<std::uint16_t>(sign | half);
    }
    std::uint32_t half = static_cast<std::uint32_t>(e) << 10 | mantissa >> 13;
    // The 13 bits that don't fit, with 0x1000 as the halfway mark. 65520 lies exactly between
    // 0x7BFF and the next step; 0x7BFF is odd, so it rounds up to 0x7C00.
    const std::uint32_t rest = mantissa & 0x1FFFu;
    if (rest > 0x1000u || (rest == 0x1000u && (half & 1))) ++half;  // may carry into infinity
    return static_cast<std::uint16_t>(sign | half);
}

// Appends to `out`, x first, so calling it for a vertex's elements in layout order builds the
// vertex in place.
void EncodeElement(VertexType type, Vec4f value, unsigned rawComponents, std::string& out) {
    const float c[4] = {value.x, value.y, value.z, value.w};
    const int count = ComponentCount(type);
    for (int i = 0; i < count; ++i) EncodeComponent(type, c[i], (rawComponents >> i) & 1, out);
}

// firstVertex and paletteBase keep their default of 0, so the bones fill the palette from its
// start.
DrawCallData DrawAll(std::uint32_t vertexCount, std::vector<std::uint16_t> bones) {
    DrawCallData d;
    d.vertexCount = vertexCount;
    d.paletteBones = std::move(bones);
    return d;
}

// Rows 0-2 keep their identity default, which makes the transform a pure translation.
BoneData BoneAt(const std::string& name, float x, float y, float z) {
    BoneData b;
    b.name = name;
    b.rows[3] = {x, y, z};
    return b;
}

RawMesh MakeRawMesh(std::vector<RawStream> streams, std::uint32_t vertexCount, std::uint32_t indexSize,
                    std::string indexBytes, std::uint32_t firstDrawCall, std::uint32_t drawCallCount,
                    std::uint32_t bonePaletteSize) {
    RawMesh m;
    // An index size of 0 means no indices and must not reach the division. Twelve bytes of 2-byte
    // indices count as 6; an incomplete index at the end isn't counted.
    const std::uint32_t indexCount = indexSize ? static_cast<std::uint32_t>(indexBytes.size() / indexSize) : 0;
    // Filled before the moves below, since streams.size() can't be relied on once the vector has
    // been moved from.
    m.header = {firstDrawCall, drawCallCount, bonePaletteSize, 0, static_cast<std::uint32_t>(streams.size()),
                indexSize,     indexCount,    vertexCount};
    m.streams = std::move(streams);
    m.indexBytes = std::move(indexBytes);
    return m;
}

// Each list's count is taken from the list itself, but mesh headers, strides and the version go
// out as given, even if they contradict the data.
std::string WriteRawModel(const RawModel& model) {
    std::string out = "DMOD";
    AppendU32(out, model.version);
    // Only the size word can be overridden; the palette bytes that follow are written in full.
    AppendU32(out, model.paletteSize.value_or(static_cast<std::uint32_t>(model.palette.size())));
    out += model.palette;
    for (float f : model.bounds) AppendF32(out, f);
    AppendU32(out, static_cast<std::uint32_t>(model.meshes.size()));
    for (const RawMesh& mesh : model.meshes) {
        for (std::uint32_t w : mesh.header) AppendU32(out, w);
        for (const RawStream& s : mesh.streams) {
            AppendU32(out, s.stride);
            out += s.bytes;
        }
        out += mesh.indexBytes;
    }
    AppendU32(out, static_cast<std::uint32_t>(model.drawCalls.size()));
    for (const auto& d : model.drawCalls)
        for (std::uint32_t w : d) AppendU32(out, w);
    AppendU32(out, static_cast<std::uint32_t>(model.boneMap.size()));
    for (std::uint32_t e : model.boneMap) AppendU32(out, e);
    AppendU32(out, static_cast<std::uint32_t>(model.bones.size()));
    if (model.omitBoneSections) return out;
    // The bone sections are separate arrays: the transforms of all bones, then all bounds, then
    // all hashes. Merging these loops would interleave them and change the format.
    for (const RawBone& b : model.bones)
        for (float f : b.transform) AppendF32(out, f);
    for (const RawBone& b : model.bones)
        for (float f : b.bounds) AppendF32(out, f);
    for (const RawBone& b : model.bones) AppendU32(out, b.nameHash);
    return out;
}

// `error` is set only on failure, and `raw` then holds whatever was built up to that point.
bool BuildRawModel(const ModelData& model, RawModel& raw, std::string& error) {
    raw = RawModel{};
    raw.palette = model.palette;
    raw.bounds = model.bounds ? *model.bounds : BoundsOf(model);
    for (std::size_t m = 0; m < model.meshes.size(); ++m) {
        const MeshData& mesh = model.meshes[m];
        const MeshVertices& v = mesh.vertices;
        const std::size_t vertexCount = v.positions.size();
        if (!CheckAttributes(mesh, m, error)) return false;
        if (mesh.indexSize != 2 && mesh.indexSize != 4) {
            error = "mesh " + std::to_string(m) + ": index size must be 2 or 4";
            return false;
        }

        const std::vector<std::uint32_t> strides = StreamStrides(mesh.layout);
        std::vector<RawStream> streams(strides.size());
        for (std::size_t s = 0; s < strides.size(); ++s) {
            streams[s].stride = strides[s];
            streams[s].bytes.reserve(static_cast<std::size_t>(strides[s]) * vertexCount);
        }
        // Vertices outside, elements inside: each stream gets whole vertices one after another,
        // with the elements at the offsets ElementOffset computes. Swapping the loops would group
        // the bytes by element.
        for (std::size_t i = 0; i < vertexCount; ++i) {
            for (const VertexElement& e : mesh.layout) {
                Vec4f value;
                unsigned rawMask = 0;
                ElementValue(v, e, i, value, rawMask);
                EncodeElement(e.type, value, rawMask, streams[e.stream].bytes);
            }
        }

        std::string indexBytes;
        for (std::uint32_t index : mesh.indices) {
            if (mesh.indexSize == 2) {
                // Rejected because AppendU16 would silently keep the low 16 bits: 70000 would
                // become 4464.
                if (index > 0xFFFF) {
                    error = "mesh " + std::to_string(m) + ": index " + std::to_string(index) + " needs 4-byte indices";
                    return false;
                }
                AppendU16(indexBytes, index);
            } else {
                AppendU32(indexBytes, index);
            }
        }

        std::uint32_t paletteSize = 0;
        // Draw calls and bone-map entries of all meshes share one list each, so a mesh refers to
        // its own by position. This must be read before the loop adds any.
        const std::uint32_t firstDrawCall = static_cast<std::uint32_t>(raw.drawCalls.size());
        for (const DrawCallData& d : mesh.drawCalls) {
            // Added in 64 bits so that a large firstVertex can't wrap around and pass: 0xFFFFFFFF
            // + 2 would be 1 in 32 bits.
            if (static_cast<std::uint64_t>(d.firstVertex) + d.vertexCount > vertexCount) {
                error = "mesh " + std::to_string(m) + ": a draw call covers vertices the mesh does not have";
                return false;
            }
            const std::uint32_t firstEntry = static_cast<std::uint32_t>(raw.boneMap.size());
            // Slots count from 0 within each draw call, without paletteBase. Slot 2 naming bone 7
            // is stored as 0x20007.
            for (std::size_t s = 0; s < d.paletteBones.size(); ++s)
                raw.boneMap.push_back(static_cast<std::uint32_t>(s) << 16 | d.paletteBones[s]);
            raw.drawCalls.push_back({d.otherWords[0], firstEntry, static_cast<std::uint32_t>(d.paletteBones.size()),
                                     d.paletteBase, d.otherWords[1], d.firstVertex, d.vertexCount, d.otherWords[2],
                                     d.otherWords[3]});
            // The highest end wins, not the sum, since draw calls may overlap in the palette: 5
            // bones at base 0 and 3 at base 4 need 7 slots.
            paletteSize = std::max(paletteSize, d.paletteBase + static_cast<std::uint32_t>(d.paletteBones.size()));
        }
        RawMesh rawMesh =
            MakeRawMesh(std::move(streams), static_cast<std::uint32_t>(vertexCount), mesh.indexSize,
                        std::move(indexBytes), firstDrawCall, static_cast<std::uint32_t>(mesh.drawCalls.size()),
                        mesh.bonePaletteSize.value_or(paletteSize));
        // MakeRawMesh leaves this word 0, so it's filled in afterwards.
        rawMesh.header[3] = mesh.headerWord3;
        raw.meshes.push_back(std::move(rawMesh));
    }
    for (const BoneData& b : model.bones) {
        RawBone rb;
        rb.nameHash = PaletteNameHash(b.name);
        // Flattened row by row, which puts the translation in row 3 at floats 9 to 11.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c) rb.transform[r * 3 + c] = b.rows[r][c];
        rb.bounds = b.bounds;
        raw.bones.push_back(rb);
    }
    return true;
}

// `bytes` is left as it was when the build fails.
bool WriteModel(const ModelData& model, std::string& bytes, std::string& error) {
    RawModel raw;
    if (!BuildRawModel(model, raw, error)) return false;
    bytes = WriteRawModel(raw);
    return true;
}

}  // namespace tarvox::titlegen
