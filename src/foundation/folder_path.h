// Creating the folders a file path runs through, so that a file can be opened beneath them.
#pragma once

namespace tarvox {

// Creates every folder along `path` (UTF-8; '/' and '\\' both separate) except the final
// component, which names the file. A leading drive ("C:") is not created; repeated separators
// count as one. True when every folder was created or was already there.
bool CreateFoldersAlongPath(const char* path);

}  // namespace tarvox
