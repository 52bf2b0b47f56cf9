/*
 * Answers questions about folders and links through std::filesystem and brings the results back in
 * program form. The public functions turn away a null or empty path first, convert the rest with
 * SystemPath, and pass an error code so that a failed lookup becomes a return value. Resolved
 * paths leave through ProgramPath, while ListFolder gives bare names.
 */
#include "platform/folder_listing.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/file.h"

namespace tarvox {
namespace {

namespace fs = std::filesystem;

bool IsEmpty(const char* path) { return path == nullptr || path[0] == '\0'; }

fs::path SystemPath(const char* path) { return fs::path(ToSystemPath(path)); }

// The program form of a system path, without the trailing separator that lexical
// normalisation leaves on folders (the root keeps its one).
std::string ProgramPath(const fs::path& path) {
    // Trimming looks for '/', so it has to run before the conversion: "/games/a/" becomes
    // "/games/a" and then "\games\a".
    std::string text = path.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return FromSystemPath(text);
}

}  // namespace

PathKind GetPathKind(const char* path) {
    if (IsEmpty(path)) return PathKind::Missing;
    std::error_code ec;
    // Links are followed here, so a link whose target is gone reads as Missing.
    const fs::file_status status = fs::status(SystemPath(path), ec);
    if (ec) return PathKind::Missing;
    switch (status.type()) {
        case fs::file_type::not_found:
        case fs::file_type::none:
            return PathKind::Missing;
        case fs::file_type::regular:
            return PathKind::File;
        case fs::file_type::directory:
            return PathKind::Folder;
        default:
            return PathKind::Other;
    }
}

std::vector<std::string> ListFolder(const char* path) {
    std::vector<std::string> names;
    if (IsEmpty(path)) return names;
    std::error_code ec;
    fs::directory_iterator it(SystemPath(path), ec);
    // increment(ec) reports a failure through ec, where ++ would throw; names gathered before it
    // are still returned.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool FollowLink(const char* path, std::string& target) {
    if (IsEmpty(path)) return false;
    const fs::path link = SystemPath(path);
    std::error_code ec;
    // Looks at the entry itself and not at its target, so a dangling link can still be followed.
    const fs::file_status status = fs::symlink_status(link, ec);
    if (ec || !fs::exists(status)) return false;
    if (!fs::is_symlink(status)) {
        target = ProgramPath(fs::absolute(link, ec).lexically_normal());
        return !ec;
    }
    const fs::path to = fs::read_symlink(link, ec);
    if (ec) return false;
    // A link "/a/b/l" holding "../c" gives "/a/b/../c", which normalises to "/a/c".
    const fs::path absolute = to.is_absolute() ? to : fs::absolute(link, ec).parent_path() / to;
    if (ec) return false;
    target = ProgramPath(absolute.lexically_normal());
    return true;
}

std::string CanonicalPath(const char* path) {
    if (IsEmpty(path)) return {};
    std::error_code ec;
    const fs::path canonical = fs::canonical(SystemPath(path), ec);
    // Resolving fails when a part of the path is missing; the argument then goes back unchanged.
    if (ec) return path;
    return ProgramPath(canonical);
}

std::string AbsolutePath(const char* path) {
    if (IsEmpty(path)) return {};
    std::error_code ec;
    const fs::path absolute = fs::absolute(SystemPath(path), ec);
    if (ec) return path;
    return ProgramPath(absolute.lexically_normal());
}

}  // namespace tarvox
