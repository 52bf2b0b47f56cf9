/*
 * Turns a .glb back into checked values and builds the small actor scenes that tests write.
 * ReadGlb splits the container into JSON and binary bytes and records framing trouble as text in
 * its result, while AccessorValues follows accessor, view and bytes within that result and reports
 * through gtest. Scenes are filled in field by field, and ComputeGlobalBinds must run once the
 * bones have their final translations, rotations and parents. Test folders are collected in one
 * static list and deleted at exit.
 */
#include "gltf/glb_test_support.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace tarvox::gltftest {

namespace {

// Builds a little-endian number from its highest byte down, whatever the host's order: bytes 2, 0,
// 0, 0 give 2. The cast stops a byte of 0x80 or more from being sign-extended over the others. The
// caller makes sure that four bytes exist at that offset.
std::uint32_t U32(const std::string& s, std::size_t at) {
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(s[at + k]);
    return v;
}

std::size_t ComponentCount(const std::string& type) {
    if (type == "SCALAR") return 1;
    if (type == "VEC2") return 2;
    if (type == "VEC3") return 3;
    if (type == "VEC4") return 4;
    if (type == "MAT4") return 16;
    // Any other type counts as 0, which makes AccessorValues return an empty list.
    return 0;
}

// Deletes the listed folders when destroyed. The error_code overload is used because an exception
// leaving a destructor would end the program. A folder listed twice does no harm, since removing a
// missing one is not an error.
struct Removal {
    std::vector<std::string> folders;
    ~Removal() {
        std::error_code ignored;
        for (const std::string& f : folders) std::filesystem::remove_all(f, ignored);
    }
};

// A function-local static is built on first use and destroyed on normal exit, after the tests have
// finished with their files.
Removal& Folders() {
    static Removal removal;
    return removal;
}

}  // namespace

std::size_t ComponentSize(int componentType) {
    switch (componentType) {
        case 5120:
        case 5121:
            return 1;
        case 5122:
        case 5123:
            return 2;
        // Unsigned int and float. glTF has no signed 32-bit component type, so 5124 falls to the
        // default.
        case 5125:
        case 5126:
            return 4;
        default:
            return 0;
    }
}

// Trouble that makes further reading impossible returns at once. Other trouble is noted and
// reading goes on, so problem holds the last one found.
GlbFile ReadGlb(const std::string& path) {
    GlbFile file;
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string s = bytes.str();
    // A 12-byte file header and the JSON chunk's 8-byte header. A file that cannot be opened reads
    // as empty and ends here too. Past this check, the fixed offsets up to 16 can be read.
    if (s.size() < 20) {
        file.problem = "shorter than a header";
        return file;
    }
    if (s.compare(0, 4, "glTF") != 0 || U32(s, 4) != 2) file.problem = "not a glTF 2 container";
    // The stored length covers the whole file, this header included.
    if (U32(s, 8) != s.size()) file.problem = "the header's length is not the file's";
    const std::uint32_t jsonLength = U32(s, 12);
    if (U32(s, 16) != 0x4E4F534A || jsonLength % 4 != 0 || 20 + jsonLength > s.size()) {
        file.problem = "the JSON chunk is malformed";
        return file;
    }
    const std::string text = s.substr(20, jsonLength);
    const std::size_t end = text.find_last_not_of(' ');
    if (end != std::string::npos && text.find_first_not_of(' ', end + 1) != std::string::npos)
        file.problem = "the JSON chunk is not padded with spaces";
    // With exceptions off, bad JSON gives a discarded value instead of a throw, so the failure can
    // be reported through problem.
    file.doc = json::parse(text, nullptr, false);
    if (file.doc.is_discarded()) file.problem = "the JSON chunk does not parse";
    const std::size_t binAt = 20 + jsonLength;
    // The binary chunk is optional in a .glb, so a file may end here with bin left empty.
    if (binAt == s.size()) return file;
    // The size test comes first so that the chunk header is read only if it is there. The chunk
    // must end exactly at the end of the file: with 100 bytes of JSON it starts at 120, and 48
    // bytes of data need a file of 120 + 8 + 48 = 176.
    if (binAt + 8 > s.size() || U32(s, binAt + 4) != 0x004E4942 || U32(s, binAt) % 4 != 0 ||
        binAt + 8 + U32(s, binAt) != s.size()) {
        file.problem = "the binary chunk is malformed";
        return file;
    }
    // Any padding at the end of the chunk stays in bin.
    file.bin = s.substr(binAt + 8);
    return file;
}

// Values are read back to back, so the view must be tightly packed. They are copied in the host's
// byte order, which has to be little-endian like glTF's.
std::vector<double> AccessorValues(const GlbFile& file, std::size_t accessor) {
    std::vector<double> values;
    // at() throws on a bad index, where the const operator[] would not check it.
    const json& a = file.doc["accessors"].at(accessor);
    const json& view = file.doc["bufferViews"].at(a["bufferView"].get<std::size_t>());
    const int type = a["componentType"].get<int>();
    const std::size_t size = ComponentSize(type);
    // Counts single numbers, not elements: 4 of VEC3 is 12.
    const std::size_t n = a["count"].get<std::size_t>() * ComponentCount(a["type"].get<std::string>());
    // Both offsets are optional in glTF, count as 0 when missing, and add up.
    const std::size_t offset = view.value("byteOffset", std::size_t{0}) + a.value("byteOffset", std::size_t{0});
    // Four-byte alignment is asked even of byte and short data. A miss is reported, but the values
    // are still read.
    EXPECT_EQ(offset % 4, 0u) << "accessor " << accessor << " starts at " << offset;
    if (offset + n * size > file.bin.size() || n * size > view["byteLength"].get<std::size_t>()) {
        ADD_FAILURE() << "accessor " << accessor << " reaches past its view or the chunk";
        return values;
    }
    const char* p = file.bin.data() + offset;
    for (std::size_t i = 0; i < n; ++i) {
        if (type == 5126) {
            float f;
            // Copied with memcpy because a char buffer may not be read through a float pointer.
            std::memcpy(&f, p + i * 4, 4);
            values.push_back(f);
        } else if (type == 5125) {
            std::uint32_t u;
            std::memcpy(&u, p + i * 4, 4);
            values.push_back(u);
        } else if (type == 5123) {
            std::uint16_t u;
            std::memcpy(&u, p + i * 2, 2);
            values.push_back(u);
        } else {
            // Read as unsigned, so a byte of 200 stays 200 where a signed char could give -56.
            values.push_back(static_cast<unsigned char>(p[i]));
        }
    }
    return values;
}

std::vector<std::uint8_t> TinyPng() {
    // A 1 x 1 opaque grey picture, RGB 8 bits.
    return {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
            0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xDE, 0x00, 0x00, 0x00,
            0x0C, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x68, 0x68, 0x68, 0x00, 0x00, 0x03, 0x04, 0x01, 0x81, 0x4B,
            0xD3, 0xD2, 0x10, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
}

void ComputeGlobalBinds(ActorScene& scene) {
    // Column-major 4x4 products, parents first (the fixtures list parents before children).
    for (SceneBone& bone : scene.bones) {
        // The matrix below is a rotation only if this quaternion has unit length.
        const double x = bone.rotation[0], y = bone.rotation[1], z = bone.rotation[2], w = bone.rotation[3];
        // Each source row is one matrix column, with the translation last. For Arm, z = w = 0.7071
        // makes the first column (0, 1, 0): its x axis points along y.
        double local[16] = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w),     2 * (x * z - y * w),     0,
                            2 * (x * y - z * w),     1 - 2 * (x * x + z * z), 2 * (y * z + x * w),     0,
                            2 * (x * z + y * w),     2 * (y * z - x * w),     1 - 2 * (x * x + y * y), 0,
                            bone.translation[0],     bone.translation[1],     bone.translation[2],     1};
        if (bone.parent < 0) {
            std::memcpy(bone.globalBind, local, sizeof local);
            continue;
        }
        // Read as finished, so a child listed before its parent would be multiplied by a matrix
        // not yet computed.
        const double* p = scene.bones[static_cast<std::size_t>(bone.parent)].globalBind;
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) {
                double sum = 0;
                // Parent times local. Arm's offset (1, 0, 0) under Spine at (0, 1, 0) gives a
                // global position of (1, 1, 0).
                for (int k = 0; k < 4; ++k) sum += p[k * 4 + r] * local[c * 4 + k];
                bone.globalBind[c * 4 + r] = sum;
            }
    }
}

namespace {

// T is deduced from the array alone, which lets callers pass nested braces for the values. Fill
// sets neither counts nor flags; the caller must keep those in step.
template <class T>
void Fill(DecodedArray<T>& array, const std::vector<T>& values) {
    ASSERT_TRUE(array.Allocate(static_cast<std::uint32_t>(values.size())));
    for (std::size_t i = 0; i < values.size(); ++i) array[static_cast<std::uint32_t>(i)] = values[i];
}

// Parent is an index into scene.bones, or -1 for a root. Rotation keeps its default, and
// globalBind waits for ComputeGlobalBinds.
SceneBone Bone(const char* name, std::int32_t parent, float x, float y, float z) {
    SceneBone bone;
    bone.name = name;
    bone.parent = parent;
    bone.translation[0] = x;
    bone.translation[1] = y;
    bone.translation[2] = z;
    return bone;
}

}  // namespace

ActorScene KnightScene() {
    ActorScene scene;
    scene.actorName = "Actors\\Knight.adr";
    scene.baseName = "Knight";
    // The position in this list is the bone number that parents and influences use.
    scene.bones = {Bone("Root", -1, 0, 0, 0), Bone("Spine", 0, 0, 1, 0), Bone("Arm", 1, 1, 0, 0),
                   Bone("Prop", -1, 5, 0, 0)};
    const float h = std::sqrt(0.5f);
    scene.bones[2].rotation[2] = h;  // 90 degrees about Z
    scene.bones[2].rotation[3] = h;
    // Has to follow the Arm's turn above, which goes into its matrix.
    ComputeGlobalBinds(scene);

    SceneMesh mesh;
    mesh.index = 0;
    mesh.name = "Mesh_0";
    mesh.material.name = "Mesh_0";
    ExportMesh& g = mesh.geometry;
    g.vertexCount = 4;
    Fill(g.positions, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    Fill(g.normals, {{0, 0, 2}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}});  // the first is not unit length
    Fill(g.uvs[0], {{0, 1}, {1, 1}, {1, 0}, {0, 0}});
    // V rises with y here but falls with y in set 0, so the two sets give tangents of opposite
    // handedness.
    Fill(g.uvs[1], {{0.25f, 0.25f}, {0.5f, 0.25f}, {0.5f, 0.5f}, {0.25f, 0.5f}});
    // Four slots for each of four vertices, vertex v starting at v * 4; bone -1 marks an empty
    // slot.
    std::vector<BoneInfluence> influences(16, BoneInfluence{-1, 0.0f});
    influences[0] = {1, 1.0f};
    // The weaker influence is stored first on purpose, so that the strongest-first order in the
    // file has to come from the writer.
    influences[4] = {1, 0.25f};
    influences[5] = {2, 0.75f};
    influences[8] = {2, 1.0f};
    influences[12] = {2, 1.0f};
    Fill(g.influences, influences);
    // The model's order winds clockwise seen from +Z: (0, 2, 1) and (0, 3, 2).
    Fill(g.indices, {0, 2, 1, 0, 3, 2});
    g.indexCount = 6;
    // The flags name the arrays that were filled above, and a change to one needs a change to the
    // other.
    g.flags = kExportPositions | kExportNormals | ExportUvFlag(0) | ExportUvFlag(1) | kExportInfluences;
    scene.meshes.push_back(std::move(mesh));
    return scene;
}

SceneMesh StripMesh(std::uint32_t index, std::uint32_t count, std::int32_t bone) {
    SceneMesh mesh;
    mesh.index = index;
    mesh.name = "Mesh_" + std::to_string(index);
    mesh.material.name = mesh.name;
    ExportMesh& g = mesh.geometry;
    g.vertexCount = count;
    std::vector<Float3> positions, normals;
    std::vector<Float2> uvs;
    std::vector<std::uint32_t> indices;
    for (std::uint32_t v = 0; v < count; ++v) {
        // Whole-number division pairs the vertices into a zigzag: 0 to 3 land at (0, 0), (0, 1),
        // (0.01, 0) and (0.01, 1).
        positions.push_back({static_cast<float>(v / 2) * 0.01f, static_cast<float>(v % 2), 0});
        normals.push_back({0, 0, 1});
        uvs.push_back({static_cast<float>(v) / count, static_cast<float>(v % 2)});
    }
    // Written as v + 2 < count because count - 2 would wrap around for fewer than two vertices.
    // Five vertices give three triangles, two give none.
    for (std::uint32_t v = 0; v + 2 < count; ++v) {
        // Neighbouring triangles of a strip wind opposite ways, so even ones swap their last two
        // corners to make all of them face the same side.
        if (v % 2 == 0) {
            indices.insert(indices.end(), {v, v + 2, v + 1});
        } else {
            indices.insert(indices.end(), {v, v + 1, v + 2});
        }
    }
    Fill(g.positions, positions);
    Fill(g.normals, normals);
    Fill(g.uvs[0], uvs);
    Fill(g.indices, indices);
    g.indexCount = static_cast<std::uint32_t>(indices.size());
    g.flags = kExportPositions | kExportNormals | ExportUvFlag(0);
    // A negative bone leaves both the influences and their flag unset, which makes the mesh a
    // static one.
    if (bone >= 0) {
        std::vector<BoneInfluence> influences(static_cast<std::size_t>(count) * 4, BoneInfluence{-1, 0.0f});
        for (std::uint32_t v = 0; v < count; ++v) influences[v * 4] = {bone, 1.0f};
        Fill(g.influences, influences);
        g.flags |= kExportInfluences;
    }
    return mesh;
}

// Needs a running test, because gtest has no current test info outside one. The process id keeps
// parallel runs apart. A second call in the same test returns the same folder with its files still
// in it.
std::string TestFolder() {
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("tarvox_gltf_" + std::to_string(::getpid()) + "_" +
                                                   ::testing::UnitTest::GetInstance()->current_test_info()->name()))
            .string();
    std::filesystem::create_directories(folder);
    Folders().folders.push_back(folder);
    return folder;
}

}  // namespace tarvox::gltftest
