/*
 * Appends the default property values of nodes, skeletons, meshes and Phong materials to a record,
 * one P call per property. The small helpers fix the type strings of the commonest kinds of
 * property, so that a template mostly lists names and values; properties with other type strings
 * call P directly. WriteDefinitions in the writer picks the functions from a table and calls them
 * just for kinds that occur in the scene. Nothing is shared between calls except the record passed
 * in.
 */
#include "fbx/fbx_scene_templates.h"

namespace tarvox::fbx {
namespace {

void Vector(FbxRecord& p, const char* name, double x, double y, double z) {
    p.P(name, "Vector3D", "Vector", "").Double(x).Double(y).Double(z);
}

// The value goes out as a 32-bit integer, 1 or 0, although the declared type is bool.
void Flag(FbxRecord& p, const char* name, bool value) { p.P(name, "bool", "", "").Int32(value ? 1 : 0); }

void Enum(FbxRecord& p, const char* name, int value) { p.P(name, "enum", "", "").Int32(value); }

// The last string, "A", marks the property as animatable. Properties declared as "ColorRGB" have
// other type strings and do not go through this helper.
void Color(FbxRecord& p, const char* name, double r, double g, double b) {
    p.P(name, "Color", "", "A").Double(r).Double(g).Double(b);
}

void Number(FbxRecord& p, const char* name, double value) { p.P(name, "Number", "", "A").Double(value); }

}  // namespace

// The defaults add up to an identity transform: offsets, pivots and rotations are 0 and scalings
// are 1. Readers fall back on the template for a property that an object leaves out, so changing a
// value here also changes what such objects mean.
void WriteNodeTemplate(FbxRecord& p) {
    Enum(p, "QuaternionInterpolate", 0);
    Vector(p, "RotationOffset", 0, 0, 0);
    Vector(p, "RotationPivot", 0, 0, 0);
    Vector(p, "ScalingOffset", 0, 0, 0);
    Vector(p, "ScalingPivot", 0, 0, 0);
    Flag(p, "TranslationActive", false);
    Vector(p, "TranslationMin", 0, 0, 0);
    Vector(p, "TranslationMax", 0, 0, 0);
    Enum(p, "RotationOrder", 0);
    Flag(p, "RotationSpaceForLimitOnly", false);
    p.P("AxisLen", "double", "Number", "").Double(10.0);
    Vector(p, "PreRotation", 0, 0, 0);
    Vector(p, "PostRotation", 0, 0, 0);
    Flag(p, "RotationActive", false);
    Vector(p, "RotationMin", 0, 0, 0);
    Vector(p, "RotationMax", 0, 0, 0);
    Enum(p, "InheritType", 0);
    Flag(p, "ScalingActive", false);
    Vector(p, "ScalingMin", 0, 0, 0);
    Vector(p, "ScalingMax", 1, 1, 1);
    Vector(p, "GeometricTranslation", 0, 0, 0);
    Vector(p, "GeometricRotation", 0, 0, 0);
    Vector(p, "GeometricScaling", 1, 1, 1);
    Flag(p, "Show", true);
    Flag(p, "NegativePercentShapeSupport", true);
    p.P("DefaultAttributeIndex", "int", "Integer", "").Int32(-1);
    Flag(p, "Freeze", false);
    Flag(p, "LODBox", false);
    // The local transform properties repeat their name as their type, so none of the helpers fits
    // them.
    p.P("Lcl Translation", "Lcl Translation", "", "A").Double(0).Double(0).Double(0);
    p.P("Lcl Rotation", "Lcl Rotation", "", "A").Double(0).Double(0).Double(0);
    p.P("Lcl Scaling", "Lcl Scaling", "", "A").Double(1).Double(1).Double(1);
    // Visibility is written as a double, its inheritance as an integer.
    p.P("Visibility", "Visibility", "", "A").Double(1.0);
    p.P("Visibility Inheritance", "Visibility Inheritance", "", "").Int32(1);
}

void WriteSkeletonTemplate(FbxRecord& p) {
    p.P("Color", "ColorRGB", "Color", "").Double(0.8).Double(0.8).Double(0.8);
    p.P("Size", "double", "Number", "").Double(100.0);
    p.P("LimbLength", "double", "Number", "H").Double(1.0);
}

void WriteMeshTemplate(FbxRecord& p) {
    p.P("Color", "ColorRGB", "Color", "").Double(0.8).Double(0.8).Double(0.8);
    Vector(p, "BBoxMin", 0, 0, 0);
    Vector(p, "BBoxMax", 0, 0, 0);
    Flag(p, "Primary Visibility", true);
    Flag(p, "Casts Shadows", true);
    Flag(p, "Receive Shadows", true);
}

void WritePhongTemplate(FbxRecord& p) {
    p.P("ShadingModel", "KString", "", "").String("Phong");
    Flag(p, "MultiLayer", false);
    Color(p, "EmissiveColor", 0, 0, 0);
    Number(p, "EmissiveFactor", 1.0);
    Color(p, "AmbientColor", 0.2, 0.2, 0.2);
    Number(p, "AmbientFactor", 1.0);
    Color(p, "DiffuseColor", 0.8, 0.8, 0.8);
    Number(p, "DiffuseFactor", 1.0);
    Vector(p, "Bump", 0, 0, 0);
    Vector(p, "NormalMap", 0, 0, 0);
    p.P("BumpFactor", "double", "Number", "").Double(1.0);
    Color(p, "TransparentColor", 0, 0, 0);
    Number(p, "TransparencyFactor", 0.0);
    p.P("DisplacementColor", "ColorRGB", "Color", "").Double(0).Double(0).Double(0);
    p.P("DisplacementFactor", "double", "Number", "").Double(1.0);
    Color(p, "SpecularColor", 0.2, 0.2, 0.2);
    Number(p, "SpecularFactor", 1.0);
    Number(p, "ShininessExponent", 20.0);
    Color(p, "ReflectionColor", 0, 0, 0);
    Number(p, "ReflectionFactor", 0.0);
}

}  // namespace tarvox::fbx
