// Shared pieces of the export and conversion tests: material files, models and rigs made with the title
// generator and read back with the system's own readers, temporary files, and the written FBX
// file as assimp imports it.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "descriptors/descriptors.h"
#include "fbx_export/fbx_export.h"
#include "formats/formats.h"
#include "foundation/byte_buffer.h"
#include "gamedata/gamedata.h"
#include "gamedata/rig_catalog.h"
#include "scene/scene_build.h"
#include "titlegen/model_writer.h"
#include "titlegen/network_writer.h"
#include "titlegen/palette_writer.h"

#ifdef TARVOX_HAVE_ASSIMP
#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/scene.h>
#endif

namespace tarvox::exporttest {

ByteBuffer BufferOf(const std::string& bytes);

struct LayoutSpec {
    std::string name;
    titlegen::VertexLayout elements;
};
struct DrawStyleSpec {
    std::string name;
    std::string layout;
};
struct DefinitionSpec {
    std::string name;
    std::vector<DrawStyleSpec> drawStyles;
    std::vector<std::string> properties;
};

// A "materials_3.xml" text with these layouts and definitions.
std::string MaterialsXml(const std::vector<LayoutSpec>& layouts, const std::vector<DefinitionSpec>& definitions);

// The layout every standard mesh uses: stream 0 holds a Float3 position, a Float3 normal, two
// Float2 UV sets, Ubyte4 blend indices and Float4 blend weights.
titlegen::VertexLayout SkinnedElements();
// "SkinnedLayout" under a definition "Skinned" (draw style "normal", property Skinned) and a
// definition "Static" without the Skinned property.
std::string StandardMaterialsXml();

// Four vertices of a unit quad in the z = 0 plane, normals +z, UV set 0 = (x, y) and UV set 1 =
// (y, x); triangles (0, 1, 2) and (0, 2, 3). Influences: all on slot 0, weight 1.
titlegen::MeshData QuadMesh();

// The skeleton Root > Spine > Arm > Hand plus a second top bone Prop.
titlegen::NetworkSkeleton StandardSkeleton(std::uint32_t id = 7);

// The model bone names of the standard actor: Hand and Spine match rig bones, Loose does not.
std::vector<titlegen::BoneData> StandardModelBones();

struct LoadedModel {
    Model model;
    MaterialPalette palette;
    ~LoadedModel() { DestroyModel(model); }
};
// Writes the model with the generator and reads it back; false with a message in `error`.
bool LoadModel(const titlegen::ModelData& data, LoadedModel& out, std::string& error);

// Adds a rig parsed from the generator's network file to the catalog.
bool AddRig(RigCatalog& catalog, const std::string& rigName, const titlegen::NetworkData& network);

// Everything one export reads: the library, the rigs, the model with its palette and the
// descriptor, as a test sets them up.
struct ExportInputs {
    MaterialLibrary library;
    RigCatalog rigs;
    LoadedModel model;
    ActorRuntime descriptor;
};

// The standard inputs: StandardMaterialsXml, the rig "Knight_Rig" with StandardSkeleton named
// "Combat", a model of one QuadMesh with StandardModelBones whose material is "Skinned", and a
// descriptor naming Rigs\Knight_Rig.mrn and the set "combat".
bool StandardInputs(ExportInputs& inputs, std::string& error);
bool StandardInputs(ExportInputs& inputs, const titlegen::ModelData& model, std::string& error);
titlegen::ModelData StandardModel(int meshCount = 1);

// Runs the export steps in the workflow's order and writes `path`. Returns "" when the file was
// written, otherwise the step that failed ("state", "rig", "mesh N", "export").
std::string ExportScene(const std::string& actorName, ExportInputs& inputs, const std::string& path);

// A fresh path inside the test's temporary folder.
std::string TempPath(const std::string& fileName);
std::string ReadFileBytes(const std::string& path);
// How often `text` occurs in `bytes`.
std::size_t CountOccurrences(const std::string& bytes, const std::string& text);

#ifdef TARVOX_HAVE_ASSIMP
// Imports the file as it is (no post-processing, pivots folded); null with the importer's error.
const aiScene* ImportFbx(Assimp::Importer& importer, const std::string& path);
const aiNode* FindNode(const aiNode* node, const std::string& name);
std::vector<std::string> ChildNames(const aiNode* node);
const aiMesh* FindMesh(const aiScene* scene, const std::string& name);
const aiBone* FindBone(const aiMesh* mesh, const std::string& name);
// The global transform of a node in the imported scene.
aiMatrix4x4 GlobalTransform(const aiNode* node);
// Sums the bone's weights per distinct position (assimp gives one vertex per polygon corner,
// so the same control point appears once per corner with the same weight).
std::vector<std::pair<aiVector3D, float>> WeightsByPosition(const aiMesh* mesh, const aiBone* bone);
#endif

// Definitions; the header is shared by the export and the workflow tests.

using titlegen::VertexType;
using titlegen::VertexUsage;

inline ByteBuffer BufferOf(const std::string& bytes) {
    ByteBuffer buffer(8192);
    if (!buffer.Resize(static_cast<std::uint32_t>(bytes.size()))) return buffer;
    if (!bytes.empty()) std::copy(bytes.begin(), bytes.end(), buffer.Data());
    return buffer;
}

inline std::string MaterialsXml(const std::vector<LayoutSpec>& layouts,
                                const std::vector<DefinitionSpec>& definitions) {
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\"?>\n<Object class=\"MaterialDefinitionCollection\">\n";
    xml << " <array name=\"InputLayouts\">\n";
    for (const LayoutSpec& layout : layouts) {
        xml << "  <Object class=\"InputLayout\" Name=\"" << layout.name << "\">\n   <Array Name=\"entries\">\n";
        for (const titlegen::VertexElement& element : layout.elements)
            xml << "    <object Class=\"LayoutEntry\" Type=\"" << titlegen::VertexTypeName(element.type)
                << "\" usage=\"" << titlegen::VertexUsageName(element.usage) << "\" Stream=\"" << element.stream
                << "\" UsageIndex=\"" << element.usageIndex << "\"/>\n";
        xml << "   </Array>\n  </Object>\n";
    }
    xml << " </array>\n <array name=\"MaterialDefinitions\">\n";
    for (const DefinitionSpec& definition : definitions) {
        xml << "  <Object class=\"MaterialDefinition\" Name=\"" << definition.name << "\">\n";
        // A definition without draw styles has no DrawStyles array (an empty one leaves it out).
        if (!definition.drawStyles.empty()) {
            xml << "   <array Name=\"DrawStyles\">\n";
            for (const DrawStyleSpec& style : definition.drawStyles)
                xml << "    <object Class=\"DrawStyle\" Effect=\"fx\" InputLayout=\"" << style.layout << "\" Name=\""
                    << style.name << "\"/>\n";
            xml << "   </array>\n";
        }
        if (!definition.properties.empty()) {
            xml << "   <array Name=\"Properties\">\n";
            for (const std::string& property : definition.properties)
                xml << "    <string>" << property << "</string>\n";
            xml << "   </array>\n";
        }
        xml << "  </Object>\n";
    }
    xml << " </array>\n</Object>\n";
    return xml.str();
}

inline titlegen::VertexLayout SkinnedElements() {
    return {
        {0, VertexType::Float3, VertexUsage::Position, 0},     {0, VertexType::Float3, VertexUsage::Normal, 0},
        {0, VertexType::Float2, VertexUsage::Texcoord, 0},     {0, VertexType::Float2, VertexUsage::Texcoord, 1},
        {0, VertexType::Ubyte4, VertexUsage::BlendIndices, 0}, {0, VertexType::Float4, VertexUsage::BlendWeight, 0},
    };
}

inline std::string StandardMaterialsXml() {
    return MaterialsXml({{"SkinnedLayout", SkinnedElements()}},
                        {{"Skinned", {{"shadow", "SkinnedLayout"}, {"normal", "SkinnedLayout"}}, {"Skinned"}},
                         {"Static", {{"normal", "SkinnedLayout"}}, {}}});
}

inline titlegen::MeshData QuadMesh() {
    titlegen::MeshData mesh;
    mesh.layout = SkinnedElements();
    const titlegen::Vec3f corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    mesh.vertices.uvs.resize(2);
    for (const titlegen::Vec3f& corner : corners) {
        mesh.vertices.positions.push_back(corner);
        mesh.vertices.normals.push_back({0, 0, 1});
        mesh.vertices.uvs[0].push_back({corner.x, corner.y});
        mesh.vertices.uvs[1].push_back({corner.y, corner.x});
        mesh.vertices.blendIndices.push_back({0, 0, 0, 0});
        mesh.vertices.blendWeights.push_back({1, 0, 0, 0});
    }
    mesh.indices = {0, 1, 2, 0, 2, 3};
    mesh.drawCalls = {titlegen::DrawAll(4, {0, 1, 2})};
    return mesh;
}

inline titlegen::NetworkSkeleton StandardSkeleton(std::uint32_t id) {
    titlegen::NetworkSkeleton skeleton;
    skeleton.id = id;
    const float s = 0.70710678f;  // 90 degrees about z
    skeleton.bones = {
        {"Root", -1, {0, 0, 0, 0}, {0, 0, 0, 1}}, {"Spine", 0, {0, 1, 0, 0}, {0, 0, 0, 1}},
        {"Arm", 1, {1, 0, 0, 0}, {0, 0, s, s}},   {"Hand", 2, {1, 0, 0, 0}, {0, 0, 0, 1}},
        {"Prop", -1, {5, 0, 0, 0}, {0, 0, 0, 1}},
    };
    return skeleton;
}

inline std::vector<titlegen::BoneData> StandardModelBones() {
    return {titlegen::BoneAt("hand", 0, 0, 0), titlegen::BoneAt("Spine", 0, 0, 0), titlegen::BoneAt("Loose", 0, 0, 0)};
}

inline bool LoadModel(const titlegen::ModelData& data, LoadedModel& out, std::string& error) {
    std::string bytes;
    if (!titlegen::WriteModel(data, bytes, error)) return false;
    ByteBuffer buffer = BufferOf(bytes);
    if (!ReadModel(out.model, buffer, out.palette)) {
        error = "the model does not read back";
        return false;
    }
    return true;
}

inline bool AddRig(RigCatalog& catalog, const std::string& rigName, const titlegen::NetworkData& network) {
    const std::string bytes = titlegen::WriteNetwork(network);
    Rig* rig = catalog.FindOrInsert(rigName.c_str());
    return rig != nullptr && ParseRig(*rig, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

inline titlegen::ModelData StandardModel(int meshCount) {
    titlegen::ModelData model;
    titlegen::PaletteData palette;
    for (int i = 0; i < meshCount; ++i) {
        model.meshes.push_back(QuadMesh());
        palette.materials.push_back(titlegen::MaterialNamed("Skinned"));
    }
    model.palette = titlegen::WritePalette(palette);
    model.bones = StandardModelBones();
    return model;
}

inline bool StandardInputs(ExportInputs& inputs, std::string& error) {
    return StandardInputs(inputs, StandardModel(), error);
}

inline bool StandardInputs(ExportInputs& inputs, const titlegen::ModelData& model, std::string& error) {
    if (!LoadMaterialLibrary(inputs.library, BufferOf(StandardMaterialsXml()))) {
        error = "the material file does not load";
        return false;
    }
    titlegen::NetworkData network;
    network.skeletons = {StandardSkeleton(7)};
    network.names = {{"Combat", 7}};
    if (!AddRig(inputs.rigs, "Knight_Rig", network)) {
        error = "the network does not parse";
        return false;
    }
    if (!LoadModel(model, inputs.model, error)) return false;
    inputs.descriptor.fileName.Assign("Knight.dmod");
    inputs.descriptor.animationNetworkFileName.Assign("Rigs\\Knight_Rig.mrn");
    inputs.descriptor.animSetName.Assign("combat");
    return true;
}

// The actor scene's skeleton built from the inputs and added to the state, as a conversion does.
inline bool InitRig(ConvertState& state, ActorScene& scene, ExportInputs& inputs,
                    const RigSelector& selector = nullptr) {
    const std::string actorName = std::string(state.name.Text()) + ".adr";
    if (BuildSceneSkeleton(scene, actorName.c_str(), inputs.descriptor, inputs.model.model, inputs.rigs, selector)
            .status != SceneBuildStatus::kBuilt)
        return false;
    return InitRigState(state, scene);
}

// Every mesh decoded into the scene and added to the state; false when one fails either step.
inline bool ConvertMeshes(ConvertState& state, ActorScene& scene, ExportInputs& inputs) {
    if (BuildSceneMeshes(scene, inputs.model.model, inputs.model.palette, inputs.library).status !=
        SceneBuildStatus::kBuilt)
        return false;
    for (SceneMesh& mesh : scene.meshes)
        if (!AddMeshToScene(state, mesh, scene)) return false;
    return true;
}

inline std::string ExportScene(const std::string& actorName, ExportInputs& inputs, const std::string& path) {
    ConvertState state;
    ActorScene scene;
    if (!InitConvertState(state, actorName.c_str())) return "state";
    if (!InitRig(state, scene, inputs)) return "rig";
    if (!ConvertMeshes(state, scene, inputs)) return "mesh";
    fbx::FbxWriteOptions options;
    options.threads = 1;
    const bool written = ExportFbxFile(
        state.manager, state.scene,
        [&](std::string& fileName) {
            fileName = path;
            return true;
        },
        &options);
    return written ? "" : "export";
}

// Blender on the PATH, or empty.
inline std::string FindBlender() {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / "blender";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return "";
}

// Runs a check script in Blender without a window: blender -b --python SCRIPT -- FBX EXPECT.
// Returns what it printed; exitCode is its exit code.
inline std::string RunBlenderScript(const std::string& blender, const std::string& script, const std::string& fbx,
                                    const std::string& expect, int& exitCode) {
    const std::string command =
        "'" + blender + "' -b --factory-startup --python '" + script + "' -- '" + fbx + "' '" + expect + "' 2>&1";
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return output;
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, n);
    const int status = ::pclose(pipe);
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

// The folders TempPath made, removed when the test program ends.
class TempFolders {
  public:
    ~TempFolders() {
        std::error_code ignored;
        for (const std::string& folder : folders_) std::filesystem::remove_all(folder, ignored);
    }
    void Add(const std::string& folder) { folders_.push_back(folder); }

  private:
    std::vector<std::string> folders_;
};

inline std::string TempPath(const std::string& fileName) {
    static std::atomic<int> counter{0};
    static TempFolders made;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string test = info ? info->name() : "test";
    for (char& c : test)
        if (c == '/') c = '_';
    const std::string folder = ::testing::TempDir() + "tarvox_export_" + std::to_string(::getpid()) + "_" +
                               std::to_string(counter++) + "_" + test;
    std::filesystem::create_directories(folder);
    made.Add(folder);
    return folder + "/" + fileName;
}

inline std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::size_t CountOccurrences(const std::string& bytes, const std::string& text) {
    std::size_t count = 0;
    for (std::size_t at = bytes.find(text); at != std::string::npos; at = bytes.find(text, at + 1)) ++count;
    return count;
}

#ifdef TARVOX_HAVE_ASSIMP
inline const aiScene* ImportFbx(Assimp::Importer& importer, const std::string& path) {
    importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
    return importer.ReadFile(path, 0);
}

inline const aiNode* FindNode(const aiNode* node, const std::string& name) {
    if (node == nullptr) return nullptr;
    if (name == node->mName.C_Str()) return node;
    for (unsigned i = 0; i < node->mNumChildren; ++i)
        if (const aiNode* found = FindNode(node->mChildren[i], name)) return found;
    return nullptr;
}

inline std::vector<std::string> ChildNames(const aiNode* node) {
    std::vector<std::string> names;
    if (node == nullptr) return names;
    for (unsigned i = 0; i < node->mNumChildren; ++i) names.push_back(node->mChildren[i]->mName.C_Str());
    return names;
}

inline const aiMesh* FindMesh(const aiScene* scene, const std::string& name) {
    for (unsigned i = 0; i < scene->mNumMeshes; ++i)
        if (name == scene->mMeshes[i]->mName.C_Str()) return scene->mMeshes[i];
    return nullptr;
}

inline const aiBone* FindBone(const aiMesh* mesh, const std::string& name) {
    for (unsigned i = 0; i < mesh->mNumBones; ++i)
        if (name == mesh->mBones[i]->mName.C_Str()) return mesh->mBones[i];
    return nullptr;
}

inline aiMatrix4x4 GlobalTransform(const aiNode* node) {
    aiMatrix4x4 global;
    for (; node != nullptr; node = node->mParent) global = node->mTransformation * global;
    return global;
}

inline std::vector<std::pair<aiVector3D, float>> WeightsByPosition(const aiMesh* mesh, const aiBone* bone) {
    std::vector<std::pair<aiVector3D, float>> result;
    for (unsigned i = 0; i < bone->mNumWeights; ++i) {
        const aiVector3D& p = mesh->mVertices[bone->mWeights[i].mVertexId];
        bool seen = false;
        for (const auto& entry : result) seen = seen || (entry.first - p).Length() < 1e-5f;
        if (!seen) result.emplace_back(p, bone->mWeights[i].mWeight);
    }
    return result;
}
#endif

}  // namespace tarvox::exporttest
