// The output file of one conversion into a chosen path, made so that no file that appears
// between the first look and the writing is replaced unless replacing was asked for.
#pragma once

#include <string>

#include "fbx_export/actor_fbx.h"

namespace tarvox {

// Without `replace` the file is created, empty and exclusively, when the conversion asks for its
// name; the empty file goes again unless Keep() says the conversion wrote it.
class ClaimedOutputFile {
  public:
    // `existsHint`, when not empty, follows the "PATH exists" reason after "; ".
    ClaimedOutputFile(std::string path, bool replace, std::string existsHint = {});
    ~ClaimedOutputFile();
    ClaimedOutputFile(const ClaimedOutputFile&) = delete;
    ClaimedOutputFile& operator=(const ClaimedOutputFile&) = delete;

    // The file-name choice of the conversion: false (nothing is written) when the file cannot be
    // claimed; Problem() then says why.
    FbxFileNameChooser Chooser();
    void Keep() { kept_ = true; }
    const std::string& Problem() const { return problem_; }
    const std::string& Path() const { return path_; }

  private:
    bool Claim();

    std::string path_;
    bool replace_;
    std::string existsHint_;
    bool claimed_ = false;
    bool kept_ = false;
    std::string problem_;
};

}  // namespace tarvox
