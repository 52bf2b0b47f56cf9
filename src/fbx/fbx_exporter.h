// The exporter: writes a scene as a binary FBX file (version 7200, "FBX201200").
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "fbx/fbx_object.h"
#include "fbx/fbx_scene.h"
#include "fbx/fbx_write_options.h"

namespace tarvox::fbx {

class FbxStatus {
  public:
    enum EStatusCode { eSuccess = 0, eFailure, eInsufficientMemory, eInvalidParameter, eInvalidFile };
    EStatusCode GetCode() const { return code_; }
    const char* GetErrorString() const { return message_.c_str(); }
    void SetCode(EStatusCode code, const std::string& message) {
        code_ = code;
        message_ = message;
    }
    void Clear() { SetCode(eSuccess, ""); }
    bool Error() const { return code_ != eSuccess; }

  private:
    EStatusCode code_ = eSuccess;
    std::string message_;
};

class FbxSceneRenamer {
  public:
    enum ERenamingMode { eNone = 0 };
};

// The file format version this layer writes.
inline constexpr const char* FBX_2012_00_COMPATIBLE = "FBX201200";

class FbxExporter : public FbxObject {
  public:
    static FbxExporter* Create(FbxManager* manager, const char* name);
    static FbxExporter* Create(FbxObject* container, const char* name);

    // Prepares writing the file; fileName is a path of the operating system.
    // format -1 or the native writer format; settings may be null (then the
    // manager's, else the defaults). False with the reason in GetStatus when
    // the file cannot be created or an argument is wrong.
    bool Initialize(const char* fileName, int fileFormat = -1, FbxIOSettings* settings = nullptr);
    // Only "FBX201200" is known; anything else is refused and leaves it.
    bool SetFileExportVersion(const char* version, FbxSceneRenamer::ERenamingMode mode = FbxSceneRenamer::eNone);
    // Writes the whole file. It replaces an existing file only once complete;
    // on failure nothing changes on disk.
    bool Export(FbxDocument* document, bool nonBlocking = false);
    // Releases the exporter (dropping an unfinished file); the pointer is invalid afterwards.
    void Destroy();

    FbxStatus& GetStatus() { return status_; }
    // Time stamp and compression of the files written; the time defaults to now.
    void SetWriteOptions(const FbxWriteOptions& options) { options_ = options; }
    const FbxWriteOptions& GetWriteOptions() const { return options_; }

    ~FbxExporter() override;

  private:
    friend class FbxManager;
    using FbxObject::FbxObject;
    void CloseFile();

    FbxStatus status_;
    FbxWriteOptions options_;
    FbxIOSettings* settings_ = nullptr;
    std::string fileName_;
    std::string partName_;
    std::FILE* file_ = nullptr;
};

// Serialises the scene as a binary FBX file into out. settings may be null
// (all options at their defaults). False with the reason in error.
bool WriteFbxScene(const FbxScene& scene, const FbxIOSettings* settings, const FbxWriteOptions& options,
                   std::vector<unsigned char>& out, std::string& error);
// The same, handing the bytes to sink in order as they are laid out.
bool WriteFbxScene(const FbxScene& scene, const FbxIOSettings* settings, const FbxWriteOptions& options,
                   const std::function<bool(const unsigned char* data, std::size_t size)>& sink, std::string& error);
// The same with a sink that can replace bytes it took (at, data, size): the file is then laid out
// while its arrays compress.
bool WriteFbxScene(const FbxScene& scene, const FbxIOSettings* settings, const FbxWriteOptions& options,
                   const std::function<bool(const unsigned char* data, std::size_t size)>& sink,
                   const std::function<bool(std::size_t at, const unsigned char* data, std::size_t size)>& patch,
                   std::string& error);

}  // namespace tarvox::fbx
