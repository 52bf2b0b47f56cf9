#include "app/convert_command.h"

#include <filesystem>
#include <system_error>

#include "app/glb_output.h"
#include "app/log.h"
#include "app/output_format.h"
#include "foundation/byte_buffer.h"
#include "scene/file_base_name.h"
#include "scene/scene_build.h"
#include "scene/scene_images.h"

namespace tarvox {

namespace {

constexpr std::uint32_t kGranule = 8192;

// What one conversion holds; it is all released when the command ends, however it ends. The
// image work is declared last so that it ends first: its threads write into the scene.
struct ConvertWork {
    ByteBuffer descriptorBytes{kGranule};
    ByteBuffer modelBytes{kGranule};
    ByteBuffer paletteBytes{kGranule};
    ActorRuntime descriptor;
    Model model;
    MaterialPalette embeddedPalette;
    MaterialPalette separatePalette;
    ActorScene scene;
    ActorFbx fbx;
    SceneImageWork images;

    ~ConvertWork() {
        images.Wait();
        DestroyModel(model);
    }
};

// The separate palette when the descriptor names one, else the model's own; null after logging
// when the named palette cannot be read.
const MaterialPalette* ChoosePalette(const ConvertSources& sources, ConvertWork& work) {
    const char* paletteName = work.descriptor.paletteName.Text();
    if (work.descriptor.paletteName.Empty()) return &work.embeddedPalette;
    if (!sources.store->ReadEntry(paletteName, work.paletteBytes)) {
        Log("Error reading \"%s\".", paletteName);
        return nullptr;
    }
    ByteCursor reader(work.paletteBytes, 0);
    if (!ReadPalette(work.separatePalette, reader)) {
        Log("Error parsing \"%s\".", paletteName);
        return nullptr;
    }
    work.paletteBytes.Release();
    return &work.separatePalette;
}

bool ReadActor(const ConvertSources& sources, const ActorLine& actor, ConvertWork& work) {
    const char* actorName = actor.name.c_str();
    if (!AssetStore::ReadPackEntry(actor.entry, work.descriptorBytes)) {
        Log("Error reading \"%s\".", actorName);
        return false;
    }
    if (!ParseActorRuntime(work.descriptor, work.descriptorBytes)) {
        Log("Error parsing \"%s\".", actorName);
        return false;
    }
    work.descriptorBytes.Release();

    const char* modelName = work.descriptor.fileName.Text();
    if (!sources.store->ReadEntry(modelName, work.modelBytes)) {
        Log("Error reading \"%s\".", modelName);
        return false;
    }
    if (!ReadModel(work.model, work.modelBytes, work.embeddedPalette)) {
        Log("Error parsing \"%s\".", modelName);
        return false;
    }
    // The model keeps its own copies of the streams; the file's bytes are done with.
    work.modelBytes.Release();
    return true;
}

// The FBX scene's frame: the manager, the root and the bones. It takes nothing from the actor
// scene, so it is made before the file is chosen whatever the format.
bool BuildFbxFrame(ConvertWork& work) {
    switch (work.fbx.Begin(work.scene)) {
        case ActorFbx::BeginFailure::kState:
            Log("Failed to initialize convert state.\n");
            return false;
        case ActorFbx::BeginFailure::kRig:
            Log("Failed to initialize rig state.\n");
            return false;
        case ActorFbx::BeginFailure::kNone:
            break;
    }
    return true;
}

bool AddFbxMeshes(ConvertWork& work) {
    if (work.fbx.AddMeshes(work.scene)) return true;
    Log("Failed to convert mesh.\n");
    return false;
}

// Writes every prepared picture into the folder and names it in the scene; logs each texture
// that cannot be had and each that connects to no material property. Returns how many are
// missing.
std::size_t PlaceTextures(ActorScene& scene, TextureFolder& folder, const std::string& actorName) {
    std::size_t missing = 0;
    for (SceneImage& image : scene.images) {
        const char* entry = image.entryName.c_str();
        if (image.failed) {
            Log("Texture \"%s\" of \"%s\" cannot be read: %s; its material stays untextured.", entry, actorName.c_str(),
                image.problem.c_str());
            ++missing;
            continue;
        }
        std::vector<std::string> notes;
        std::string why;
        const bool placed = folder.Place(FileBaseName(entry), image.png, image.fileName, notes, why);
        for (const std::string& note : notes)
            Log("%s; texture \"%s\" of \"%s\" goes to %s instead.", note.c_str(), entry, actorName.c_str(),
                placed ? image.fileName.c_str() : "no file");
        if (!placed) {
            Log("Texture \"%s\" of \"%s\" cannot be written: %s; its material stays untextured.", entry,
                actorName.c_str(), why.c_str());
            image.fileName.clear();
            ++missing;
        }
        // The file holds the picture now; the bytes are not needed again.
        std::vector<std::uint8_t>().swap(image.png);
    }
    for (const SceneMesh& mesh : scene.meshes) {
        for (const SceneTexture& texture : mesh.material.textures) {
            if (texture.role != TextureRole::kOther || texture.image < 0) continue;
            const SceneImage& image = scene.images[static_cast<std::size_t>(texture.image)];
            if (image.fileName.empty()) continue;
            Log("Texture \"%s\" (parameter %s) of \"%s\" is written as %s and connected to no material property.",
                texture.entryName.c_str(), texture.parameterName.c_str(), actorName.c_str(), image.fileName.c_str());
        }
    }
    return missing;
}

std::string AbsoluteFolder(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute.lexically_normal().string();
}

}  // namespace

ConvertOutcome ConvertCommand(const ConvertSources& sources, const ActorLine* selected, const ConvertChoices& choices,
                              std::string* writeProblem) {
    if (!sources.gameDataReady || sources.store == nullptr || sources.materials == nullptr || sources.rigs == nullptr)
        return ConvertOutcome::kIgnored;
    if (selected == nullptr || selected->entry == nullptr || selected->name.empty()) return ConvertOutcome::kIgnored;
    if (choices.texturesMissing != nullptr) *choices.texturesMissing = 0;

    ConvertWork work;
    if (!ReadActor(sources, *selected, work)) return ConvertOutcome::kFailed;
    const MaterialPalette* palette = ChoosePalette(sources, work);
    if (palette == nullptr) return ConvertOutcome::kFailed;

    bool stopped = false;
    const RigSelector selectRig = [&](const Model& model, const RigSkeleton*& chosen) {
        stopped = !SelectRig(model, *sources.rigs, choices.chooseRig, chosen);
        return !stopped;
    };
    const SceneBuildResult skeleton =
        BuildSceneSkeleton(work.scene, selected->name.c_str(), work.descriptor, work.model, *sources.rigs, selectRig);
    if (skeleton.status == SceneBuildStatus::kRigStopped) return ConvertOutcome::kStopped;
    if (skeleton.status != SceneBuildStatus::kBuilt) {
        Log("Failed to initialize rig state.\n");
        return ConvertOutcome::kFailed;
    }
    if (BuildSceneMeshes(work.scene, work.model, *palette, *sources.materials).status != SceneBuildStatus::kBuilt) {
        Log("Failed to convert mesh.\n");
        return ConvertOutcome::kFailed;
    }
    // The scene holds everything the file needs; the model's streams can go before writing.
    DestroyModel(work.model);

    // Laid out into bytes, the model has nothing beside it: no textures.
    const bool textures = choices.exportTextures && choices.fileBytes == nullptr;
    if (textures) {
        AddSceneImages(work.scene);
        work.images.Start(work.scene, *sources.store);
    }
    if (!BuildFbxFrame(work)) return ConvertOutcome::kFailed;
    if (choices.fileBytes != nullptr) {
        if (!AddFbxMeshes(work)) return ConvertOutcome::kFailed;
        std::string error;
        if (work.fbx.WriteBytes(choices.writeOptions, *choices.fileBytes, error)) return ConvertOutcome::kWritten;
        Log("Failed to write the model: %s", error.c_str());
        return ConvertOutcome::kWriteFailed;
    }

    // The writer follows the chosen file (the save dialog offers both formats); each takes the
    // scene's meshes as it goes, so only the chosen one gets them.
    std::string fileName;
    if (!choices.chooseFileName || !choices.chooseFileName(fileName)) return ConvertOutcome::kCancelled;
    if (OutputFormatOfFile(fileName, choices.format) == OutputFormat::kGlb) {
        if (textures) work.images.Wait();
        std::size_t missing = 0;
        std::string problem;
        const bool written = WriteGlbOutput(work.scene, fileName, selected->name, missing, problem);
        if (choices.texturesMissing != nullptr) *choices.texturesMissing = missing;
        if (!written && writeProblem != nullptr) *writeProblem = problem;
        return written ? ConvertOutcome::kWritten : ConvertOutcome::kWriteFailed;
    }
    if (!AddFbxMeshes(work)) return ConvertOutcome::kFailed;
    // Without the model file's folder the model's own write fails and says why; nothing goes
    // beside it.
    const std::filesystem::path modelFolder = std::filesystem::path(fileName).parent_path();
    std::error_code ec;
    if (textures && std::filesystem::is_directory(modelFolder.empty() ? "." : modelFolder, ec)) {
        work.images.Wait();
        const std::string beside = (modelFolder / "textures").string();
        TextureFolder ownFolder(beside, choices.replaceTextures);
        TextureFolder& folder = choices.textureFolder != nullptr ? *choices.textureFolder : ownFolder;
        const std::size_t missing = PlaceTextures(work.scene, folder, selected->name);
        if (choices.texturesMissing != nullptr) *choices.texturesMissing = missing;
        if (!work.fbx.AddTextures(work.scene, AbsoluteFolder(folder.Path()), "textures")) {
            Log("Failed to add the textures.\n");
            return ConvertOutcome::kFailed;
        }
    }
    const bool exported = work.fbx.WriteFile(fileName, choices.writeOptions, writeProblem);
    return exported ? ConvertOutcome::kWritten : ConvertOutcome::kWriteFailed;
}

}  // namespace tarvox
