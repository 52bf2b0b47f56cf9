/*
 * Generates simple skinned meshes, a humanoid and a crate, and converts them to the model's vertex
 * and bone types. Boxes and tubes append vertices to parallel arrays, then indices counted from
 * the vertex total at their start, so many pieces can share one mesh. The humanoid looks its
 * joints up by name in a bone list, and its vertices store positions in that list as bone indices.
 * The same list, in the same order, must therefore serve both the mesh and the model bones.
 */
#include "titlegen/shapes.h"

#include <algorithm>
#include <cmath>

namespace tarvox::titlegen {

namespace {

Vec3f Add(Vec3f a, Vec3f b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3f Sub(Vec3f a, Vec3f b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3f Scale(Vec3f a, float s) { return {a.x * s, a.y * s, a.z * s}; }
Vec3f Cross(Vec3f a, Vec3f b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(Vec3f a, Vec3f b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// A zero-length vector gives the y axis instead of a division by zero, so a tube whose ends
// coincide still has a direction.
Vec3f Normalize(Vec3f a) {
    const float len = std::sqrt(Dot(a, a));
    return len > 0 ? Scale(a, 1.0f / len) : Vec3f{0, 1, 0};
}

float SmoothStep(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

void PushVertex(ShapeMesh& mesh, Vec3f p, Vec3f n, Vec3f t, Vec2f uv, std::array<std::uint8_t, 4> bones, Vec4f w) {
    mesh.positions.push_back(p);
    mesh.normals.push_back(n);
    mesh.tangents.push_back({t.x, t.y, t.z, 1.0f});
    mesh.uvs.push_back(uv);
    mesh.bones.push_back(bones);
    mesh.weights.push_back(w);
}

}  // namespace

// c is the centre and h the half extents. Each face gets its own four vertices because normals
// differ at shared corners, so a box adds 24 vertices and 36 indices, bound fully to one bone.
void AddBox(ShapeMesh& mesh, Vec3f c, Vec3f h, std::uint8_t bone) {
    // Each face: its normal and two in-face axes u, v with u x v = normal.
    struct Face {
        Vec3f n, u, v;
    } faces[] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    for (const Face& f : faces) {
        const auto base = mesh.VertexCount();
        const Vec3f centre = Add(c, {f.n.x * h.x, f.n.y * h.y, f.n.z * h.z});
        const Vec3f du = {f.u.x * h.x, f.u.y * h.y, f.u.z * h.z};
        const Vec3f dv = {f.v.x * h.x, f.v.y * h.y, f.v.z * h.z};
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& k : corners) {
            const Vec3f p = Add(centre, Add(Scale(du, k[0]), Scale(dv, k[1])));
            // The second texture coordinate is flipped: the corner at -u, -v gets (0, 1) and the
            // one at +u, +v gets (1, 0).
            PushVertex(mesh, p, f.n, f.u, {(k[0] + 1) * 0.5f, (1 - k[1]) * 0.5f}, {bone, 0, 0, 0}, {1, 0, 0, 0});
        }
        // Seen from the side the normal points to, 0, 2, 1 runs clockwise in right-handed
        // coordinates. AddTube winds its triangles the same way, so both must change together.
        for (std::uint32_t i : {0u, 2u, 1u, 0u, 3u, 2u}) mesh.indices.push_back(base + i);
    }
}

// Adds a tube without end caps, of (rings + 1) * (sides + 1) vertices; 12 sides and 4 rings make
// 65. A negative nextBone or previousBone means there is no neighbour to blend with.
void AddTube(ShapeMesh& mesh, Vec3f from, Vec3f to, float radius, int sides, int rings, std::uint8_t bone, int nextBone,
             int previousBone, float blend) {
    sides = std::max(sides, 3);
    rings = std::max(rings, 1);
    const Vec3f axis = Normalize(Sub(to, from));
    // A helper nearly parallel to the axis would make the cross product almost zero, so steep axes
    // use x instead of y.
    const Vec3f helper = std::fabs(axis.y) < 0.9f ? Vec3f{0, 1, 0} : Vec3f{1, 0, 0};
    const Vec3f u = Normalize(Cross(helper, axis));
    const Vec3f v = Cross(axis, u);
    const auto base = mesh.VertexCount();
    for (int r = 0; r <= rings; ++r) {
        const float t = static_cast<float>(r) / static_cast<float>(rings);
        const Vec3f centre = Add(from, Scale(Sub(to, from), t));
        std::array<std::uint8_t, 4> bones{bone, 0, 0, 0};
        float w[4] = {1, 0, 0, 0};
        int slot = 1;
        if (nextBone >= 0 && blend > 0) {
            // The share rises from 0 at t = 1 - blend to 0.5 at the end; with blend 0.5 and t =
            // 0.75 it is 0.25, leaving 0.75 for the tube's own bone. A following tube that names
            // this bone as its previous one starts at the same half and half, so both rings move
            // alike at the joint.
            const float toNext = 0.5f * SmoothStep((t - (1 - blend)) / blend);
            if (toNext > 0) {
                bones[slot] = static_cast<std::uint8_t>(nextBone);
                w[slot++] = toNext;
                w[0] -= toNext;
            }
        }
        if (previousBone >= 0 && blend > 0) {
            const float toPrevious = 0.5f * (1 - SmoothStep(t / blend));
            if (toPrevious > 0) {
                bones[slot] = static_cast<std::uint8_t>(previousBone);
                w[slot++] = toPrevious;
                w[0] -= toPrevious;
            }
        }
        // The first and last vertex of a ring coincide but carry texture coordinates 0 and 1, so
        // the texture does not run backwards across the seam.
        for (int s = 0; s <= sides; ++s) {
            const float angle = 6.2831853f * static_cast<float>(s) / static_cast<float>(sides);
            const Vec3f n = Add(Scale(u, std::cos(angle)), Scale(v, std::sin(angle)));
            const Vec3f tangent = Add(Scale(u, -std::sin(angle)), Scale(v, std::cos(angle)));
            PushVertex(mesh, Add(centre, Scale(n, radius)), n, tangent,
                       {static_cast<float>(s) / static_cast<float>(sides), t}, bones, {w[0], w[1], w[2], w[3]});
        }
    }
    const auto row = static_cast<std::uint32_t>(sides + 1);
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < sides; ++s) {
            const std::uint32_t a = base + static_cast<std::uint32_t>(r) * row + static_cast<std::uint32_t>(s);
            const std::uint32_t b = a + 1, c = a + row, d = a + row + 1;
            for (std::uint32_t i : {a, d, b, a, c, d}) mesh.indices.push_back(i);
        }
    }
}

// Parents are positions in this list and come before their children, so inserting a bone means
// renumbering. Joints are model-space positions, not offsets from the parent: y points up and the
// arms stretch along x, with L_ on the positive side.
std::vector<ShapeBone> HumanoidBones() {
    std::vector<ShapeBone> b = {
        {"Hips", -1, {0, 1.00f, 0}},
        {"Spine", 0, {0, 1.10f, 0}},
        {"Chest", 1, {0, 1.32f, 0}},
        {"Neck", 2, {0, 1.52f, 0}},
        {"Head", 3, {0, 1.62f, 0}},
        {"L_Clavicle", 2, {0.04f, 1.48f, 0}},
        {"L_UpperArm", 5, {0.20f, 1.48f, 0}},
        {"L_ForeArm", 6, {0.46f, 1.48f, 0}},
        {"L_Hand", 7, {0.70f, 1.48f, 0}},
        {"R_Clavicle", 2, {-0.04f, 1.48f, 0}},
        {"R_UpperArm", 9, {-0.20f, 1.48f, 0}},
        {"R_ForeArm", 10, {-0.46f, 1.48f, 0}},
        {"R_Hand", 11, {-0.70f, 1.48f, 0}},
        {"L_Thigh", 0, {0.10f, 0.94f, 0}},
        {"L_Calf", 13, {0.10f, 0.50f, 0}},
        {"L_Foot", 14, {0.10f, 0.08f, 0}},
        {"L_Toe", 15, {0.10f, 0.03f, 0.12f}},
        {"R_Thigh", 0, {-0.10f, 0.94f, 0}},
        {"R_Calf", 17, {-0.10f, 0.50f, 0}},
        {"R_Foot", 18, {-0.10f, 0.08f, 0}},
        {"R_Toe", 19, {-0.10f, 0.03f, 0.12f}},
    };
    return b;
}

ShapeMesh HumanoidMesh(const std::vector<ShapeBone>& bones) {
    // An unknown name falls back to bone 0, so a list with other names gives a distorted mesh
    // rather than an error. The list must not be empty, because joint reads the entry found.
    auto find = [&](const char* name) {
        for (std::size_t i = 0; i < bones.size(); ++i)
            if (bones[i].name == name) return static_cast<int>(i);
        return 0;
    };
    auto joint = [&](const char* name) { return bones[static_cast<std::size_t>(find(name))].joint; };
    auto id = [&](const char* name) { return static_cast<std::uint8_t>(find(name)); };

    ShapeMesh m;
    AddBox(m, joint("Hips"), {0.16f, 0.09f, 0.10f}, id("Hips"));
    AddTube(m, joint("Spine"), joint("Chest"), 0.14f, 12, 4, id("Spine"), find("Chest"), find("Hips"));
    AddTube(m, joint("Chest"), joint("Neck"), 0.16f, 12, 4, id("Chest"), find("Neck"), find("Spine"));
    AddTube(m, joint("Neck"), joint("Head"), 0.05f, 8, 2, id("Neck"), find("Head"), find("Chest"));
    AddBox(m, Add(joint("Head"), {0, 0.11f, 0.01f}), {0.09f, 0.11f, 0.10f}, id("Head"));
    for (const char* side : {"L_", "R_"}) {
        const std::string s = side;
        auto n = [&](const char* part) { return s + part; };
        AddTube(m, joint(n("Clavicle").c_str()), joint(n("UpperArm").c_str()), 0.05f, 8, 2, id(n("Clavicle").c_str()),
                find(n("UpperArm").c_str()), find("Chest"));
        AddTube(m, joint(n("UpperArm").c_str()), joint(n("ForeArm").c_str()), 0.05f, 10, 4, id(n("UpperArm").c_str()),
                find(n("ForeArm").c_str()), find(n("Clavicle").c_str()));
        AddTube(m, joint(n("ForeArm").c_str()), joint(n("Hand").c_str()), 0.04f, 10, 4, id(n("ForeArm").c_str()),
                find(n("Hand").c_str()), find(n("UpperArm").c_str()));
        const float dir = s == "L_" ? 1.0f : -1.0f;
        // The box is centred 0.08 beyond the hand joint, away from the body; its half length is
        // 0.08 too, so it begins right at the joint.
        AddBox(m, Add(joint(n("Hand").c_str()), {dir * 0.08f, 0, 0}), {0.08f, 0.02f, 0.045f}, id(n("Hand").c_str()));
        AddTube(m, joint(n("Thigh").c_str()), joint(n("Calf").c_str()), 0.075f, 10, 4, id(n("Thigh").c_str()),
                find(n("Calf").c_str()), find("Hips"));
        AddTube(m, joint(n("Calf").c_str()), joint(n("Foot").c_str()), 0.055f, 10, 4, id(n("Calf").c_str()),
                find(n("Foot").c_str()), find(n("Thigh").c_str()));
        AddBox(m, Add(joint(n("Foot").c_str()), {0, -0.03f, 0.03f}), {0.045f, 0.035f, 0.08f}, id(n("Foot").c_str()));
        AddBox(m, Add(joint(n("Toe").c_str()), {0, -0.01f, 0.03f}), {0.045f, 0.02f, 0.04f}, id(n("Toe").c_str()));
    }
    return m;
}

// Raised by half its size to stand on y = 0: size 2 spans 0 to 2 in y and -1 to 1 in x and z.
ShapeMesh CrateMesh(float size) {
    ShapeMesh m;
    const float h = size * 0.5f;
    AddBox(m, {0, h, 0}, {h, h, h}, 0);
    return m;
}

MeshVertices ToMeshVertices(const ShapeMesh& shape, int uvSets) {
    MeshVertices v;
    v.positions = shape.positions;
    v.normals = shape.normals;
    v.tangents = shape.tangents;
    v.binormals.reserve(shape.normals.size());
    for (std::size_t i = 0; i < shape.normals.size(); ++i) {
        const Vec4f& t = shape.tangents[i];
        v.binormals.push_back(Scale(Cross(shape.normals[i], {t.x, t.y, t.z}), t.w));
    }
    // Set k holds the base coordinates times k + 1, so set 0 is unchanged, set 1 is doubled and
    // the sets can be told apart.
    for (int k = 0; k < uvSets; ++k) {
        std::vector<Vec2f> set = shape.uvs;
        for (Vec2f& uv : set) uv = {uv.x * static_cast<float>(k + 1), uv.y * static_cast<float>(k + 1)};
        v.uvs.push_back(std::move(set));
    }
    v.blendIndices = shape.bones;
    v.blendWeights = shape.weights;
    v.colours.assign(shape.positions.size(), Vec4f{1, 1, 1, 1});
    return v;
}

// The order is kept because vertex bone indices refer to it. Parent indices are not passed on.
std::vector<BoneData> ToModelBones(const std::vector<ShapeBone>& bones) {
    std::vector<BoneData> out;
    for (const ShapeBone& b : bones) out.push_back(BoneAt(b.name, b.joint.x, b.joint.y, b.joint.z));
    return out;
}

}  // namespace tarvox::titlegen
