// Tangents from positions, normals and texture coordinates, by the per-triangle method.
#include "gltf/tangent_frame.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace tarvox::gltf {
namespace {

// A unit quad in the XY plane facing +Z, triangles (0, 1, 2) and (0, 2, 3).
const Float3 kPositions[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
const Float3 kNormals[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
const std::uint32_t kIndices[6] = {0, 1, 2, 0, 2, 3};

struct Case {
    const char* what;
    Float2 uvs[4];
    Float4 tangent;
};

TEST(Tangents, FollowUAndTheImageUpward) {
    const Case cases[] = {
        // glTF's V grows down the image: V falling along +y puts the image's up along +y.
        {"u along +x, image up along +y", {{0, 1}, {1, 1}, {1, 0}, {0, 0}}, {1, 0, 0, 1}},
        {"mirrored: image up along -y", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {1, 0, 0, -1}},
        {"u along -x", {{1, 1}, {0, 1}, {0, 0}, {1, 0}}, {-1, 0, 0, -1}},
        {"u along +y, image up along -x", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, {0, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Float4 out[4];
        ComputeTangents(kPositions, kNormals, c.uvs, 4, kIndices, 6, out);
        for (const Float4& t : out) {
            EXPECT_NEAR(t.x, c.tangent.x, 1e-6);
            EXPECT_NEAR(t.y, c.tangent.y, 1e-6);
            EXPECT_NEAR(t.z, c.tangent.z, 1e-6);
            EXPECT_EQ(t.w, c.tangent.w);
        }
    }
}

TEST(Tangents, AreOrthogonalToATiltedNormal) {
    const float s = std::sqrt(0.5f);
    const Float3 normals[4] = {{s, 0, s}, {s, 0, s}, {s, 0, s}, {s, 0, s}};
    const Float2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    Float4 out[4];
    ComputeTangents(kPositions, normals, uvs, 4, kIndices, 6, out);
    for (const Float4& t : out) {
        EXPECT_NEAR(t.x * s + t.z * s, 0.0, 1e-6);
        EXPECT_NEAR(std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z), 1.0, 1e-6);
        EXPECT_NEAR(t.x, s, 1e-6);
        EXPECT_NEAR(t.z, -s, 1e-6);
    }
}

TEST(Tangents, WithoutADirectionAreStillUnitAndOrthogonal) {
    // Texture coordinates that do not vary, a vertex no triangle uses, and a triangle naming a
    // vertex the mesh does not have.
    const Float3 positions[5] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {3, 3, 3}};
    const Float3 normals[5] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {1, 0, 0}};
    const Float2 uvs[5] = {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}};
    const std::uint32_t indices[9] = {0, 1, 2, 0, 2, 3, 0, 1, 9};
    Float4 out[5];
    ComputeTangents(positions, normals, uvs, 5, indices, 9, out);
    for (int v = 0; v < 5; ++v) {
        const Float4& t = out[v];
        EXPECT_NEAR(std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z), 1.0, 1e-6) << v;
        EXPECT_NEAR(t.x * normals[v].x + t.y * normals[v].y + t.z * normals[v].z, 0.0, 1e-6) << v;
        EXPECT_EQ(t.w, 1.0f) << v;
    }
}

}  // namespace
}  // namespace tarvox::gltf
