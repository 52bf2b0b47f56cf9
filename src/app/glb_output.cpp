/*
 * Turns a finished actor scene into one .glb file and reports what the file leaves out.
 * WriteGlbOutput first logs the failed pictures, then the usable textures the format has no place
 * for, and only then runs the writer. The writer's notes are logged on success, while its error
 * goes back to the caller.
 */
#include "app/glb_output.h"

#include "app/log.h"
#include "gltf/glb_export.h"

namespace tarvox {

namespace {

std::size_t LogMissingPictures(const ActorScene& scene, const std::string& actorName) {
    std::size_t missing = 0;
    for (const SceneImage& image : scene.images) {
        if (!image.failed) continue;
        Log("Texture \"%s\" of \"%s\" cannot be read: %s; its material stays untextured.", image.entryName.c_str(),
            actorName.c_str(), image.problem.c_str());
        ++missing;
    }
    return missing;
}

// The file carries the base colour and the normal map; other textures have no place in it.
void LogUnplacedTextures(const ActorScene& scene, const std::string& actorName) {
    for (const SceneMesh& mesh : scene.meshes) {
        for (const SceneTexture& texture : mesh.material.textures) {
            if (texture.role == TextureRole::kDiffuse || texture.role == TextureRole::kNormal || texture.image < 0)
                continue;
            // A failed picture already has its line from LogMissingPictures; without this test it
            // would get a second one. The index test above must come first, since a negative index
            // would become a huge one here.
            if (scene.images[static_cast<std::size_t>(texture.image)].failed) continue;
            Log("Texture \"%s\" (parameter %s) of \"%s\" is not written: the glTF file carries only the base colour "
                "and the normal map.",
                texture.entryName.c_str(), texture.parameterName.c_str(), actorName.c_str());
        }
    }
}

}  // namespace

bool WriteGlbOutput(ActorScene& scene, const std::string& fileName, const std::string& actorName,
                    std::size_t& texturesMissing, std::string& problem) {
    // Set before the write, so the caller has the count even when the write fails.
    texturesMissing = LogMissingPictures(scene, actorName);
    LogUnplacedTextures(scene, actorName);
    GlbExportReport report;
    if (!WriteActorGlb(scene, fileName, report)) {
        problem = report.error;
        return false;
    }
    for (const std::string& note : report.notes) Log("%s (%s)", note.c_str(), actorName.c_str());
    return true;
}

}  // namespace tarvox
