// The FBX file of an actor scene, for the conversion above the FBX layer: nothing here names an
// FBX type. The file is built in steps so that a conversion can ask for the file name between
// them and let the scene's meshes go as they are copied.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scene/actor_scene.h"

namespace tarvox {

// Asks for the output file (the window's save dialog, the command-line tool's -o). Returns
// false when the user cancels; otherwise fileName is the chosen path (a path of the operating
// system) and true.
using FbxFileNameChooser = std::function<bool(std::string& fileName)>;

// How the file is laid out: its time stamp (all zero: the time of writing, UTC) and the
// compression of its arrays.
struct FbxFileOptions {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
    int compressionLevel = 1;  // 0 stores arrays uncompressed
    int threads = 0;           // array compression threads; 0 = every lane of the shared pool
    // Lanes of the shared pool left idle meanwhile also compress arrays; the bytes stay those of
    // `threads` threads.
    bool idleLanesHelp = false;
};

class ActorFbx {
  public:
    ActorFbx();
    ~ActorFbx();
    ActorFbx(const ActorFbx&) = delete;
    ActorFbx& operator=(const ActorFbx&) = delete;

    enum class BeginFailure { kNone, kState, kRig };
    // The scene "Tarvox" with its document info and metre units, the root node named after the
    // actor and, when the scene has a skeleton, its bones and bind pose. Says which step failed
    // (memory ran out).
    BeginFailure Begin(const ActorScene& scene);
    // Every mesh under the root node with its skin and yellow Phong material; each mesh's
    // decoded arrays go as they are copied. False when a mesh cannot be added: a triangle names
    // a vertex the mesh does not have, or memory runs out.
    bool AddMeshes(ActorScene& scene);
    // A Texture and Video object per texture parameter whose image has a file name in `folder`
    // (absolute), referenced also relative to the model file as `relativeFolder`/NAME, connected
    // by role. False when memory runs out.
    bool AddTextures(const ActorScene& scene, const std::string& folder, const std::string& relativeFolder);
    // Writes the file; prints the format version line on standard output as the exporter does.
    // False with the reason (naming the file) in `problem` when it cannot be written.
    bool WriteFile(const std::string& fileName, const FbxFileOptions* options, std::string* problem);
    // The file's bytes instead of a file (nothing is printed).
    bool WriteBytes(const FbxFileOptions* options, std::vector<unsigned char>& bytes, std::string& error);

  private:
    struct Built;
    std::unique_ptr<Built> built_;
};

}  // namespace tarvox
