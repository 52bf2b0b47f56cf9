/*
 * Flattens a scene's node tree into lists and checks that what they hold can be written.
 * GatherSceneContent collects the objects, then tests the references between them, such as cluster
 * links and pose nodes. CheckMesh tests a single mesh: its corners, and the value and index counts
 * of its layers. Both stop at the first problem, returning false with a message in error.
 */
#include "fbx/fbx_scene_content.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "foundation/parallel_runs.h"

namespace tarvox::fbx {

// Appends to c, so its lists should start empty, and c.writeMaterials must be set beforehand. The
// scene needs a root node. The root itself is not collected, so a cluster or pose that refers to
// it is refused below.
bool GatherSceneContent(const FbxScene& scene, SceneContent& c, std::string& error) {
    std::unordered_set<const void*> seen;
    std::vector<const FbxNode*> stack;
    const FbxNode* root = scene.GetRootNode();
    // Children are pushed last to first so that they are popped first to last. Parents precede
    // their children: for A with child A1, and then B, the order is A, A1, B.
    for (int i = root->GetChildCount() - 1; i >= 0; --i) stack.push_back(root->GetChild(i));
    while (!stack.empty()) {
        const FbxNode* node = stack.back();
        stack.pop_back();
        c.nodes.push_back(node);
        c.nodeSet.insert(node);
        for (int i = node->GetChildCount() - 1; i >= 0; --i) stack.push_back(node->GetChild(i));
        if (const FbxSkeleton* s = node->GetSkeleton()) c.skeletons.push_back(s);
        if (const FbxMesh* m = node->GetMesh()) {
            c.meshes.push_back(m);
            for (int d = 0; d < m->GetDeformerCount(); ++d) {
                const FbxDeformer* deformer = m->GetDeformer(d);
                // Only skins are collected, and this test is what permits the cast below.
                if (deformer->GetDeformerType() != FbxDeformer::eSkin) continue;
                const auto* skin = static_cast<const FbxSkin*>(deformer);
                c.skins.push_back(skin);
                for (int k = 0; k < skin->GetClusterCount(); ++k) c.clusters.push_back(skin->GetCluster(k));
            }
        }
        if (!c.writeMaterials) continue;
        // A material shared by several nodes is listed once, at its first use.
        for (int i = 0; i < node->GetMaterialCount(); ++i)
            if (seen.insert(node->GetMaterial(i)).second) c.materials.push_back(node->GetMaterial(i));
    }
    for (int i = 0; i < scene.GetPoseCount(); ++i) c.poses.push_back(scene.GetPose(i));
    // Without materials both lists stay empty, and the texture check below has nothing to do.
    if (c.writeMaterials) c.textures = scene.GetTextures();

    // Checked only after the walk, because a cluster may link to a node that comes later in the
    // tree than its mesh.
    for (const FbxCluster* cluster : c.clusters) {
        if (!cluster->GetLink() || !c.nodeSet.count(cluster->GetLink())) {
            error = "A cluster of the skin of \"" + std::string(cluster->GetSkin()->GetGeometry()->GetName()) +
                    "\" links to no node of the scene.";
            return false;
        }
        if (cluster->Failed()) {
            error = "Out of memory while building a cluster.";
            return false;
        }
        // Indices count from 0: with 8 control points, 7 is the last one accepted and 8 is
        // reported.
        const int points = cluster->GetSkin()->GetGeometry()->GetControlPointsCount();
        for (int k = 0; k < cluster->GetControlPointIndicesCount(); ++k) {
            if (cluster->GetControlPointIndices()[k] >= points) {
                error = "A cluster of \"" + std::string(cluster->GetSkin()->GetGeometry()->GetName()) +
                        "\" names control point " + std::to_string(cluster->GetControlPointIndices()[k]) + " of " +
                        std::to_string(points) + ".";
                return false;
            }
        }
    }
    // Every texture a material uses must be in the scene's own list, which is where c.textures
    // comes from; a set makes the lookups cheap.
    std::unordered_set<const FbxFileTexture*> textures(c.textures.begin(), c.textures.end());
    for (const FbxSurfaceMaterial* material : c.materials) {
        for (const auto& [property, texture] : material->ConnectedTextures()) {
            if (textures.count(texture)) continue;
            error = "The material \"" + std::string(material->GetName()) + "\" uses a texture the scene does not list.";
            return false;
        }
    }
    for (const FbxPose* pose : c.poses) {
        for (int i = 0; i < pose->GetCount(); ++i) {
            if (!c.nodeSet.count(pose->GetNode(i))) {
                error = "The pose \"" + std::string(pose->GetName()) + "\" holds a node that is not in the scene.";
                return false;
            }
        }
    }
    return true;
}

namespace {

// How many values an element with this mapping needs on this mesh; -1 if unsupported.
long ExpectedCount(const FbxMesh& mesh, FbxLayerElement::EMappingMode mode) {
    // For a cube of 8 points and 6 quads this gives 8 by control point, 24 by polygon vertex, 6 by
    // polygon and 1 for all the same.
    switch (mode) {
        case FbxLayerElement::eByControlPoint:
            return mesh.GetControlPointsCount();
        case FbxLayerElement::eByPolygonVertex:
            return mesh.GetPolygonVertexCount();
        case FbxLayerElement::eByPolygon:
            return mesh.GetPolygonCount();
        case FbxLayerElement::eAllSame:
            return 1;
        default:
            return -1;
    }
}

// The first of `count` corners (the last of a polygon stored as -(index + 1)) that names a
// control point past `points`, or -1. Large meshes are searched in runs on the shared pool's
// lanes; the earliest run that finds one decides.
int FirstCornerOutside(const int* corners, int count, int points) {
    constexpr std::uint32_t kCornersPerRun = 1 << 17;
    const auto n = static_cast<std::uint32_t>(count);
    const unsigned runs = RunCount(n, kCornersPerRun);
    // One slot per run, so the lanes write without a lock.
    std::vector<int> found(runs, -1);
    ParallelRuns(n, runs, [&](unsigned r, std::uint32_t first, std::uint32_t end) {
        for (int k = static_cast<int>(first); k < static_cast<int>(end); ++k) {
            // Undoes the end-of-polygon marking: -5 stands for point 4. The extra 1 lets point 0
            // be marked too, as -1.
            const int v = corners[k] < 0 ? -(corners[k] + 1) : corners[k];
            if (v >= points) {
                found[r] = k;
                // Ends this run only; the others carry on, and the loop below picks the result.
                return;
            }
        }
    });
    for (const int k : found)
        if (k >= 0) return k;
    return -1;
}

// Checks a normal or UV element. In direct mode it needs exactly one value per mapped item;
// otherwise it needs one index per item, each pointing at an existing value. The parameter what
// names the element in messages.
template <class E>
bool CheckElement(const FbxMesh& mesh, const E& e, const char* what, std::string& error) {
    const std::string where = std::string(" of \"") + mesh.GetName() + "\"";
    const long expected = ExpectedCount(mesh, e.GetMappingMode());
    if (expected < 0) {
        error = std::string("The ") + what + " element" + where + " has a mapping mode the writer does not know.";
        return false;
    }
    // Tested before the counts, so that an array cut short by lack of memory is reported as such
    // and not as a wrong count.
    if (e.GetDirectArray().Failed() || e.GetIndexArray().Failed()) {
        error = std::string("Out of memory while filling the ") + what + " element" + where + ".";
        return false;
    }
    const long direct = e.GetDirectArray().GetCount();
    if (e.GetReferenceMode() == FbxLayerElement::eDirect) {
        if (direct != expected) {
            error = std::string("The ") + what + " element" + where + " holds " + std::to_string(direct) +
                    " values where its mapping needs " + std::to_string(expected) + ".";
            return false;
        }
        return true;
    }
    // Every mode but eDirect is treated as indexed. A cube's 24 corners may share 4 UVs: 24
    // indices are needed, each from 0 to 3.
    const auto& index = e.GetIndexArray().Items();
    if (static_cast<long>(index.size()) != expected) {
        error = std::string("The ") + what + " element" + where + " holds " + std::to_string(index.size()) +
                " indices where its mapping needs " + std::to_string(expected) + ".";
        return false;
    }
    for (int i : index) {
        if (i < 0 || i >= direct) {
            error = std::string("The ") + what + " element" + where + " indexes past its values.";
            return false;
        }
    }
    return true;
}

}  // namespace

// Goes from the mesh as a whole to its details: failed allocations, size limits, corners, then
// layer elements.
bool CheckMesh(const FbxMesh& mesh, std::string& error) {
    if (mesh.Failed()) {
        error = std::string("Out of memory while building \"") + mesh.GetName() + "\".";
        return false;
    }
    // Arrays count their elements in 32 bits; three doubles per point is the largest.
    if (static_cast<std::uint64_t>(mesh.GetControlPointsCount()) * 3 > 0xFFFFFFFFu ||
        static_cast<std::uint64_t>(mesh.GetPolygonVertexCount()) * 3 > 0xFFFFFFFFu) {
        // The products above are formed in 64 bits, since three times a large int count would
        // overflow 32.
        error = std::string("\"") + mesh.GetName() + "\" is too large for the file format.";
        return false;
    }
    const int points = mesh.GetControlPointsCount();
    const std::vector<int>& corners = mesh.FilePolygonVertices();
    const int k = FirstCornerOutside(corners.data(), mesh.GetPolygonVertexCount(), points);
    if (k >= 0) {
        // Decodes the corner again, so that the message names the real control point and not the
        // marked value.
        const int v = corners[k] < 0 ? -(corners[k] + 1) : corners[k];
        error = std::string("A polygon of \"") + mesh.GetName() + "\" names control point " + std::to_string(v) +
                " of " + std::to_string(points) + ".";
        return false;
    }
    for (int l = 0; l < mesh.GetLayerCount(); ++l) {
        const FbxLayer* layer = mesh.GetLayer(l);
        // Normals, UVs and materials are each optional; a layer without one passes that check.
        if (layer->GetNormals() && !CheckElement(mesh, *layer->GetNormals(), "normal", error)) return false;
        if (layer->GetUVs() && !CheckElement(mesh, *layer->GetUVs(), "UV", error)) return false;
        if (const FbxLayerElementMaterial* m = layer->GetMaterials()) {
            const long expected = ExpectedCount(mesh, m->GetMappingMode());
            // Materials are assigned to whole polygons, so a mapping by point or corner is refused
            // even if its count would fit.
            const bool mappable =
                m->GetMappingMode() == FbxLayerElement::eAllSame || m->GetMappingMode() == FbxLayerElement::eByPolygon;
            if (!mappable || m->GetIndexArray().Failed() || m->GetIndexArray().GetCount() != expected) {
                error = std::string("The material element of \"") + mesh.GetName() +
                        "\" does not hold one index per polygon or one for all.";
                return false;
            }
            // Only negative indices can be ruled out here: the materials belong to the node, so
            // the mesh alone does not tell how many there are.
            for (int i : m->GetIndexArray().Items()) {
                if (i < 0) {
                    error = std::string("The material element of \"") + mesh.GetName() + "\" has a negative index.";
                    return false;
                }
            }
        }
    }
    return true;
}

}  // namespace tarvox::fbx
