// Lays a scene out as the records of a binary FBX 7200 file.
#include <bit>
#include <chrono>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "fbx/fbx_bytes.h"
#include "fbx/fbx_exporter.h"
#include "fbx/fbx_material.h"
#include "fbx/fbx_mesh.h"
#include "fbx/fbx_record.h"
#include "fbx/fbx_scene_templates.h"
#include "fbx/fbx_skin.h"

namespace tarvox::fbx {
namespace {

constexpr std::int32_t kFileVersion = 7200;
constexpr const char* kCreator = "Tarvox FBX writer 1.0";

// Everything of the scene that the file holds, in file order.
struct SceneContent {
    std::vector<const FbxNode*> nodes;  // depth first, children in order; the scene root excluded
    std::vector<const FbxSkeleton*> skeletons;
    std::vector<const FbxMesh*> meshes;
    std::vector<const FbxSurfaceMaterial*> materials;
    std::vector<const FbxSkin*> skins;
    std::vector<const FbxCluster*> clusters;
    std::vector<const FbxPose*> poses;
    std::unordered_set<const FbxNode*> nodeSet;
    bool writeMaterials = true;
};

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
        default:
            return "LimbNode";
    }
}

std::string ModelSubType(const FbxNode& node) {
    if (const FbxSkeleton* s = node.GetSkeleton()) return SkeletonTypeName(s->GetSkeletonType());
    if (node.GetMesh()) return "Mesh";
    return "Null";
}

// ---- gathering and checking -------------------------------------------------

bool Gather(const FbxScene& scene, SceneContent& c, std::string& error) {
    std::unordered_set<const void*> seen;
    std::vector<const FbxNode*> stack;
    const FbxNode* root = scene.GetRootNode();
    for (int i = root->GetChildCount() - 1; i >= 0; --i) stack.push_back(root->GetChild(i));
    while (!stack.empty()) {
        const FbxNode* node = stack.back();
        stack.pop_back();
        c.nodes.push_back(node);
        c.nodeSet.insert(node);
        for (int i = node->GetChildCount() - 1; i >= 0; --i) stack.push_back(node->GetChild(i));
        if (const FbxSkeleton* s = node->GetSkeleton()) c.skeletons.push_back(s);
        if (const FbxMesh* m = node->GetMesh()) {
            c.meshes.push_back(m);
            for (int d = 0; d < m->GetDeformerCount(); ++d) {
                const FbxDeformer* deformer = m->GetDeformer(d);
                if (deformer->GetDeformerType() != FbxDeformer::eSkin) continue;
                const auto* skin = static_cast<const FbxSkin*>(deformer);
                c.skins.push_back(skin);
                for (int k = 0; k < skin->GetClusterCount(); ++k) c.clusters.push_back(skin->GetCluster(k));
            }
        }
        if (!c.writeMaterials) continue;
        for (int i = 0; i < node->GetMaterialCount(); ++i)
            if (seen.insert(node->GetMaterial(i)).second) c.materials.push_back(node->GetMaterial(i));
    }
    for (int i = 0; i < scene.GetPoseCount(); ++i) c.poses.push_back(scene.GetPose(i));

    for (const FbxCluster* cluster : c.clusters) {
        if (!cluster->GetLink() || !c.nodeSet.count(cluster->GetLink())) {
            error = "A cluster of the skin of \"" + std::string(cluster->GetSkin()->GetGeometry()->GetName()) +
                    "\" links to no node of the scene.";
            return false;
        }
        if (cluster->Failed()) {
            error = "Out of memory while building a cluster.";
            return false;
        }
        const int points = cluster->GetSkin()->GetGeometry()->GetControlPointsCount();
        for (int k = 0; k < cluster->GetControlPointIndicesCount(); ++k) {
            if (cluster->GetControlPointIndices()[k] >= points) {
                error = "A cluster of \"" + std::string(cluster->GetSkin()->GetGeometry()->GetName()) +
                        "\" names control point " + std::to_string(cluster->GetControlPointIndices()[k]) +
                        " of " + std::to_string(points) + ".";
                return false;
            }
        }
    }
    for (const FbxPose* pose : c.poses) {
        for (int i = 0; i < pose->GetCount(); ++i) {
            if (!c.nodeSet.count(pose->GetNode(i))) {
                error = "The pose \"" + std::string(pose->GetName()) + "\" holds a node that is not in the scene.";
                return false;
            }
        }
    }
    return true;
}

// How many values an element with this mapping needs on this mesh; -1 if unsupported.
long ExpectedCount(const FbxMesh& mesh, FbxLayerElement::EMappingMode mode) {
    switch (mode) {
        case FbxLayerElement::eByControlPoint:
            return mesh.GetControlPointsCount();
        case FbxLayerElement::eByPolygonVertex:
            return mesh.GetPolygonVertexCount();
        case FbxLayerElement::eByPolygon:
            return mesh.GetPolygonCount();
        case FbxLayerElement::eAllSame:
            return 1;
        default:
            return -1;
    }
}

template <class E>
bool CheckElement(const FbxMesh& mesh, const E& e, const char* what, std::string& error) {
    const std::string where = std::string(" of \"") + mesh.GetName() + "\"";
    const long expected = ExpectedCount(mesh, e.GetMappingMode());
    if (expected < 0) {
        error = std::string("The ") + what + " element" + where + " has a mapping mode the writer does not know.";
        return false;
    }
    if (e.GetDirectArray().Failed() || e.GetIndexArray().Failed()) {
        error = std::string("Out of memory while filling the ") + what + " element" + where + ".";
        return false;
    }
    const long direct = e.GetDirectArray().GetCount();
    if (e.GetReferenceMode() == FbxLayerElement::eDirect) {
        if (direct != expected) {
            error = std::string("The ") + what + " element" + where + " holds " + std::to_string(direct) +
                    " values where its mapping needs " + std::to_string(expected) + ".";
            return false;
        }
        return true;
    }
    const auto& index = e.GetIndexArray().Items();
    if (static_cast<long>(index.size()) != expected) {
        error = std::string("The ") + what + " element" + where + " holds " + std::to_string(index.size()) +
                " indices where its mapping needs " + std::to_string(expected) + ".";
        return false;
    }
    for (int i : index) {
        if (i < 0 || i >= direct) {
            error = std::string("The ") + what + " element" + where + " indexes past its values.";
            return false;
        }
    }
    return true;
}

bool CheckMesh(const FbxMesh& mesh, std::string& error) {
    if (mesh.Failed()) {
        error = std::string("Out of memory while building \"") + mesh.GetName() + "\".";
        return false;
    }
    // Arrays count their elements in 32 bits; three doubles per point is the largest.
    if (static_cast<std::uint64_t>(mesh.GetControlPointsCount()) * 3 > 0xFFFFFFFFu ||
        static_cast<std::uint64_t>(mesh.GetPolygonVertexCount()) * 3 > 0xFFFFFFFFu) {
        error = std::string("\"") + mesh.GetName() + "\" is too large for the file format.";
        return false;
    }
    const int points = mesh.GetControlPointsCount();
    const std::vector<int>& corners = mesh.FilePolygonVertices();
    for (int k = 0; k < mesh.GetPolygonVertexCount(); ++k) {
        const int v = corners[k] < 0 ? -(corners[k] + 1) : corners[k];
        if (v >= points) {
            error = std::string("A polygon of \"") + mesh.GetName() + "\" names control point " + std::to_string(v) +
                    " of " + std::to_string(points) + ".";
            return false;
        }
    }
    for (int l = 0; l < mesh.GetLayerCount(); ++l) {
        const FbxLayer* layer = mesh.GetLayer(l);
        if (layer->GetNormals() && !CheckElement(mesh, *layer->GetNormals(), "normal", error)) return false;
        if (layer->GetUVs() && !CheckElement(mesh, *layer->GetUVs(), "UV", error)) return false;
        if (const FbxLayerElementMaterial* m = layer->GetMaterials()) {
            const long expected = ExpectedCount(mesh, m->GetMappingMode());
            const bool mappable =
                m->GetMappingMode() == FbxLayerElement::eAllSame || m->GetMappingMode() == FbxLayerElement::eByPolygon;
            if (!mappable || m->GetIndexArray().Failed() || m->GetIndexArray().GetCount() != expected) {
                error = std::string("The material element of \"") + mesh.GetName() +
                        "\" does not hold one index per polygon or one for all.";
                return false;
            }
            for (int i : m->GetIndexArray().Items()) {
                if (i < 0) {
                    error = std::string("The material element of \"") + mesh.GetName() + "\" has a negative index.";
                    return false;
                }
            }
        }
    }
    return true;
}

// ---- arrays -------------------------------------------------------------------

// Arrays the scene stores exactly as the file does are read in place.
constexpr bool kInPlace = std::endian::native == std::endian::little && sizeof(FbxVector2) == 16 &&
                          sizeof(FbxDouble3) == 24 && sizeof(int) == 4 && sizeof(double) == 8;

std::unique_ptr<FbxArrayPayload> Vector3Array(const std::vector<FbxDouble3>& values) {
    const FbxDouble3* data = values.data();
    const std::size_t n = values.size();
    if (kInPlace) return MakeDirectArray('d', static_cast<std::uint32_t>(3 * n), data);
    return MakeArray('d', static_cast<std::uint32_t>(3 * n), [data, n](unsigned char* out) {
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
        for (std::size_t i = 0; i < n; ++i) StoreLE(out + 4 * i, static_cast<std::int32_t>(data[i]));
    });
}

std::unique_ptr<FbxArrayPayload> Matrix(const double m[4][4]) {
    std::vector<double> values;
    values.reserve(16);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) values.push_back(m[r][c]);
    return MakeDoubleArray(values);
}

std::unique_ptr<FbxArrayPayload> PolygonIndexArray(const FbxMesh& mesh) {
    const int* data = mesh.FilePolygonVertices().data();
    const std::size_t n = static_cast<std::size_t>(mesh.GetPolygonVertexCount());
    if (kInPlace) return MakeDirectArray('i', static_cast<std::uint32_t>(n), data);
    return MakeArray('i', static_cast<std::uint32_t>(n), [data, n](unsigned char* out) {
        for (std::size_t i = 0; i < n; ++i) StoreLE(out + 4 * i, static_cast<std::int32_t>(data[i]));
    });
}

// ---- records ------------------------------------------------------------------

void AddVector(FbxRecord& p, const FbxDouble3& v) { p.Double(v[0]).Double(v[1]).Double(v[2]); }

void WriteHeaderExtension(FbxRecord& h, const FbxScene& scene, const FbxDateTime& t, const std::string& stamp) {
    h.Add("FBXHeaderVersion").Int32(1003);
    h.Add("FBXVersion").Int32(kFileVersion);
    h.Add("EncryptionType").Int32(0);
    FbxRecord& ts = h.Add("CreationTimeStamp");
    ts.Add("Version").Int32(1000);
    ts.Add("Year").Int32(t.year);
    ts.Add("Month").Int32(t.month);
    ts.Add("Day").Int32(t.day);
    ts.Add("Hour").Int32(t.hour);
    ts.Add("Minute").Int32(t.minute);
    ts.Add("Second").Int32(t.second);
    ts.Add("Millisecond").Int32(t.millisecond);
    h.Add("Creator").String(kCreator);

    const FbxDocumentInfo* info = scene.GetDocumentInfo();
    FbxRecord& si = h.Add("SceneInfo").String(std::string("GlobalInfo") + '\0' + '\x01' + "SceneInfo").String("UserData");
    si.Add("Type").String("UserData");
    si.Add("Version").Int32(100);
    FbxRecord& md = si.Add("MetaData");
    md.Add("Version").Int32(100);
    md.Add("Title").String(info ? info->mTitle : "");
    md.Add("Subject").String(info ? info->mSubject : "");
    md.Add("Author").String(info ? info->mAuthor : "");
    md.Add("Keywords").String(info ? info->mKeywords : "");
    md.Add("Revision").String(info ? info->mRevision : "");
    md.Add("Comment").String(info ? info->mComment : "");
    FbxRecord& props = si.Add("Properties70");
    for (const char* group : {"Original", "LastSaved"}) {
        const std::string g = group;
        props.P(g, "Compound", "", "");
        props.P(g + "|ApplicationVendor", "KString", "", "").String("Tarvox");
        props.P(g + "|ApplicationName", "KString", "", "").String("Tarvox");
        props.P(g + "|ApplicationVersion", "KString", "", "").String("1.0");
        props.P(g + "|DateTime_GMT", "DateTime", "", "").String(stamp);
    }
}

void WriteGlobalSettings(FbxRecord& g, const FbxScene& scene) {
    g.Add("Version").Int32(1000);
    FbxRecord& p = g.Add("Properties70");
    // Y up, Z front, X across: a right-handed set.
    p.P("UpAxis", "int", "Integer", "").Int32(1);
    p.P("UpAxisSign", "int", "Integer", "").Int32(1);
    p.P("FrontAxis", "int", "Integer", "").Int32(2);
    p.P("FrontAxisSign", "int", "Integer", "").Int32(1);
    p.P("CoordAxis", "int", "Integer", "").Int32(0);
    p.P("CoordAxisSign", "int", "Integer", "").Int32(1);
    p.P("OriginalUpAxis", "int", "Integer", "").Int32(1);
    p.P("OriginalUpAxisSign", "int", "Integer", "").Int32(1);
    const FbxSystemUnit unit = scene.GetGlobalSettings().GetSystemUnit();
    const FbxSystemUnit original = scene.GetGlobalSettings().GetOriginalSystemUnit();
    p.P("UnitScaleFactor", "double", "Number", "").Double(unit.GetScaleFactor() * unit.GetMultiplier());
    p.P("OriginalUnitScaleFactor", "double", "Number", "").Double(original.GetScaleFactor() * original.GetMultiplier());
    p.P("AmbientColor", "ColorRGB", "Color", "").Double(0).Double(0).Double(0);
    p.P("DefaultCamera", "KString", "", "").String("Producer Perspective");
    p.P("TimeMode", "enum", "", "").Int32(6);
    p.P("TimeProtocol", "enum", "", "").Int32(2);
    p.P("SnapOnFrameMode", "enum", "", "").Int32(0);
    p.P("TimeSpanStart", "KTime", "Time", "").Int64(0);
    p.P("TimeSpanStop", "KTime", "Time", "").Int64(46186158000LL);
    p.P("CustomFrameRate", "double", "Number", "").Double(-1.0);
    p.P("TimeMarker", "Compound", "", "");
    p.P("CurrentTimeMarker", "int", "Integer", "").Int32(-1);
}

void WriteDocuments(FbxRecord& d, const FbxScene& scene) {
    d.Add("Count").Int32(1);
    FbxRecord& doc = d.Add("Document").Int64(scene.GetUniqueID()).String(scene.GetName()).String("Scene");
    FbxRecord& p = doc.Add("Properties70");
    p.P("SourceObject", "object", "", "");
    p.P("ActiveAnimStackName", "KString", "", "").String("");
    doc.Add("RootNode").Int64(0);
}

void WriteDefinitions(FbxRecord& d, const SceneContent& c) {
    struct Kind {
        const char* type;
        std::size_t count;
        void (*templ)(FbxRecord&);
        const char* templateName;
    };
    const Kind kinds[] = {
        {"GlobalSettings", 1, nullptr, nullptr},
        {"Model", c.nodes.size(), WriteNodeTemplate, "FbxNode"},
        {"NodeAttribute", c.skeletons.size(), WriteSkeletonTemplate, "FbxSkeleton"},
        {"Geometry", c.meshes.size(), WriteMeshTemplate, "FbxMesh"},
        {"Material", c.materials.size(), WritePhongTemplate, "FbxSurfacePhong"},
        {"Deformer", c.skins.size() + c.clusters.size(), nullptr, nullptr},
        {"Pose", c.poses.size(), nullptr, nullptr},
    };
    std::size_t total = 0;
    for (const Kind& k : kinds) total += k.count;
    d.Add("Version").Int32(100);
    d.Add("Count").Int32(static_cast<std::int32_t>(total));
    for (const Kind& k : kinds) {
        if (k.count == 0) continue;
        FbxRecord& o = d.Add("ObjectType").String(k.type);
        o.Add("Count").Int32(static_cast<std::int32_t>(k.count));
        if (k.templ) k.templ(o.Add("PropertyTemplate").String(k.templateName).Add("Properties70"));
    }
}

void WriteModel(FbxRecord& objects, const FbxNode& node) {
    FbxRecord& m = objects.Add("Model").Int64(node.GetUniqueID()).String(ObjectName(node, "Model")).String(ModelSubType(node));
    m.Add("Version").Int32(232);
    FbxRecord& p = m.Add("Properties70");
    p.P("RotationActive", "bool", "", "").Int32(1);
    p.P("InheritType", "enum", "", "").Int32(1);
    p.P("ScalingMax", "Vector3D", "Vector", "").Double(0).Double(0).Double(0);
    if (node.GetNodeAttribute()) p.P("DefaultAttributeIndex", "int", "Integer", "").Int32(0);
    AddVector(p.P("Lcl Translation", "Lcl Translation", "", "A"), node.LclTranslation.Get());
    AddVector(p.P("Lcl Rotation", "Lcl Rotation", "", "A"), node.LclRotation.Get());
    AddVector(p.P("Lcl Scaling", "Lcl Scaling", "", "A"), node.LclScaling.Get());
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

FbxRecord& LayerElementHeader(FbxRecord& g, const char* kind, int index, const FbxLayerElement& e) {
    FbxRecord& r = g.Add(kind).Int32(index);
    r.Add("Version").Int32(101);
    r.Add("Name").String(e.GetName());
    r.Add("MappingInformationType").String(MappingName(e.GetMappingMode()));
    r.Add("ReferenceInformationType").String(e.GetReferenceMode() == FbxLayerElement::eDirect ? "Direct"
                                                                                              : "IndexToDirect");
    return r;
}

void WriteGeometry(FbxRecord& objects, const FbxMesh& mesh, bool writeMaterials) {
    FbxRecord& g = objects.Add("Geometry").Int64(mesh.GetUniqueID()).String(ObjectName(mesh, "Geometry")).String("Mesh");
    g.Add("Properties70");
    g.Add("Vertices").Array(Vector3Array(mesh.ControlPoints()));
    g.Add("PolygonVertexIndex").Array(PolygonIndexArray(mesh));
    g.Add("GeometryVersion").Int32(124);

    // Each element is written once, numbered within its kind in order of first use.
    std::unordered_map<const FbxLayerElement*, int> typed;
    int normals = 0, uvs = 0, materials = 0;
    for (int l = 0; l < mesh.GetLayerCount(); ++l) {
        const FbxLayer* layer = mesh.GetLayer(l);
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
        if (const FbxLayerElementMaterial* m = layer->GetMaterials(); writeMaterials && m && !typed.count(m)) {
            typed[m] = materials;
            FbxRecord& r = g.Add("LayerElementMaterial").Int32(materials++);
            r.Add("Version").Int32(101);
            r.Add("Name").String(m->GetName());
            r.Add("MappingInformationType").String(MappingName(m->GetMappingMode()));
            r.Add("ReferenceInformationType").String("IndexToDirect");
            r.Add("Materials").Array(IntArray(m->GetIndexArray().Items()));
        }
    }
    for (int l = 0; l < mesh.GetLayerCount(); ++l) {
        const FbxLayer* layer = mesh.GetLayer(l);
        FbxRecord& r = g.Add("Layer").Int32(l);
        r.Add("Version").Int32(100);
        auto entry = [&r, &typed](const char* type, const FbxLayerElement* e) {
            if (!e) return;
            FbxRecord& le = r.Add("LayerElement");
            le.Add("Type").String(type);
            le.Add("TypedIndex").Int32(typed.at(e));
        };
        entry("LayerElementNormal", layer->GetNormals());
        if (writeMaterials) entry("LayerElementMaterial", layer->GetMaterials());
        entry("LayerElementUV", layer->GetUVs());
    }
}

void WriteMaterial(FbxRecord& objects, const FbxSurfaceMaterial& material) {
    FbxRecord& m = objects.Add("Material").Int64(material.GetUniqueID()).String(ObjectName(material, "Material")).String("");
    m.Add("Version").Int32(102);
    const std::string model = material.GetShadingModel();
    std::string lower = model;
    for (char& ch : lower) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    m.Add("ShadingModel").String(lower);
    m.Add("MultiLayer").Int32(0);
    FbxRecord& p = m.Add("Properties70");
    p.P("ShadingModel", "KString", "", "").String(model);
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
    if (!phong) return;
    AddVector(p.P("SpecularColor", "Color", "", "A"), phong->Specular.Get());
    p.P("SpecularFactor", "Number", "", "A").Double(phong->SpecularFactor.Get());
    p.P("ShininessExponent", "Number", "", "A").Double(phong->Shininess.Get());
    p.P("Shininess", "Number", "", "A").Double(phong->Shininess.Get());
    AddVector(p.P("ReflectionColor", "Color", "", "A"), phong->Reflection.Get());
    p.P("ReflectionFactor", "Number", "", "A").Double(phong->ReflectionFactor.Get());
}

void WriteSkin(FbxRecord& objects, const FbxSkin& skin) {
    FbxRecord& s = objects.Add("Deformer").Int64(skin.GetUniqueID()).String(ObjectName(skin, "Deformer")).String("Skin");
    s.Add("Version").Int32(101);
    s.Add("Link_DeformAcuracy").Double(50.0);
}

// The file's Transform maps the skinned geometry into the bone's bind space:
// inverse(TransformLink) x the geometry's global bind matrix.
void WriteCluster(FbxRecord& objects, const FbxCluster& cluster) {
    FbxRecord& c =
        objects.Add("Deformer").Int64(cluster.GetUniqueID()).String(ObjectName(cluster, "SubDeformer")).String("Cluster");
    c.Add("Version").Int32(100);
    c.Add("UserData").String("").String("");
    if (cluster.GetControlPointIndicesCount() > 0) {
        const int n = cluster.GetControlPointIndicesCount();
        const int* idx = cluster.GetControlPointIndices();
        const double* w = cluster.GetControlPointWeights();
        if (kInPlace) {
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
    const FbxAMatrix fileTransform = link.Inverse() * transform;
    c.Add("Transform").Array(Matrix(fileTransform.mData));
    c.Add("TransformLink").Array(Matrix(link.mData));
}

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

void Connect(FbxRecord& connections, std::int64_t child, std::int64_t parent) {
    connections.Add("C").String("OO").Int64(child).Int64(parent);
}

void WriteConnections(FbxRecord& cs, const SceneContent& c) {
    for (const FbxNode* node : c.nodes) {
        const FbxNode* parent = node->GetParent();
        Connect(cs, node->GetUniqueID(), parent->IsSceneRoot() ? 0 : parent->GetUniqueID());
        if (const FbxNodeAttribute* a = node->GetNodeAttribute()) Connect(cs, a->GetUniqueID(), node->GetUniqueID());
        if (!c.writeMaterials) continue;
        for (int i = 0; i < node->GetMaterialCount(); ++i)
            Connect(cs, node->GetMaterial(i)->GetUniqueID(), node->GetUniqueID());
    }
    for (const FbxSkin* skin : c.skins) Connect(cs, skin->GetUniqueID(), skin->GetGeometry()->GetUniqueID());
    for (const FbxCluster* cluster : c.clusters) {
        Connect(cs, cluster->GetUniqueID(), cluster->GetSkin()->GetUniqueID());
        Connect(cs, cluster->GetLink()->GetUniqueID(), cluster->GetUniqueID());
    }
}

FbxDateTime Now() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto day = floor<days>(now);
    const year_month_day ymd{day};
    const hh_mm_ss hms{floor<milliseconds>(now - day)};
    FbxDateTime t;
    t.year = static_cast<int>(ymd.year());
    t.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    t.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    t.hour = static_cast<int>(hms.hours().count());
    t.minute = static_cast<int>(hms.minutes().count());
    t.second = static_cast<int>(hms.seconds().count());
    t.millisecond = static_cast<int>(hms.subseconds().count());
    return t;
}

std::string FormatTime(const char* format, const FbxDateTime& t, bool dayFirst) {
    char text[64];
    if (dayFirst)
        std::snprintf(text, sizeof text, format, t.day, t.month, t.year, t.hour, t.minute, t.second, t.millisecond);
    else
        std::snprintf(text, sizeof text, format, t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond);
    return text;
}

bool BuildRecords(const FbxScene& scene, const SceneContent& c, const FbxDateTime& t,
                  std::vector<std::unique_ptr<FbxRecord>>& top) {
    auto add = [&top](const char* name) -> FbxRecord& {
        top.push_back(std::make_unique<FbxRecord>(name));
        return *top.back();
    };
    WriteHeaderExtension(add("FBXHeaderExtension"), scene, t,
                         FormatTime("%02d/%02d/%04d %02d:%02d:%02d.%03d", t, true));
    static const unsigned char kFileId[16] = {0x28, 0xB3, 0x2A, 0xEB, 0xB6, 0x24, 0xCC, 0xC2,
                                              0xBF, 0xC8, 0xB0, 0x2A, 0xA9, 0x2B, 0xFC, 0xF1};
    add("FileId").Raw(kFileId, sizeof kFileId);
    add("CreationTime").String(FormatTime("%04d-%02d-%02d %02d:%02d:%02d:%03d", t, false));
    add("Creator").String(kCreator);
    WriteGlobalSettings(add("GlobalSettings"), scene);
    WriteDocuments(add("Documents"), scene);
    add("References");
    WriteDefinitions(add("Definitions"), c);
    FbxRecord& objects = add("Objects");
    for (const FbxSkeleton* s : c.skeletons) WriteSkeleton(objects, *s);
    for (const FbxMesh* m : c.meshes) WriteGeometry(objects, *m, c.writeMaterials);
    for (const FbxNode* n : c.nodes) WriteModel(objects, *n);
    for (const FbxPose* p : c.poses) WritePose(objects, *p);
    for (const FbxSkin* s : c.skins) WriteSkin(objects, *s);
    for (const FbxCluster* k : c.clusters) WriteCluster(objects, *k);
    for (const FbxSurfaceMaterial* m : c.materials) WriteMaterial(objects, *m);
    WriteConnections(add("Connections"), c);
    add("Takes").Add("Current").String("");
    return true;
}

}  // namespace

bool WriteFbxScene(const FbxScene& scene, const FbxIOSettings* settings, const FbxWriteOptions& options,
                   std::vector<unsigned char>& out, std::string& error) {
    out.clear();
    return WriteFbxScene(scene, settings, options,
                         [&out](const unsigned char* data, std::size_t size) {
                             try {
                                 out.insert(out.end(), data, data + size);
                                 return true;
                             } catch (const std::bad_alloc&) {
                                 return false;
                             }
                         },
                         error);
}

bool WriteFbxScene(const FbxScene& scene, const FbxIOSettings* settings, const FbxWriteOptions& options,
                   const FbxByteSink& sink, std::string& error) {
    if (scene.GetFbxManager()->OutOfMemory()) {
        error = "Out of memory while building the scene.";
        return false;
    }
    try {
        SceneContent content;
        content.writeMaterials = !settings || settings->GetBoolProp("Export|AdvOptGrp|Fbx|Material", true);
        if (!Gather(scene, content, error)) return false;
        for (const FbxMesh* m : content.meshes)
            if (!CheckMesh(*m, error)) return false;
        const FbxDateTime time = options.creationTime.year == 0 ? Now() : options.creationTime;
        std::vector<std::unique_ptr<FbxRecord>> top;
        BuildRecords(scene, content, time, top);
        if (!EncodeArrays(top, options.compressionLevel, options.threads)) {
            error = "Out of memory while compressing the arrays.";
            return false;
        }
        FbxFileFrame frame;
        frame.version = kFileVersion;
        if (!SerializeRecords(top, frame, sink)) {
            error = "The file would be too large for the FBX 7200 layout, or could not be written.";
            return false;
        }
    } catch (const std::bad_alloc&) {
        error = "Out of memory while writing the file.";
        return false;
    }
    return true;
}

}  // namespace tarvox::fbx
