/*
 * Turns a finished scene into binary FBX, either through an FbxExporter into a file or directly
 * into a byte vector. ExportFbxFile only asks for the name and hands over to WriteFbxFile, which
 * creates the exporter, sets the options, initializes it, exports and destroys it on each path
 * after its creation. Both routes apply the same SetExportOptions to the manager's settings first.
 * Only the file route prints, under a lock shared by the whole process.
 */
#include "fbx_export/fbx_file_export.h"

#include <cstdio>
#include <mutex>

namespace tarvox {

namespace {

// Conversions may run side by side; each message of the exporter reaches standard output whole.
std::mutex& StandardOutputLock() {
    static std::mutex lock;
    return lock;
}

void SetExportOptions(fbx::FbxIOSettings* settings) {
    if (settings == nullptr) return;
    settings->SetBoolProp("Export|AdvOptGrp|Fbx|Material", true);
    settings->SetBoolProp("Export|AdvOptGrp|Fbx|Texture", true);
    // Pictures stay separate files, which the FBX refers to by the paths set in AddFbxTextures.
    settings->SetBoolProp("Export|AdvOptGrp|Fbx|EMBEDDED", false);
    settings->SetBoolProp("Export|AdvOptGrp|Fbx|Shape", true);
    settings->SetBoolProp("Export|AdvOptGrp|Fbx|Gobo", true);
    settings->SetBoolProp("Export|AdvOptGrp|Fbx|Animation", true);
    settings->SetBoolProp("Export|AdvOptGrp|Fbx|Global_Settings", true);
}

}  // namespace

bool ExportFbxFile(fbx::FbxManager* manager, fbx::FbxScene* scene, const FbxFileNameChooser& chooseFileName,
                   const fbx::FbxWriteOptions* options, std::string* problem) {
    std::string fileName;
    // An empty chooser counts as a cancelled choice; both return true so that the caller sees no
    // error.
    if (!chooseFileName || !chooseFileName(fileName)) return true;
    return WriteFbxFile(manager, scene, fileName, options, problem);
}

bool WriteFbxFile(fbx::FbxManager* manager, fbx::FbxScene* scene, const std::string& fileName,
                  const fbx::FbxWriteOptions* options, std::string* problem) {
    // Returns false itself, so a failing exit stores its reason and leaves in one statement; with
    // a null problem the reason is dropped.
    const auto fail = [&](const std::string& reason) {
        if (problem != nullptr) *problem = reason;
        return false;
    };
    if (manager == nullptr || scene == nullptr) return fail("Nothing to write to \"" + fileName + "\".");

    fbx::FbxExporter* exporter = fbx::FbxExporter::Create(manager, "");
    if (exporter == nullptr) return fail("Cannot set up the writer for \"" + fileName + "\".");
    if (options != nullptr) exporter->SetWriteOptions(*options);
    const int format = manager->GetIOPluginRegistry()->GetNativeWriterFormat();
    SetExportOptions(manager->GetIOSettings());

    if (!exporter->Initialize(fileName.c_str(), format, manager->GetIOSettings())) {
        // Held across all three output calls so that another conversion's message cannot land
        // between them.
        std::lock_guard<std::mutex> guard(StandardOutputLock());
        std::printf("Call to FbxExporter::Initialize() failed.\n");
        std::printf("Error returned: %s\n\n", exporter->GetStatus().GetErrorString());
        std::fflush(stdout);
        // Copied before Destroy, since the error text belongs to the exporter.
        const std::string reason = exporter->GetStatus().GetErrorString();
        exporter->Destroy();
        return fail(reason);
    }
    exporter->SetFileExportVersion(fbx::FBX_2012_00_COMPATIBLE, fbx::FbxSceneRenamer::eNone);

    int major = 0;
    int minor = 0;
    int revision = 0;
    fbx::FbxManager::GetFileFormatVersion(major, minor, revision);
    {
        // The enclosing block releases the lock before Export, so a long write does not hold up
        // the messages of other conversions.
        std::lock_guard<std::mutex> guard(StandardOutputLock());
        std::printf("FBX file format version %d.%d.%d\n\n", major, minor, revision);
        std::fflush(stdout);
    }

    const bool written = exporter->Export(scene, false);
    const std::string reason = written ? std::string() : std::string(exporter->GetStatus().GetErrorString());
    exporter->Destroy();
    // A failure without an error text still gives the caller a reason that names the file.
    if (!written) return fail(reason.empty() ? "Cannot write the file \"" + fileName + "\"." : reason);
    return true;
}

bool WriteFbxBytes(fbx::FbxManager* manager, fbx::FbxScene* scene, const fbx::FbxWriteOptions* options,
                   std::vector<unsigned char>& bytes, std::string& error) {
    if (manager == nullptr || scene == nullptr) {
        error = "no scene to write";
        return false;
    }
    SetExportOptions(manager->GetIOSettings());
    return fbx::WriteFbxScene(*scene, manager->GetIOSettings(), options ? *options : fbx::FbxWriteOptions{}, bytes,
                              error);
}

}  // namespace tarvox
