/*
 * Picks the user's data folder from the environment, working in '/' form until the final
 * conversion.
 */
#include "platform/known_folder.h"

#include <cstdlib>

#include "platform/file.h"

namespace tarvox {
namespace {

std::string WithoutTrailingSeparators(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

std::string UserDataFolder() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // A relative value is passed over in favour of HOME.
    if (dataHome != nullptr && dataHome[0] == '/') {
        return FromSystemPath(WithoutTrailingSeparators(dataHome));
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') return {};
    std::string folder = WithoutTrailingSeparators(home);
    // The root already ends in a separator; "/home/u/" has lost its own and gets one back.
    if (folder != "/") folder += '/';
    folder += ".local/share";
    return FromSystemPath(folder);
}

}  // namespace tarvox
