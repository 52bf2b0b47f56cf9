// Shared helpers of the pack tests: a scratch folder and pack files built from layouts.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

#include "titlegen/pack_writer.h"

namespace tarvox::packtest {

// A fresh folder under the system's temporary folder, removed with everything in it.
class ScratchFolder {
  public:
    // mkdtemp fills in the X characters in place, so it needs a writable string. If it fails,
    // path_ stays empty.
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarvox-packs-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    // The error_code form keeps a failed removal from throwing out of the destructor, and the
    // empty check skips a folder that was never made.
    ~ScratchFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    // A copy would remove the same folder a second time, possibly while the other object still
    // uses it.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return (std::filesystem::path(path_) / name).string(); }

  private:
    std::string path_;
};

// Replaces what the file held before, and binary mode keeps line breaks and NUL bytes as given.
inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

inline std::string PackBytes(const titlegen::PackLayout& layout) {
    std::string bytes;
    std::string error;
    // ASSERT_TRUE needs a void function, so a failure is recorded here and the bytes are returned
    // anyway.
    EXPECT_TRUE(titlegen::BuildPackBytes(layout, bytes, error)) << error;
    return bytes;
}

inline void WritePackFile(const ScratchFolder& folder, std::uint32_t number, const std::string& bytes) {
    WriteFileBytes(folder.File(titlegen::PackFileName(number)), bytes);
}

inline titlegen::PackEntryData Entry(const std::string& name, const std::string& data) {
    titlegen::PackEntryData entry;
    entry.name = name;
    entry.data = data;
    return entry;
}

// Writes the highest byte first: 0x01020304 is appended as 01 02 03 04.
inline void PutU32(std::string& out, std::uint32_t value) {
    out.push_back(static_cast<char>(value >> 24));
    out.push_back(static_cast<char>(value >> 16));
    out.push_back(static_cast<char>(value >> 8));
    out.push_back(static_cast<char>(value));
}

// Overwrites four bytes in place; at + 4 must not exceed the size, or the string grows.
inline void SetU32(std::string& bytes, std::size_t at, std::uint32_t value) {
    std::string field;
    PutU32(field, value);
    bytes.replace(at, 4, field);
}

}  // namespace tarvox::packtest
