// Lays a scene out as the records of a binary FBX 7200 file.
#include <chrono>
#include <cstdio>

#include "fbx/fbx_array_encoding.h"
#include "fbx/fbx_exporter.h"
#include "fbx/fbx_object_records.h"
#include "fbx/fbx_record.h"
#include "fbx/fbx_scene_content.h"
#include "fbx/fbx_scene_templates.h"
#include "foundation/thread_pool.h"

namespace tarvox::fbx {
namespace {

// Goes both into the FBXVersion record of the header extension and into the frame given to the
// serializer, so the two agree.
constexpr std::int32_t kFileVersion = 7200;
constexpr const char* kCreator = "Tarvox FBX writer 1.0";

// The creation time appears twice in this record: split into fields from t, and as text in stamp,
// which BuildRecords formats from the same t. The two must describe the same moment.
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

    // May be null; the metadata records are then still written, with empty strings.
    const FbxDocumentInfo* info = scene.GetDocumentInfo();
    // The name holds a zero byte, so it is put together as a std::string; a plain literal would
    // end at that byte. The result is 21 bytes: 10 for GlobalInfo, the bytes 0 and 1, then 9 for
    // SceneInfo.
    FbxRecord& si =
        h.Add("SceneInfo").String(std::string("GlobalInfo") + '\0' + '\x01' + "SceneInfo").String("UserData");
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
    // Each pass writes a compound property and then its members, whose names carry the group as a
    // prefix, as in "Original|ApplicationName". Both groups get the same values, since this writer
    // is the source and the last saver at once.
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
    // The file has one number per unit, so factor and multiplier are folded together: a factor of
    // 2.54 with a multiplier of 12 is written as 30.48.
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
    // The same id 0 that WriteConnections uses as the parent of top-level nodes.
    doc.Add("RootNode").Int64(0);
}

// Announces how many objects of each type follow. The counts come from the same lists that
// BuildRecords loops over, so a new kind of object needs a row here as well as its loop there.
void WriteDefinitions(FbxRecord& d, const SceneContent& c) {
    struct Kind {
        const char* type;
        std::size_t count;
        // Null for kinds without a property template; templateName is then null too and is not
        // read.
        void (*templ)(FbxRecord&);
        const char* templateName;
    };
    // Skins and clusters are both announced as Deformer, so their counts are added in one row.
    // Each texture brings one video record, which is why the texture count serves for both.
    const Kind kinds[] = {
        {"GlobalSettings", 1, nullptr, nullptr},
        {"Model", c.nodes.size(), WriteNodeTemplate, "FbxNode"},
        {"NodeAttribute", c.skeletons.size(), WriteSkeletonTemplate, "FbxSkeleton"},
        {"Geometry", c.meshes.size(), WriteMeshTemplate, "FbxMesh"},
        {"Material", c.materials.size(), WritePhongTemplate, "FbxSurfacePhong"},
        {"Deformer", c.skins.size() + c.clusters.size(), nullptr, nullptr},
        {"Pose", c.poses.size(), nullptr, nullptr},
        {"Texture", c.textures.size(), nullptr, nullptr},
        {"Video", c.textures.size(), nullptr, nullptr},
    };
    // The sum covers the settings record too: three nodes and one mesh with nothing else give 1 +
    // 3 + 1 = 5.
    std::size_t total = 0;
    for (const Kind& k : kinds) total += k.count;
    d.Add("Version").Int32(100);
    d.Add("Count").Int32(static_cast<std::int32_t>(total));
    for (const Kind& k : kinds) {
        // A kind without objects gets no entry, and so no template either. Skipping it does not
        // disturb the total, to which it added 0.
        if (k.count == 0) continue;
        FbxRecord& o = d.Add("ObjectType").String(k.type);
        o.Add("Count").Int32(static_cast<std::int32_t>(k.count));
        // The template function fills the innermost record: ObjectType holds PropertyTemplate,
        // which holds Properties70.
        if (k.templ) k.templ(o.Add("PropertyTemplate").String(k.templateName).Add("Properties70"));
    }
}

// Links object to object, child first. Swapping the two ids would turn the hierarchy round.
void Connect(FbxRecord& connections, std::int64_t child, std::int64_t parent) {
    connections.Add("C").String("OO").Int64(child).Int64(parent);
}

// Objects are written side by side in one flat list, so these links alone tell which belongs to
// which. An id used here must belong to an object in the file or be 0 for the root.
void WriteConnections(FbxRecord& cs, const SceneContent& c) {
    for (const FbxNode* node : c.nodes) {
        const FbxNode* parent = node->GetParent();
        // The scene root has no record, so its own id would point at nothing; its children are
        // linked to 0 instead.
        Connect(cs, node->GetUniqueID(), parent->IsSceneRoot() ? 0 : parent->GetUniqueID());
        if (const FbxNodeAttribute* a = node->GetNodeAttribute()) Connect(cs, a->GetUniqueID(), node->GetUniqueID());
        if (!c.writeMaterials) continue;
        // One link per material slot, in slot order, so a material that fills two slots of a node
        // is linked twice.
        for (int i = 0; i < node->GetMaterialCount(); ++i)
            Connect(cs, node->GetMaterial(i)->GetUniqueID(), node->GetUniqueID());
    }
    for (const FbxSkin* skin : c.skins) Connect(cs, skin->GetUniqueID(), skin->GetGeometry()->GetUniqueID());
    // A cluster sits between its skin and its bone: it is the child of the skin, and the bone's
    // node is the child of the cluster. The bone is then linked twice in all, here and to its
    // parent node. GetLink is used without a null test, which relies on GatherSceneContent having
    // turned down clusters whose bone the file would not hold.
    for (const FbxCluster* cluster : c.clusters) {
        Connect(cs, cluster->GetUniqueID(), cluster->GetSkin()->GetUniqueID());
        Connect(cs, cluster->GetLink()->GetUniqueID(), cluster->GetUniqueID());
    }
    for (const FbxFileTexture* texture : c.textures)
        Connect(cs, texture->GetVideo()->GetUniqueID(), texture->GetUniqueID());
    // These links carry a fourth value, the name of the material property that the texture feeds.
    // A texture that no material uses gets just the link from its video.
    for (const FbxSurfaceMaterial* material : c.materials)
        for (const auto& [property, texture] : material->ConnectedTextures())
            cs.Add("C").String("OP").Int64(texture->GetUniqueID()).Int64(material->GetUniqueID()).String(property);
}

// Splits the system clock's time into UTC calendar fields.
FbxDateTime Now() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    // Rounds down to midnight; what remains is the time of day. A remainder of 50829250 ms splits
    // into 14:07:09.250.
    const auto day = floor<days>(now);
    const year_month_day ymd{day};
    const hh_mm_ss hms{floor<milliseconds>(now - day)};
    FbxDateTime t;
    t.year = static_cast<int>(ymd.year());
    // The chrono month and day convert to unsigned only, hence the two casts.
    t.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    t.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    t.hour = static_cast<int>(hms.hours().count());
    t.minute = static_cast<int>(hms.minutes().count());
    t.second = static_cast<int>(hms.seconds().count());
    t.millisecond = static_cast<int>(hms.subseconds().count());
    return t;
}

// The format must hold seven integer conversions, in the order that dayFirst selects: day, month,
// year or year, month, day, then the time. Text beyond 63 characters would be cut off.
std::string FormatTime(const char* format, const FbxDateTime& t, bool dayFirst) {
    char text[64];
    if (dayFirst)
        std::snprintf(text, sizeof text, format, t.day, t.month, t.year, t.hour, t.minute, t.second, t.millisecond);
    else
        std::snprintf(text, sizeof text, format, t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond);
    return text;
}

// Appends the top-level records in the order they take in the file. It returns true whenever it
// returns; running out of memory leaves it as bad_alloc, which WriteFbxScene catches.
bool BuildRecords(const FbxScene& scene, const SceneContent& c, const FbxDateTime& t,
                  std::vector<std::unique_ptr<FbxRecord>>& top) {
    // Records are held by pointer, so a reference handed out here stays valid when top grows.
    auto add = [&top](const char* name) -> FbxRecord& {
        top.push_back(std::make_unique<FbxRecord>(name));
        return *top.back();
    };
    WriteHeaderExtension(add("FBXHeaderExtension"), scene, t,
                         FormatTime("%02d/%02d/%04d %02d:%02d:%02d.%03d", t, true));
    static const unsigned char kFileId[16] = {0x28, 0xB3, 0x2A, 0xEB, 0xB6, 0x24, 0xCC, 0xC2,
                                              0xBF, 0xC8, 0xB0, 0x2A, 0xA9, 0x2B, 0xFC, 0xF1};
    add("FileId").Raw(kFileId, sizeof kFileId);
    // Same moment as the header's stamp, but year first and with a colon before the milliseconds.
    add("CreationTime").String(FormatTime("%04d-%02d-%02d %02d:%02d:%02d:%03d", t, false));
    add("Creator").String(kCreator);
    WriteGlobalSettings(add("GlobalSettings"), scene);
    WriteDocuments(add("Documents"), scene);
    add("References");
    WriteDefinitions(add("Definitions"), c);
    // Readers that look at every object also look at the implicit root (id 0), which has no
    // record of its own: some take this record for it and expect an id, a name and a class. The
    // name is plain text: strict readers refuse a zero byte in it.
    FbxRecord& objects = add("Objects").Int64(0).String("RootNode").String("Null");
    // Each list here has its count in WriteDefinitions; an extra or a skipped object would make
    // the two disagree.
    for (const FbxSkeleton* s : c.skeletons) WriteSkeleton(objects, *s);
    for (const FbxMesh* m : c.meshes) WriteGeometry(objects, *m, c.writeMaterials);
    for (const FbxNode* n : c.nodes) WriteModel(objects, *n);
    for (const FbxPose* p : c.poses) WritePose(objects, *p);
    for (const FbxSkin* s : c.skins) WriteSkin(objects, *s);
    for (const FbxCluster* k : c.clusters) WriteCluster(objects, *k);
    for (const FbxSurfaceMaterial* m : c.materials) WriteMaterial(objects, *m);
    for (const FbxFileTexture* tex : c.textures) WriteTexture(objects, *tex);
    for (const FbxFileTexture* tex : c.textures) WriteVideo(objects, *tex->GetVideo());
    WriteConnections(add("Connections"), c);
    add("Takes").Add("Current").String("");
    return true;
}

// A file that can be patched is written while its arrays compress on the other lanes, when they
// compress on every lane: the writer then waits only for the array it reaches. Not with fewer
// lanes (a batch's conversion has one), where nobody else would do the work.
bool WritesWhileEncoding(const FbxWriteOptions& options) {
    // Level 0 leaves nothing to compress. A fixed thread count or idleLanesHelp also rules this
    // path out, and the arrays are then encoded before the first byte is written.
    return options.compressionLevel > 0 && options.threads == 0 && !options.idleLanesHelp &&
           ThreadPool::Shared().Lanes() > 1;
}

bool WriteWhileEncoding(std::vector<std::unique_ptr<FbxRecord>>& top, const FbxWriteOptions& options,
                        const FbxByteSink& sink, const FbxBytePatch& patch, std::string& error) {
    std::unique_ptr<FbxArrayEncoding> encoding = FbxArrayEncoding::Start(top, options.compressionLevel);
    if (!encoding) {
        error = "Out of memory while compressing the arrays.";
        return false;
    }
    FbxFileFrame frame;
    frame.version = kFileVersion;
    if (SerializeRecordsWhileEncoding(top, frame, sink, patch, *encoding)) return true;
    // A failed encoding also makes the serializer return false, so it is asked first to tell lack
    // of memory from a size or output error.
    error = encoding->Failed() ? "Out of memory while compressing the arrays."
                               : "The file would be too large for the FBX 7200 layout, or could not be written.";
    return false;
}

}  // namespace

bool WriteFbxScene(const FbxScene& scene, const FbxIOSettings* settings, const FbxWriteOptions& options,
                   std::vector<unsigned char>& out, std::string& error) {
    // Earlier contents are dropped at once, so after a failure out may be empty or hold part of a
    // file.
    out.clear();
    return WriteFbxScene(
        scene, settings, options,
        [&out](const unsigned char* data, std::size_t size) {
            // Turns a failed allocation into the sink's own failure signal, so the caller sees the
            // message for a file that could not be written.
            try {
                out.insert(out.end(), data, data + size);
                return true;
            } catch (const std::bad_alloc&) {
                return false;
            }
        },
        [&out](std::size_t at, const unsigned char* data, std::size_t size) {
            // Patches overwrite bytes already written and do not extend the file. Subtracting
            // avoids an overflow of at + size: with 100 bytes written, 8 bytes at 96 are refused
            // because just 4 remain.
            if (at > out.size() || size > out.size() - at) return false;
            std::copy(data, data + size, out.begin() + static_cast<std::ptrdiff_t>(at));
            return true;
        },
        error);
}

// For output that cannot go back: the empty patch tests false, so all arrays are encoded before
// writing starts.
bool WriteFbxScene(const FbxScene& scene, const FbxIOSettings* settings, const FbxWriteOptions& options,
                   const FbxByteSink& sink, std::string& error) {
    return WriteFbxScene(scene, settings, options, sink, FbxBytePatch(), error);
}

bool WriteFbxScene(const FbxScene& scene, const FbxIOSettings* settings, const FbxWriteOptions& options,
                   const FbxByteSink& sink, const FbxBytePatch& patch, std::string& error) {
    // Creating objects may have failed earlier, so the scene could lack parts; it is refused
    // instead of being written incomplete.
    if (scene.GetFbxManager()->OutOfMemory()) {
        error = "Out of memory while building the scene.";
        return false;
    }
    try {
        SceneContent content;
        // Without settings, materials are written. Set before gathering, because
        // GatherSceneContent receives the flag inside content.
        content.writeMaterials = !settings || settings->GetBoolProp("Export|AdvOptGrp|Fbx|Material", true);
        if (!GatherSceneContent(scene, content, error)) return false;
        // All meshes are checked before a record is built, so a rejected scene sends nothing to
        // the sink.
        for (const FbxMesh* m : content.meshes)
            if (!CheckMesh(*m, error)) return false;
        // The year alone decides: a time with year 0 is replaced by the current one even if other
        // fields are set.
        const FbxDateTime time = options.creationTime.year == 0 ? Now() : options.creationTime;
        std::vector<std::unique_ptr<FbxRecord>> top;
        BuildRecords(scene, content, time, top);
        if (patch && WritesWhileEncoding(options)) return WriteWhileEncoding(top, options, sink, patch, error);
        if (!EncodeArrays(top, options.compressionLevel, options.threads, options.idleLanesHelp)) {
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
