/*
 * Turns scene objects into FBX records, one Write function per kind of object, each appending a
 * top-level record to the objects record it is given. A record opens with the object's unique id,
 * its name joined to a class name, and a subtype, followed by child records and a Properties70
 * list. Large arrays go through small helpers that either hand over the scene's own memory or
 * store each value in little-endian form. Records refer to one another by values that must agree:
 * layers by an element's typed index, poses by node id, textures by the video's name.
 */
#include "fbx/fbx_object_records.h"

#include <bit>
#include <cstdint>
#include <unordered_map>

#include "fbx/fbx_bytes.h"

namespace tarvox::fbx {
namespace {

// Joins name and class with the bytes 0 and 1, as binary FBX does: a node "Hip" becomes "Hip", 0,
// 1, "Model". The two bytes are pushed singly because appending a C string would stop at the zero.
// The result therefore has to travel as a std::string with its length; passing c_str() would lose
// the class.
std::string ObjectName(const FbxObject& object, const char* cls) {
    std::string name = object.GetName();
    name.push_back('\0');
    name.push_back('\x01');
    name += cls;
    return name;
}

const char* MappingName(FbxLayerElement::EMappingMode mode) {
    switch (mode) {
        case FbxLayerElement::eByControlPoint:
            return "ByVertice";
        case FbxLayerElement::eByPolygonVertex:
            return "ByPolygonVertex";
        case FbxLayerElement::eByPolygon:
            return "ByPolygon";
        case FbxLayerElement::eAllSame:
            return "AllSame";
        default:
            return nullptr;
    }
}

const char* SkeletonTypeName(FbxSkeleton::EType type) {
    switch (type) {
        case FbxSkeleton::eRoot:
            return "Root";
        case FbxSkeleton::eLimb:
            return "Limb";
        case FbxSkeleton::eEffector:
            return "Effector";
        // Covers eLimbNode as well as values outside the enum.
        default:
            return "LimbNode";
    }
}

// The subtype follows the attribute the node carries. A skeleton node takes its type name, such as
// "Root", which is the same text WriteSkeleton puts on the attribute record. A node without an
// attribute, or with one that is neither skeleton nor mesh, is a "Null".
std::string ModelSubType(const FbxNode& node) {
    if (const FbxSkeleton* s = node.GetSkeleton()) return SkeletonTypeName(s->GetSkeletonType());
    if (node.GetMesh()) return "Mesh";
    return "Null";
}

// Arrays the scene stores exactly as the file does are read in place.
constexpr bool kInPlace = std::endian::native == std::endian::little && sizeof(FbxVector2) == 16 &&
                          sizeof(FbxDouble3) == 24 && sizeof(int) == 4 && sizeof(double) == 8;

// Flattens the points to x, y, z in sequence, so the element count is three times the number of
// points: 4 points give 12 doubles.
std::unique_ptr<FbxArrayPayload> Vector3Array(const std::vector<FbxDouble3>& values) {
    const FbxDouble3* data = values.data();
    const std::size_t n = values.size();
    if (kInPlace) return MakeDirectArray('d', static_cast<std::uint32_t>(3 * n), data);
    // The lambda captures the pointer and the count, not the values, so the vector must neither
    // grow nor be destroyed before the lambda has run. The same holds for the other array helpers.
    return MakeArray('d', static_cast<std::uint32_t>(3 * n), [data, n](unsigned char* out) {
        // Component k of point i lands at byte 8 * (3 * i + k); for i = 2 and k = 1 that is byte
        // 56.
        for (std::size_t i = 0; i < n; ++i)
            for (int k = 0; k < 3; ++k) StoreLE(out + 8 * (3 * i + static_cast<std::size_t>(k)), data[i][k]);
    });
}

std::unique_ptr<FbxArrayPayload> Vector2Array(const std::vector<FbxVector2>& values) {
    const FbxVector2* data = values.data();
    const std::size_t n = values.size();
    if (kInPlace) return MakeDirectArray('d', static_cast<std::uint32_t>(2 * n), data);
    return MakeArray('d', static_cast<std::uint32_t>(2 * n), [data, n](unsigned char* out) {
        for (std::size_t i = 0; i < n; ++i) {
            // Each pair takes 16 bytes, so the pair at i = 1 fills bytes 16 to 23 and 24 to 31.
            StoreLE(out + 16 * i, data[i][0]);
            StoreLE(out + 16 * i + 8, data[i][1]);
        }
    });
}

std::unique_ptr<FbxArrayPayload> IntArray(const std::vector<int>& values) {
    const int* data = values.data();
    const std::size_t n = values.size();
    if (kInPlace) return MakeDirectArray('i', static_cast<std::uint32_t>(n), data);
    return MakeArray('i', static_cast<std::uint32_t>(n), [data, n](unsigned char* out) {
        // The cast fixes the stored width at four bytes, matching the type code 'i' and the step
        // of 4, whatever the size of int.
        for (std::size_t i = 0; i < n; ++i) StoreLE(out + 4 * i, static_cast<std::int32_t>(data[i]));
    });
}

// Writes the sixteen values row by row, so m[3][0] becomes element 12. They are gathered before
// the function returns, which lets callers pass a matrix that lives only on their stack.
std::unique_ptr<FbxArrayPayload> Matrix(const double m[4][4]) {
    std::vector<double> values;
    values.reserve(16);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) values.push_back(m[r][c]);
    return MakeDoubleArray(values);
}

// The mesh already keeps its corners in file form, so no conversion is needed: a triangle 0, 1, 2
// is held as 0, 1, -3, where the negative value marks the end of the polygon.
std::unique_ptr<FbxArrayPayload> PolygonIndexArray(const FbxMesh& mesh) {
    const int* data = mesh.FilePolygonVertices().data();
    // The count comes from the mesh and not from the vector's size, because corners of a polygon
    // begun but not ended sit at the tail of the vector and must stay out of the file.
    const std::size_t n = static_cast<std::size_t>(mesh.GetPolygonVertexCount());
    if (kInPlace) return MakeDirectArray('i', static_cast<std::uint32_t>(n), data);
    return MakeArray('i', static_cast<std::uint32_t>(n), [data, n](unsigned char* out) {
        for (std::size_t i = 0; i < n; ++i) StoreLE(out + 4 * i, static_cast<std::int32_t>(data[i]));
    });
}

void AddVector(FbxRecord& p, const FbxDouble3& v) { p.Double(v[0]).Double(v[1]).Double(v[2]); }

// Writes the children that normal and UV elements have in common and returns the new record, so
// that the caller can append the data arrays to it. The index is the element's number within its
// kind, the one a Layer record later names as TypedIndex.
FbxRecord& LayerElementHeader(FbxRecord& g, const char* kind, int index, const FbxLayerElement& e) {
    FbxRecord& r = g.Add(kind).Int32(index);
    r.Add("Version").Int32(101);
    r.Add("Name").String(e.GetName());
    r.Add("MappingInformationType").String(MappingName(e.GetMappingMode()));
    r.Add("ReferenceInformationType")
        .String(e.GetReferenceMode() == FbxLayerElement::eDirect ? "Direct" : "IndexToDirect");
    return r;
}

}  // namespace

void WriteModel(FbxRecord& objects, const FbxNode& node) {
    FbxRecord& m =
        objects.Add("Model").Int64(node.GetUniqueID()).String(ObjectName(node, "Model")).String(ModelSubType(node));
    m.Add("Version").Int32(232);
    FbxRecord& p = m.Add("Properties70");
    p.P("RotationActive", "bool", "", "").Int32(1);
    p.P("InheritType", "enum", "", "").Int32(1);
    p.P("ScalingMax", "Vector3D", "Vector", "").Double(0).Double(0).Double(0);
    // Index 0 is enough because a node carries at most one attribute.
    if (node.GetNodeAttribute()) p.P("DefaultAttributeIndex", "int", "Integer", "").Int32(0);
    // P starts a property and returns a record to which the values are appended, here three
    // doubles.
    AddVector(p.P("Lcl Translation", "Lcl Translation", "", "A"), node.LclTranslation.Get());
    AddVector(p.P("Lcl Rotation", "Lcl Rotation", "", "A"), node.LclRotation.Get());
    AddVector(p.P("Lcl Scaling", "Lcl Scaling", "", "A"), node.LclScaling.Get());
    // Written only for a hidden node; a visible one leaves the property out. The value goes out as
    // a double although the scene holds a bool.
    if (!node.Visibility.Get()) p.P("Visibility", "Visibility", "", "A").Double(0.0);
    m.Add("Shading").Bool(true);
    m.Add("Culling").String("CullingOff");
}

void WriteSkeleton(FbxRecord& objects, const FbxSkeleton& s) {
    FbxRecord& a = objects.Add("NodeAttribute")
                       .Int64(s.GetUniqueID())
                       .String(ObjectName(s, "NodeAttribute"))
                       .String(SkeletonTypeName(s.GetSkeletonType()));
    a.Add("Properties70").P("Size", "double", "Number", "").Double(s.Size.Get());
    a.Add("TypeFlags").String("Skeleton");
}

// Works in two passes over the layers: the first writes the elements and numbers them, the second
// writes the Layer records that refer to those numbers. With writeMaterials false both passes
// leave materials out.
void WriteGeometry(FbxRecord& objects, const FbxMesh& mesh, bool writeMaterials) {
    FbxRecord& g =
        objects.Add("Geometry").Int64(mesh.GetUniqueID()).String(ObjectName(mesh, "Geometry")).String("Mesh");
    g.Add("Properties70");
    g.Add("Vertices").Array(Vector3Array(mesh.ControlPoints()));
    g.Add("PolygonVertexIndex").Array(PolygonIndexArray(mesh));
    g.Add("GeometryVersion").Int32(124);

    // Each element is written once, numbered within its kind in order of first use.
    std::unordered_map<const FbxLayerElement*, int> typed;
    // One counter per kind, while the map is shared: the pointer identifies the element and the
    // stored number counts only within its kind. The first normal and the first UV element are
    // thus both number 0.
    int normals = 0, uvs = 0, materials = 0;
    for (int l = 0; l < mesh.GetLayerCount(); ++l) {
        const FbxLayer* layer = mesh.GetLayer(l);
        // An element shared by several layers is skipped after its first use. If layers 0 and 1
        // hold the same normals, one record numbered 0 is written and both layers point to it.
        if (const FbxLayerElementNormal* n = layer->GetNormals(); n && !typed.count(n)) {
            typed[n] = normals;
            FbxRecord& r = LayerElementHeader(g, "LayerElementNormal", normals++, *n);
            r.Add("Normals").Array(Vector3Array(n->GetDirectArray().Items()));
            if (n->GetReferenceMode() != FbxLayerElement::eDirect)
                r.Add("NormalsIndex").Array(IntArray(n->GetIndexArray().Items()));
        }
        if (const FbxLayerElementUV* u = layer->GetUVs(); u && !typed.count(u)) {
            typed[u] = uvs;
            FbxRecord& r = LayerElementHeader(g, "LayerElementUV", uvs++, *u);
            r.Add("UV").Array(Vector2Array(u->GetDirectArray().Items()));
            if (u->GetReferenceMode() != FbxLayerElement::eDirect)
                r.Add("UVIndex").Array(IntArray(u->GetIndexArray().Items()));
        }
        // Testing writeMaterials first keeps unwritten materials out of the map and the numbering.
        if (const FbxLayerElementMaterial* m = layer->GetMaterials(); writeMaterials && m && !typed.count(m)) {
            typed[m] = materials;
            FbxRecord& r = g.Add("LayerElementMaterial").Int32(materials++);
            r.Add("Version").Int32(101);
            r.Add("Name").String(m->GetName());
            r.Add("MappingInformationType").String(MappingName(m->GetMappingMode()));
            // The reference mode is fixed here because only the index array is written; the direct
            // array of a material element does not reach the file.
            r.Add("ReferenceInformationType").String("IndexToDirect");
            r.Add("Materials").Array(IntArray(m->GetIndexArray().Items()));
        }
    }
    // Starts only after the first pass is complete, since the entries look up numbers assigned
    // there.
    for (int l = 0; l < mesh.GetLayerCount(); ++l) {
        const FbxLayer* layer = mesh.GetLayer(l);
        FbxRecord& r = g.Add("Layer").Int32(l);
        r.Add("Version").Int32(100);
        auto entry = [&r, &typed](const char* type, const FbxLayerElement* e) {
            if (!e) return;
            FbxRecord& le = r.Add("LayerElement");
            le.Add("Type").String(type);
            // at() throws for an unknown element. It finds each one here because the first pass
            // visited the same layers under the same writeMaterials condition.
            le.Add("TypedIndex").Int32(typed.at(e));
        };
        entry("LayerElementNormal", layer->GetNormals());
        if (writeMaterials) entry("LayerElementMaterial", layer->GetMaterials());
        entry("LayerElementUV", layer->GetUVs());
    }
}

void WriteMaterial(FbxRecord& objects, const FbxSurfaceMaterial& material) {
    FbxRecord& m =
        objects.Add("Material").Int64(material.GetUniqueID()).String(ObjectName(material, "Material")).String("");
    m.Add("Version").Int32(102);
    const std::string model = material.GetShadingModel();
    std::string lower = model;
    // Lowers only A to Z, independent of the locale: "Phong" becomes "phong". The property further
    // down keeps the original spelling.
    for (char& ch : lower) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    m.Add("ShadingModel").String(lower);
    m.Add("MultiLayer").Int32(0);
    FbxRecord& p = m.Add("Properties70");
    p.P("ShadingModel", "KString", "", "").String(model);
    // The cast is unchecked, so a material passed in has to be an FbxSurfaceLambert or a class
    // derived from it.
    const auto& l = static_cast<const FbxSurfaceLambert&>(material);
    AddVector(p.P("EmissiveColor", "Color", "", "A"), l.Emissive.Get());
    p.P("EmissiveFactor", "Number", "", "A").Double(l.EmissiveFactor.Get());
    AddVector(p.P("AmbientColor", "Color", "", "A"), l.Ambient.Get());
    p.P("AmbientFactor", "Number", "", "A").Double(l.AmbientFactor.Get());
    AddVector(p.P("DiffuseColor", "Color", "", "A"), l.Diffuse.Get());
    p.P("DiffuseFactor", "Number", "", "A").Double(l.DiffuseFactor.Get());
    AddVector(p.P("TransparentColor", "Color", "", "A"), l.TransparentColor.Get());
    p.P("TransparencyFactor", "Number", "", "A").Double(l.TransparencyFactor.Get());
    const auto* phong = dynamic_cast<const FbxSurfacePhong*>(&material);
    // A plain Lambert material ends here. A property meant for both kinds has to be added above
    // this line.
    if (!phong) return;
    AddVector(p.P("SpecularColor", "Color", "", "A"), phong->Specular.Get());
    p.P("SpecularFactor", "Number", "", "A").Double(phong->SpecularFactor.Get());
    p.P("ShininessExponent", "Number", "", "A").Double(phong->Shininess.Get());
    // The one Shininess value goes out under two property names, so both always agree.
    p.P("Shininess", "Number", "", "A").Double(phong->Shininess.Get());
    AddVector(p.P("ReflectionColor", "Color", "", "A"), phong->Reflection.Get());
    p.P("ReflectionFactor", "Number", "", "A").Double(phong->ReflectionFactor.Get());
}

void WriteSkin(FbxRecord& objects, const FbxSkin& skin) {
    FbxRecord& s =
        objects.Add("Deformer").Int64(skin.GetUniqueID()).String(ObjectName(skin, "Deformer")).String("Skin");
    s.Add("Version").Int32(101);
    s.Add("Link_DeformAcuracy").Double(50.0);
}

// The file's Transform maps the skinned geometry into the bone's bind space:
// inverse(TransformLink) x the geometry's global bind matrix.
void WriteCluster(FbxRecord& objects, const FbxCluster& cluster) {
    // The record is a "Deformer" like the skin's, but the class in its name is "SubDeformer"; the
    // subtype "Cluster" sets the two apart as well.
    FbxRecord& c = objects.Add("Deformer")
                       .Int64(cluster.GetUniqueID())
                       .String(ObjectName(cluster, "SubDeformer"))
                       .String("Cluster");
    c.Add("Version").Int32(100);
    c.Add("UserData").String("").String("");
    // A cluster that moves no points gets neither array, but its matrices are still written.
    if (cluster.GetControlPointIndicesCount() > 0) {
        const int n = cluster.GetControlPointIndicesCount();
        const int* idx = cluster.GetControlPointIndices();
        const double* w = cluster.GetControlPointWeights();
        if (kInPlace) {
            // Indexes and Weights run in parallel with the same length n: entry i of one belongs
            // to entry i of the other.
            c.Add("Indexes").Array(MakeDirectArray('i', static_cast<std::uint32_t>(n), idx));
            c.Add("Weights").Array(MakeDirectArray('d', static_cast<std::uint32_t>(n), w));
        } else {
            c.Add("Indexes").Array(MakeArray('i', static_cast<std::uint32_t>(n), [idx, n](unsigned char* out) {
                for (int i = 0; i < n; ++i) StoreLE(out + 4 * i, static_cast<std::int32_t>(idx[i]));
            }));
            c.Add("Weights").Array(MakeArray('d', static_cast<std::uint32_t>(n), [w, n](unsigned char* out) {
                for (int i = 0; i < n; ++i) StoreLE(out + 8 * i, w[i]);
            }));
        }
    }
    FbxAMatrix transform, link;
    cluster.GetTransformMatrix(transform);
    cluster.GetTransformLinkMatrix(link);
    // The order of the factors matters: the geometry's matrix applies first, then the inverse of
    // the bone's. With pure translations, geometry at x = 2 and bone at x = 5 give x = -3, the
    // geometry's origin as seen from the bone.
    const FbxAMatrix fileTransform = link.Inverse() * transform;
    c.Add("Transform").Array(Matrix(fileTransform.mData));
    c.Add("TransformLink").Array(Matrix(link.mData));
}

// Nodes are named by unique id, the same id WriteModel puts on the Model record. NbPoseNodes and
// the loop both use GetCount(), so the stated number matches the PoseNode records. Each pose entry
// must have a node, since its id is read without a test.
void WritePose(FbxRecord& objects, const FbxPose& pose) {
    const char* type = pose.IsBindPose() ? "BindPose" : "RestPose";
    FbxRecord& p = objects.Add("Pose").Int64(pose.GetUniqueID()).String(ObjectName(pose, "Pose")).String(type);
    p.Add("Type").String(type);
    p.Add("Version").Int32(100);
    p.Add("NbPoseNodes").Int32(pose.GetCount());
    for (int i = 0; i < pose.GetCount(); ++i) {
        FbxRecord& n = p.Add("PoseNode");
        n.Add("Node").Int64(pose.GetNode(i)->GetUniqueID());
        const FbxMatrix m = pose.GetMatrix(i);
        n.Add("Matrix").Array(Matrix(m.mData));
    }
}

// The picture file by its absolute and relative names: readers take whichever resolves.
void WriteVideo(FbxRecord& objects, const FbxVideo& video) {
    FbxRecord& v = objects.Add("Video").Int64(video.GetUniqueID()).String(ObjectName(video, "Video")).String("Clip");
    v.Add("Type").String("Clip");
    FbxRecord& p = v.Add("Properties70");
    // Both names are written twice, as properties here and as child records below, from the same
    // fields so that they cannot differ.
    p.P("Path", "KString", "XRefUrl", "").String(video.fileName);
    p.P("RelPath", "KString", "XRefUrl", "").String(video.relativeFileName);
    v.Add("UseMipMap").Int32(0);
    v.Add("Filename").String(video.fileName);
    v.Add("RelativeFilename").String(video.relativeFileName);
}

void WriteTexture(FbxRecord& objects, const FbxFileTexture& texture) {
    FbxRecord& t =
        objects.Add("Texture").Int64(texture.GetUniqueID()).String(ObjectName(texture, "Texture")).String("");
    t.Add("Type").String("TextureVideoClip");
    t.Add("Version").Int32(202);
    t.Add("TextureName").String(ObjectName(texture, "Texture"));
    FbxRecord& p = t.Add("Properties70");
    p.P("CurrentTextureBlendMode", "enum", "", "").Int32(0);
    // Names the UV set the texture uses; it corresponds to the Name child of a LayerElementUV
    // record.
    p.P("UVSet", "KString", "", "").String(texture.GetUVSet());
    p.P("UseMaterial", "bool", "", "").Int32(1);
    // Must equal the name WriteVideo gives the same video, hence the same helper and the class
    // "Video" instead of "Texture". The texture needs a video by the time it is written.
    t.Add("Media").String(ObjectName(*texture.GetVideo(), "Video"));
    t.Add("FileName").String(texture.GetFileName());
    t.Add("RelativeFilename").String(texture.GetRelativeFileName());
    // Zero translation, unit scaling and zero cropping leave the UVs and the picture as they are.
    t.Add("ModelUVTranslation").Double(0.0).Double(0.0);
    t.Add("ModelUVScaling").Double(1.0).Double(1.0);
    t.Add("Texture_Alpha_Source").String("None");
    t.Add("Cropping").Int32(0).Int32(0).Int32(0).Int32(0);
}

}  // namespace tarvox::fbx
