// The folder the textures of converted actors go to (DIR/textures beside the model files). A
// batch shares one: a picture already there with the same pixels is reused; a file of that
// name with other pixels is not overwritten (unless replacing was asked for and the file is from
// before this run) and the picture goes under NAME_2.png, NAME_3.png and so on. Placing may run
// on several threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace tarvox {

class TextureFolder {
  public:
    // `path` is the folder, made on first use inside its existing parent; `replace` lets files
    // from before this run that hold other pixels be overwritten.
    TextureFolder(std::string path, bool replace);

    const std::string& Path() const { return path_; }

    // Writes the PNG (or finds it there already) under the first free name of that base name;
    // true with fileName its file name in the folder. `notes` receives a line for every file of
    // that name that holds another picture. False, with `why`, when no file can be written.
    bool Place(const std::string& baseName, const std::vector<std::uint8_t>& png, std::string& fileName,
               std::vector<std::string>& notes, std::string& why);

  private:
    struct Written {
        std::size_t hash = 0;
        std::size_t size = 0;
    };
    enum class Match { kFree, kSame, kOther };
    Match Look(const std::string& name, const std::vector<std::uint8_t>& png, std::size_t hash);

    std::string path_;
    bool replace_;
    std::mutex lock_;
    bool made_ = false;
    std::map<std::string, Written> written_;  // the files this run wrote or took over
};

}  // namespace tarvox
