/*
 * Walks the meshes alongside the materials AddMeshToScene recorded for them and makes one texture
 * object per usable texture entry, so an image used by two entries gets two objects.
 */
#include "fbx_export/fbx_textures.h"

#include <cstdio>

#include "scene/file_base_name.h"

namespace tarvox {

const char* FbxTextureProperty(TextureRole role) {
    switch (role) {
        case TextureRole::kDiffuse:
            return "DiffuseColor";
        case TextureRole::kNormal:
            return "NormalMap";
        case TextureRole::kSpecular:
            return "SpecularColor";
        case TextureRole::kEmissive:
            return "EmissiveColor";
        case TextureRole::kOther:
            break;
    }
    return nullptr;
}

bool AddFbxTextures(ConvertState& state, const ActorScene& scene, const std::string& folder,
                    const std::string& relativeFolder) {
    // Meshes and materials pair up by index, which holds because AddMeshToScene appends an entry
    // even when the material could not be created; the second bound covers meshes that have no
    // entry.
    for (std::size_t m = 0; m < scene.meshes.size() && m < state.materials.size(); ++m) {
        fbx::FbxSurfacePhong* material = state.materials[m];
        if (material == nullptr) continue;
        for (const SceneTexture& texture : scene.meshes[m].material.textures) {
            // An index outside the image list, negative included, leaves no picture to refer to,
            // so the entry is skipped.
            if (texture.image < 0 || static_cast<std::size_t>(texture.image) >= scene.images.size()) continue;
            const SceneImage& image = scene.images[static_cast<std::size_t>(texture.image)];
            if (image.failed || image.fileName.empty()) continue;
            fbx::FbxFileTexture* object =
                fbx::FbxFileTexture::Create(state.manager, FileBaseName(image.fileName.c_str()).c_str());
            if (object == nullptr) return false;
            const std::string absolute = folder + "/" + image.fileName;
            const std::string relative = relativeFolder + "/" + image.fileName;
            object->SetFileName(absolute.c_str(), relative.c_str());
            char uvSet[32];
            // Has to match the names AddUvSets gives the layers, which count from 1: uvSet 0
            // refers to "UVChannel_1".
            std::snprintf(uvSet, sizeof uvSet, "UVChannel_%u", texture.uvSet + 1);
            object->SetUVSet(uvSet);
            if (!state.scene->AddTexture(object)) return false;
            if (const char* property = FbxTextureProperty(texture.role)) material->ConnectTexture(property, object);
        }
    }
    return true;
}

}  // namespace tarvox
