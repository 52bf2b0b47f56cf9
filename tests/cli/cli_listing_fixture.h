// A small installed title for the listing commands: packs with actors and networks, a material
// file, and a user data folder whose digest names the install.
#pragma once

#include <filesystem>
#include <string>

#include "gamedata/pack_test_support.h"
#include "titlegen/network_writer.h"

namespace tarvox::clitest {

// The same id goes into the skeleton and into the name table, which is what ties setName to the
// skeleton. Root has parent -1, and Spine has parent 0, the index of Root, so a parent must be
// added before its children.
inline std::string TwoBoneNetwork(std::uint32_t id, const std::string& setName) {
    titlegen::NetworkData network;
    titlegen::NetworkSkeleton skeleton;
    skeleton.id = id;
    skeleton.bones.push_back({"Root", -1, {0, 0, 0, 0}, {0, 0, 0, 1}});
    skeleton.bones.push_back({"Spine", 0, {0, 1.5f, 0, 0}, {0, 0, 0.5f, 0.75f}});
    network.skeletons.push_back(skeleton);
    network.names = {{setName, id}};
    return titlegen::WriteNetwork(network);
}

class InstalledTitle {
  public:
    InstalledTitle() {
        namespace fs = std::filesystem;
        // The assets lie below "install", the folder that the digest names, so the title can be
        // found by its name as well as by this path.
        assets_ = (fs::path(root_.Path()) / "install" / "Resources" / "Assets").string();
        fs::create_directories(assets_);
        using packtest::Entry;
        titlegen::PackLayout first;
        // The actors hold just "x", which is no descriptor, so they serve for listing by name and
        // not for conversion.
        first.entries = {Entry("materials_3.xml", "<Object class=\"MaterialDefinitionCollection\"></Object>"),
                         Entry("Soldier_Head.adr", "x"), Entry("tank.adr", "x"),
                         Entry("Body.mrn", TwoBoneNetwork(5, "Body"))};
        titlegen::PackLayout second;
        // The set name "Neckless" differs from the file name Headless.mrn, so a search can tell
        // which of the two it matched.
        second.entries = {Entry("HEADGEAR.adr", "x"), Entry("Headless.mrn", TwoBoneNetwork(9, "Neckless")),
                          Entry("Archer.adr", "x")};
        packtest::WriteFileBytes(assets_ + "/" + titlegen::PackFileName(0), packtest::PackBytes(first));
        packtest::WriteFileBytes(assets_ + "/" + titlegen::PackFileName(1), packtest::PackBytes(second));
        const fs::path digests = fs::path(root_.Path()) / "data" / "Brannoch" / "Digests";
        fs::create_directories(digests);
        // The file's name carries the title and its content is the install folder's path.
        packtest::WriteFileBytes((digests / "Skarn Test.loc").string(), (fs::path(root_.Path()) / "install").string());
    }

    const std::string& Assets() const { return assets_; }
    // An environment setting for RunCli. It has to name the same "data" folder that the
    // constructor fills.
    std::string DataHome() const { return "XDG_DATA_HOME=" + root_.File("data"); }

  private:
    packtest::ScratchFolder root_;
    std::string assets_;
};

}  // namespace tarvox::clitest
