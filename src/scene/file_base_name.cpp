/*
 * Finds the last separator first and looks for the dot only after it; a name like ".adr" gives
 * empty text.
 */
#include "scene/file_base_name.h"

#include <cstring>

namespace tarvox {

std::string FileBaseName(const char* text) {
    if (text == nullptr) return {};
    const char* start = text;
    for (const char* p = text; *p != '\0'; ++p)
        if (*p == '/' || *p == '\\') start = p + 1;
    const char* dot = std::strrchr(start, '.');
    return dot ? std::string(start, dot) : std::string(start);
}

}  // namespace tarvox
