// The list of game libraries a Steam installation keeps in steamapps/libraryfolders.vdf: a
// text of nested quoted keys and values, each library a block with a "path" value (older
// files give each library as a numbered value of the outer block).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tarvox {

// The library folders the text lists, as written (system form), in file order. False with
// `error` naming what was malformed and at which offset; `folders` then holds those read so far.
bool ParseSteamLibraryList(const char* text, std::size_t size, std::vector<std::string>& folders, std::string& error);

// Reads and parses the file at `path` (program form); a file over 4 MiB is refused unread.
// A missing file is no error: true with no folders. `error` reads after the file's name
// ("cannot be read", "is malformed: ...").
bool ReadSteamLibraryList(const char* path, std::vector<std::string>& folders, std::string& error);

}  // namespace tarvox
