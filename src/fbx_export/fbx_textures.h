// The scene's textures in the FBX file: a Texture object with its Video per texture parameter
// whose picture was written, connected to the mesh's Phong material by the parameter's role.
#pragma once

#include <string>

#include "fbx_export/convert_state.h"
#include "scene/actor_scene.h"

namespace tarvox {

// The material property a texture of that role connects to: "DiffuseColor", "NormalMap",
// "SpecularColor", "EmissiveColor"; null for a texture that connects to none.
const char* FbxTextureProperty(TextureRole role);

// Adds the textures of every mesh's material whose image has a file name. `folder` is the
// absolute path of the folder the pictures were written to; `relativeFolder` the same folder
// relative to the FBX file's ("textures"). Every texture is listed in the scene; those of the
// other role are connected to nothing. False when memory runs out.
bool AddFbxTextures(ConvertState& state, const ActorScene& scene, const std::string& folder,
                    const std::string& relativeFolder);

}  // namespace tarvox
