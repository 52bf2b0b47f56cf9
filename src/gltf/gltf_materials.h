// The meshes' materials: the base colour texture, the normal map, and the PNG pictures they use,
// embedded in the binary chunk once each however many materials share them.
#pragma once

#include <cstdint>
#include <vector>

#include "gltf/gltf_document.h"
#include "scene/actor_scene.h"

namespace tarvox::gltf {

class MaterialWriter {
  public:
    explicit MaterialWriter(const ActorScene& scene) : scene_(scene), textureOfImage_(scene.images.size(), -1) {}

    // The UV channel the mesh's normal map uses when the material has one whose picture is
    // ready and the mesh can carry it (normals and that channel), else -1.
    std::int32_t NormalMapChannel(const SceneMesh& mesh) const;

    // Adds the mesh's material and returns its index: the material's name, metallic 0, roughness
    // 1, the base colour texture where the diffuse picture is ready (else the FBX material's
    // yellow), and the normal map where NormalMapChannel gives one.
    std::size_t Add(GltfDocument& doc, const SceneMesh& mesh);

  private:
    // The picture of a texture when it was prepared and encoded, else null.
    const SceneImage* ReadyImage(const SceneTexture* texture) const;
    // The glTF texture of the scene image, made with its image and buffer view on first use.
    std::size_t TextureOf(GltfDocument& doc, std::int32_t image);

    const ActorScene& scene_;
    std::vector<std::int64_t> textureOfImage_;
    std::int64_t sampler_ = -1;
};

}  // namespace tarvox::gltf
