// Building the actor scene from an actor's descriptor, model and palette.
#pragma once

#include <cstdint>
#include <functional>

#include "descriptors/descriptors.h"
#include "formats/formats.h"
#include "gamedata/rig_catalog.h"
#include "scene/actor_scene.h"

namespace tarvox {

// Picks a skeleton for a model that borrows one (the rig selection). Returns false to end the
// conversion without writing anything; otherwise true with `chosen` the skeleton, or null for
// none (the conversion then goes on without a skeleton).
using RigSelector = std::function<bool(const Model& model, const RigSkeleton*& chosen)>;

enum class SceneBuildStatus {
    kBuilt,
    kRigStopped,  // the selector ended the conversion
    kRigFailed,   // memory ran out, or two rig bones claim the same model bone
    kMeshFailed,  // mesh `failedMesh` has no material, definition or layout, or does not decode
};

struct SceneBuildResult {
    SceneBuildStatus status = SceneBuildStatus::kBuilt;
    std::uint32_t failedMesh = 0;
};

// Fills the scene's names from the actor's entry name, and the skeleton: the one the
// descriptor's animation network and set name in the catalog, or for a borrowing actor the
// selector's pick, none for a model without bones. Writes "name -> HASH" for each rig bone to
// the debugger output, as the bone map is made.
SceneBuildResult BuildSceneSkeleton(ActorScene& scene, const char* actorName, const ActorRuntime& descriptor,
                                    const Model& model, const RigCatalog& rigs, const RigSelector& selectRig);

// Decodes every mesh of the model with the layout its palette material chooses, maps its
// influences to rig bones and collects its material's texture parameters. Each mesh's raw
// streams are released once decoded, so that the model and the scene never hold a mesh twice.
// Textures are only named here (SceneTexture::image stays -1); AddSceneImages lists them.
SceneBuildResult BuildSceneMeshes(ActorScene& scene, Model& model, const MaterialPalette& palette,
                                  const MaterialLibrary& library);

// Both steps in order.
SceneBuildResult BuildActorScene(ActorScene& scene, const char* actorName, const ActorRuntime& descriptor, Model& model,
                                 const MaterialPalette& palette, const MaterialLibrary& library, const RigCatalog& rigs,
                                 const RigSelector& selectRig);

// Gives every texture of the scene's materials its picture in scene.images: one image per
// distinct entry name (compared without regard to ASCII case), its fileName still empty and its
// pixels not yet read.
void AddSceneImages(ActorScene& scene);

}  // namespace tarvox
