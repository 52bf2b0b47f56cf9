// The per-user data folder that installed titles leave their digest files under.
#pragma once

#include <string>

namespace tarvox {

// $XDG_DATA_HOME when it is set to an absolute path, else $HOME/.local/share; returned
// backslash-normalised without a trailing separator. Empty when neither can be had.
std::string UserDataFolder();

}  // namespace tarvox
