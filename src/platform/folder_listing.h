// Folder contents and links, for the discovery that walks Wine prefixes and game libraries.
// Paths arrive and leave backslash-normalised, as everywhere in the program.
#pragma once

#include <string>
#include <vector>

namespace tarvox {

enum class PathKind : unsigned char { Missing, File, Folder, Other };

// What `path` names, links followed. Missing also for a null or empty path.
PathKind GetPathKind(const char* path);

inline bool IsFolder(const std::string& path) { return GetPathKind(path.c_str()) == PathKind::Folder; }

// The names in folder `path`, sorted byte by byte; empty when it cannot be read.
std::vector<std::string> ListFolder(const char* path);

// Where the link `path` leads, as an absolute path with "." and ".." taken out (a relative
// target counts from the link's folder). An entry that is no link leads to itself. False when
// `path` names nothing at all.
bool FollowLink(const char* path, std::string& target);

// `path` with every link resolved; the path itself when it cannot be resolved (it is missing).
std::string CanonicalPath(const char* path);

// `path` made absolute against the current folder (without resolving links) and without "."
// and ".." segments; empty for an empty path.
std::string AbsolutePath(const char* path);

}  // namespace tarvox
