/*
 * Picks the output format from the end of a file name, ignoring letter case.
 */
#include "app/output_format.h"

namespace tarvox {

namespace {

bool EndsWithNoCase(const std::string& text, const char* suffix) {
    const std::string tail(suffix);
    if (text.size() < tail.size()) return false;
    for (std::size_t i = 0; i < tail.size(); ++i) {
        char c = text[text.size() - tail.size() + i];
        // Only the text is folded, so the suffix must be passed in lower case: "A.GLB" matches
        // ".glb", but no name could match ".GLB".
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != tail[i]) return false;
    }
    return true;
}

}  // namespace

OutputFormat OutputFormatOfFile(const std::string& fileName, OutputFormat fallback) {
    if (EndsWithNoCase(fileName, ".glb")) return OutputFormat::kGlb;
    if (EndsWithNoCase(fileName, ".fbx")) return OutputFormat::kFbx;
    return fallback;
}

}  // namespace tarvox
