// The records of the written file, read back by a strict reader of the binary layout.
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "fbx/fbx.h"
#include "fbx/fbx_file_reader.h"
#include "fbx/skinned_scene.h"

namespace tarvox::fbx {
namespace {

using test::FbxFile;
using test::FbxNodeRecord;

// Uses EXPECT because a gtest ASSERT can only return from a void function. After a failed parse
// the caller still gets the record tree, as far as it was filled.
FbxFile Read(const std::vector<unsigned char>& bytes) {
    FbxFile file;
    std::string error;
    EXPECT_TRUE(test::ReadFbxFile(bytes, file, error)) << error;
    return file;
}

// The default options fix the creation time, which is what makes the bytes of two writes
// comparable. Null settings are passed on as they are.
std::vector<unsigned char> Write(const FbxScene& scene, const FbxWriteOptions& options = test::FixedTimeOptions(),
                                 const FbxIOSettings* settings = nullptr) {
    std::vector<unsigned char> bytes;
    std::string error;
    EXPECT_TRUE(WriteFbxScene(scene, settings, options, bytes, error)) << error;
    return bytes;
}

// Object names are stored as "Name\0\1Class". For "Knight\0\1Model" the separator is at 6 and the
// class starts at 8. The length 2 must be given, since a string built from the bare literal would
// end at its zero byte.
std::string ClassOf(const FbxNodeRecord& object) {
    const std::string& name = object.props.at(1).s;
    const auto sep = name.find(std::string("\0\x01", 2));
    return sep == std::string::npos ? "" : name.substr(sep + 2);
}

// Cuts at the zero byte; a name without one is returned whole, because substr then gets npos as
// its length.
std::string NameOf(const FbxNodeRecord& object) {
    const std::string& name = object.props.at(1).s;
    return name.substr(0, name.find('\0'));
}

// Writes one skinned scene and parses it back, so that the tests can look at the records and also
// compare later writes with the first bytes. The head bone gets a cluster without points, to cover
// clusters that have no index and weight arrays.
class BinaryLayout : public ::testing::Test {
  protected:
    void SetUp() override {
        recipe_ = test::SkinnedSceneRecipe();
        recipe_.meshes[0].emptyClusterBones = {2};
        built_ = std::make_unique<test::BuiltScene>(recipe_);
        bytes_ = Write(*built_->scene);
        file_ = Read(bytes_);
        const FbxNodeRecord* objects = file_.root.Child("Objects");
        ASSERT_NE(objects, nullptr);
        // Indexes the objects by the id in their first property, the number by which the
        // connection records refer to them.
        for (const auto& o : objects->children) byId_[o.props.at(0).i] = &o;
    }

    // A missing section is reported as a failure and answered with an empty record, so the caller
    // can go on searching without a null check.
    const FbxNodeRecord& Top(const char* name) const {
        const FbxNodeRecord* r = file_.root.Child(name);
        EXPECT_NE(r, nullptr) << name;
        static const FbxNodeRecord empty;
        return r ? *r : empty;
    }

    // Filters by record name and, unless sub is empty, by the sub-type in the third property. The
    // order is that of the file, which the tests that pick an object by position rely on.
    std::vector<const FbxNodeRecord*> Objects(const std::string& type, const std::string& sub = "") const {
        std::vector<const FbxNodeRecord*> out;
        for (const auto* o : Top("Objects").All(type))
            if (sub.empty() || o->props.at(2).s == sub) out.push_back(o);
        return out;
    }

    const FbxNodeRecord* Model(const std::string& name) const {
        for (const auto* m : Objects("Model"))
            if (NameOf(*m) == name) return m;
        return nullptr;
    }

    // (child, parent) of every OO connection.
    std::multimap<std::int64_t, std::int64_t> Links() const {
        // A child can have more than one parent: a bone's model hangs under its parent model and
        // also under the clusters that it drives. A plain map would keep just one of these links.
        std::multimap<std::int64_t, std::int64_t> out;
        for (const auto* c : Top("Connections").All("C"))
            if (c->props.at(0).s == "OO") out.emplace(c->props.at(1).i, c->props.at(2).i);
        return out;
    }

    test::SceneRecipe recipe_;
    std::unique_ptr<test::BuiltScene> built_;
    // The reference bytes that the repeat, single-thread and side-by-side writes are compared
    // with.
    std::vector<unsigned char> bytes_;
    FbxFile file_;
    // Points into the children of file_, so file_ must not be reassigned or changed while this map
    // is in use.
    std::map<std::int64_t, const FbxNodeRecord*> byId_;
};

// A zero byte in text is only the separator of an object's "Name\0\1Class"; the implicit root's
// stand-in on the Objects record carries its plain name.
void ExpectNoStrayZeroBytes(const FbxNodeRecord& record, std::vector<std::string>& stray) {
    for (const test::FbxValue& value : record.props) {
        if (value.type != 'S') continue;
        const std::size_t zero = value.s.find('\0');
        if (zero == std::string::npos) continue;
        // The first zero byte has to be followed by \1 and no other zero may come later. Text that
        // ends in a zero byte fails too, as there is then only one character to compare with two.
        // What gets collected is the record's name, for the failure message.
        const bool objectName = value.s.compare(zero, 2, std::string("\0\x01", 2)) == 0 &&
                                value.s.find('\0', zero + 1) == std::string::npos;
        if (!objectName) stray.push_back(record.name);
    }
    for (const FbxNodeRecord& child : record.children) ExpectNoStrayZeroBytes(child, stray);
}

TEST_F(BinaryLayout, TheObjectsRecordNamesTheRootPlainlyAndNoTextHasAStrayZeroByte) {
    const FbxNodeRecord& objects = Top("Objects");
    ASSERT_EQ(objects.props.size(), 3u);
    EXPECT_EQ(objects.props[0].i, 0);
    // std::string compares the full length, so "RootNode" followed by a separator and a class
    // would not pass.
    EXPECT_EQ(objects.props[1].s, "RootNode");
    EXPECT_EQ(objects.props[2].s, "Null");
    std::vector<std::string> stray;
    ExpectNoStrayZeroBytes(objects, stray);
    for (const FbxNodeRecord& top : file_.root.children)
        if (top.name != "Objects") ExpectNoStrayZeroBytes(top, stray);
    // gtest evaluates the streamed message only on failure, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(stray.empty()) << stray.front();
}

TEST_F(BinaryLayout, LaysOutTheSectionsOfVersion7200) {
    EXPECT_EQ(file_.version, 7200u);
    std::vector<std::string> names;
    for (const auto& r : file_.root.children) names.push_back(r.name);
    // Compares the whole list, so a missing, additional or moved top-level record fails.
    EXPECT_EQ(names,
              (std::vector<std::string>{"FBXHeaderExtension", "FileId", "CreationTime", "Creator", "GlobalSettings",
                                        "Documents", "References", "Definitions", "Objects", "Connections", "Takes"}));
    EXPECT_EQ(Top("FBXHeaderExtension").Child("FBXVersion")->props.at(0).i, 7200);
    EXPECT_EQ(Top("CreationTime").props.at(0).s, "2026-12-18 12:00:00:000");
    const FbxNodeRecord* stamp = Top("FBXHeaderExtension").Child("CreationTimeStamp");
    ASSERT_NE(stamp, nullptr);
    EXPECT_EQ(stamp->Child("Year")->props.at(0).i, 2026);
    EXPECT_EQ(stamp->Child("Day")->props.at(0).i, 18);
}

TEST_F(BinaryLayout, CarriesTheDocumentInfoTexts) {
    const FbxNodeRecord* info = Top("FBXHeaderExtension").Child("SceneInfo");
    ASSERT_NE(info, nullptr);
    // The length covers 10 characters of name, 2 of separator and 9 of class; without it the
    // literal would stop at the zero byte.
    EXPECT_EQ(info->props.at(0).s, std::string("GlobalInfo\0\x01SceneInfo", 21));
    const FbxNodeRecord* meta = info->Child("MetaData");
    ASSERT_NE(meta, nullptr);
    const std::map<std::string, std::string> expected = {
        {"Title", "Tarvox export"}, {"Subject", "Model exported by Tarvox"},
        {"Author", "Tarvox.exe"},   {"Revision", "1.0"},
        {"Keywords", ""},           {"Comment", ""}};
    for (const auto& [key, text] : expected) {
        ASSERT_NE(meta->Child(key), nullptr) << key;
        EXPECT_EQ(meta->Child(key)->props.at(0).s, text) << key;
    }
    const FbxNodeRecord* doc = Top("Documents").Child("Document");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->props.at(1).s, "Tarvox");
}

TEST_F(BinaryLayout, DeclaresMetreUnitsAndARightHandedYUpAxisSystem) {
    const FbxNodeRecord& settings = Top("GlobalSettings");
    for (const char* name : {"UnitScaleFactor", "OriginalUnitScaleFactor"}) {
        const FbxNodeRecord* p = settings.Property(name);
        ASSERT_NE(p, nullptr) << name;
        EXPECT_EQ(p->props.at(1).s, "double");
        EXPECT_EQ(p->props.at(2).s, "Number");
        EXPECT_EQ(p->props.at(4).type, 'D');
        // The value of a property record starts at index 4, after its name, type, label and flags.
        // FBX measures its unit in centimetres, so 100 means metres.
        EXPECT_EQ(p->props.at(4).d, 100.0);
    }
    // Axes are numbered X = 0, Y = 1, Z = 2. Up is +Y, front is +Z and the remaining axis is +X; X
    // cross Y gives Z, which makes the system right-handed.
    const std::map<std::string, int> axes = {{"UpAxis", 1},        {"UpAxisSign", 1}, {"FrontAxis", 2},
                                             {"FrontAxisSign", 1}, {"CoordAxis", 0},  {"CoordAxisSign", 1}};
    for (const auto& [name, value] : axes) {
        ASSERT_NE(settings.Property(name), nullptr) << name;
        EXPECT_EQ(settings.Property(name)->props.at(4).i, value) << name;
    }
}

TEST_F(BinaryLayout, NamesEveryObjectWithItsClassAndSubType) {
    const std::map<std::string, std::string> classes = {{"Model", "Model"},       {"NodeAttribute", "NodeAttribute"},
                                                        {"Geometry", "Geometry"}, {"Material", "Material"},
                                                        {"Pose", "Pose"},         {"Deformer", ""}};
    // Checks the three leading properties of each object: a 64-bit id, the name with its class,
    // and the sub-type. A kind that is not in the table makes at() throw, so a new kind of object
    // has to be added there.
    for (const auto& o : Top("Objects").children) {
        ASSERT_GE(o.props.size(), 3u) << o.name;
        EXPECT_EQ(o.props[0].type, 'L');
        EXPECT_EQ(o.props[1].type, 'S');
        EXPECT_EQ(o.props[2].type, 'S');
        const std::string cls = ClassOf(o);
        // Skins and clusters share the record name Deformer but have different classes, so the
        // table cannot give a single answer for them.
        if (o.name == "Deformer") {
            EXPECT_TRUE(cls == "Deformer" || cls == "SubDeformer") << cls;
        } else {
            EXPECT_EQ(cls, classes.at(o.name)) << o.name;
        }
    }
    EXPECT_EQ(Model("Knight")->props.at(2).s, "Root");
    for (const auto& b : recipe_.bones) {
        ASSERT_NE(Model(b.name), nullptr) << b.name;
        EXPECT_EQ(Model(b.name)->props.at(2).s, "LimbNode") << b.name;
    }
    // One attribute object per bone: the model record carries the transform, and the attribute
    // marks the node as a limb.
    EXPECT_EQ(Objects("NodeAttribute", "LimbNode").size(), recipe_.bones.size());
    EXPECT_EQ(Model("Mesh_0")->props.at(2).s, "Mesh");
}

TEST_F(BinaryLayout, WritesLocalTransformsAsThreeDoubles) {
    for (std::size_t b = 0; b < recipe_.bones.size(); ++b) {
        const FbxNodeRecord* model = Model(recipe_.bones[b].name);
        ASSERT_NE(model, nullptr);
        for (const char* name : {"Lcl Translation", "Lcl Rotation", "Lcl Scaling"}) {
            const FbxNodeRecord* p = model->Property(name);
            ASSERT_NE(p, nullptr) << name;
            // Four describing fields followed by x, y and z.
            ASSERT_EQ(p->props.size(), 7u);
            for (int k = 4; k < 7; ++k) EXPECT_EQ(p->props[k].type, 'D') << name;
        }
        const FbxDouble3 t = built_->bones[b]->LclTranslation.Get();
        const FbxDouble3 r = built_->bones[b]->LclRotation.Get();
        for (int k = 0; k < 3; ++k) {
            // Exact equality is intended, as the doubles are expected to reach the file without
            // rounding.
            EXPECT_EQ(model->Property("Lcl Translation")->props[4 + k].d, t[k]);
            EXPECT_EQ(model->Property("Lcl Rotation")->props[4 + k].d, r[k]);
            EXPECT_EQ(model->Property("Lcl Scaling")->props[4 + k].d, 1.0);
        }
    }
}

// Counts the objects that are really there and strikes off each kind as its definition is met.
// What is left over at the end has no definition.
TEST_F(BinaryLayout, CountsEveryObjectKindInTheDefinitions) {
    std::map<std::string, std::int64_t> counted;
    for (const auto& o : Top("Objects").children) ++counted[o.name];
    // GlobalSettings is a top-level section and not a child of Objects, but the definitions count
    // it as one object.
    ++counted["GlobalSettings"];
    std::int64_t total = 0;
    for (const auto* type : Top("Definitions").All("ObjectType")) {
        const std::int64_t n = type->Child("Count")->props.at(0).i;
        // A kind that is defined but has no objects gets a fresh 0 here, so its declared count has
        // to be 0 as well.
        EXPECT_EQ(n, counted[type->props.at(0).s]) << type->props.at(0).s;
        counted.erase(type->props.at(0).s);
        total += n;
    }
    EXPECT_TRUE(counted.empty()) << counted.begin()->first << " has no definition";
    EXPECT_EQ(Top("Definitions").Child("Count")->props.at(0).i, total);
    for (const char* kind : {"Model", "Material", "Geometry", "NodeAttribute"}) {
        bool templated = false;
        for (const auto* type : Top("Definitions").All("ObjectType"))
            if (type->props.at(0).s == kind) templated = type->Child("PropertyTemplate") != nullptr;
        EXPECT_TRUE(templated) << kind;
    }
}

// Follows the links upwards from cluster to skin to geometry to model, and from bone to parent
// bone. An importer that loses one of these links shows the mesh without its skin.
TEST_F(BinaryLayout, ConnectsTheHierarchyAndTheWholeSkinChain) {
    const auto links = Links();
    // Returns the first parent of the wanted kind, or -1. The kind is needed because a bone has a
    // cluster as well as a model above it. Id 0 is the scene root, which has no object record, so
    // it is matched under the name "Scene".
    auto parentOf = [&](std::int64_t child, const std::string& type) -> std::int64_t {
        for (auto [it, end] = links.equal_range(child); it != end; ++it)
            if (it->second == 0 ? type == "Scene" : byId_.count(it->second) && byId_.at(it->second)->name == type)
                return it->second;
        return -1;
    };
    // Both ends of a link must exist in the file, with 0 allowed only as a parent.
    for (const auto& [child, parent] : links) {
        EXPECT_TRUE(byId_.count(child)) << child;
        EXPECT_TRUE(parent == 0 || byId_.count(parent)) << parent;
    }
    EXPECT_EQ(parentOf(Model("Knight")->props[0].i, "Scene"), 0);
    for (const auto& b : recipe_.bones) {
        const std::string parent = b.parent < 0 ? "Knight" : recipe_.bones[b.parent].name;
        EXPECT_EQ(parentOf(Model(b.name)->props[0].i, "Model"), Model(parent)->props[0].i) << b.name;
    }
    int clusters = 0;
    for (const auto* cluster : Objects("Deformer", "Cluster")) {
        ++clusters;
        const std::int64_t id = cluster->props[0].i;
        const std::int64_t skin = parentOf(id, "Deformer");
        ASSERT_NE(skin, -1);
        EXPECT_EQ(byId_.at(skin)->props[2].s, "Skin");
        const std::int64_t geometry = parentOf(skin, "Geometry");
        ASSERT_NE(geometry, -1);
        EXPECT_NE(parentOf(geometry, "Model"), -1);
        int bones = 0;
        // Seen from the cluster, exactly one model may be attached: the bone that moves its
        // points.
        for (const auto& [child, parent] : links)
            if (parent == id && byId_.at(child)->name == "Model") ++bones;
        EXPECT_EQ(bones, 1);
        const FbxNodeRecord* indexes = cluster->Child("Indexes");
        const FbxNodeRecord* weights = cluster->Child("Weights");
        // The arrays come as a pair or not at all. Having neither is the valid form of a cluster
        // without points.
        ASSERT_EQ(indexes == nullptr, weights == nullptr);
        if (indexes) {
            EXPECT_EQ(indexes->props.at(0).ia.size(), weights->props.at(0).da.size());
        }
    }
    EXPECT_EQ(clusters, 4 + 1 + 1);  // hips, spine, arm, hand, the empty head; the prop
}

TEST_F(BinaryLayout, HoldsTheBindPoseRootFirst) {
    const auto poses = Objects("Pose", "BindPose");
    ASSERT_EQ(poses.size(), 1u);
    const FbxNodeRecord& pose = *poses[0];
    EXPECT_EQ(pose.Child("Type")->props.at(0).s, "BindPose");
    const auto nodes = pose.All("PoseNode");
    ASSERT_EQ(pose.Child("NbPoseNodes")->props.at(0).i, static_cast<std::int64_t>(nodes.size()));
    // The pose holds the actor and the bones but not the mesh nodes, so bone b is found at entry b
    // + 1.
    ASSERT_EQ(nodes.size(), recipe_.bones.size() + 1);
    EXPECT_EQ(nodes[0]->Child("Node")->props.at(0).i, Model("Knight")->props[0].i);
    for (std::size_t b = 0; b < recipe_.bones.size(); ++b) {
        const FbxNodeRecord& n = *nodes[b + 1];
        EXPECT_EQ(n.Child("Node")->props.at(0).i, Model(recipe_.bones[b].name)->props[0].i);
        const auto& m = n.Child("Matrix")->props.at(0).da;
        ASSERT_EQ(m.size(), 16u);
        const FbxAMatrix expected = test::RecipeBoneGlobal(recipe_, static_cast<int>(b));
        // Element k is row k / 4, column k % 4, so the translation is in elements 12 to 14.
        for (int k = 0; k < 16; ++k) EXPECT_NEAR(m[k], expected.mData[k / 4][k % 4], 1e-9) << recipe_.bones[b].name;
    }
}

// A polygon's last corner i is stored as -(i + 1), which keeps even index 0 distinguishable.
// Triangles 0, 1, 2 and 0, 2, 3 therefore read 0, 1, -3 and 0, 2, -4.
TEST_F(BinaryLayout, MarksTheLastCornerOfEachPolygon) {
    const auto geometries = Objects("Geometry", "Mesh");
    ASSERT_EQ(geometries.size(), 2u);
    const auto& index = geometries[1]->Child("PolygonVertexIndex")->props.at(0).ia;
    EXPECT_EQ(index, (std::vector<std::int64_t>{0, 1, -3, 0, 2, -4}));
    const auto& points = geometries[1]->Child("Vertices")->props.at(0).da;
    ASSERT_EQ(points.size(), 12u);
    // The x of the second point. 1.1 has no exact float form, so this equality would fail if the
    // value had passed through a float on its way.
    EXPECT_EQ(points[3], 1.1);
}

TEST_F(BinaryLayout, WritesThePhongDiffuseAsAColour) {
    const auto materials = Objects("Material");
    ASSERT_EQ(materials.size(), 2u);
    const FbxNodeRecord* diffuse = materials[0]->Property("DiffuseColor");
    ASSERT_NE(diffuse, nullptr);
    EXPECT_EQ(diffuse->props.at(1).s, "Color");
    // Red, green and blue are at indexes 4 to 6; this material is yellow.
    EXPECT_EQ(diffuse->props.at(4).d, 1.0);
    EXPECT_EQ(diffuse->props.at(5).d, 1.0);
    EXPECT_EQ(diffuse->props.at(6).d, 0.0);
    EXPECT_EQ(materials[0]->Property("DiffuseFactor")->props.at(4).d, 1.0);
    EXPECT_EQ(materials[0]->Property("ShadingModel")->props.at(4).s, "Phong");
}

TEST_F(BinaryLayout, LeavesMaterialsOutWhenTheOptionIsOff) {
    FbxIOSettings* settings = FbxIOSettings::Create(built_->manager, "IOSRoot");
    settings->SetBoolProp("Export|AdvOptGrp|Fbx|Material", false);
    const FbxFile file = Read(Write(*built_->scene, test::FixedTimeOptions(), settings));
    // The per-polygon material element has to go together with the objects, or the geometry would
    // refer to materials that are not in the file.
    EXPECT_TRUE(file.root.Child("Objects")->All("Material").empty());
    for (const auto* g : file.root.Child("Objects")->All("Geometry"))
        EXPECT_EQ(g->Child("LayerElementMaterial"), nullptr);
}

// Canonical text of a record tree without the time stamp fields.
void Dump(const FbxNodeRecord& r, std::ostringstream& out) {
    // Leaves out everything that depends on the creation time: two records by name, and the
    // properties whose name contains DateTime_GMT. A new time field in the file would have to be
    // skipped here too.
    if (r.name == "CreationTimeStamp" || r.name == "CreationTime") return;
    if (r.name == "P" && !r.props.empty() && r.props[0].s.find("DateTime_GMT") != std::string::npos) return;
    out << r.name << '(';
    for (const auto& p : r.props) {
        // Prints each value slot whatever the type, so the type letter and the array encoding
        // count as differences too. Callers that want to compare across compression levels must
        // clear the encoding first.
        out << p.type << p.i << ',' << p.d << ',' << p.s << ',' << p.encoding << ':';
        for (double d : p.da) out << d << ' ';
        for (auto i : p.ia) out << i << ' ';
    }
    for (const auto& c : r.children) Dump(c, out);
    out << ')';
}

TEST_F(BinaryLayout, GivesTheSameBytesForTheSameSceneApartFromTheTimeStamp) {
    // A second scene built from the same recipe has its objects at other addresses, so ids or an
    // order derived from pointers would show up as different bytes.
    test::BuiltScene again(recipe_);
    EXPECT_EQ(Write(*again.scene), bytes_);
    FbxWriteOptions serial = test::FixedTimeOptions();
    serial.threads = 1;
    EXPECT_EQ(Write(*again.scene, serial), bytes_) << "the thread count changed the bytes";

    FbxWriteOptions later = test::FixedTimeOptions();
    later.creationTime = FbxDateTime{2027, 1, 2, 3, 4, 5, 6};
    const std::vector<unsigned char> other = Write(*again.scene, later);
    // Makes sure that the new time really reaches the file; otherwise the comparison of the dumps
    // would prove nothing.
    EXPECT_NE(other, bytes_);
    std::ostringstream a, b;
    Dump(file_.root, a);
    Dump(Read(other).root, b);
    EXPECT_EQ(a.str(), b.str());
}

// Conversions run side by side, each with its own manager: nothing may be shared between them.
TEST_F(BinaryLayout, GivesTheSameBytesWhenScenesAreWrittenSideBySide) {
    // Sized before the threads start, so the references they hold stay valid, and each thread
    // writes to its own element.
    std::vector<std::vector<unsigned char>> results(4);
    std::vector<std::thread> threads;
    for (auto& result : results) {
        threads.emplace_back([this, &result] {
            test::BuiltScene scene(recipe_);
            std::string error;
            // A failed write leaves an empty result, which then differs from bytes_ and is
            // reported on the main thread after the join.
            if (!WriteFbxScene(*scene.scene, nullptr, test::FixedTimeOptions(), result, error)) result.clear();
        });
    }
    for (auto& t : threads) t.join();
    for (const auto& result : results) EXPECT_EQ(result, bytes_);
}

TEST_F(BinaryLayout, CompressesLargeArraysLosslessly) {
    FbxWriteOptions stored = test::FixedTimeOptions();
    stored.compressionLevel = 0;
    const FbxFile raw = Read(Write(*built_->scene, stored));
    std::ostringstream packed, plain;
    // Takes the record by value, so the encodings are cleared in a copy and file_ keeps its own
    // for the check at the end.
    auto strip = [](FbxNodeRecord r) {
        // A std::function, because the lambda has to call itself for the child records.
        std::function<void(FbxNodeRecord&)> clear = [&](FbxNodeRecord& n) {
            for (auto& p : n.props) p.encoding = 0;
            for (auto& c : n.children) clear(c);
        };
        clear(r);
        return r;
    };
    Dump(strip(file_.root), packed);
    Dump(strip(raw.root), plain);
    EXPECT_EQ(packed.str(), plain.str());
    const auto* vertices = Objects("Geometry")[0]->Child("Vertices");
    // Shows that the two files really differ in storage, zlib in one and raw in the other, so the
    // equal dumps above compare unpacked values with plain ones.
    EXPECT_EQ(vertices->props.at(0).encoding, 1u);
    EXPECT_EQ(raw.root.Child("Objects")->Child("Geometry")->Child("Vertices")->props.at(0).encoding, 0u);
}

// A mesh node away from the origin: the file's Transform is inverse(TransformLink) x the mesh's bind global.
TEST(BinaryLayoutCluster, StoresTransformRelativeToTheLink) {
    test::SceneRecipe recipe = test::SkinnedSceneRecipe();
    recipe.meshes.resize(1);
    test::BuiltScene built(recipe);
    FbxNode* meshNode = built.meshNodes[0];
    // With the mesh at the origin its bind global is the identity, and a writer that left it out
    // of the product would go unnoticed. The translation and the rotation make the factors and
    // their order matter.
    meshNode->LclTranslation.Set(FbxDouble3(0.5, -1.0, 2.0));
    meshNode->LclRotation.Set(FbxDouble3(10.0, 20.0, 30.0));
    const FbxAMatrix meshGlobal = meshNode->EvaluateGlobalTransform();
    FbxSkin* skin = static_cast<FbxSkin*>(meshNode->GetMesh()->GetDeformer(0));
    // The clusters were set up before the node was moved, so they have to be given its new bind
    // global.
    for (int c = 0; c < skin->GetClusterCount(); ++c) skin->GetCluster(c)->SetTransformMatrix(meshGlobal);

    const FbxFile file = Read(Write(*built.scene));
    int checked = 0;
    for (const auto* d : file.root.Child("Objects")->All("Deformer")) {
        if (d->props.at(2).s != "Cluster") continue;
        const auto& transform = d->Child("Transform")->props.at(0).da;
        const auto& link = d->Child("TransformLink")->props.at(0).da;
        ASSERT_EQ(transform.size(), 16u);
        ASSERT_EQ(link.size(), 16u);
        FbxAMatrix linkMatrix;
        // The link matrix is taken from the file and not from the scene, so the two stored
        // matrices are checked against each other.
        for (int k = 0; k < 16; ++k) linkMatrix.mData[k / 4][k % 4] = link[k];
        const FbxAMatrix expected = linkMatrix.Inverse() * meshGlobal;
        for (int k = 0; k < 16; ++k) EXPECT_NEAR(transform[k], expected.mData[k / 4][k % 4], 1e-9);
        ++checked;
    }
    // Guards against a loop that found nothing to check: hips, spine, arm and hand, with no empty
    // head cluster in this recipe.
    EXPECT_EQ(checked, 4);
}

// Builds a triangle with a UV element on each of two layers and a material element on the first.
// An element's number counts within its own kind over the whole mesh, so the UV of layer 1 is
// number 1 and the material is number 0 beside UV number 0.
TEST(BinaryLayoutLayers, NumbersElementsWithinTheirKindAcrossLayers) {
    FbxManager* manager = FbxManager::Create();
    FbxScene* scene = FbxScene::Create(manager, "Tarvox");
    FbxMesh* mesh = FbxMesh::Create(scene, "Mesh_0");
    mesh->InitControlPoints(3);
    mesh->BeginPolygon();
    for (int i : {0, 2, 1}) mesh->AddPolygon(i);
    mesh->EndPolygon();
    // The gap in the names is deliberate: the second element must be numbered 1 by its position,
    // not 2 or 3 by its name.
    for (const char* name : {"UVChannel_1", "UVChannel_3"}) {
        FbxLayer* layer = mesh->GetLayer(mesh->CreateLayer());
        FbxLayerElementUV* uv = FbxLayerElementUV::Create(mesh, name);
        for (int i = 0; i < 3; ++i) uv->GetDirectArray().Add(FbxVector2(0.25 * i, 0.75));
        layer->SetUVs(uv);
    }
    mesh->CreateElementMaterial()->GetIndexArray().Add(0);
    FbxNode* node = FbxNode::Create(scene, "Mesh_0");
    node->SetNodeAttribute(mesh);
    scene->GetRootNode()->AddChild(node);
    node->AddMaterial(FbxSurfacePhong::Create(manager, "Mesh_0"));

    const FbxFile file = Read(Write(*scene));
    // The parsed file holds its own copies of the data, so the scene can go before the checks
    // begin.
    manager->Destroy();
    const FbxNodeRecord* g = file.root.Child("Objects")->Child("Geometry");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Child("LayerElementNormal"), nullptr);
    const auto uvs = g->All("LayerElementUV");
    ASSERT_EQ(uvs.size(), 2u);
    EXPECT_EQ(uvs[1]->props.at(0).i, 1);
    EXPECT_EQ(uvs[1]->Child("Name")->props.at(0).s, "UVChannel_3");
    // Neither mode is set above, so these are the modes that a newly created UV element is written
    // with: one value per control point, stored without an index array.
    EXPECT_EQ(uvs[0]->Child("MappingInformationType")->props.at(0).s, "ByVertice");
    EXPECT_EQ(uvs[0]->Child("ReferenceInformationType")->props.at(0).s, "Direct");
    const auto layers = g->All("Layer");
    ASSERT_EQ(layers.size(), 2u);
    std::vector<std::pair<std::string, std::int64_t>> layer0, layer1;
    for (const auto* e : layers[0]->All("LayerElement"))
        layer0.emplace_back(e->Child("Type")->props.at(0).s, e->Child("TypedIndex")->props.at(0).i);
    for (const auto* e : layers[1]->All("LayerElement"))
        layer1.emplace_back(e->Child("Type")->props.at(0).s, e->Child("TypedIndex")->props.at(0).i);
    // A layer lists its elements as pairs of kind and number. The number has to match the one on
    // the element record itself, since that is how a reader finds the element.
    EXPECT_EQ(layer0,
              (std::vector<std::pair<std::string, std::int64_t>>{{"LayerElementMaterial", 0}, {"LayerElementUV", 0}}));
    EXPECT_EQ(layer1, (std::vector<std::pair<std::string, std::int64_t>>{{"LayerElementUV", 1}}));
    const FbxNodeRecord* material = g->Child("LayerElementMaterial");
    // A single index entry serves all polygons, and that entry picks a material from the node's
    // list.
    EXPECT_EQ(material->Child("MappingInformationType")->props.at(0).s, "AllSame");
    EXPECT_EQ(material->Child("ReferenceInformationType")->props.at(0).s, "IndexToDirect");
}

}  // namespace
}  // namespace tarvox::fbx
