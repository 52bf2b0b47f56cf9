// Simple geometry for generated titles: boxes and tubes with normals, tangents, one UV set and
// smooth bone weights, and a humanoid built from them on a skeleton of 21 bones.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "titlegen/model_writer.h"

namespace tarvox::titlegen {

struct ShapeBone {
    std::string name;
    int parent = -1;  // index into the same list, -1 for the root
    Vec3f joint;      // the joint's position in model space (rest pose)
};

struct ShapeMesh {
    std::vector<Vec3f> positions;
    std::vector<Vec3f> normals;
    std::vector<Vec4f> tangents;  // w is the handedness, +1
    std::vector<Vec2f> uvs;
    // Up to four influences per vertex: bone numbers (into the shape's bone list) and weights
    // that sum to 1; unused influences have bone 0 and weight 0.
    std::vector<std::array<std::uint8_t, 4>> bones;
    std::vector<Vec4f> weights;
    // Triangles, clockwise seen from outside as the titles' models are (the FBX export reverses
    // each one for readers that take counter-clockwise as the front).
    std::vector<std::uint32_t> indices;

    std::uint32_t VertexCount() const { return static_cast<std::uint32_t>(positions.size()); }
};

// An axis-aligned box bound wholly to `bone`.
void AddBox(ShapeMesh& mesh, Vec3f centre, Vec3f halfSize, std::uint8_t bone);

// An open tube from `from` to `to`. Vertices belong to `bone`, blending toward `nextBone` over
// the last `blend` fraction of the length (and from `previousBone` over the first, when that is
// not negative), so the joints bend smoothly.
void AddTube(ShapeMesh& mesh, Vec3f from, Vec3f to, float radius, int sides, int rings, std::uint8_t bone, int nextBone,
             int previousBone = -1, float blend = 0.3f);

// Hips, Spine, Chest, Neck, Head; L/R Clavicle, UpperArm, ForeArm, Hand; L/R Thigh, Calf, Foot,
// Toe. About 1.85 units tall, Y up, facing +Z, arms out.
std::vector<ShapeBone> HumanoidBones();
ShapeMesh HumanoidMesh(const std::vector<ShapeBone>& bones);

// A crate-like box of unit size resting on y = 0, for props.
ShapeMesh CrateMesh(float size);

// The shape as writer input. Binormals are normal x tangent * w; `uvSets` copies of the UV set
// (the k-th scaled by k + 1, so the sets differ); bone numbers become the blend indices.
MeshVertices ToMeshVertices(const ShapeMesh& shape, int uvSets = 1);

// Rest-pose model bones for the shape's skeleton: each bone's translation row is its joint.
std::vector<BoneData> ToModelBones(const std::vector<ShapeBone>& bones);

}  // namespace tarvox::titlegen
