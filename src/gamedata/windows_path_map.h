// Turning the Windows paths that programs inside a Wine prefix write into the folders they
// name on this system. All paths are backslash-normalised.
#pragma once

#include <string>

namespace tarvox {

// `base` followed by the '\\'-separated `relative` path, each name taken as it is where it
// exists and otherwise matched to an entry of its folder without regard to ASCII case, as
// Windows would. From the first name that matches nothing, the rest is appended unchanged.
// The result is normalised.
std::string ResolveNoCase(const std::string& base, const std::string& relative);

// Maps `windowsPath` ("X:\\dir\\..." or "X:") to a folder of this system through the prefix's
// drive links, `prefix`\dosdevices\<letter>: (the letter in either case; a prefix without a
// c: link still has its drive_c). False with `reason` set when the path names no drive or
// its drive has no link in the prefix.
bool MapWindowsPath(const std::string& prefix, const std::string& windowsPath, std::string& nativePath,
                    std::string& reason);

}  // namespace tarvox
