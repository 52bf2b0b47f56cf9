/*
 * Builds and combines the preview's transforms as plain values, with no state kept between calls.
 * The matrix builders start from a default Matrix4, the identity, and overwrite just the entries
 * that differ, so translation sits in row 3 and the perspective divisor in column 3.
 */
#include "preview/preview_math.h"

#include <cmath>

namespace tarvox {

Matrix4 MatrixIdentity() { return Matrix4{}; }

Matrix4 MatrixMultiply(const Matrix4& a, const Matrix4& b) {
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

Matrix4 MatrixTranslation(float x, float y, float z) {
    Matrix4 r;
    r.m[3][0] = x;
    r.m[3][1] = y;
    r.m[3][2] = z;
    return r;
}

// The formula holds for a unit quaternion only. A quarter turn about z has z*z = z*w = w*w = 0.5,
// which makes row 0 equal to (0, 1, 0): the x axis turns onto y.
Matrix4 MatrixRotationQuaternion(const Quaternion& q) {
    Matrix4 r;
    r.m[0][0] = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
    r.m[0][1] = 2.0f * (q.x * q.y + q.z * q.w);
    r.m[0][2] = 2.0f * (q.x * q.z - q.y * q.w);
    r.m[1][0] = 2.0f * (q.x * q.y - q.z * q.w);
    r.m[1][1] = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
    r.m[1][2] = 2.0f * (q.y * q.z + q.x * q.w);
    r.m[2][0] = 2.0f * (q.x * q.z + q.y * q.w);
    r.m[2][1] = 2.0f * (q.y * q.z - q.x * q.w);
    r.m[2][2] = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
    return r;
}

// With row vectors w becomes -z. At z = -nearZ the depth sum is 0; at z = -farZ it is farZ, and
// dividing by w = farZ gives 1. The aspect must not be 0 and the planes must differ.
Matrix4 MatrixPerspectiveFovRH(float fovY, float aspect, float nearZ, float farZ) {
    const float yScale = 1.0f / std::tan(fovY * 0.5f);
    const float xScale = yScale / aspect;
    Matrix4 r;
    r.m[0][0] = xScale;
    r.m[1][1] = yScale;
    r.m[2][2] = farZ / (nearZ - farZ);
    r.m[2][3] = -1.0f;
    r.m[3][2] = nearZ * farZ / (nearZ - farZ);
    r.m[3][3] = 0.0f;
    return r;
}

Vector3 TransformPoint(const Vector3& p, const Matrix4& m) {
    const float x = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0];
    const float y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
    const float z = p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2];
    const float w = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3];
    // A w of 1 needs no division, and a w of 0 has no finite point, so the sums are returned
    // undivided.
    if (w == 0.0f || w == 1.0f) return {x, y, z};
    return {x / w, y / w, z / w};
}

Quaternion QuaternionMultiply(const Quaternion& a, const Quaternion& b) {
    // Hamilton product b * a.
    Quaternion r;
    r.w = b.w * a.w - b.x * a.x - b.y * a.y - b.z * a.z;
    r.x = b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y;
    r.y = b.w * a.y - b.x * a.z + b.y * a.w + b.z * a.x;
    r.z = b.w * a.z + b.x * a.y - b.y * a.x + b.z * a.w;
    return r;
}

Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace tarvox
