/*
 * Drives one conversion by passing calls on to the FBX functions, all of them working on the
 * ConvertState held in built_. Begin has to come first, as it creates the manager, the scene and
 * the rig; AddMeshes then fills the scene and the material list that AddTextures reads. WriteFile
 * and WriteBytes write what the scene holds at that point and share WriteOptionsOf to translate
 * the caller's options.
 */
#include "fbx_export/actor_fbx.h"

#include "fbx_export/convert_state.h"
#include "fbx_export/fbx_file_export.h"
#include "fbx_export/fbx_textures.h"
#include "fbx_export/mesh_export.h"
#include "fbx_export/rig_state.h"

namespace tarvox {

struct ActorFbx::Built {
    ConvertState state;
};

namespace {

fbx::FbxWriteOptions WriteOptionsOf(const FbxFileOptions& options) {
    fbx::FbxWriteOptions out;
    out.creationTime = fbx::FbxDateTime{options.year,   options.month,  options.day,        options.hour,
                                        options.minute, options.second, options.millisecond};
    out.compressionLevel = options.compressionLevel;
    out.threads = options.threads;
    out.idleLanesHelp = options.idleLanesHelp;
    return out;
}

}  // namespace

ActorFbx::ActorFbx() : built_(std::make_unique<Built>()) {}

// Defaulted here rather than in the header because unique_ptr can delete Built only where its
// definition is complete.
ActorFbx::~ActorFbx() = default;

// After a failure the partly filled state stays in built_ and is released with this object.
ActorFbx::BeginFailure ActorFbx::Begin(const ActorScene& scene) {
    if (!InitConvertState(built_->state, scene.actorName.c_str())) return BeginFailure::kState;
    if (!InitRigState(built_->state, scene)) return BeginFailure::kRig;
    return BeginFailure::kNone;
}

bool ActorFbx::AddMeshes(ActorScene& scene) {
    for (SceneMesh& mesh : scene.meshes)
        if (!AddMeshToScene(built_->state, mesh, scene)) return false;
    return true;
}

bool ActorFbx::AddTextures(const ActorScene& scene, const std::string& folder, const std::string& relativeFolder) {
    return AddFbxTextures(built_->state, scene, folder, relativeFolder);
}

bool ActorFbx::WriteFile(const std::string& fileName, const FbxFileOptions* options, std::string* problem) {
    // The null is passed on, so the exporter keeps its own defaults.
    if (options == nullptr) return WriteFbxFile(built_->state.manager, built_->state.scene, fileName, nullptr, problem);
    const fbx::FbxWriteOptions writeOptions = WriteOptionsOf(*options);
    return WriteFbxFile(built_->state.manager, built_->state.scene, fileName, &writeOptions, problem);
}

bool ActorFbx::WriteBytes(const FbxFileOptions* options, std::vector<unsigned char>& bytes, std::string& error) {
    if (options == nullptr) return WriteFbxBytes(built_->state.manager, built_->state.scene, nullptr, bytes, error);
    const fbx::FbxWriteOptions writeOptions = WriteOptionsOf(*options);
    return WriteFbxBytes(built_->state.manager, built_->state.scene, &writeOptions, bytes, error);
}

}  // namespace tarvox
