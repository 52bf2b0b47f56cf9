/*
 * Builds tangents in two passes. The first walks the triangles and sums, at each corner, the
 * directions in which u and the flipped v grow. The second removes the normal's part from each u
 * sum, normalises it, and uses the v sum only to choose the sign in w.
 */
#include "gltf/tangent_frame.h"

#include <cmath>
#include <vector>

namespace tarvox::gltf {

namespace {

struct Vec {
    double x = 0, y = 0, z = 0;
};

Vec Of(Float3 v) { return {v.x, v.y, v.z}; }
Vec Sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec Add(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec Scale(Vec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec CrossOf(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// Any unit vector orthogonal to n: n crossed with the axis it is least aligned with.
Vec AnyOrthogonal(Vec n) {
    // Takes the first axis whose component is below 0.5. If x and y both reach 0.5, a unit
    // normal's z is at most about 0.71, so the cross product cannot vanish.
    const Vec axis = std::fabs(n.x) < 0.5 ? Vec{1, 0, 0} : (std::fabs(n.y) < 0.5 ? Vec{0, 1, 0} : Vec{0, 0, 1});
    const Vec t = CrossOf(n, axis);
    const double len = std::sqrt(Dot(t, t));
    return len > 0 ? Scale(t, 1.0 / len) : Vec{1, 0, 0};
}

}  // namespace

void ComputeTangents(const Float3* positions, const Float3* normals, const Float2* uvs, std::uint32_t vertexCount,
                     const std::uint32_t* indices, std::uint32_t indexCount, Float4* tangents) {
    std::vector<Vec> along(vertexCount);  // the growth of u
    std::vector<Vec> up(vertexCount);     // the growth of 1 - v: up the image
    for (std::uint32_t t = 0; t + 2 < indexCount; t += 3) {
        const std::uint32_t i[3] = {indices[t], indices[t + 1], indices[t + 2]};
        if (i[0] >= vertexCount || i[1] >= vertexCount || i[2] >= vertexCount) continue;
        const Vec p0 = Of(positions[i[0]]);
        const Vec e1 = Sub(Of(positions[i[1]]), p0);
        const Vec e2 = Sub(Of(positions[i[2]]), p0);
        const double s1 = double(uvs[i[1]].x) - uvs[i[0]].x;
        const double s2 = double(uvs[i[2]].x) - uvs[i[0]].x;
        const double t1 = -(double(uvs[i[1]].y) - uvs[i[0]].y);
        const double t2 = -(double(uvs[i[2]].y) - uvs[i[0]].y);
        // Twice the signed UV area: zero when the coordinates collapse to a line or point,
        // negative when mirrored.
        const double det = s1 * t2 - s2 * t1;
        if (det == 0 || !std::isfinite(det)) continue;
        const double r = 1.0 / det;
        // With e1 = (1,0,0), e2 = (0,1,0), s1 = 1, t1 = 0, s2 = 0 and t2 = 1, det is 1, sdir is
        // (1,0,0) and tdir is (0,1,0).
        const Vec sdir = Scale(Sub(Scale(e1, t2), Scale(e2, t1)), r);
        const Vec tdir = Scale(Sub(Scale(e2, s1), Scale(e1, s2)), r);
        for (const std::uint32_t v : i) {
            along[v] = Add(along[v], sdir);
            up[v] = Add(up[v], tdir);
        }
    }
    for (std::uint32_t v = 0; v < vertexCount; ++v) {
        const Vec n = Of(normals[v]);
        Vec t = Sub(along[v], Scale(n, Dot(n, along[v])));
        const double len = std::sqrt(Dot(t, t));
        // Sums can cancel out or run parallel to the normal, leaving no direction to normalise.
        const bool usable = len > 1e-12 && std::isfinite(len);
        t = usable ? Scale(t, 1.0 / len) : AnyOrthogonal(n);
        // For normal (0,0,1), tangent (-1,0,0) and up (0,1,0), the cross product is (0,-1,0), so w
        // is -1.
        const double w = usable && Dot(CrossOf(n, t), up[v]) < 0 ? -1.0 : 1.0;
        tangents[v] = {static_cast<float>(t.x), static_cast<float>(t.y), static_cast<float>(t.z),
                       static_cast<float>(w)};
    }
}

}  // namespace tarvox::gltf
