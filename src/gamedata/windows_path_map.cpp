/*
 * Finds the folder on this system that a Windows path names. MapWindowsPath takes the drive letter
 * to a root folder through the prefix's links and passes the remaining names to ResolveNoCase,
 * which walks down one folder at a time. Both rely on FindNoCase, as the folders underneath may
 * tell upper from lower case where Windows does not.
 */
#include "gamedata/windows_path_map.h"

#include "gamedata/ascii_case.h"
#include "gamedata/paths.h"
#include "platform/platform.h"

namespace tarvox {

namespace {

std::string Joined(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() == '\\') return folder + name;
    return folder + "\\" + name;
}

// The entry of `folder` named `name` without regard to ASCII case; the first in byte order
// when several are.
bool FindNoCase(const std::string& folder, const std::string& name, std::string& found) {
    for (const std::string& entry : ListFolder(folder.c_str())) {
        if (!EqualNoAsciiCase(entry.c_str(), name.c_str())) continue;
        found = entry;
        return true;
    }
    return false;
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::string ResolveNoCase(const std::string& base, const std::string& relative) {
    std::string path = base;
    std::size_t at = 0;
    while (at <= relative.size()) {
        std::size_t end = relative.find('\\', at);
        if (end == std::string::npos) end = relative.size();
        const std::string name = relative.substr(at, end - at);
        at = end + 1;
        // Doubled, leading and trailing separators give empty names, which add nothing to the
        // path.
        if (name.empty()) continue;
        std::string exact = Joined(path, name);
        // The exact spelling wins, so a folder is listed only when a name is missing as written.
        if (GetPathKind(exact.c_str()) == PathKind::Missing) {
            std::string found;
            if (FindNoCase(path, name, found)) {
                path = Joined(path, found);
                continue;
            }
            // Nothing further down can exist: the rest goes on as written, in one piece.
            path = std::move(exact);
            // For "a\b\c" with "a" missing, at is 2 here and "b\c" is appended to the unmatched
            // "a".
            if (at < relative.size()) path = Joined(path, relative.substr(at));
            break;
        }
        path = std::move(exact);
    }
    CStringBufferA normal;
    NormalisePath(path.c_str(), normal);
    // The root folder normalises to nothing but its one separator.
    return normal.Empty() && !path.empty() ? std::string("\\") : std::string(normal.Text());
}

bool MapWindowsPath(const std::string& prefix, const std::string& windowsPath, std::string& nativePath,
                    std::string& reason) {
    // "C:" and "C:\x" pass; "C:x", relative to the drive's current folder, does not.
    const bool hasDrive = windowsPath.size() >= 2 && IsAsciiLetter(windowsPath[0]) && windowsPath[1] == ':' &&
                          (windowsPath.size() == 2 || windowsPath[2] == '\\');
    if (!hasDrive) {
        reason = "it is not a full path with a drive letter";
        return false;
    }
    const std::string drive{FoldAsciiCase(windowsPath[0]), ':'};
    const std::string devices = Joined(prefix, "dosdevices");
    std::string link, root;
    if (FindNoCase(devices, drive, link) && FollowLink(Joined(devices, link).c_str(), root)) {
        // The link's own folder form; nothing more to find.
    } else if (drive == "c:" && IsFolder(Joined(prefix, "drive_c"))) {
        root = Joined(prefix, "drive_c");
    } else {
        // Clearing bit 0x20 makes an ASCII letter upper case: 'd' (0x64) becomes 'D' (0x44).
        reason =
            "drive " + std::string{static_cast<char>(windowsPath[0] & ~0x20), ':'} + " is not mapped in the prefix";
        return false;
    }
    // Skips the drive, colon and separator; for a bare drive rest is empty and the result is the
    // root itself.
    const std::string rest = windowsPath.size() > 3 ? windowsPath.substr(3) : std::string();
    nativePath = ResolveNoCase(root, rest);
    return true;
}

}  // namespace tarvox
