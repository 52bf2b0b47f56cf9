// The save dialog that asks where the converted model goes, and in which format.
#pragma once

#include <string>

#include "app/convert_command.h"

class QWidget;

namespace tarvox {

// Shows the modal save dialog owned by `owner` with the filters "FBX (*.fbx)" and "glTF binary
// (*.glb)", the one of `format` selected; the name field pre-filled with `fileName`, opening in
// `folder` when one is given (the folder written to last), asking before it replaces a file, and the selected filter's
// extension added to a name typed without one. True with the chosen path (in the file system's encoding) in `fileName`
// and the selected filter's format in `format`; false, with both unchanged, when cancelled.
bool ChooseOutputFileName(QWidget* owner, std::string& fileName, OutputFormat& format, const std::string& folder = {});

// The same with FBX selected first.
bool ChooseFbxFileName(QWidget* owner, std::string& fileName);

}  // namespace tarvox
