#include "app/convert_command.h"

#include "app/log.h"
#include "foundation/byte_buffer.h"

namespace tarvox {

namespace {

constexpr std::uint32_t kGranule = 8192;

// What one conversion holds; it is all released when the command ends, however it ends.
struct ConvertWork {
    ByteBuffer descriptorBytes{kGranule};
    ByteBuffer modelBytes{kGranule};
    ByteBuffer paletteBytes{kGranule};
    ActorRuntime descriptor;
    Model model;
    MaterialPalette embeddedPalette;
    MaterialPalette separatePalette;
    ConvertState state;

    ~ConvertWork() { DestroyModel(model); }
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

// Once decoded, a mesh's raw streams and indices are not read again.
void ReleaseMeshData(ModelMesh& mesh) {
    for (VertexStream& stream : mesh.streams) stream.data.Release();
    mesh.indices.Release();
}

// Mesh i goes with palette material i; a mesh beyond the palette's materials cannot convert.
bool ConvertMeshes(const ConvertSources& sources, ConvertWork& work, const MaterialPalette& palette) {
    for (std::uint32_t i = 0; i < work.model.meshes.size(); ++i) {
        const PaletteMaterial* material = PaletteMaterialAt(palette, i);
        ExportMesh decoded;
        bool converted =
            material != nullptr && DecodeMesh(decoded, *sources.materials, *material, work.model.meshes[i], work.model);
        if (converted) {
            ReleaseMeshData(work.model.meshes[i]);
            converted = AddMeshToScene(work.state, decoded, work.model, i);
        }
        if (!converted) {
            Log("Failed to convert mesh.\n");
            return false;
        }
    }
    return true;
}

}  // namespace

ConvertOutcome ConvertCommand(const ConvertSources& sources, const ActorLine* selected, const ConvertChoices& choices,
                              std::string* writeProblem) {
    if (!sources.gameDataReady || sources.store == nullptr || sources.materials == nullptr || sources.rigs == nullptr)
        return ConvertOutcome::kIgnored;
    if (selected == nullptr || selected->entry == nullptr || selected->name.empty()) return ConvertOutcome::kIgnored;

    ConvertWork work;
    if (!ReadActor(sources, *selected, work)) return ConvertOutcome::kFailed;
    const MaterialPalette* palette = ChoosePalette(sources, work);
    if (palette == nullptr) return ConvertOutcome::kFailed;

    if (!InitConvertState(work.state, selected->name.c_str())) {
        Log("Failed to initialize convert state.\n");
        return ConvertOutcome::kFailed;
    }

    bool stopped = false;
    const RigSelector selectRig = [&](const Model& model, const RigSkeleton*& chosen) {
        stopped = !SelectRig(model, *sources.rigs, choices.chooseRig, chosen);
        return !stopped;
    };
    if (!InitRigState(work.state, work.descriptor, work.model, *sources.rigs, selectRig)) {
        if (stopped) return ConvertOutcome::kStopped;
        Log("Failed to initialize rig state.\n");
        return ConvertOutcome::kFailed;
    }
    if (!ConvertMeshes(sources, work, *palette)) return ConvertOutcome::kFailed;

    // The scene holds everything the file needs; the model's streams can go before writing.
    DestroyModel(work.model);

    if (choices.fileBytes != nullptr) {
        std::string error;
        if (WriteFbxBytes(work.state.manager, work.state.scene, choices.writeOptions, *choices.fileBytes, error))
            return ConvertOutcome::kWritten;
        Log("Failed to write the model: %s", error.c_str());
        return ConvertOutcome::kWriteFailed;
    }

    bool chosen = false;
    const FbxFileNameChooser chooseFileName = [&](std::string& fileName) {
        chosen = choices.chooseFileName && choices.chooseFileName(fileName);
        return chosen;
    };
    const bool exported =
        ExportFbxFile(work.state.manager, work.state.scene, chooseFileName, choices.writeOptions, writeProblem);
    if (!chosen) return ConvertOutcome::kCancelled;
    return exported ? ConvertOutcome::kWritten : ConvertOutcome::kWriteFailed;
}

}  // namespace tarvox
