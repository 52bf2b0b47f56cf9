// The small matrix and quaternion math of the preview. Matrices are row-major and multiply row
// vectors from the left (a point p becomes p x M), so a product a x b applies a first;
// quaternions are (x, y, z, w).
#pragma once

namespace tarvox {

struct Vector3 {
    float x = 0, y = 0, z = 0;
};

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
};

struct Matrix4 {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

Matrix4 MatrixIdentity();
// a x b: the transform a followed by b.
Matrix4 MatrixMultiply(const Matrix4& a, const Matrix4& b);
Matrix4 MatrixTranslation(float x, float y, float z);
// The transpose of the column-vector rotation matrix of the (unit) quaternion.
Matrix4 MatrixRotationQuaternion(const Quaternion& q);
// Right-handed perspective: the viewer looks down -z, depth maps to 0 at the near plane and 1 at
// the far plane.
Matrix4 MatrixPerspectiveFovRH(float fovY, float aspect, float nearZ, float farZ);
Vector3 TransformPoint(const Vector3& p, const Matrix4& m);

// The rotation a followed by the rotation b (the Hamilton product b * a).
Quaternion QuaternionMultiply(const Quaternion& a, const Quaternion& b);

Vector3 Cross(const Vector3& a, const Vector3& b);
float Dot(const Vector3& a, const Vector3& b);

}  // namespace tarvox
