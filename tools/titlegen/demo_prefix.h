// The demo title installed inside a Wine prefix, as a Windows program run through Wine leaves
// it: the packs under drive_c, the digest under the user's drive_c\users\<user>\AppData\LocalLow
// holding a Windows path, and the drive links of dosdevices.
#pragma once

#include <string>

namespace tarvox::titlegen {

struct DemoPrefixLayout {
    std::string user = "player";
    std::string maker = "Brannoch";
    std::string title = "Corvane";
    // Where the packs go: <install>/Resources/Assets, `install` relative to drive_c ('/'-separated).
    // Empty: no packs are written (the digest may name a folder elsewhere).
    std::string install = "Games/Corvane";
    std::string digest = "C:\\Games\\Corvane";  // the digest's bytes
    bool driveLinks = true;                     // dosdevices/c: -> ../drive_c and z: -> /
};

// Writes the demo packs into `installFolder`/Resources/Assets.
bool WriteDemoPacks(const std::string& installFolder, std::string& error);

// Writes a prefix at `prefix` (created when missing; an existing prefix gets what is added).
bool WriteDemoPrefix(const std::string& prefix, const DemoPrefixLayout& layout, std::string& error);

}  // namespace tarvox::titlegen
