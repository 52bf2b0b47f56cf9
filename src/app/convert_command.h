// The Convert command without its window: turns one actor line into an FBX file. The window and
// the command-line tool provide the two choices it asks for (the output file, and the skeleton
// when several fit a borrowing actor); every failure is one line through Log.
#pragma once

#include <cstddef>
#include <vector>

#include "app/rig_select.h"
#include "app/texture_folder.h"
#include "descriptors/descriptors.h"
#include "fbx_export/actor_fbx.h"
#include "gamedata/asset_store.h"
#include "gamedata/listing.h"
#include "gamedata/rig_catalog.h"

namespace tarvox {

// The title's data as the conversion reads it; none of it changes while a conversion runs, so
// conversions of different actors may run side by side.
struct ConvertSources {
    const AssetStore* store = nullptr;
    const MaterialLibrary* materials = nullptr;
    const RigCatalog* rigs = nullptr;
    bool gameDataReady = false;
};

// The file format a conversion writes.
enum class OutputFormat { kFbx, kGlb };

struct ConvertChoices {
    FbxFileNameChooser chooseFileName;             // the save dialog
    RigChooser chooseRig;                          // the rig selection dialog
    const FbxFileOptions* writeOptions = nullptr;  // the writer's defaults when null
    OutputFormat format = OutputFormat::kFbx;
    bool exportTextures = true;  // also write the materials' textures beside the model file
    // Where the textures go: a batch shares one folder; when null, the conversion uses
    // DIR/textures beside the model file, replacing older pictures of other content only when
    // replaceTextures is set.
    TextureFolder* textureFolder = nullptr;
    bool replaceTextures = false;
    // When given, receives how many of the actor's textures could not be read, decoded or
    // written (each also logged).
    std::size_t* texturesMissing = nullptr;
    // When set, the model file is laid out into these bytes instead of a file: no name is asked
    // for and nothing goes beside it.
    std::vector<unsigned char>* fileBytes = nullptr;
};

enum class ConvertOutcome {
    kIgnored,      // no data, no selection or no name: nothing happened, nothing was logged
    kFailed,       // a step failed and logged its line
    kStopped,      // the rig chooser ended the conversion; nothing was logged or written
    kCancelled,    // the file choice was cancelled; nothing was logged or written
    kWriteFailed,  // not written (the exporter's lines went to standard output; in memory, one line to Log)
    kWritten,
};

// Reads the selected actor's descriptor, its model and palette, builds the actor scene, asks for
// the file name and writes the file with its textures (their pictures decode while the FBX scene
// is built). A texture that cannot be read gets one log line naming it and the actor; the model
// is still written, that material untextured. `selected` is the selected actor line (null when
// none is). On kWriteFailed, `writeProblem` (when given) receives the writer's reason, which
// names the file.
ConvertOutcome ConvertCommand(const ConvertSources& sources, const ActorLine* selected, const ConvertChoices& choices,
                              std::string* writeProblem = nullptr);

}  // namespace tarvox
