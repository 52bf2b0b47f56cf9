// The save dialog that asks where the FBX file goes.
#pragma once

#include <string>

class QWidget;

namespace tarvox {

// Shows the modal save dialog owned by `owner`: one filter "FBX (*.fbx)", the name field
// pre-filled with `fileName`, no initial folder, asking before it replaces a file, and ".fbx"
// added to a name typed without an extension. True with the chosen path (in the file system's
// encoding) in `fileName`; false, with `fileName` unchanged, when cancelled.
bool ChooseFbxFileName(QWidget* owner, std::string& fileName);

}  // namespace tarvox
