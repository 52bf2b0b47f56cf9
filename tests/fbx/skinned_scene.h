// A small skinned scene built through the FBX layer, with the facts a reader
// of the written file must find again.
#pragma once

#include <string>
#include <vector>

#include "fbx/fbx.h"

namespace tarvox::fbx::test {

struct BoneSpec {
    std::string name;
    int parent;                     // -1: under the actor's root node
    double t[3];                    // local translation
    double q[4];                    // local rotation (x, y, z, w)
};

struct MeshSpec {
    std::string name;
    std::vector<FbxVector4> points;
    std::vector<int> triangles;     // three control points per triangle, as added
    std::vector<FbxVector4> normals;          // empty: no normal element
    std::vector<std::vector<FbxVector2>> uvs; // one per UV set, named UVChannel_<k+1>
    struct Weight {
        int bone;
        int point;
        double weight;
    };
    std::vector<Weight> weights;
    std::vector<int> emptyClusterBones;  // bones that get a cluster without points
    FbxDouble3 diffuse{1.0, 1.0, 0.0};
};

struct SceneSpec {
    std::string actor = "Knight";
    std::vector<BoneSpec> bones;
    std::vector<MeshSpec> meshes;
};

// The spec used by the tests: two bone roots, a chain with rotations, two meshes.
SceneSpec SkinnedSceneSpec();

// Owns a manager with the scene of a spec built as the export builds it.
class BuiltScene {
public:
    explicit BuiltScene(const SceneSpec& spec);
    ~BuiltScene();
    BuiltScene(const BuiltScene&) = delete;
    BuiltScene& operator=(const BuiltScene&) = delete;

    FbxManager* manager = nullptr;
    FbxScene* scene = nullptr;
    FbxNode* root = nullptr;
    std::vector<FbxNode*> bones;
    std::vector<FbxNode*> meshNodes;
};

// The bone's global matrix composed from the spec alone (independent of the layer).
FbxAMatrix SpecBoneGlobal(const SceneSpec& spec, int bone);

// A fixed time stamp for byte-exact comparisons.
FbxWriteOptions FixedTimeOptions();

}  // namespace tarvox::fbx::test
