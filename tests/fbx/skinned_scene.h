// A small skinned scene built through the FBX layer, with the facts a reader
// of the written file must find again.
#pragma once

#include <string>
#include <vector>

#include "fbx/fbx.h"

namespace tarvox::fbx::test {

struct BoneRecipe {
    std::string name;
    int parent;   // -1: under the actor's root node
    double t[3];  // local translation
    double q[4];  // local rotation (x, y, z, w)
};

struct MeshRecipe {
    std::string name;
    std::vector<FbxVector4> points;
    std::vector<int> triangles;                // three control points per triangle, as added
    std::vector<FbxVector4> normals;           // empty: no normal element
    std::vector<std::vector<FbxVector2>> uvs;  // one per UV set, named UVChannel_<k+1>
    struct Weight {
        int bone;
        int point;
        double weight;
    };
    std::vector<Weight> weights;
    std::vector<int> emptyClusterBones;  // bones that get a cluster without points
    FbxDouble3 diffuse{1.0, 1.0, 0.0};
};

struct SceneRecipe {
    std::string actor = "Knight";
    std::vector<BoneRecipe> bones;
    std::vector<MeshRecipe> meshes;
};

// The recipe used by the tests: two bone roots, a chain with rotations, two meshes.
SceneRecipe SkinnedSceneRecipe();

// Owns a manager with the scene of a recipe built as the export builds it.
class BuiltScene {
  public:
    explicit BuiltScene(const SceneRecipe& recipe);
    ~BuiltScene();
    BuiltScene(const BuiltScene&) = delete;
    BuiltScene& operator=(const BuiltScene&) = delete;

    FbxManager* manager = nullptr;
    FbxScene* scene = nullptr;
    FbxNode* root = nullptr;
    std::vector<FbxNode*> bones;
    std::vector<FbxNode*> meshNodes;
};

// The bone's global matrix composed from the recipe alone (independent of the layer).
FbxAMatrix RecipeBoneGlobal(const SceneRecipe& recipe, int bone);

// A fixed time stamp for byte-exact comparisons.
FbxWriteOptions FixedTimeOptions();

}  // namespace tarvox::fbx::test
