// Double-precision vectors, quaternions and matrices of the FBX scene.
//
// Matrices follow the FBX convention: mData[3] holds the translation, a point
// is transformed as a column vector, and A * B applies B first. So a node's
// global matrix is parent global * local, and local = T * R * S.
#pragma once

namespace tarvox::fbx {

using FbxDouble = double;

class FbxVector4;

class FbxVector2 {
  public:
    FbxVector2() = default;
    FbxVector2(double x, double y) : mData{x, y} {}
    double& operator[](int i) { return mData[i]; }
    double operator[](int i) const { return mData[i]; }
    bool operator==(const FbxVector2&) const = default;

    double mData[2] = {0.0, 0.0};
};

class FbxDouble3 {
  public:
    FbxDouble3() = default;
    FbxDouble3(double x, double y, double z) : mData{x, y, z} {}
    FbxDouble3(const FbxVector4& v);  // NOLINT: vectors convert implicitly
    double& operator[](int i) { return mData[i]; }
    double operator[](int i) const { return mData[i]; }
    bool operator==(const FbxDouble3&) const = default;

    double mData[3] = {0.0, 0.0, 0.0};
};

class FbxVector4 {
  public:
    FbxVector4() = default;
    FbxVector4(double x, double y, double z, double w = 1.0) : mData{x, y, z, w} {}
    FbxVector4(const FbxDouble3& v) : mData{v[0], v[1], v[2], 1.0} {}  // NOLINT
    double& operator[](int i) { return mData[i]; }
    double operator[](int i) const { return mData[i]; }
    bool operator==(const FbxVector4&) const = default;

    double mData[4] = {0.0, 0.0, 0.0, 0.0};
};

inline FbxDouble3::FbxDouble3(const FbxVector4& v) : mData{v[0], v[1], v[2]} {}

// (x, y, z, w); the identity rotation is (0, 0, 0, 1).
class FbxQuaternion {
  public:
    FbxQuaternion() = default;
    FbxQuaternion(double x, double y, double z, double w) : mData{x, y, z, w} {}
    double& operator[](int i) { return mData[i]; }
    double operator[](int i) const { return mData[i]; }
    bool operator==(const FbxQuaternion&) const = default;

    double mData[4] = {0.0, 0.0, 0.0, 1.0};
};

// An affine matrix built from translation, rotation and scaling. Euler angles
// are degrees in XYZ order: X is applied first, so R = Rz * Ry * Rx.
class FbxAMatrix {
  public:
    FbxAMatrix() { SetIdentity(); }
    FbxAMatrix(const FbxVector4& t, const FbxVector4& r, const FbxVector4& s) { SetTRS(t, r, s); }

    void SetIdentity();
    void SetT(const FbxVector4& t);
    void SetR(const FbxVector4& degrees);
    void SetQ(const FbxQuaternion& q);
    void SetS(const FbxVector4& s);
    void SetTRS(const FbxVector4& t, const FbxVector4& degrees, const FbxVector4& s);
    void SetTQS(const FbxVector4& t, const FbxQuaternion& q, const FbxVector4& s);

    FbxVector4 GetT() const;
    FbxVector4 GetR() const;  // degrees, XYZ order
    FbxQuaternion GetQ() const;
    FbxVector4 GetS() const;

    // Element at row r, column c of the stored layout (row 3 is the translation).
    double Get(int r, int c) const { return mData[r][c]; }
    FbxAMatrix Inverse() const;
    FbxAMatrix Transpose() const;
    FbxVector4 MultT(const FbxVector4& point) const;  // transforms a point (w ignored)
    FbxAMatrix operator*(const FbxAMatrix& other) const;
    bool operator==(const FbxAMatrix& other) const;

    double mData[4][4];
};

// A general 4 x 4 matrix in the same layout as FbxAMatrix.
class FbxMatrix {
  public:
    FbxMatrix();
    FbxMatrix(const FbxAMatrix& m);  // NOLINT: converts implicitly
    void SetIdentity();
    double Get(int r, int c) const { return mData[r][c]; }
    void Set(int r, int c, double value) { mData[r][c] = value; }
    FbxMatrix Inverse() const;
    FbxMatrix operator*(const FbxMatrix& other) const;
    bool operator==(const FbxMatrix& other) const;

    double mData[4][4];
};

}  // namespace tarvox::fbx
