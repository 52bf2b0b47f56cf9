/*
 * Builds the whole document in memory, then writes it in one go. BuildDocument first scans all
 * meshes for skinning, because the joint count and the extra joint must be settled before the
 * shared skin and any mesh are written. Each mesh then gets its material, its geometry and a node,
 * in that order, and the nodes are hung in the scene last. WriteActorGlb wraps this and turns a
 * failed allocation into an error report.
 */
#include "gltf/glb_export.h"

#include <new>

#include "gltf/glb_file.h"
#include "gltf/gltf_document.h"
#include "gltf/gltf_materials.h"
#include "gltf/gltf_mesh.h"
#include "gltf/gltf_skeleton.h"
#include "tarvox_version.h"

namespace tarvox {

namespace {

using gltf::GltfDocument;
using gltf::Json;

constexpr std::size_t kMaxJoints = 65535;  // unsigned short joint indices

bool BuildDocument(GltfDocument& doc, ActorScene& scene, GlbExportReport& report) {
    doc.json["asset"] = {{"generator", std::string("Tarvox ") + TARVOX_VERSION}, {"version", "2.0"}};
    doc.json["scene"] = 0;
    const std::size_t root = gltf::AddActorNodes(doc, scene);
    Json sceneNodes = Json::array({root});
    Json rootMeshes = Json::array();

    const std::size_t boneCount = scene.bones.size();
    bool anySkinned = false;
    bool rootJoint = false;
    std::vector<bool> skinned(scene.meshes.size(), false);
    for (std::size_t m = 0; m < scene.meshes.size(); ++m) {
        skinned[m] = boneCount > 0 && gltf::HasSkinInfluence(scene.meshes[m], boneCount);
        anySkinned = anySkinned || skinned[m];
        // One skinned vertex without a weight is enough to need the extra joint, which follows the
        // bones at index boneCount.
        rootJoint = rootJoint || (skinned[m] && gltf::HasUnweightedVertex(scene.meshes[m], boneCount));
    }
    const std::size_t jointCount = boneCount + (rootJoint ? 1 : 0);
    if (jointCount > kMaxJoints) {
        report.error = "The skeleton has " + std::to_string(boneCount) + " bones; a glTF skin holds at most " +
                       std::to_string(kMaxJoints) + ".";
        return false;
    }
    // The 0 without bones is never used: skinned[m] is then false for every mesh.
    const std::size_t skin = boneCount > 0 ? gltf::AddSkin(doc, scene, root, rootJoint) : 0;

    gltf::MaterialWriter materials(scene);
    for (std::size_t m = 0; m < scene.meshes.size(); ++m) {
        SceneMesh& mesh = scene.meshes[m];
        gltf::MeshLayout layout;
        layout.skinned = skinned[m];
        layout.jointCount = static_cast<std::uint32_t>(jointCount);
        layout.unweightedJoint = rootJoint ? static_cast<std::int32_t>(boneCount) : -1;
        layout.normalMapChannel = materials.NormalMapChannel(mesh);
        const bool hasTriangles = mesh.geometry.vertexCount > 0 && mesh.geometry.indexCount >= 3;
        // Must come before AddMesh, which takes the UV arrays out of the mesh that the material's
        // texture coordinates are looked up in.
        if (hasTriangles) layout.material = static_cast<std::int32_t>(materials.Add(doc, mesh));
        gltf::MeshWritten written;
        if (!gltf::AddMesh(doc, mesh, layout, written, report.error)) return false;
        if (written.verticesLosingInfluences > 0) {
            report.notes.push_back(mesh.name + ": " + std::to_string(written.verticesLosingInfluences) +
                                   " vertices have more than four bone influences; each keeps its four strongest.");
        }
        // The node is added even when AddMesh wrote no mesh, so the name is kept.
        Json node = {{"name", mesh.name}};
        if (written.mesh >= 0) node["mesh"] = written.mesh;
        const bool skinnedNode = written.mesh >= 0 && layout.skinned;
        if (skinnedNode) node["skin"] = skin;
        const std::size_t index = gltf::Append(doc.json, "nodes", std::move(node));
        (skinnedNode ? sceneNodes : rootMeshes).push_back(index);
    }
    Json& rootChildren = doc.json["nodes"][root]["children"];
    if (!rootChildren.is_array()) rootChildren = Json::array();
    for (const Json& index : rootMeshes) rootChildren.push_back(index);
    // glTF allows no empty "children" array, so the key made above goes again when nothing hangs
    // under the root.
    if (rootChildren.empty()) doc.json["nodes"][root].erase("children");
    doc.json["scenes"] = Json::array({{{"name", scene.baseName}, {"nodes", std::move(sceneNodes)}}});
    return true;
}

}  // namespace

bool WriteActorGlb(ActorScene& scene, const std::string& path, GlbExportReport& report) {
    // Clears notes and error left from an earlier call with the same report.
    report = GlbExportReport();
    try {
        GltfDocument doc;
        if (!BuildDocument(doc, scene, report)) return false;
        return gltf::WriteGlbFile(path, gltf::DocumentText(doc), doc.binary, report.error);
    } catch (const std::bad_alloc&) {
        report.error = "Out of memory while writing " + path + ".";
        return false;
    }
}

}  // namespace tarvox
