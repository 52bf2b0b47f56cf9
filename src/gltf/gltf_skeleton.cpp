/*
 * Writes a rig as glTF nodes and a skin. AddActorNodes appends the root and then the bones in one
 * unbroken run, and AddSkin relies on that numbering, so it needs the root index the first call
 * returned and an unchanged bone list. Joint order and inverse bind matrix order must both stay
 * the rig order, because vertex data names joints by position.
 */
#include "gltf/gltf_skeleton.h"

#include <cmath>
#include <cstring>

#include "gltf/matrix_inverse.h"

namespace tarvox::gltf {

namespace {

// The bone's rotation made unit length, as the format requires; one without a direction is none.
void UnitRotation(const SceneBone& bone, double q[4]) {
    const double len =
        std::sqrt(double(bone.rotation[0]) * bone.rotation[0] + double(bone.rotation[1]) * bone.rotation[1] +
                  double(bone.rotation[2]) * bone.rotation[2] + double(bone.rotation[3]) * bone.rotation[3]);
    // The negated comparison also catches a NaN length, which would otherwise spread into the
    // node.
    if (!(len > 0) || !std::isfinite(len)) {
        q[0] = q[1] = q[2] = 0;
        q[3] = 1;
        return;
    }
    for (int k = 0; k < 4; ++k) q[k] = bone.rotation[k] / len;
}

Json BoneNode(const SceneBone& bone) {
    Json node = {{"name", bone.name}};
    const float* t = bone.translation;
    if (t[0] != 0 || t[1] != 0 || t[2] != 0) node["translation"] = Json::array({t[0], t[1], t[2]});
    double q[4];
    UnitRotation(bone, q);
    const float r[4] = {static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2]),
                        static_cast<float>(q[3])};
    // Compared after rounding to float, so a rotation that rounds to the identity is left out,
    // which is glTF's default.
    if (r[0] != 0 || r[1] != 0 || r[2] != 0 || r[3] != 1) node["rotation"] = Json::array({r[0], r[1], r[2], r[3]});
    return node;
}

}  // namespace

std::size_t AddActorNodes(GltfDocument& doc, const ActorScene& scene) {
    const std::size_t root = Append(doc.json, "nodes", {{"name", scene.baseName}});
    const std::size_t count = scene.bones.size();
    // Child lists are gathered before any bone node is written, so a parent may come before or
    // after its children in the rig.
    std::vector<Json> children(count, Json::array());
    Json rootChildren = Json::array();
    for (std::size_t b = 0; b < count; ++b) {
        const std::int32_t parent = scene.bones[b].parent;
        // A negative or out-of-range parent, or a bone naming itself, puts the bone under the
        // root.
        const bool hasParent =
            parent >= 0 && static_cast<std::size_t>(parent) < count && static_cast<std::size_t>(parent) != b;
        (hasParent ? children[static_cast<std::size_t>(parent)] : rootChildren).push_back(root + 1 + b);
    }
    for (std::size_t b = 0; b < count; ++b) {
        Json node = BoneNode(scene.bones[b]);
        if (!children[b].empty()) node["children"] = std::move(children[b]);
        Append(doc.json, "nodes", std::move(node));
    }
    // The root was appended first to fix its index, so its children are filled in afterwards; glTF
    // does not allow an empty children array.
    if (!rootChildren.empty()) doc.json["nodes"][root]["children"] = std::move(rootChildren);
    return root;
}

std::size_t AddSkin(GltfDocument& doc, const ActorScene& scene, std::size_t root, bool rootJoint) {
    const std::size_t count = scene.bones.size() + (rootJoint ? 1 : 0);
    std::uint8_t* bytes = nullptr;
    const std::size_t view = AddBufferView(doc, count * 16 * sizeof(float), kNoTarget, bytes);
    float* out = reinterpret_cast<float*>(bytes);
    Json joints = Json::array();
    for (std::size_t b = 0; b < scene.bones.size(); ++b) {
        double inverse[16];
        // For a matrix without an inverse this yields the identity, which is then stored for the
        // bone.
        InvertMatrix4(scene.bones[b].globalBind, inverse);
        for (int k = 0; k < 16; ++k) out[b * 16 + k] = static_cast<float>(inverse[k]);
        // The last row of a rigid transform is exactly (0, 0, 0, 1); keep it so after rounding.
        out[b * 16 + 3] = out[b * 16 + 7] = out[b * 16 + 11] = 0.0f;
        out[b * 16 + 15] = 1.0f;
        joints.push_back(root + 1 + b);
    }
    if (rootJoint) {
        // Indices 0, 5, 10 and 15 are the diagonal. The identity fits because the root node
        // carries no transform.
        for (int k = 0; k < 16; ++k) out[scene.bones.size() * 16 + k] = k % 5 == 0 ? 1.0f : 0.0f;
        joints.push_back(root);
    }
    const std::size_t matrices = AddAccessor(doc, view, kFloat, static_cast<std::uint32_t>(count), "MAT4");
    return Append(
        doc.json, "skins",
        {{"name", scene.baseName}, {"inverseBindMatrices", matrices}, {"skeleton", root}, {"joints", joints}});
}

}  // namespace tarvox::gltf
