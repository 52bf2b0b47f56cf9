// An assets folder whose one pack holds the given entries; removed with the object.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "gamedata/pack_test_support.h"

namespace tarvox::clitest {

class AssetsFolder {
  public:
    explicit AssetsFolder(std::vector<titlegen::PackEntryData> entries) {
        titlegen::PackLayout pack;
        pack.entries = std::move(entries);
        packtest::WritePackFile(folder_, 0, packtest::PackBytes(pack));
    }
    const std::string& Path() const { return folder_.Path(); }

  private:
    packtest::ScratchFolder folder_;
};

}  // namespace tarvox::clitest
