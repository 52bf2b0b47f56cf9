// Rotations, matrix products and inverses of the FBX math.
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

#include "fbx/fbx.h"

namespace tarvox::fbx {
namespace {

// Compares x, y and z only; the fourth component is left out.
void ExpectNear(const FbxVector4& a, const FbxVector4& b, double tol = 1e-9) {
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], tol) << "component " << k;
}

// Compares all 16 cells, so translation, rotation and scale are covered at once.
void ExpectNear(const FbxAMatrix& a, const FbxAMatrix& b, double tol = 1e-9) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.Get(r, c), b.Get(r, c), tol) << r << "," << c;
}

// The axis must have length 1 for the result to be a unit quaternion. Dividing by 360 instead of
// 180 gives the half angle in radians: 90 degrees become pi/4, so both sine and cosine are about
// 0.7071.
FbxQuaternion AxisAngle(double x, double y, double z, double degrees) {
    const double h = degrees * std::numbers::pi / 360.0;
    return FbxQuaternion(x * std::sin(h), y * std::sin(h), z * std::sin(h), std::cos(h));
}

TEST(FbxMath, QuaternionsGiveXyzEulerAnglesInDegrees) {
    struct Case {
        FbxQuaternion q;
        FbxVector4 degrees;
    };
    const Case cases[] = {
        {FbxQuaternion(0, 0, 0, 1), FbxVector4(0, 0, 0)}, {AxisAngle(1, 0, 0, 90), FbxVector4(90, 0, 0)},
        {AxisAngle(0, 1, 0, 90), FbxVector4(0, 90, 0)},   {AxisAngle(0, 0, 1, 90), FbxVector4(0, 0, 90)},
        {AxisAngle(0, 0, 1, -45), FbxVector4(0, 0, -45)}, {AxisAngle(1, 0, 0, 180), FbxVector4(180, 0, 0)},
        {FbxQuaternion(0, 0, 0, 2), FbxVector4(0, 0, 0)},  // not unit: only its direction counts
        {FbxQuaternion(0, 0, 0, 0), FbxVector4(0, 0, 0)},  // degenerate: no rotation
    };
    for (const Case& c : cases) {
        FbxAMatrix m;
        m.SetQ(c.q);
        SCOPED_TRACE(::testing::Message() << c.q[0] << " " << c.q[1] << " " << c.q[2] << " " << c.q[3]);
        ExpectNear(m.GetR(), c.degrees, 1e-9);
    }
    FbxAMatrix identity;
    identity.SetQ(FbxQuaternion(0, 0, 0, 1));
    // EXPECT_NEAR treats -0.0 and 0.0 as equal, so the sign bit is looked at directly.
    for (int k = 0; k < 3; ++k) EXPECT_FALSE(std::signbit(identity.GetR()[k])) << "negative zero in " << k;
}

// Goes from angles to a matrix, then back through GetR and through GetQ, and compares matrices
// each time. Angles cannot be compared directly, because several triples describe the same
// rotation, above all when the middle angle is 90 or -90.
TEST(FbxMath, EulerAnglesRoundTripThroughMatrices) {
    const FbxVector4 angles[] = {{10, 20, 30}, {-170, 45, 120}, {89, -60, -179},
                                 {0, 89.5, 0}, {30, 90, 0},     {-40, -90, 15}};
    for (const FbxVector4& a : angles) {
        SCOPED_TRACE(::testing::Message() << a[0] << " " << a[1] << " " << a[2]);
        FbxAMatrix m;
        m.SetR(a);
        FbxAMatrix back;
        back.SetR(m.GetR());
        ExpectNear(back, m, 1e-9);  // at +-90 degrees the angles differ but the rotation must not
        FbxAMatrix viaQ;
        viaQ.SetQ(m.GetQ());
        ExpectNear(viaQ, m, 1e-9);
    }
}

TEST(FbxMath, AppliesXFirstInTheXyzOrder) {
    FbxAMatrix m;
    m.SetR(FbxVector4(90, 90, 0));
    // X turns +Y into +Z, then Y turns +Z into +X.
    ExpectNear(m.MultT(FbxVector4(0, 1, 0)), FbxVector4(1, 0, 0));
}

// SetQ may replace only the rotation part. The translation and the uniform scale of 2 set
// beforehand must come back unchanged, and the new rotation must read as 30 degrees about Y.
TEST(FbxMath, SetQKeepsTranslationAndScale) {
    FbxAMatrix m(FbxVector4(1, 2, 3), FbxVector4(0, 0, 0), FbxVector4(2, 2, 2));
    m.SetQ(AxisAngle(0, 1, 0, 30));
    ExpectNear(m.GetT(), FbxVector4(1, 2, 3));
    ExpectNear(m.GetS(), FbxVector4(2, 2, 2));
    ExpectNear(m.GetR(), FbxVector4(0, 30, 0));
}

// Transforming by a product must equal transforming by b and then by a. The uneven scale of 1, 2,
// 3 in b makes the inverse undo scale as well as rotation and translation.
TEST(FbxMath, ProductsApplyTheRightOperandFirst) {
    const FbxAMatrix a(FbxVector4(1, 0, 0), FbxVector4(0, 0, 90), FbxVector4(1, 1, 1));
    const FbxAMatrix b(FbxVector4(0, 2, 0), FbxVector4(30, 0, 0), FbxVector4(1, 2, 3));
    const FbxVector4 p(0.5, -1, 2);
    ExpectNear((a * b).MultT(p), a.MultT(b.MultT(p)));
    ExpectNear(b * b.Inverse(), FbxAMatrix(), 1e-12);
    // The same matrix as a general one, whose Inverse and product are checked separately from
    // those of FbxAMatrix.
    const FbxMatrix general(b);
    const FbxMatrix inverse = general.Inverse();
    const FbxMatrix product = general * inverse;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(product.Get(r, c), r == c ? 1.0 : 0.0, 1e-12);
}

// The child's offset (2, 0, 0) turns with the parent into (0, 2, 0), and the parent's own (0, 1,
// 0) makes it (0, 3, 0). The child's 45 degrees about X do not move its own origin.
TEST(FbxMath, GlobalTransformIsParentTimesLocal) {
    FbxManager* manager = FbxManager::Create();
    FbxScene* scene = FbxScene::Create(manager, "Tarvox");
    FbxNode* parent = FbxNode::Create(scene, "parent");
    FbxNode* child = FbxNode::Create(scene, "child");
    scene->GetRootNode()->AddChild(parent);
    parent->AddChild(child);
    parent->LclTranslation.Set(FbxDouble3(0, 1, 0));
    parent->LclRotation.Set(FbxDouble3(0, 0, 90));
    child->LclTranslation.Set(FbxDouble3(2, 0, 0));
    child->LclRotation.Set(FbxDouble3(45, 0, 0));
    // The parent's turn about Z carries the child's offset along +X to +Y.
    ExpectNear(child->EvaluateGlobalTransform().GetT(), FbxVector4(0, 3, 0));
    ExpectNear(child->EvaluateGlobalTransform(), parent->EvaluateGlobalTransform() * child->EvaluateLocalTransform());
    ExpectNear(scene->GetRootNode()->EvaluateGlobalTransform(), FbxAMatrix());
    // The checks above use EXPECT and not ASSERT, so this is reached even when one of them fails.
    manager->Destroy();
}

}  // namespace
}  // namespace tarvox::fbx
