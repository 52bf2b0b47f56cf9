// The mesh part of the actor scene: each model mesh decoded with its material's layout, its
// influences on rig bones, and the textures its material names.
#include <cstdio>
#include <new>

#include "foundation/parallel_runs.h"
#include "gamedata/ascii_case.h"
#include "scene/input_layout_choice.h"
#include "scene/material_textures.h"
#include "scene/scene_build.h"

namespace tarvox {

namespace {

constexpr std::uint32_t kUvChannelCount = 8;

// False either when the definition offers no layout or when the decoder refuses the mesh; the
// caller reports both as the same mesh failure.
bool DecodeMesh(ExportMesh& exportMesh, const MaterialDefinition& definition, const ModelMesh& mesh,
                const Model& model) {
    const InputLayout* layout = ChooseInputLayout(definition);
    if (layout == nullptr) return false;
    return BuildExportMesh(exportMesh, model, mesh, layout, definition.properties);
}

// Once decoded, a mesh's raw streams and indices are not read again.
void ReleaseMeshData(ModelMesh& mesh) {
    for (VertexStream& stream : mesh.streams) stream.data.Release();
    mesh.indices.Release();
}

// Influences name model bones; the scene's name rig bones.
void MapInfluences(ExportMesh& mesh, const ActorScene& scene, std::size_t modelBones) {
    if ((mesh.flags & kExportInfluences) == 0) return;
    BoneInfluence* influences = mesh.influences.Data();
    // Each run writes only the influences in its own index range and merely reads the scene, so
    // the runs need no locking.
    ParallelFill(mesh.influences.Count(), 1u << 16, [&](std::uint32_t first, std::uint32_t end) {
        for (std::uint32_t i = first; i < end; ++i) {
            BoneInfluence& influence = influences[i];
            std::int32_t rig = -1;
            const std::int32_t b = influence.bone;
            // With modelToRig[5] equal to 2, an influence on model bone 5 moves to rig bone 2. A
            // zero weight, an index out of range or an unmapped bone leaves rig at -1, and the
            // weight is then cleared too, so bone -1 never keeps a weight.
            if (influence.weight > 0.0f && b >= 0 && static_cast<std::size_t>(b) < modelBones) {
                const std::int32_t r = scene.modelToRig[static_cast<std::size_t>(b)];
                if (r >= 0 && static_cast<std::size_t>(r) < scene.bones.size()) rig = r;
            }
            influence.bone = rig;
            if (rig < 0) influence.weight = 0.0f;
        }
    });
}

// The lowest UV channel the mesh has; 0 also stands for a mesh with no UV set at all.
std::uint32_t FirstUvChannel(const ExportMesh& mesh) {
    for (std::uint32_t k = 0; k < kUvChannelCount; ++k)
        if (mesh.flags & ExportUvFlag(k)) return k;
    return 0;
}

// Builds the mesh in a local and appends it as the last step, so a failure leaves no half-filled
// mesh in the scene.
bool AddMesh(ActorScene& scene, Model& model, const PaletteMaterial& material, const MaterialLibrary& library,
             std::uint32_t index) {
    const MaterialDefinition* definition = FindPaletteDefinition(library, material);
    if (definition == nullptr) return false;
    SceneMesh mesh;
    if (!DecodeMesh(mesh.geometry, *definition, model.meshes[index], model)) return false;
    // Only after a successful decode, which reads these streams. The model's mesh cannot be
    // decoded a second time after this.
    ReleaseMeshData(model.meshes[index]);

    // Without a skeleton modelToRig is empty, so the limit is 0 and MapInfluences clears every
    // influence instead of indexing an empty map.
    const std::size_t modelBones =
        model.bones.size() < scene.modelToRig.size() ? model.bones.size() : scene.modelToRig.size();
    MapInfluences(mesh.geometry, scene, modelBones);
    char name[32];
    std::snprintf(name, sizeof name, "Mesh_%u", index);
    mesh.index = index;
    mesh.name = name;
    mesh.material.name = name;
    mesh.material.definitionName = definition->name.Text();
    mesh.material.textures = MaterialTextures(material);
    const std::uint32_t uvSet = FirstUvChannel(mesh.geometry);
    for (SceneTexture& texture : mesh.material.textures) texture.uvSet = uvSet;
    scene.meshes.push_back(std::move(mesh));
    return true;
}

}  // namespace

SceneBuildResult BuildSceneMeshes(ActorScene& scene, Model& model, const MaterialPalette& palette,
                                  const MaterialLibrary& library) {
    SceneBuildResult result;
    try {
        scene.meshes.reserve(model.meshes.size());
        for (std::uint32_t i = 0; i < model.meshes.size(); ++i) {
            const PaletteMaterial* material = PaletteMaterialAt(palette, i);
            if (material != nullptr && AddMesh(scene, model, *material, library, i)) continue;
            // Stops at the first mesh that fails; the meshes added before it stay in the scene.
            result.status = SceneBuildStatus::kMeshFailed;
            result.failedMesh = i;
            return result;
        }
    } catch (const std::bad_alloc&) {
        result.status = SceneBuildStatus::kMeshFailed;
        // Meshes are appended in order, so for a scene that began without meshes the count is the
        // index of the one in progress: with three added, mesh 3 failed. A failed reserve reports
        // mesh 0.
        result.failedMesh = static_cast<std::uint32_t>(scene.meshes.size());
    }
    return result;
}

void AddSceneImages(ActorScene& scene) {
    for (SceneMesh& mesh : scene.meshes) {
        for (SceneTexture& texture : mesh.material.textures) {
            texture.image = -1;
            // Searches the images listed so far, so "Body.dds" and "body.DDS" in two materials
            // share one picture. Running this again finds the existing images rather than adding
            // duplicates.
            for (std::size_t i = 0; i < scene.images.size() && texture.image < 0; ++i)
                if (EqualNoAsciiCase(scene.images[i].entryName.c_str(), texture.entryName.c_str()))
                    texture.image = static_cast<std::int32_t>(i);
            if (texture.image >= 0) continue;
            SceneImage image;
            image.entryName = texture.entryName;
            // The size before the append is the new image's index.
            texture.image = static_cast<std::int32_t>(scene.images.size());
            scene.images.push_back(std::move(image));
        }
    }
}

}  // namespace tarvox
