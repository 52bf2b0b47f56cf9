/*
 * Sets up the manager, scene, document info and units of one conversion and releases them through
 * DestroyConvertState, which the destructor also runs, so a failing InitConvertState can return
 * without cleaning up.
 */
#include "fbx_export/convert_state.h"

#include "scene/file_base_name.h"

namespace tarvox {

ConvertState::~ConvertState() { DestroyConvertState(*this); }

bool InitConvertState(ConvertState& state, const char* actorName) {
    state.manager = fbx::FbxManager::Create();
    if (state.manager == nullptr) return false;
    state.scene = fbx::FbxScene::Create(state.manager, "Tarvox");
    if (state.scene == nullptr) return false;

    fbx::FbxIOSettings* settings = fbx::FbxIOSettings::Create(state.manager, "IOSRoot");
    state.manager->SetIOSettings(settings);

    fbx::FbxDocumentInfo* info = fbx::FbxDocumentInfo::Create(state.manager, "SceneInfo");
    // Document info is optional: without it the scene is still set up and the call succeeds.
    if (info != nullptr) {
        info->mTitle = "Tarvox export";
        info->mSubject = "Model exported by Tarvox";
        info->mAuthor = "Tarvox.exe";
        info->mRevision = "1.0";
        info->mKeywords = "";
        info->mComment = "";
        state.scene->SetDocumentInfo(info);
    }

    // The metre: 100 centimetres.
    const fbx::FbxSystemUnit metre(100.0, 1.0);
    state.scene->GetGlobalSettings().SetSystemUnit(metre);
    state.scene->GetGlobalSettings().SetOriginalSystemUnit(metre);

    state.name.Assign(FileBaseName(actorName).c_str());
    return true;
}

void DestroyConvertState(ConvertState& state) {
    if (state.manager != nullptr) state.manager->Destroy();
    // The scene, nodes and materials went with the manager, so their pointers must go too; the
    // null manager keeps a second call from destroying it again.
    state.manager = nullptr;
    state.scene = nullptr;
    state.rootNode = nullptr;
    // Swapping with an empty vector gives the memory back, which clear() need not do.
    std::vector<fbx::FbxNode*>().swap(state.boneNodes);
    std::vector<fbx::FbxSurfacePhong*>().swap(state.materials);
    state.name.Clear(true);
}

}  // namespace tarvox
