/*
 * Builds, takes apart, multiplies and inverts the 4 x 4 matrices of scene transforms. Euler
 * degrees or a quaternion first become a 3 x 3 rotation, Compose merges it with scale and
 * translation into the transposed storage, and Decompose recovers scale and rotation for the
 * getters. SetR, SetQ and SetS rebuild the matrix from such recovered parts, so shear does not
 * survive them. FbxAMatrix and FbxMatrix share the same multiply and invert helpers.
 */
#include "fbx/fbx_math.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace tarvox::fbx {
namespace {

// Storage is the transpose of the column-vector matrix, so a product of
// column-vector matrices A * B is the plain row-major product B.d x A.d.
void MultiplyStored(const double a[4][4], const double b[4][4], double out[4][4]) {
    // The product is collected in a local array so that out may be the same matrix as a or b.
    double r[4][4];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += a[i][k] * b[k][j];
            r[i][j] = sum;
        }
    }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out[i][j] = r[i][j];
}

// Gauss-Jordan with partial pivoting; a singular matrix yields the identity.
void InvertStored(const double m[4][4], double out[4][4]) {
    // The left half starts as m and the right half as the identity. The row steps that turn the
    // left half into the identity turn the right half into the inverse.
    double a[4][8];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            a[i][j] = m[i][j];
            a[i][j + 4] = i == j ? 1.0 : 0.0;
        }
    }
    for (int col = 0; col < 4; ++col) {
        // Taking the largest entry at or below the diagonal avoids dividing by zero or by a
        // needlessly small number.
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        // Only a practically zero pivot counts as singular; a nearly singular matrix is still
        // inverted and gives huge entries. The caller gets no signal that the identity was
        // substituted.
        if (std::fabs(a[pivot][col]) < 1e-300) {
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j) out[i][j] = i == j ? 1.0 : 0.0;
            return;
        }
        if (pivot != col)
            for (int j = 0; j < 8; ++j) std::swap(a[pivot][j], a[col][j]);
        const double inv = 1.0 / a[col][col];
        for (int j = 0; j < 8; ++j) a[col][j] *= inv;
        for (int r = 0; r < 4; ++r) {
            // The pivot row must be skipped, since subtracting it from itself would wipe it out.
            // Skipping a zero factor only saves work.
            if (r == col || a[r][col] == 0.0) continue;
            const double f = a[r][col];
            for (int j = 0; j < 8; ++j) a[r][j] -= f * a[col][j];
        }
    }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out[i][j] = a[i][j + 4];
}

void SetIdentityStored(double m[4][4]) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m[i][j] = i == j ? 1.0 : 0.0;
}

constexpr double kDegrees = 180.0 / std::numbers::pi;
constexpr double kRadians = std::numbers::pi / 180.0;

// rot[r][c] is the column-vector rotation matrix.
void EulerXYZToRotation(const FbxVector4& degrees, double rot[3][3]) {
    const double ca = std::cos(degrees[0] * kRadians), sa = std::sin(degrees[0] * kRadians);
    const double cb = std::cos(degrees[1] * kRadians), sb = std::sin(degrees[1] * kRadians);
    const double cc = std::cos(degrees[2] * kRadians), sc = std::sin(degrees[2] * kRadians);
    // These are the terms of Rz * Ry * Rx multiplied out. For (0, 0, 90) cc is 0 and sc is 1, so
    // column 0 becomes (0, 1, 0): the x axis turns onto y.
    rot[0][0] = cb * cc;
    rot[0][1] = sa * sb * cc - ca * sc;
    rot[0][2] = ca * sb * cc + sa * sc;
    rot[1][0] = cb * sc;
    rot[1][1] = sa * sb * sc + ca * cc;
    rot[1][2] = ca * sb * sc - sa * cc;
    rot[2][0] = -sb;
    rot[2][1] = sa * cb;
    rot[2][2] = ca * cb;
}

void QuaternionToRotation(const FbxQuaternion& q, double rot[3][3]) {
    double x = q[0], y = q[1], z = q[2], w = q[3];
    const double norm = std::sqrt(x * x + y * y + z * z + w * w);
    // The negated test also catches NaN. A zero, infinite or NaN quaternion becomes the identity
    // rotation instead of spreading NaN through the matrix.
    if (!(norm > 0.0) || !std::isfinite(norm)) {
        x = y = z = 0.0;
        w = 1.0;
    } else {
        x /= norm;
        y /= norm;
        z /= norm;
        w /= norm;
    }
    // This form holds only for unit length, hence the division above. For a quarter turn about z,
    // with z and w both about 0.7071, rot[0][0] is 1 - 2 * 0.5 = 0 and rot[1][0] is 2 * 0.5 = 1.
    rot[0][0] = 1.0 - 2.0 * (y * y + z * z);
    rot[0][1] = 2.0 * (x * y - z * w);
    rot[0][2] = 2.0 * (x * z + y * w);
    rot[1][0] = 2.0 * (x * y + z * w);
    rot[1][1] = 1.0 - 2.0 * (x * x + z * z);
    rot[1][2] = 2.0 * (y * z - x * w);
    rot[2][0] = 2.0 * (x * z - y * w);
    rot[2][1] = 2.0 * (y * z + x * w);
    rot[2][2] = 1.0 - 2.0 * (x * x + y * y);
}

void Compose(double out[4][4], const FbxVector4& t, const double rot[3][3], const FbxVector4& s) {
    // Column c of the column-vector matrix (R * S) is stored as row c.
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) out[c][r] = rot[r][c] * s[c];
        out[c][3] = 0.0;
    }
    out[3][0] = t[0];
    out[3][1] = t[1];
    out[3][2] = t[2];
    out[3][3] = 1.0;
}

// Scale and pure rotation of the upper 3 x 3 part. A mirrored matrix gets
// negative scales so that the rotation stays proper.
void Decompose(const double m[4][4], double scale[3], double rot[3][3]) {
    for (int c = 0; c < 3; ++c) scale[c] = std::sqrt(m[c][0] * m[c][0] + m[c][1] * m[c][1] + m[c][2] * m[c][2]);
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    // Negating all three scales flips the sign of the determinant. A matrix set with scale (-1, 1,
    // 1) therefore reads back as (-1, -1, -1) with a half turn about x, so GetS need not return
    // what SetS was given.
    if (det < 0.0)
        for (int c = 0; c < 3; ++c) scale[c] = -scale[c];
    // An axis scaled to zero has lost its direction, so the identity column stands in for it and
    // the division by zero is avoided. Setting a non-zero scale later does not bring the old
    // direction back.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) rot[r][c] = scale[c] != 0.0 ? m[c][r] / scale[c] : (r == c ? 1.0 : 0.0);
}

}  // namespace

void FbxAMatrix::SetIdentity() { SetIdentityStored(mData); }

void FbxAMatrix::SetT(const FbxVector4& t) {
    mData[3][0] = t[0];
    mData[3][1] = t[1];
    mData[3][2] = t[2];
}

void FbxAMatrix::SetR(const FbxVector4& degrees) { SetTRS(GetT(), degrees, GetS()); }

void FbxAMatrix::SetQ(const FbxQuaternion& q) { SetTQS(GetT(), q, GetS()); }

void FbxAMatrix::SetS(const FbxVector4& s) {
    double scale[3], rot[3][3];
    Decompose(mData, scale, rot);
    // GetT returns a copy, made before Compose starts to overwrite mData.
    Compose(mData, GetT(), rot, s);
}

void FbxAMatrix::SetTRS(const FbxVector4& t, const FbxVector4& degrees, const FbxVector4& s) {
    double rot[3][3];
    EulerXYZToRotation(degrees, rot);
    Compose(mData, t, rot, s);
}

void FbxAMatrix::SetTQS(const FbxVector4& t, const FbxQuaternion& q, const FbxVector4& s) {
    double rot[3][3];
    QuaternionToRotation(q, rot);
    Compose(mData, t, rot, s);
}

FbxVector4 FbxAMatrix::GetT() const { return FbxVector4(mData[3][0], mData[3][1], mData[3][2], 1.0); }

FbxVector4 FbxAMatrix::GetS() const {
    double scale[3], rot[3][3];
    Decompose(mData, scale, rot);
    return FbxVector4(scale[0], scale[1], scale[2], 1.0);
}

FbxVector4 FbxAMatrix::GetR() const {
    double scale[3], r[3][3];
    Decompose(mData, scale, r);
    // Entry [2][0] of the Euler rotation is -sin(y). Rounding can push it slightly past 1, where
    // asin would return NaN, hence the clamp.
    double sinY = -r[2][0];
    if (sinY > 1.0) sinY = 1.0;
    if (sinY < -1.0) sinY = -1.0;
    const double y = std::asin(sinY);
    double x = 0.0, z = 0.0;
    // Away from the poles cos(y) is a common factor that cancels inside atan2. Because asin yields
    // only -90 to 90, a set of (0, 120, 0) reads back with y = 60 and half turns in x and z: the
    // same rotation in other angles.
    if (std::fabs(sinY) < 1.0 - 1e-12) {
        x = std::atan2(r[2][1], r[2][2]);
        z = std::atan2(r[1][0], r[0][0]);
    } else if (sinY > 0.0) {
        // Gimbal lock at +90 degrees: only x - z is defined; z is taken as 0.
        x = std::atan2(r[0][1], r[0][2]);
    } else {
        // At -90 degrees only x + z is defined; with z as 0 these two entries are -sin(x) and
        // -cos(x).
        x = std::atan2(-r[0][1], -r[0][2]);
    }
    // Adding zero turns -0 into 0, so the identity reads (0, 0, 0) bit for bit.
    return FbxVector4(x * kDegrees + 0.0, y * kDegrees + 0.0, z * kDegrees + 0.0, 0.0);
}

FbxQuaternion FbxAMatrix::GetQ() const {
    double scale[3], r[3][3];
    Decompose(mData, scale, r);
    const double trace = r[0][0] + r[1][1] + r[2][2];
    double x, y, z, w;
    if (trace > 0.0) {
        // The trace equals 4w² - 1, so s is 4w. This branch runs only when w exceeds 0.5, which
        // keeps the divisor well away from zero.
        const double s = std::sqrt(trace + 1.0) * 2.0;
        w = 0.25 * s;
        x = (r[2][1] - r[1][2]) / s;
        y = (r[0][2] - r[2][0]) / s;
        z = (r[1][0] - r[0][1]) / s;
    } else if (r[0][0] > r[1][1] && r[0][0] > r[2][2]) {
        const double s = std::sqrt(1.0 + r[0][0] - r[1][1] - r[2][2]) * 2.0;
        w = (r[2][1] - r[1][2]) / s;
        x = 0.25 * s;
        y = (r[0][1] + r[1][0]) / s;
        z = (r[0][2] + r[2][0]) / s;
    } else if (r[1][1] > r[2][2]) {
        const double s = std::sqrt(1.0 + r[1][1] - r[0][0] - r[2][2]) * 2.0;
        w = (r[0][2] - r[2][0]) / s;
        x = (r[0][1] + r[1][0]) / s;
        y = 0.25 * s;
        z = (r[1][2] + r[2][1]) / s;
    } else {
        // The largest diagonal entry picks the largest of x, y and z as divisor. A half turn about
        // z has the diagonal (-1, -1, 1) and trace -1, so it lands here with s = 4, z = 1 and w =
        // 0.
        const double s = std::sqrt(1.0 + r[2][2] - r[0][0] - r[1][1]) * 2.0;
        w = (r[1][0] - r[0][1]) / s;
        x = (r[0][2] + r[2][0]) / s;
        y = (r[1][2] + r[2][1]) / s;
        z = 0.25 * s;
    }
    return FbxQuaternion(x, y, z, w);
}

FbxAMatrix FbxAMatrix::Inverse() const {
    FbxAMatrix result;
    InvertStored(mData, result.mData);
    return result;
}

// A translation moves from row 3 to column 3, where GetT no longer sees it.
FbxAMatrix FbxAMatrix::Transpose() const {
    FbxAMatrix result;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) result.mData[i][j] = mData[j][i];
    return result;
}

FbxVector4 FbxAMatrix::MultT(const FbxVector4& p) const {
    FbxVector4 out(0.0, 0.0, 0.0, 1.0);
    // Row i of the storage is the image of axis i, so the point (1, 0, 0) maps to row 0 plus row
    // 3.
    for (int c = 0; c < 3; ++c) out[c] = p[0] * mData[0][c] + p[1] * mData[1][c] + p[2] * mData[2][c] + mData[3][c];
    return out;
}

FbxAMatrix FbxAMatrix::operator*(const FbxAMatrix& other) const {
    FbxAMatrix result;
    // The operands are swapped because the storage is transposed. A move by 5 along x times a
    // scale by 2 takes x = 1 to 2 and then to 7, not to 12.
    MultiplyStored(other.mData, mData, result.mData);
    return result;
}

// Compares exactly, without a tolerance: matrices that differ only by rounding are unequal, and
// one holding NaN is unequal even to itself.
bool FbxAMatrix::operator==(const FbxAMatrix& other) const {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (mData[i][j] != other.mData[i][j]) return false;
    return true;
}

FbxMatrix::FbxMatrix() { SetIdentityStored(mData); }

FbxMatrix::FbxMatrix(const FbxAMatrix& m) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) mData[i][j] = m.mData[i][j];
}

void FbxMatrix::SetIdentity() { SetIdentityStored(mData); }

FbxMatrix FbxMatrix::Inverse() const {
    FbxMatrix result;
    InvertStored(mData, result.mData);
    return result;
}

FbxMatrix FbxMatrix::operator*(const FbxMatrix& other) const {
    FbxMatrix result;
    // Swapped for the same reason as in FbxAMatrix, so both types multiply in the same order.
    MultiplyStored(other.mData, mData, result.mData);
    return result;
}

bool FbxMatrix::operator==(const FbxMatrix& other) const {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (mData[i][j] != other.mData[i][j]) return false;
    return true;
}

}  // namespace tarvox::fbx
