// What of a scene goes into the file, and the checks that keep readers from rejecting it.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "fbx/fbx_material.h"
#include "fbx/fbx_mesh.h"
#include "fbx/fbx_scene.h"
#include "fbx/fbx_skin.h"

namespace tarvox::fbx {

// Everything of the scene that the file holds, in file order.
struct SceneContent {
    std::vector<const FbxNode*> nodes;  // depth first, children in order; the scene root excluded
    std::vector<const FbxSkeleton*> skeletons;
    std::vector<const FbxMesh*> meshes;
    std::vector<const FbxSurfaceMaterial*> materials;
    std::vector<const FbxSkin*> skins;
    std::vector<const FbxCluster*> clusters;
    std::vector<const FbxPose*> poses;
    std::vector<const FbxFileTexture*> textures;  // with materials only
    std::unordered_set<const FbxNode*> nodeSet;
    bool writeMaterials = true;
};

// Collects the nodes under the scene's root with what hangs on them, and the
// scene's poses. False when a cluster or a pose refers to something the file
// would not hold; error names it.
bool GatherSceneContent(const FbxScene& scene, SceneContent& content, std::string& error);

// False when the mesh holds an index or an element array that readers would
// reject (or cannot read); error names it.
bool CheckMesh(const FbxMesh& mesh, std::string& error);

}  // namespace tarvox::fbx
