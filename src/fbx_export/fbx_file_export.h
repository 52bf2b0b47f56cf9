// Writing the finished scene to the FBX file the user chooses.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "fbx/fbx.h"
#include "fbx_export/actor_fbx.h"

namespace tarvox {

// Asks for the file name, then writes the scene as binary FBX ("FBX201200"). True when the file
// was written or the choice was cancelled (then nothing is written or reported); false when the
// exporter cannot be set up (its reason goes to standard output) or the writing fails; `problem`,
// when given, then receives the exporter's reason, which names the file. Options, when given,
// set the writer's compression and time stamp.
bool ExportFbxFile(fbx::FbxManager* manager, fbx::FbxScene* scene, const FbxFileNameChooser& chooseFileName,
                   const fbx::FbxWriteOptions* options = nullptr, std::string* problem = nullptr);

// Lays the scene out as ExportFbxFile writes it, into `bytes` instead of a file (nothing is
// asked or printed). False with the reason in `error` when the scene cannot be written.
bool WriteFbxBytes(fbx::FbxManager* manager, fbx::FbxScene* scene, const fbx::FbxWriteOptions* options,
                   std::vector<unsigned char>& bytes, std::string& error);

// The writing half of ExportFbxFile, for a file name chosen already.
bool WriteFbxFile(fbx::FbxManager* manager, fbx::FbxScene* scene, const std::string& fileName,
                  const fbx::FbxWriteOptions* options = nullptr, std::string* problem = nullptr);

}  // namespace tarvox
