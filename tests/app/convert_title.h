// A title on disk for the conversion tests: packs written by the title generator holding the
// material file, actors, models, palettes and networks, opened and listed as a title load does.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/convert_command.h"
#include "app/log.h"
#include "fbx_export/export_fixture.h"
#include "gamedata/listing.h"
#include "titlegen/pack_writer.h"

namespace tarvox::exporttest {

// "<ActorRuntime>" text with a Base element and, when given, an AnimationNetwork and a Usage.
inline std::string ActorXml(const std::string& model, const std::string& palette = "", const std::string& network = "",
                            const std::string& set = "", bool borrow = false) {
    std::string xml = "<ActorRuntime>\n <Base fileName=\"" + model + "\"";
    if (!palette.empty()) xml += " paletteName=\"" + palette + "\"";
    xml += "/>\n";
    if (!network.empty() || !set.empty())
        xml += " <AnimationNetwork fileName=\"" + network + "\" animSetName=\"" + set + "\"/>\n";
    if (borrow) xml += " <Usage borrowSkeleton=\"true\"/>\n";
    return xml + "</ActorRuntime>\n";
}

inline std::string ModelBytes(const titlegen::ModelData& model) {
    std::string bytes;
    std::string error;
    EXPECT_TRUE(titlegen::WriteModel(model, bytes, error)) << error;
    return bytes;
}

// The standard entries: materials_3.xml, Knight.adr (Knight.dmod, Knight_Rig.mrn, set combat),
// Knight.dmod (StandardModel) and Knight_Rig.mrn (StandardSkeleton named Combat).
inline std::map<std::string, std::string> StandardEntries() {
    titlegen::NetworkData network;
    network.skeletons = {StandardSkeleton(7)};
    network.names = {{"Combat", 7}};
    return {
        {"materials_3.xml", StandardMaterialsXml()},
        {"Knight.adr", ActorXml("Knight.dmod", "", "Knight_Rig.mrn", "combat")},
        {"Knight.dmod", ModelBytes(StandardModel())},
        {"Knight_Rig.mrn", titlegen::WriteNetwork(network)},
    };
}

// Borrower.adr, whose model's bones (hand and Spine) are in both the skeleton of Knight_Rig.mrn
// (named Combat) and that of Second_Rig.mrn (named Spare), so that both fit.
inline std::map<std::string, std::string> BorrowerEntries() {
    titlegen::ModelData borrowed = StandardModel();
    borrowed.bones.pop_back();
    borrowed.meshes[0].drawCalls = {titlegen::DrawAll(4, {0, 1})};
    titlegen::NetworkData second;
    second.skeletons = {StandardSkeleton(9)};
    second.names = {{"Spare", 9}};
    return {
        {"Borrower.adr", ActorXml("Borrowed.dmod", "", "", "", true)},
        {"Borrowed.dmod", ModelBytes(borrowed)},
        {"Second_Rig.mrn", titlegen::WriteNetwork(second)},
    };
}

// The entries as one pack in `folder`.
inline bool WritePack(const std::map<std::string, std::string>& entries, const std::string& folder,
                      std::string& error) {
    return titlegen::WritePackSet(titlegen::OnePackSet(entries), folder, error);
}

// Writes the entries as one pack and loads them as the title.
class DiskTitle {
  public:
    bool Load(const std::map<std::string, std::string>& entries, std::string& error) {
        folder_ = TempPath("assets");
        if (!WritePack(entries, folder_, error)) return false;
        if (!store.OpenPacks(folder_.c_str())) {
            error = store.OpenFailure();
            return false;
        }
        ListingContext context;
        if (!store.ReadEntry("materials_3.xml", context.buffer) || !LoadMaterialLibrary(materials, context.buffer)) {
            error = "the material file does not load";
            return false;
        }
        ListGameData(context, store, rigs, actors);
        return true;
    }

    const ActorLine* Actor(const std::string& name) const {
        for (const ActorLine& line : actors.Lines())
            if (line.name == name) return &line;
        return nullptr;
    }

    ConvertSources Sources() const {
        ConvertSources sources;
        sources.store = &store;
        sources.materials = &materials;
        sources.rigs = &rigs;
        sources.gameDataReady = true;
        return sources;
    }

    const std::string& Folder() const { return folder_; }

    AssetStore store;
    MaterialLibrary materials;
    RigCatalog rigs;
    SortedActorList actors;

  private:
    std::string folder_;
};

#ifdef TARVOX_HAVE_ASSIMP
// The file's first mesh as assimp reads it; null, after a failure, when the file or mesh is not
// there. The scene stays with the importer.
inline const aiMesh* ImportedMesh(Assimp::Importer& importer, const std::string& path) {
    const aiScene* scene = ImportFbx(importer, path);
    EXPECT_NE(scene, nullptr) << path << ": " << importer.GetErrorString();
    if (scene == nullptr) return nullptr;
    const aiMesh* mesh = FindMesh(scene, "Mesh_0");
    EXPECT_NE(mesh, nullptr) << path;
    return mesh;
}

// Whether the file's first mesh is skinned to the rig bone Hand.
inline bool SkinnedToHand(const std::string& path) {
    Assimp::Importer importer;
    const aiMesh* mesh = ImportedMesh(importer, path);
    return mesh != nullptr && FindBone(mesh, "Hand") != nullptr;
}
#endif

// Collects every log line while it lives.
class LogCapture {
  public:
    LogCapture() : previous_(SetLogSink([this](const std::string& line) { lines.push_back(line); })) {}
    ~LogCapture() { SetLogSink(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines;

  private:
    LogSink previous_;
};

}  // namespace tarvox::exporttest
