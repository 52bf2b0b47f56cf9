// The working state of one conversion of an actor into an FBX scene. It owns the FBX manager,
// and through it the scene and every object made for the conversion, and carries what the
// skeleton and the meshes share.
#pragma once

#include <cstdint>
#include <vector>

#include "fbx/fbx.h"
#include "foundation/string_buffer.h"

namespace tarvox {

struct ConvertState {
    fbx::FbxManager* manager = nullptr;  // owned; destroying it destroys every object below
    fbx::FbxScene* scene = nullptr;
    // The rig part, filled by InitRigState.
    std::vector<fbx::FbxNode*> boneNodes;  // one per scene bone, in the skeleton's bone order
    fbx::FbxNode* rootNode = nullptr;      // parent of the bone roots and of every mesh node
    TStringBufferA<48> name;               // the actor's base name
    // Per scene mesh, in order: its material, which the textures connect to once written.
    std::vector<fbx::FbxSurfacePhong*> materials;

    ConvertState() = default;
    ~ConvertState();
    ConvertState(const ConvertState&) = delete;
    ConvertState& operator=(const ConvertState&) = delete;
};

// Creates the manager and the scene "Tarvox" with its document info and metre units, and
// takes the actor's base name from its entry name. False when the manager or the scene cannot
// be created; the state is then destroyed by its owner as usual.
bool InitConvertState(ConvertState& state, const char* actorName);

// Destroys the manager with everything it made and empties the state. Safe to call again.
void DestroyConvertState(ConvertState& state);

}  // namespace tarvox
