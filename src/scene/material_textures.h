// The textures a palette material names: the rule that resolves a parameter to a palette
// texture, and what each texture parameter does by its name. The preview and every output share
// it.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/formats.h"
#include "scene/actor_scene.h"

namespace tarvox {

// The texture name the material's parameter of that name resolves to: the first parameter
// whose name hash matches decides; null when it is no texture parameter, holds hash 0, or names
// no texture of the palette.
const char* FindTextureName(const PaletteMaterial& material, const char* parameterName);

// The diffuse texture's name: "baseDiffuse", else "BaseDiffuse"; null for none.
const char* FindDiffuseTextureName(const PaletteMaterial& material);

// The name of a texture parameter hash when it is one the system knows, else null.
const char* KnownTextureParameterName(std::uint32_t parameterHash);

// What a parameter of that name does: see TextureRole.
TextureRole TextureRoleOf(const char* parameterName);

// Every texture parameter of the material that resolves to a palette texture, in parameter
// order, with its name, role and entry name. The diffuse role goes to "baseDiffuse" when the
// material has it, else to "BaseDiffuse"; any further diffuse-like parameter counts as other.
std::vector<SceneTexture> MaterialTextures(const PaletteMaterial& material);

}  // namespace tarvox
