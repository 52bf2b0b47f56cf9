/*
 * Runs one export at a time: Initialize opens a part file beside the target, Export streams the
 * scene into it through WriteFbxScene and renames it over the target, and CloseFile discards it
 * when the export is abandoned. A non-null file_ marks a prepared export, and partName_ then names
 * the file on disk that this object must finish or delete. Export closes the file on success and
 * on failure, so each Export needs its own Initialize. Both report failure by returning false with
 * a code and text in status_.
 */
#include "fbx/fbx_exporter.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace tarvox::fbx {

FbxExporter* FbxExporter::Create(FbxManager* manager, const char* name) {
    return CreateInManager<FbxExporter>(manager, name);
}

FbxExporter* FbxExporter::Create(FbxObject* container, const char* name) {
    return CreateInContainer<FbxExporter>(container, name);
}

FbxExporter::~FbxExporter() { CloseFile(); }

bool FbxExporter::Initialize(const char* fileName, int fileFormat, FbxIOSettings* settings) {
    status_.Clear();
    // Runs before the argument checks, so a refused second call still drops the part file of the
    // first.
    CloseFile();
    if (!fileName || !*fileName) {
        status_.SetCode(FbxStatus::eInvalidParameter, "No file name given.");
        return false;
    }
    if (fileFormat != -1 && fileFormat != GetFbxManager()->GetIOPluginRegistry()->GetNativeWriterFormat()) {
        status_.SetCode(FbxStatus::eInvalidParameter, "Unknown file format.");
        return false;
    }
    // The file is written beside its final name and put in place only when
    // complete, so a failed export never leaves a partial file or loses an old one.
    // The part file is opened exclusively: a file of that name that is not ours is left alone.
    fileName_ = fileName;
    // For "a.fbx" the names tried are "a.fbx.part", then "a.fbx.part1" up to "a.fbx.part99". Only
    // EEXIST moves on to the next name; another error, such as a missing folder, ends the loop at
    // once.
    for (int attempt = 0; attempt < 100 && !file_; ++attempt) {
        partName_ = fileName_ + ".part" + (attempt == 0 ? std::string() : std::to_string(attempt));
        file_ = std::fopen(partName_.c_str(), "wbx");
        if (!file_ && errno != EEXIST) break;
    }
    if (!file_) {
        status_.SetCode(FbxStatus::eInvalidFile,
                        std::string("Cannot create the file \"") + fileName + "\": " + std::strerror(errno));
        fileName_.clear();
        partName_.clear();
        return false;
    }
    // Only the pointer is kept, so the settings must outlive the Export call.
    settings_ = settings ? settings : GetFbxManager()->GetIOSettings();
    return true;
}

bool FbxExporter::SetFileExportVersion(const char* version, FbxSceneRenamer::ERenamingMode) {
    return version && std::string_view(version) == FBX_2012_00_COMPATIBLE;
}

bool FbxExporter::Export(FbxDocument* document, bool) {
    status_.Clear();
    if (!file_) {
        status_.SetCode(FbxStatus::eFailure, "The exporter is not initialised.");
        return false;
    }
    auto* scene = dynamic_cast<FbxScene*>(document);
    if (!scene) {
        status_.SetCode(FbxStatus::eInvalidParameter, "Only scenes can be exported.");
        CloseFile();
        return false;
    }
    std::string error;
    bool written = true;
    std::FILE* file = file_;
    const bool laidOut = WriteFbxScene(
        *scene, settings_, options_,
        [file, &written](const unsigned char* data, std::size_t size) {
            written = std::fwrite(data, 1, size, file) == size;
            return written;
        },
        [file](std::size_t at, const unsigned char* data, std::size_t size) {
            // Patches come after the last byte: the stream goes back for them and returns to its end.
            if (std::fflush(file) != 0) return false;
            const long end = std::ftell(file);
            if (end < 0 || std::fseek(file, static_cast<long>(at), SEEK_SET) != 0) return false;
            const bool patched = std::fwrite(data, 1, size, file) == size;
            // The seek comes first in the condition so that the stream returns to its end even
            // after a failed patch write.
            return std::fseek(file, end, SEEK_SET) == 0 && patched;
        },
        error);
    // With written still true the sink took its bytes, so error holds the reason. A failed fwrite
    // falls through to the file error below instead.
    if (!laidOut && written) {
        status_.SetCode(FbxStatus::eFailure, error);
        CloseFile();
        return false;
    }
    // fclose flushes the last buffered bytes, so a full disk may show only here; the rename has to
    // wait for its result. file_ is cleared even on failure, or the destructor would close it
    // twice.
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    std::error_code renameError;
    if (written && closed) std::filesystem::rename(partName_, fileName_, renameError);
    if (!written || !closed || renameError) {
        status_.SetCode(FbxStatus::eInvalidFile, "Cannot write the file \"" + fileName_ + "\".");
        std::remove(partName_.c_str());
        fileName_.clear();
        partName_.clear();
        return false;
    }
    fileName_.clear();
    partName_.clear();
    return true;
}

// Abandons a pending export. After a finished one file_ is null, so the destructor leaves the
// exported file alone.
void FbxExporter::CloseFile() {
    if (!file_) return;
    std::fclose(file_);
    file_ = nullptr;
    std::remove(partName_.c_str());
    fileName_.clear();
    partName_.clear();
}

void FbxExporter::Destroy() { GetFbxManager()->DestroyObject(this); }

}  // namespace tarvox::fbx
