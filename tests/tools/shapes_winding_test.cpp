// The generated shapes wind their triangles as the titles' models do: clockwise seen from
// outside, so that the preview keeps their outer faces and the FBX export's reversal gives
// readers counter-clockwise polygons whose winding agrees with the normals.
#include <gtest/gtest.h>
#include <string>

#include "titlegen/shapes.h"

namespace tarvox::titlegen {
namespace {

Vec3f Sub(Vec3f a, Vec3f b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3f Cross(Vec3f a, Vec3f b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(Vec3f a, Vec3f b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Triangles whose index-order normal (p1 - p0) x (p2 - p0) points along their vertex normals:
// those would face the viewer counter-clockwise.
std::size_t CounterClockwiseOutside(const ShapeMesh& mesh) {
    std::size_t count = 0;
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const std::uint32_t i0 = mesh.indices[t], i1 = mesh.indices[t + 1], i2 = mesh.indices[t + 2];
        const Vec3f n = Cross(Sub(mesh.positions[i1], mesh.positions[i0]), Sub(mesh.positions[i2], mesh.positions[i0]));
        const Vec3f outward = mesh.normals[i0];
        if (Dot(n, outward) > 0) ++count;
    }
    return count;
}

TEST(ShapeWinding, EveryTriangleIsClockwiseSeenFromOutside) {
    struct Shape {
        std::string name;
        ShapeMesh mesh;
    };
    ShapeMesh box;
    AddBox(box, {0, 0, 0}, {1, 2, 3}, 0);
    ShapeMesh tube;
    AddTube(tube, {0, 0, 0}, {0, 2, 0}, 0.5f, 8, 3, 0, -1);
    ShapeMesh sideways;
    AddTube(sideways, {0, 0, 0}, {2, 1, 0}, 0.25f, 6, 2, 0, -1);
    const Shape shapes[] = {{"box", box},
                            {"tube", tube},
                            {"sideways tube", sideways},
                            {"humanoid", HumanoidMesh(HumanoidBones())},
                            {"crate", CrateMesh(1.0f)}};
    for (const Shape& s : shapes) {
        ASSERT_FALSE(s.mesh.indices.empty()) << s.name;
        EXPECT_EQ(CounterClockwiseOutside(s.mesh), 0u) << s.name << ": of " << s.mesh.indices.size() / 3;
    }
}

}  // namespace
}  // namespace tarvox::titlegen
