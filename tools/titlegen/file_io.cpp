/*
 * Moves whole files between disk and strings in binary mode, so line ends stay as they are, and
 * chains read, render and write for outputs made from a description.
 */
#include "titlegen/file_io.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace tarvox::titlegen {

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream content;
    content << in.rdbuf();
    // An empty file sets the fail bit on content, not on in, so it still counts as read and gives
    // empty bytes.
    if (in.bad()) return false;
    bytes = content.str();
    return true;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string& error) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ec;
    // A bare file name has an empty parent, for which there is no folder to create.
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = "cannot create " + folder.string() + ": " + ec.message();
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = "cannot create " + path;
        return false;
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a full disk shows up in the check below.
    out.close();
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

bool WriteFromDescription(const std::string& jsonPath, const std::string& outPath, RenderDescription render,
                          std::string& error) {
    std::string text;
    if (!ReadWholeFile(jsonPath, text)) {
        error = "cannot read " + jsonPath;
        return false;
    }
    std::string bytes;
    // Rendering comes before the output is opened, so a bad description leaves an existing file
    // untouched.
    if (!render(text, bytes, error)) {
        error = jsonPath + ": " + error;
        return false;
    }
    return WriteWholeFile(outPath, bytes, error);
}

}  // namespace tarvox::titlegen
