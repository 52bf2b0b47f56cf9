// The written file as assimp reads it: names, hierarchy, geometry, materials and skin.
#ifdef TARVOX_HAVE_ASSIMP

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <string>

#include "fbx/fbx.h"
#include "fbx/skinned_scene.h"

namespace tarvox::fbx {
namespace {

using test::BuiltScene;
using test::SceneRecipe;

// Searches depth first and tests a node before its children, so the first match in file order
// wins. Gives null when the name is nowhere below the given node.
const aiNode* FindNode(const aiNode* node, const std::string& name) {
    if (name == node->mName.C_Str()) return node;
    for (unsigned i = 0; i < node->mNumChildren; ++i)
        if (const aiNode* found = FindNode(node->mChildren[i], name)) return found;
    return nullptr;
}

// A point's index in the recipe by its position (the test points are distinct).
int PointIndex(const test::MeshRecipe& mesh, const aiVector3D& p) {
    // The recipe holds doubles and assimp by default holds floats, so the positions are compared
    // within 1e-5 per axis. Test points must lie further apart than that, or the lower index would
    // be returned. A position that matches no point gives -1, which no recipe corner equals.
    for (std::size_t i = 0; i < mesh.points.size(); ++i) {
        const FbxVector4& q = mesh.points[i];
        if (std::fabs(q[0] - p.x) < 1e-5 && std::fabs(q[1] - p.y) < 1e-5 && std::fabs(q[2] - p.z) < 1e-5)
            return static_cast<int>(i);
    }
    return -1;
}

// Builds the skinned scene from its recipe, writes it to memory and imports those bytes again, so
// that a test can compare what assimp sees with the recipe itself. SetUp stops at the first
// failure, and the tests then do not run, so they may use scene_ without checking it.
class AssimpReadback : public ::testing::Test {
  protected:
    void SetUp() override {
        recipe_ = test::SkinnedSceneRecipe();
        recipe_.meshes[0].emptyClusterBones = {2};  // the head: a cluster without points
        BuiltScene built(recipe_);
        std::string error;
        ASSERT_TRUE(
            WriteFbxScene(*built.scene, built.manager->GetIOSettings(), test::FixedTimeOptions(), bytes_, error))
            << error;
        // No post-processing flags are given: assimp must not join, split or reorder vertices,
        // because the tests below compare faces and corners by index. The "fbx" hint stands in for
        // the file extension that a memory buffer lacks.
        scene_ = importer_.ReadFileFromMemory(bytes_.data(), bytes_.size(), 0, "fbx");
        ASSERT_NE(scene_, nullptr) << importer_.GetErrorString();
    }

    // Null unless the node holds exactly one mesh, so a mesh that assimp had split into several
    // would fail the caller's check instead of being compared in part.
    const aiMesh* MeshOf(const std::string& nodeName) const {
        const aiNode* node = FindNode(scene_->mRootNode, nodeName);
        if (!node || node->mNumMeshes != 1) return nullptr;
        return scene_->mMeshes[node->mMeshes[0]];
    }

    SceneRecipe recipe_;
    std::vector<unsigned char> bytes_;
    Assimp::Importer importer_;
    // Owned by importer_, and valid only until that importer reads again or is destroyed.
    const aiScene* scene_ = nullptr;
};

TEST_F(AssimpReadback, KeepsTheNodeHierarchyInOrder) {
    const aiNode* actor = FindNode(scene_->mRootNode, "Knight");
    ASSERT_NE(actor, nullptr);
    std::vector<std::string> children;
    for (unsigned i = 0; i < actor->mNumChildren; ++i) children.push_back(actor->mChildren[i]->mName.C_Str());
    // The vector comparison fixes the order as well as the set: the parentless bones come first,
    // then the mesh nodes.
    EXPECT_EQ(children, (std::vector<std::string>{"Hips", "Prop", "Mesh_0", "Mesh_1"}));
    for (std::size_t b = 0; b < recipe_.bones.size(); ++b) {
        const aiNode* node = FindNode(scene_->mRootNode, recipe_.bones[b].name);
        ASSERT_NE(node, nullptr) << recipe_.bones[b].name;
        const std::string parent = recipe_.bones[b].parent < 0 ? "Knight" : recipe_.bones[recipe_.bones[b].parent].name;
        EXPECT_EQ(node->mParent->mName.C_Str(), parent) << recipe_.bones[b].name;
    }
}

// The local transforms are multiplied up to the scene root, so a stray transform on the actor or
// on the root node would show here too, not only one on a bone.
TEST_F(AssimpReadback, BoneNodesComposeToTheBindGlobals) {
    for (std::size_t b = 0; b < recipe_.bones.size(); ++b) {
        const aiNode* node = FindNode(scene_->mRootNode, recipe_.bones[b].name);
        ASSERT_NE(node, nullptr);
        aiMatrix4x4 global = node->mTransformation;
        for (const aiNode* p = node->mParent; p; p = p->mParent) global = p->mTransformation * global;
        const FbxAMatrix expected = test::RecipeBoneGlobal(recipe_, static_cast<int>(b));
        // assimp keeps the translation in the last column and FbxAMatrix in the last row, so one
        // side is read transposed: global[0][3], the x offset, is compared with expected.Get(3,
        // 0).
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(global[r][c], expected.Get(c, r), 1e-5) << recipe_.bones[b].name << " " << r << c;
    }
}

TEST_F(AssimpReadback, GivesEveryCornerItsPointNormalAndUVs) {
    for (const test::MeshRecipe& ms : recipe_.meshes) {
        SCOPED_TRACE(ms.name);
        const aiMesh* mesh = MeshOf(ms.name);
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->mNumFaces, ms.triangles.size() / 3);
        EXPECT_EQ(mesh->HasNormals(), !ms.normals.empty());
        for (std::size_t k = 0; k < ms.uvs.size(); ++k) {
            ASSERT_TRUE(mesh->HasTextureCoords(static_cast<unsigned>(k)));
            // Channel names count from 1 while the channel index counts from 0, so index 0 is
            // "UVChannel_1". The name array itself may be null when no channel has a name; the
            // empty string then makes the comparison fail without a crash.
            EXPECT_EQ(mesh->mTextureCoordsNames ? std::string(mesh->mTextureCoordsNames[k]->C_Str()) : "",
                      "UVChannel_" + std::to_string(k + 1));
        }
        // One index past the last recipe channel must be empty, so an extra channel is noticed as
        // well as a lost one.
        EXPECT_FALSE(mesh->HasTextureCoords(static_cast<unsigned>(ms.uvs.size())));
        for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
            const aiFace& face = mesh->mFaces[f];
            ASSERT_EQ(face.mNumIndices, 3u);
            for (unsigned c = 0; c < 3; ++c) {
                const unsigned v = face.mIndices[c];
                // assimp numbers its vertices in its own way, so a vertex is traced back to its
                // recipe point through its position. The recipe's normals and UVs are stored per
                // point, and that index then selects them.
                const int point = PointIndex(ms, mesh->mVertices[v]);
                ASSERT_EQ(point, ms.triangles[3 * f + c]) << "face " << f << " corner " << c;
                if (!ms.normals.empty()) {
                    EXPECT_NEAR(mesh->mNormals[v].x, ms.normals[point][0], 1e-5);
                    EXPECT_NEAR(mesh->mNormals[v].y, ms.normals[point][1], 1e-5);
                    EXPECT_NEAR(mesh->mNormals[v].z, ms.normals[point][2], 1e-5);
                }
                for (std::size_t k = 0; k < ms.uvs.size(); ++k) {
                    EXPECT_NEAR(mesh->mTextureCoords[k][v].x, ms.uvs[k][point][0], 1e-6);
                    EXPECT_NEAR(mesh->mTextureCoords[k][v].y, ms.uvs[k][point][1], 1e-6);
                }
            }
        }
    }
}

TEST_F(AssimpReadback, GivesEachMeshItsPhongMaterial) {
    for (const test::MeshRecipe& ms : recipe_.meshes) {
        const aiMesh* mesh = MeshOf(ms.name);
        ASSERT_NE(mesh, nullptr);
        // Materials are found through the mesh's own index, so this also checks that the right
        // material is connected, not just that one with the right name exists.
        const aiMaterial* material = scene_->mMaterials[mesh->mMaterialIndex];
        aiString name;
        ASSERT_EQ(material->Get(AI_MATKEY_NAME, name), aiReturn_SUCCESS);
        EXPECT_EQ(name.C_Str(), ms.name);
        aiColor3D diffuse;
        ASSERT_EQ(material->Get(AI_MATKEY_COLOR_DIFFUSE, diffuse), aiReturn_SUCCESS);
        EXPECT_NEAR(diffuse.r, ms.diffuse[0], 1e-6);
        EXPECT_NEAR(diffuse.g, ms.diffuse[1], 1e-6);
        EXPECT_NEAR(diffuse.b, ms.diffuse[2], 1e-6);
        int shading = 0;
        ASSERT_EQ(material->Get(AI_MATKEY_SHADING_MODEL, shading), aiReturn_SUCCESS);
        EXPECT_EQ(shading, aiShadingMode_Phong);
    }
}

// Asked to read every material of the file, not only those the meshes use, assimp walks every
// object, the implicit root included.
TEST_F(AssimpReadback, ReadsWithEveryMaterialAsked) {
    // The property has to be set before reading, and reading again with importer_ would free
    // scene_, which the last check still needs. Hence a second importer.
    Assimp::Importer importer;
    importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_READ_ALL_MATERIALS, true);
    const aiScene* scene = importer.ReadFileFromMemory(bytes_.data(), bytes_.size(), 0, "fbx");
    ASSERT_NE(scene, nullptr) << importer.GetErrorString();
    std::map<std::string, int> materials;
    for (unsigned i = 0; i < scene->mNumMaterials; ++i) {
        aiString name;
        if (scene->mMaterials[i]->Get(AI_MATKEY_NAME, name) == aiReturn_SUCCESS) ++materials[name.C_Str()];
    }
    // A count of 1 rules out both a lost material and one read twice; a name never seen counts as
    // 0.
    for (const test::MeshRecipe& ms : recipe_.meshes) EXPECT_EQ(materials[ms.name], 1) << ms.name;
    EXPECT_EQ(scene->mNumMeshes, scene_->mNumMeshes);
}

// Collects the weights from the imported bones under (bone name, point) and compares them with the
// same map made from the recipe. A bone without weights has its offset checked and adds nothing to
// the map.
TEST_F(AssimpReadback, GivesBonesTheirOffsetsAndWeights) {
    for (const test::MeshRecipe& ms : recipe_.meshes) {
        SCOPED_TRACE(ms.name);
        const aiMesh* mesh = MeshOf(ms.name);
        ASSERT_NE(mesh, nullptr);
        // Expected weight per (bone name, point).
        std::map<std::pair<std::string, int>, double> expected;
        for (const auto& w : ms.weights) expected[{recipe_.bones[w.bone].name, w.point}] = w.weight;
        std::map<std::pair<std::string, int>, double> seen;
        for (unsigned b = 0; b < mesh->mNumBones; ++b) {
            const aiBone* bone = mesh->mBones[b];
            int index = -1;
            for (std::size_t i = 0; i < recipe_.bones.size(); ++i)
                if (recipe_.bones[i].name == bone->mName.C_Str()) index = static_cast<int>(i);
            ASSERT_GE(index, 0) << bone->mName.C_Str();
            // The mesh sits at the origin, so the offset is the inverse bind global.
            const FbxAMatrix offset = test::RecipeBoneGlobal(recipe_, index).Inverse();
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    EXPECT_NEAR(bone->mOffsetMatrix[r][c], offset.Get(c, r), 1e-5) << bone->mName.C_Str();
            // A point used by several triangles can come back as several vertices, each with its
            // own copy of the weight. The first copy is recorded and the later ones must agree
            // with it.
            for (unsigned k = 0; k < bone->mNumWeights; ++k) {
                const int point = PointIndex(ms, mesh->mVertices[bone->mWeights[k].mVertexId]);
                const auto key = std::make_pair(std::string(bone->mName.C_Str()), point);
                const auto it = seen.find(key);
                if (it != seen.end()) {
                    EXPECT_NEAR(it->second, bone->mWeights[k].mWeight, 1e-6);  // one point, several corners
                    continue;
                }
                seen[key] = bone->mWeights[k].mWeight;
            }
        }
        // Equal sizes, together with every expected key being found below, mean that there are no
        // surplus influences.
        ASSERT_EQ(seen.size(), expected.size());
        for (const auto& [key, weight] : expected) {
            ASSERT_TRUE(seen.count(key)) << key.first << " point " << key.second;
            EXPECT_NEAR(seen[key], weight, 1e-6) << key.first << " point " << key.second;
        }
    }
}

// A mesh large enough that its arrays are compressed in pieces side by side: the pieces
// must read back as one stream, value for value.
TEST(AssimpReadbackLarge, ReadsArraysCompressedInPieces) {
    SceneRecipe recipe = test::SkinnedSceneRecipe();
    recipe.meshes.resize(1);
    test::MeshRecipe& ms = recipe.meshes[0];
    // Positions take 90,000 x 3 x 8 = 2,160,000 bytes and corners 299 x 299 x 6 x 4 = 2,145,624,
    // both above the 1 MiB at which arrays are split. A smaller side could let the test pass
    // without any pieces.
    constexpr int kSide = 300;  // 90,000 points, 2 MiB of positions, 2 MiB of corners
    ms.points.clear();
    ms.triangles.clear();
    ms.normals.clear();
    ms.uvs.assign(2, {});
    ms.weights.clear();
    ms.emptyClusterBones.clear();
    const int bones = static_cast<int>(recipe.bones.size());
    for (int z = 0; z < kSide; ++z) {
        for (int x = 0; x < kSide; ++x) {
            const int point = z * kSide + x;
            // The height stays between 0 and 0.01 and varies from point to point, so a shifted or
            // damaged stretch of the array shows up, while x and z stay whole numbers that
            // identify the point. For x = 5, z = 2 it is 0.001 x (41 % 11) = 0.008.
            ms.points.emplace_back(x, 0.001 * ((x * 7 + z * 3) % 11), z, 1.0);
            ms.normals.emplace_back(0.0, 1.0, 0.0, 0.0);
            ms.uvs[0].emplace_back(x / double(kSide), z / double(kSide));
            ms.uvs[1].emplace_back(0.5, point % 97 / 97.0);
            // One full weight per point, with the bones taken in turn, so that the bone can be
            // worked out from the point index alone when reading back.
            ms.weights.push_back({point % bones, point, 1.0});
        }
    }
    for (int z = 0; z + 1 < kSide; ++z) {
        for (int x = 0; x + 1 < kSide; ++x) {
            const int a = z * kSide + x;
            // Two triangles per grid cell with the same winding: the cell at 0 gives 0, 1, 300 and
            // 1, 301, 300. The loops stop one short of the edge because a cell needs the next row
            // and column.
            ms.triangles.insert(ms.triangles.end(), {a, a + 1, a + kSide, a + 1, a + kSide + 1, a + kSide});
        }
    }
    BuiltScene built(recipe);
    std::vector<unsigned char> bytes;
    std::string error;
    ASSERT_TRUE(WriteFbxScene(*built.scene, built.manager->GetIOSettings(), test::FixedTimeOptions(), bytes, error))
        << error;
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFileFromMemory(bytes.data(), bytes.size(), 0, "fbx");
    ASSERT_NE(scene, nullptr) << importer.GetErrorString();
    const aiNode* node = FindNode(scene->mRootNode, ms.name);
    ASSERT_TRUE(node && node->mNumMeshes == 1);
    const aiMesh* mesh = scene->mMeshes[node->mMeshes[0]];
    ASSERT_EQ(mesh->mNumFaces, ms.triangles.size() / 3);
    ASSERT_TRUE(mesh->HasTextureCoords(1));
    std::vector<int> pointOf(mesh->mNumVertices, -1);
    for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
        const aiVector3D& p = mesh->mVertices[v];
        // Inverts the point numbering from the position, as a linear search through 90,000 points
        // for each vertex would be far too slow. A vertex at x = 5, z = 2 is point 2 x 300 + 5 =
        // 605.
        const int point = static_cast<int>(std::lround(p.z)) * kSide + static_cast<int>(std::lround(p.x));
        ASSERT_TRUE(point >= 0 && point < kSide * kSide) << "vertex " << v;
        ASSERT_NEAR(p.y, ms.points[static_cast<std::size_t>(point)][1], 1e-6) << "vertex " << v;
        ASSERT_NEAR(mesh->mTextureCoords[1][v].y, ms.uvs[1][static_cast<std::size_t>(point)][1], 1e-6);
        pointOf[v] = point;
    }
    for (unsigned f = 0; f < mesh->mNumFaces; ++f)
        for (unsigned c = 0; c < 3; ++c)
            ASSERT_EQ(pointOf[mesh->mFaces[f].mIndices[c]], ms.triangles[3 * f + c]) << "face " << f << " corner " << c;
    std::size_t weights = 0;
    for (unsigned b = 0; b < mesh->mNumBones; ++b) {
        for (unsigned k = 0; k < mesh->mBones[b]->mNumWeights; ++k) {
            const aiVertexWeight& w = mesh->mBones[b]->mWeights[k];
            ASSERT_EQ(recipe.bones[static_cast<std::size_t>(pointOf[w.mVertexId] % bones)].name,
                      mesh->mBones[b]->mName.C_Str());
            ++weights;
        }
    }
    // Each point has one influence, so there must be exactly one weight per vertex, however many
    // vertices share a point.
    EXPECT_EQ(weights, mesh->mNumVertices);
}

}  // namespace
}  // namespace tarvox::fbx

#endif  // TARVOX_HAVE_ASSIMP
