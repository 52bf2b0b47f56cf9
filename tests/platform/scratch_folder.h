// A fresh folder under the system's temporary folder, removed with everything in it at the end.
#pragma once

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace tarvox::test {

class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarvox-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "no scratch folder";
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The system form of a path inside the folder.
    std::string System(const std::string& name) const { return (path_ / name).string(); }
    // The program's backslash form of the same path.
    std::string Program(const std::string& name) const {
        std::string p = System(name);
        for (char& c : p) {
            if (c == '/') c = '\\';
        }
        return p;
    }
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream out(System(name), std::ios::binary);
        out << bytes;
    }
    std::string ReadAll(const std::string& name) const {
        std::ifstream in(System(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

  private:
    std::filesystem::path path_;
};

}  // namespace tarvox::test
