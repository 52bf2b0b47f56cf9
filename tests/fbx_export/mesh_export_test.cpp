// Meshes, UV sets, normals, materials and skins as assimp reads them from the written file.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <unistd.h>

#include "fbx_export/export_fixture.h"
#include "fbx_export/fbx_export.h"
#include "fbx_export/mesh_skin.h"

namespace tarvox::exporttest {
namespace {

using titlegen::VertexType;
using titlegen::VertexUsage;

#ifdef TARVOX_HAVE_ASSIMP

// Writes small actors to FBX and compares what assimp reads back with the data they were built
// from. Model data is made in memory, turned into ExportInputs, written by ExportScene and
// imported again; vertices are then compared by position, because the importer is free to number
// them its own way. Tests that need the stages one at a time run InitConvertState, InitRig and
// ConvertMeshes in that order over one shared ConvertState and ActorScene. The MeshFailures cases
// stop at that last stage and so also build without assimp.
class StandardExport : public ::testing::Test {
  protected:
    // A fatal assertion here makes gtest skip the test body, so the tests may use scene_ without
    // checking it for null.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(StandardInputs(inputs_, model_, error)) << error;
        path_ = TempPath("Knight.fbx");
        // An empty string from ExportScene means success; otherwise the text returned shows up in
        // the failure message. The name carries a folder and an extension on purpose: the root
        // node must come out as plain "Knight".
        ASSERT_EQ(ExportScene("Actors\\Knight.adr", inputs_, path_), "");
        scene_ = ImportFbx(importer_, path_);
        ASSERT_NE(scene_, nullptr) << importer_.GetErrorString();
    }

    // Kept after the export so that the imported corners can be compared with the source
    // positions.
    titlegen::ModelData model_ = StandardModel();
    ExportInputs inputs_;
    std::string path_;
    // Owns the imported scene, so scene_ and the nodes and meshes reached through it are valid
    // only while this importer lives and reads no other file.
    Assimp::Importer importer_;
    const aiScene* scene_ = nullptr;
};

TEST_F(StandardExport, HierarchyHangsBonesAndMeshesUnderTheActorRoot) {
    const aiNode* root = FindNode(scene_->mRootNode, "Knight");
    ASSERT_NE(root, nullptr);
    // The order matters in this comparison: the top bones come first, in rig order, and the mesh
    // node follows them.
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"Root", "Prop", "Mesh_0"}));
    EXPECT_EQ(ChildNames(FindNode(root, "Root")), std::vector<std::string>{"Spine"});
    EXPECT_EQ(ChildNames(FindNode(root, "Spine")), std::vector<std::string>{"Arm"});
    EXPECT_EQ(ChildNames(FindNode(root, "Arm")), std::vector<std::string>{"Hand"});
}

TEST_F(StandardExport, BoneNodesSitWhereTheRigPutsThem) {
    // Arm is at (1, 1, 0) turned 90 degrees about z, so Hand, one unit along Arm's x, is at (1, 2, 0).
    const aiMatrix4x4 hand = GlobalTransform(FindNode(scene_->mRootNode, "Hand"));
    // In assimp's matrices the translation is the fourth column, so a4, b4 and c4 are x, y and z.
    EXPECT_NEAR(hand.a4, 1.0f, 1e-5f);
    EXPECT_NEAR(hand.b4, 2.0f, 1e-5f);
    EXPECT_NEAR(hand.c4, 0.0f, 1e-5f);
    const aiMatrix4x4 prop = GlobalTransform(FindNode(scene_->mRootNode, "Prop"));
    EXPECT_NEAR(prop.a4, 5.0f, 1e-5f);
}

TEST_F(StandardExport, TrianglesAreWoundI0I2I1) {
    const aiMesh* mesh = FindMesh(scene_, "Mesh_0");
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->mNumFaces, 2u);
    const auto& positions = model_.meshes[0].vertices.positions;
    // Source vertex indices by face and corner. The last two corners of a triangle trade places: a
    // source triangle (0, 1, 2) must come back as (0, 2, 1), and (0, 2, 3) as (0, 3, 2).
    const unsigned expected[2][3] = {{0, 2, 1}, {0, 3, 2}};
    for (unsigned f = 0; f < 2; ++f) {
        ASSERT_EQ(mesh->mFaces[f].mNumIndices, 3u);
        for (unsigned c = 0; c < 3; ++c) {
            // Both sides are resolved to positions before they are compared, so the check still
            // holds when the importer splits or renumbers vertices. The corner order within the
            // face still counts, since a rotated triangle would fail.
            const aiVector3D& p = mesh->mVertices[mesh->mFaces[f].mIndices[c]];
            const titlegen::Vec3f& q = positions[expected[f][c]];
            EXPECT_NEAR(p.x, q.x, 1e-6f) << "face " << f << " corner " << c;
            EXPECT_NEAR(p.y, q.y, 1e-6f) << "face " << f << " corner " << c;
            EXPECT_NEAR(p.z, q.z, 1e-6f) << "face " << f << " corner " << c;
        }
    }
}

TEST_F(StandardExport, NormalsAndBothUvSetsWithVFlipped) {
    const aiMesh* mesh = FindMesh(scene_, "Mesh_0");
    ASSERT_NE(mesh, nullptr);
    ASSERT_TRUE(mesh->HasNormals());
    ASSERT_TRUE(mesh->HasTextureCoords(0));
    ASSERT_TRUE(mesh->HasTextureCoords(1));
    EXPECT_FALSE(mesh->HasTextureCoords(2));
    // The channel name is the index of the source UV set plus one.
    EXPECT_STREQ(mesh->GetTextureCoordsName(0)->C_Str(), "UVChannel_1");
    EXPECT_STREQ(mesh->GetTextureCoordsName(1)->C_Str(), "UVChannel_2");
    for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
        // The expected UVs are computed from the vertex's own position, which makes the loop
        // independent of vertex order. A vertex at (1, 0) must read (1, 1) in set 0 and (0, 0) in
        // set 1.
        const aiVector3D& p = mesh->mVertices[v];
        EXPECT_NEAR(mesh->mNormals[v].z, 1.0f, 1e-6f);
        // Set 0 is (x, y), set 1 is (y, x); V comes out as 1 - v.
        EXPECT_NEAR(mesh->mTextureCoords[0][v].x, p.x, 1e-6f);
        EXPECT_NEAR(mesh->mTextureCoords[0][v].y, 1.0f - p.y, 1e-6f);
        EXPECT_NEAR(mesh->mTextureCoords[1][v].x, p.y, 1e-6f);
        EXPECT_NEAR(mesh->mTextureCoords[1][v].y, 1.0f - p.x, 1e-6f);
    }
}

TEST_F(StandardExport, MaterialIsAYellowPhongNamedLikeTheMesh) {
    const aiMesh* mesh = FindMesh(scene_, "Mesh_0");
    ASSERT_NE(mesh, nullptr);
    const aiMaterial* material = scene_->mMaterials[mesh->mMaterialIndex];
    aiString name;
    ASSERT_EQ(material->Get(AI_MATKEY_NAME, name), aiReturn_SUCCESS);
    EXPECT_STREQ(name.C_Str(), "Mesh_0");
    aiColor3D diffuse;
    ASSERT_EQ(material->Get(AI_MATKEY_COLOR_DIFFUSE, diffuse), aiReturn_SUCCESS);
    // Red and green at full strength with no blue give the yellow of the test's name.
    EXPECT_FLOAT_EQ(diffuse.r, 1.0f);
    EXPECT_FLOAT_EQ(diffuse.g, 1.0f);
    EXPECT_FLOAT_EQ(diffuse.b, 0.0f);
    int shading = 0;
    ASSERT_EQ(material->Get(AI_MATKEY_SHADING_MODEL, shading), aiReturn_SUCCESS);
    EXPECT_EQ(shading, aiShadingMode_Phong);
}

TEST_F(StandardExport, SkinWeightsTheMatchedBoneAndItsAncestorsWithoutPoints) {
    const aiMesh* mesh = FindMesh(scene_, "Mesh_0");
    ASSERT_NE(mesh, nullptr);
    // Every vertex is weighted 1.0 on slot 0, the model bone "hand", which the rig's Hand claims.
    const aiBone* hand = FindBone(mesh, "Hand");
    ASSERT_NE(hand, nullptr);
    // Pairs of position and weight for this bone. Four entries are expected, one for each corner
    // position of the quad.
    const auto weights = WeightsByPosition(mesh, hand);
    EXPECT_EQ(weights.size(), 4u);
    for (const auto& entry : weights) EXPECT_FLOAT_EQ(entry.second, 1.0f);
    for (const char* ancestor : {"Arm", "Spine", "Root"}) {
        const aiBone* bone = FindBone(mesh, ancestor);
        // An ancestor may be missing from the mesh or be present without weights; both are
        // accepted. What must not happen is that Arm, Spine or Root takes over weight that belongs
        // to Hand.
        if (bone != nullptr) {
            EXPECT_EQ(bone->mNumWeights, 0u) << ancestor;
        }
    }
    // Prop is no ancestor of Hand and no vertex is weighted on it, so here even an empty bone
    // entry would be wrong.
    EXPECT_EQ(FindBone(mesh, "Prop"), nullptr);
    // The offset matrix undoes the bone's bind position.
    const aiMatrix4x4 bind = GlobalTransform(FindNode(scene_->mRootNode, "Hand"));
    // The product is the identity only if the offset matrix is the exact inverse of Hand's global
    // transform, its 90 degree turn included. Comparing translations alone would miss a wrong
    // rotation.
    const aiMatrix4x4 product = hand->mOffsetMatrix * bind;
    EXPECT_TRUE(product.Equal(aiMatrix4x4(), 1e-5f));
}

TEST_F(StandardExport, BindPoseHoldsTheRootAndEveryRigBone) {
    const std::string bytes = ReadFileBytes(path_);
    // Only a lower bound, because the word may occur in more than one place in the file.
    EXPECT_GE(CountOccurrences(bytes, "BindPose"), 1u);
    // Root node plus Root, Spine, Arm, Hand and Prop; Prop weights nothing yet is in the pose.
    EXPECT_EQ(CountOccurrences(bytes, std::string("\x08PoseNode", 9)), 6u);
}

// Vertex weights, bone palettes and rig matches that decide what a cluster holds.
struct InfluenceCase {
    // Printed when a check fails, to tell which row it was.
    const char* what;
    // Slots in the mesh's bone palette, paired by position with the entries of weights. A slot may
    // occur twice, and an entry with weight 0 is ignored whatever slot it names.
    std::array<std::uint8_t, 4> slots;
    titlegen::Vec4f weights;
    float handWeight;   // expected weight of vertex 0 on Hand, 0 for none
    float spineWeight;  // and on Spine
};

class Influences : public ::testing::TestWithParam<InfluenceCase> {};

// Only vertex 0 is changed; the other three keep their full weight on slot 0, so Hand has a
// cluster in each case. Weights are not rescaled when an influence is dropped: with 0.75 on Loose
// and 0.25 on Spine, Spine must stay at 0.25 and not grow to 1.
TEST_P(Influences, ReachTheClustersAsWeighted) {
    const InfluenceCase& c = GetParam();
    titlegen::ModelData model = StandardModel();
    // The vertex has to be edited before StandardInputs, which builds the export inputs from this
    // model. A later change to the model would not be part of what is being tested.
    model.meshes[0].vertices.blendIndices[0] = c.slots;
    model.meshes[0].vertices.blendWeights[0] = c.weights;
    ExportInputs inputs;
    std::string error;
    ASSERT_TRUE(StandardInputs(inputs, model, error)) << error;
    const std::string path = TempPath("Knight.fbx");
    ASSERT_EQ(ExportScene("Knight.adr", inputs, path), "");
    Assimp::Importer importer;
    const aiScene* scene = ImportFbx(importer, path);
    ASSERT_NE(scene, nullptr) << importer.GetErrorString();
    const aiMesh* mesh = FindMesh(scene, "Mesh_0");
    ASSERT_NE(mesh, nullptr);
    // Vertex 0 of the standard mesh lies at the origin, which is how it is found again after the
    // import.
    const aiVector3D origin(0, 0, 0);
    // Gives 0 both when the bone is missing from the mesh and when it has no weight at the origin,
    // so a row can expect 0 without caring which of the two happened. In the row with slots {2, 2,
    // 0, 1} and 0.25 on each, the first two go to Loose and vanish, while the third and fourth
    // give Hand and Spine 0.25 each.
    auto weightAtOrigin = [&](const char* boneName) {
        const aiBone* bone = FindBone(mesh, boneName);
        if (bone == nullptr) return 0.0f;
        for (const auto& entry : WeightsByPosition(mesh, bone))
            if ((entry.first - origin).Length() < 1e-6f) return entry.second;
        return 0.0f;
    };
    EXPECT_FLOAT_EQ(weightAtOrigin("Hand"), c.handWeight) << c.what;
    EXPECT_FLOAT_EQ(weightAtOrigin("Spine"), c.spineWeight) << c.what;
}

// Slot 0 is model bone hand (rig Hand), slot 1 Spine (rig Spine), slot 2 Loose (no rig bone).
INSTANTIATE_TEST_SUITE_P(
    Vertex0, Influences,
    ::testing::Values(
        InfluenceCase{"split half and half", {0, 1, 0, 0}, {0.5f, 0.5f, 0, 0}, 0.5f, 0.5f},
        InfluenceCase{"weight 0 adds nothing", {0, 1, 0, 0}, {1.0f, 0.0f, 0, 0}, 1.0f, 0.0f},
        InfluenceCase{"an unmatched bone adds nothing", {2, 1, 0, 0}, {0.75f, 0.25f, 0, 0}, 0.0f, 0.25f},
        InfluenceCase{"the last two influences count too", {2, 2, 0, 1}, {0.25f, 0.25f, 0.25f, 0.25f}, 0.25f, 0.25f}));

TEST(MeshExport, MeshWithoutNormalsAndWithUvSetsZeroAndTwo) {
    // The last number of an element is its usage index, so this layout has texture coordinates 0
    // and 2 with a gap at 1, and no normal at all.
    const titlegen::VertexLayout elements = {
        {0, VertexType::Float3, VertexUsage::Position, 0},
        {0, VertexType::Float2, VertexUsage::Texcoord, 0},
        {0, VertexType::Float2, VertexUsage::Texcoord, 2},
    };
    ExportInputs inputs;
    // The library holds one layout, "Sparse", and one definition, "Plain", whose draw style names
    // that layout. The palette further down picks the definition by its name, so the strings have
    // to agree.
    ASSERT_TRUE(LoadMaterialLibrary(
        inputs.library, BufferOf(MaterialsXml({{"Sparse", elements}}, {{"Plain", {{"normal", "Sparse"}}, {}}}))));
    titlegen::ModelData model;
    titlegen::MeshData mesh;
    mesh.layout = elements;
    mesh.vertices.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // The outer index is the usage index of the set. The empty middle entry stands for set 1,
    // which the layout does not have, and keeps the third list at index 2.
    mesh.vertices.uvs = {{{0.25f, 0.25f}, {0.5f, 0.25f}, {0.25f, 0.5f}}, {}, {{1, 1}, {1, 1}, {1, 1}}};
    mesh.indices = {0, 1, 2};
    model.meshes = {mesh};
    titlegen::PaletteData palette;
    palette.materials = {titlegen::MaterialNamed("Plain")};
    model.palette = titlegen::WritePalette(palette);
    std::string error;
    ASSERT_TRUE(LoadModel(model, inputs.model, error)) << error;

    // No rig or descriptor has been filled in, so the actor is exported without a skeleton and the
    // mesh must have no bones.
    const std::string path = TempPath("Plain.fbx");
    ASSERT_EQ(ExportScene("Plain.adr", inputs, path), "");
    Assimp::Importer importer;
    const aiScene* scene = ImportFbx(importer, path);
    ASSERT_NE(scene, nullptr) << importer.GetErrorString();
    const aiMesh* imported = FindMesh(scene, "Mesh_0");
    ASSERT_NE(imported, nullptr);
    EXPECT_FALSE(imported->HasNormals());
    EXPECT_EQ(imported->mNumBones, 0u);
    ASSERT_TRUE(imported->HasTextureCoords(0));
    ASSERT_TRUE(imported->HasTextureCoords(1));
    EXPECT_FALSE(imported->HasTextureCoords(2));
    EXPECT_STREQ(imported->GetTextureCoordsName(0)->C_Str(), "UVChannel_1");
    // The importer packs the sets together, so source set 2 arrives at index 1. Its name still
    // tells where it came from: 2 + 1 = 3.
    EXPECT_STREQ(imported->GetTextureCoordsName(1)->C_Str(), "UVChannel_3");
    // The corner at the origin has UV (0.25, 0.25), written as (0.25, 0.75).
    bool sawOrigin = false;
    for (unsigned v = 0; v < imported->mNumVertices; ++v) {
        // Skips the vertices away from the origin. More than one imported vertex may lie there,
        // and each of them is checked.
        if (imported->mVertices[v].Length() > 1e-6f) continue;
        sawOrigin = true;
        EXPECT_FLOAT_EQ(imported->mTextureCoords[0][v].x, 0.25f);
        EXPECT_FLOAT_EQ(imported->mTextureCoords[0][v].y, 0.75f);
        // Source set 2 is (1, 1) throughout, so its V comes out as 1 - 1 = 0.
        EXPECT_FLOAT_EQ(imported->mTextureCoords[1][v].y, 0.0f);
    }
    // Without this the test would pass with nothing compared if no vertex were found at the
    // origin.
    EXPECT_TRUE(sawOrigin);
}

// A grid mesh whose position, normal and index arrays are each large enough to be cut in pieces.
titlegen::ModelData LargeGridModel() {
    // Starts from the standard model to keep its bones and palette; only the geometry and the draw
    // call of the first mesh are replaced.
    titlegen::ModelData model = StandardModel();
    titlegen::MeshData& mesh = model.meshes[0];
    mesh.vertices = {};
    mesh.vertices.uvs.resize(2);
    // 240 x 240 gives 57,600 vertices, and 239 x 239 cells of two triangles give 342,726 indices.
    constexpr std::uint32_t kSide = 240;
    for (std::uint32_t y = 0; y < kSide; ++y) {
        for (std::uint32_t x = 0; x < kSide; ++x) {
            const float fx = static_cast<float>(x) / kSide;
            const float fy = static_cast<float>(y) / kSide;
            // The height varies over the grid, so the position data is not one repeated pattern.
            mesh.vertices.positions.push_back({fx, fy, std::sin(7 * fx) * std::cos(5 * fy)});
            mesh.vertices.normals.push_back({fy, 1 - fx, 0.5f});
            mesh.vertices.uvs[0].push_back({fx, fy});
            mesh.vertices.uvs[1].push_back({fy, fx});
            // The per-vertex arrays must stay equally long, so each vertex gets its skin entry
            // here too: full weight on slot 0.
            mesh.vertices.blendIndices.push_back({0, 0, 0, 0});
            mesh.vertices.blendWeights.push_back({1, 0, 0, 0});
        }
    }
    mesh.indices.clear();
    // The bounds stop one short of the last row and column, because a cell reaches to v + kSide +
    // 1. The first cell gives the triangles (0, 1, 241) and (0, 241, 240).
    for (std::uint32_t y = 0; y + 1 < kSide; ++y) {
        for (std::uint32_t x = 0; x + 1 < kSide; ++x) {
            const std::uint32_t v = y * kSide + x;
            mesh.indices.insert(mesh.indices.end(), {v, v + 1, v + kSide + 1, v, v + kSide + 1, v + kSide});
        }
    }
    // The old draw call covered the four vertices of the quad and has to be replaced along with
    // them. It still offers bone slots 0 to 2.
    mesh.drawCalls = {titlegen::DrawAll(kSide * kSide, {0, 1, 2})};
    return model;
}

// A file written while its arrays compress on every lane (the exporter's own file, patched where
// the records around the arrays end) holds the bytes laid out after the compression.
TEST(MeshExport, AFileWrittenWhileItsArraysCompressHoldsTheSameBytes) {
    ExportInputs inputs;
    std::string error;
    ASSERT_TRUE(StandardInputs(inputs, LargeGridModel(), error)) << error;
    ConvertState state;
    ActorScene scene;
    // These three calls depend on each other: the rig needs the scene and root node made first,
    // and the meshes need the rig's bone map for their skins.
    ASSERT_TRUE(InitConvertState(state, "Grid.adr"));
    ASSERT_TRUE(InitRig(state, scene, inputs));
    ASSERT_TRUE(ConvertMeshes(state, scene, inputs));
    fbx::FbxWriteOptions options;
    // A fixed time goes into both ways of writing. With the current time the files could differ in
    // their time stamps even if the arrays were the same.
    options.creationTime = fbx::FbxDateTime{2024, 5, 6, 7, 8, 9, 10};
    // Through a sink that cannot patch, the file is laid out after its arrays are compressed.
    std::vector<unsigned char> after;
    ASSERT_TRUE(fbx::WriteFbxScene(
        *state.scene, nullptr, options,
        [&after](const unsigned char* data, std::size_t size) {
            // Data may arrive in several pieces, so they are appended in the order received.
            // Returning true tells the writer to go on.
            after.insert(after.end(), data, data + size);
            return true;
        },
        error))
        << error;
    // Keeps two empty results from counting as a match.
    ASSERT_FALSE(after.empty());
    // The order in which the lanes finish can change from run to run, so the file is written and
    // compared three times.
    for (int run = 0; run < 3; ++run) {
        // The process id keeps test processes that run at the same time from writing to the same
        // file.
        const std::filesystem::path file =
            std::filesystem::temp_directory_path() / ("tarvox_stream_" + std::to_string(::getpid()) + ".fbx");
        std::string problem;
        ASSERT_TRUE(WriteFbxFile(state.manager, state.scene, file.string(), &options, &problem)) << problem;
        std::ifstream in(file, std::ios::binary);
        const std::vector<unsigned char> written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        in.close();
        std::filesystem::remove(file);
        // Comparing inside EXPECT_TRUE reports the run that differs and leaves the bytes
        // themselves out of the message.
        EXPECT_TRUE(written == after) << "run " << run;
    }
}

TEST(MeshExport, EveryMeshGetsItsOwnClusterAndMaterial) {
    ExportInputs inputs;
    std::string error;
    // Four meshes in one model, expected as Mesh_0 to Mesh_3.
    ASSERT_TRUE(StandardInputs(inputs, StandardModel(4), error)) << error;
    const std::string path = TempPath("Four.fbx");
    ASSERT_EQ(ExportScene("Four.adr", inputs, path), "");
    Assimp::Importer importer;
    const aiScene* scene = ImportFbx(importer, path);
    ASSERT_NE(scene, nullptr) << importer.GetErrorString();
    for (int i = 0; i < 4; ++i) {
        const std::string name = "Mesh_" + std::to_string(i);
        const aiMesh* mesh = FindMesh(scene, name);
        ASSERT_NE(mesh, nullptr) << name;
        const aiBone* hand = FindBone(mesh, "Hand");
        ASSERT_NE(hand, nullptr) << name;
        // Exactly four weighted positions for each mesh: fewer would mean that a cluster is
        // incomplete.
        EXPECT_EQ(WeightsByPosition(mesh, hand).size(), 4u) << name;
        aiString materialName;
        // The result is not checked here; if the name is missing, the string stays empty and the
        // comparison below fails.
        scene->mMaterials[mesh->mMaterialIndex]->Get(AI_MATKEY_NAME, materialName);
        EXPECT_EQ(materialName.C_Str(), name);
    }
}

TEST(MeshExport, WithoutSkeletonTheMeshHasNoSkin) {
    ExportInputs inputs;
    std::string error;
    ASSERT_TRUE(StandardInputs(inputs, error)) << error;
    // The model and its materials are left intact and only the skeleton lookup finds nothing. The
    // export must still succeed, since a missing skeleton is not an error.
    inputs.descriptor.animSetName.Assign("NoSuchSet");
    const std::string path = TempPath("Bare.fbx");
    ASSERT_EQ(ExportScene("Bare.adr", inputs, path), "");
    Assimp::Importer importer;
    const aiScene* scene = ImportFbx(importer, path);
    ASSERT_NE(scene, nullptr) << importer.GetErrorString();
    const aiMesh* mesh = FindMesh(scene, "Mesh_0");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->mNumBones, 0u);
    // The mesh is the only child, so no bone nodes were left under the root either.
    EXPECT_EQ(ChildNames(FindNode(scene->mRootNode, "Bare")), std::vector<std::string>{"Mesh_0"});
}

#endif  // TARVOX_HAVE_ASSIMP

// Meshes that cannot be converted, each failing the conversion. The data is
// spoiled before it is written, the inputs after they are read.
struct FailureCase {
    const char* what;
    // Runs on the source data. StandardInputs must still accept the result, because the test
    // demands that loading succeeds and only the conversion fails.
    void (*spoilData)(titlegen::ModelData& model);
    // Runs on the loaded inputs, for faults that are put in after reading. Both fields are plain
    // function pointers, so the lambdas given for them cannot capture anything.
    void (*spoilInputs)(ExportInputs& inputs);
};

// The two overloads leave their argument as it is. Which one a row gets follows from the type of
// the field that Keep is assigned to.
void Keep(titlegen::ModelData&) {}
void Keep(ExportInputs&) {}

class MeshFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(MeshFailures, StopTheConversion) {
    const FailureCase& c = GetParam();
    titlegen::ModelData model = StandardModel();
    c.spoilData(model);
    ExportInputs inputs;
    std::string error;
    ASSERT_TRUE(StandardInputs(inputs, model, error)) << error;
    c.spoilInputs(inputs);
    ConvertState state;
    ActorScene scene;
    ASSERT_TRUE(InitConvertState(state, "Knight.adr"));
    // The stages before the meshes are asserted to succeed, which pins the expected failure on
    // ConvertMeshes.
    ASSERT_TRUE(InitRig(state, scene, inputs));
    EXPECT_FALSE(ConvertMeshes(state, scene, inputs)) << c.what;
}

// The rows are named Case0, Case1 and so on, since gtest allows no spaces in test names and the
// descriptions have them.
INSTANTIATE_TEST_SUITE_P(
    Cases, MeshFailures,
    ::testing::Values(FailureCase{"no definition of that name",
                                  [](titlegen::ModelData& model) {
                                      titlegen::PaletteData palette;
                                      palette.materials = {titlegen::MaterialNamed("Unknown")};
                                      model.palette = titlegen::WritePalette(palette);
                                  },
                                  Keep},
                      FailureCase{"a definition whose draw styles name no layout", Keep,
                                  [](ExportInputs& inputs) {
                                      // The definition the model asks for is there, but its draw
                                      // style points to a layout that the empty layout list cannot
                                      // supply.
                                      ASSERT_TRUE(LoadMaterialLibrary(
                                          inputs.library,
                                          BufferOf(MaterialsXml({}, {{"Skinned", {{"normal", "Missing"}}, {}}}))));
                                  }},
                      FailureCase{"a triangle naming a vertex the mesh does not have",
                                  [](titlegen::ModelData& model) {
                                      // The quad has vertices 0 to 3, so 4 is the first index out
                                      // of range.
                                      model.meshes[0].indices = {0, 1, 4};
                                  },
                                  Keep},
                      FailureCase{"a triangle far into a large mesh naming a vertex it does not have",
                                  [](titlegen::ModelData& model) {
                                      std::vector<std::uint32_t>& indices = model.meshes[0].indices;
                                      indices.clear();
                                      for (int i = 0; i < 100000; ++i) indices.insert(indices.end(), {0, 1, 2});
                                      // Of the 100,000 triangles only number 99,990 is bad, in its
                                      // second corner, at index 299,971. A check that looked at
                                      // just the start of the index array would let it through.
                                      indices[3 * 99990 + 1] = 4;
                                  },
                                  Keep},
                      FailureCase{"an index size the decoder does not know", Keep,
                                  [](ExportInputs& inputs) { inputs.model.model.meshes[0].indexSize = 1; }}),
    [](const ::testing::TestParamInfo<FailureCase>& param) { return "Case" + std::to_string(param.index); });

}  // namespace
}  // namespace tarvox::exporttest
