/*
 * Walks a path from left to right, growing a prefix by one component at each separator and
 * creating that prefix as a folder.
 */
#include "foundation/folder_path.h"

#include <algorithm>
#include <string>

#include "platform/file.h"

namespace tarvox {

bool CreateFoldersAlongPath(const char* path) {
    if (path == nullptr) return false;
    std::string text(path);
    std::replace(text.begin(), text.end(), '/', '\\');
    const bool hasDrive = text.size() >= 2 && text[1] == ':';

    std::string folder;
    bool first = true;
    std::size_t start = 0;
    for (;;) {
        const std::size_t separator = text.find('\\', start);
        if (separator == std::string::npos) return true;  // what is left names the file
        folder.append(text, start, separator - start);
        folder += '\\';
        // For "C:/a/b.txt" the first prefix is the drive and is skipped, then "C:\a\" is created.
        // A failure leaves the folders made so far.
        if (!(first && hasDrive) && CreateFolder(folder.c_str()) == CreateFolderResult::Failed) {
            return false;
        }
        first = false;
        start = separator + 1;
        while (start < text.size() && text[start] == '\\') ++start;
    }
}

}  // namespace tarvox
