// A home folder in a scratch folder with the Wine prefixes that users' tools leave there, and
// the environment pointed at it, so that discovery never sees the real home.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "gamedata/pack_test_support.h"
#include "titlegen/demo_prefix.h"

namespace tarvox::hometest {

namespace fs = std::filesystem;

// Sets (or, for nullopt, unsets) one environment variable for the object's lifetime.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

class FakeHome {
  public:
    FakeHome() { fs::create_directories(Home()); }

    // The scratch folder the home sits in (other libraries and data folders go beside it).
    std::string Root() const { return scratch_.Path(); }
    std::string Home() const { return scratch_.File("home"); }
    std::string InHome(const std::string& relative) const { return (fs::path(Home()) / relative).string(); }
    std::string InRoot(const std::string& relative) const { return scratch_.File(relative); }
    std::string UserData() const { return InRoot("userdata"); }

    // A prefix at `path` holding the demo title as `layout` says.
    void Prefix(const std::string& path, const titlegen::DemoPrefixLayout& layout) const {
        std::string error;
        ASSERT_TRUE(titlegen::WriteDemoPrefix(path, layout, error)) << error;
    }
    // A prefix at `path` without any title in it.
    void EmptyPrefix(const std::string& path) const {
        fs::create_directories(fs::path(path) / "drive_c" / "users" / "player" / "AppData" / "LocalLow");
    }
    // A digest in a folder that holds the maker folders.
    void Digest(const std::string& folder, const char* maker, const char* title, const std::string& content) const {
        const fs::path digests = fs::path(folder) / maker / "Digests";
        fs::create_directories(digests);
        packtest::WriteFileBytes((digests / (std::string(title) + ".loc")).string(), content);
    }
    void SteamLibraryList(const std::string& steamRoot, const std::vector<std::string>& libraries) const {
        std::string text = "\"libraryfolders\"\n{\n";
        for (std::size_t i = 0; i < libraries.size(); ++i)
            text += "\t\"" + std::to_string(i) + "\"\n\t{\n\t\t\"path\"\t\t\"" + libraries[i] + "\"\n\t}\n";
        text += "}\n";
        fs::create_directories(fs::path(steamRoot) / "steamapps");
        packtest::WriteFileBytes((fs::path(steamRoot) / "steamapps" / "libraryfolders.vdf").string(), text);
    }

  private:
    packtest::ScratchFolder scratch_;
};

// The environment discovery reads, pointed at a fake home: HOME, XDG_DATA_HOME, WINEPREFIX and
// TARVOX_DATA_DIRS (the last two unset unless given).
class ScopedDiscoveryEnvironment {
  public:
    explicit ScopedDiscoveryEnvironment(const FakeHome& home, std::optional<std::string> winePrefix = std::nullopt,
                                        std::optional<std::string> dataDirs = std::nullopt)
        : home_("HOME", home.Home()),
          dataHome_("XDG_DATA_HOME", home.UserData()),
          winePrefix_("WINEPREFIX", winePrefix),
          dataDirs_("TARVOX_DATA_DIRS", dataDirs) {}

  private:
    ScopedVariable home_, dataHome_, winePrefix_, dataDirs_;
};

}  // namespace tarvox::hometest
