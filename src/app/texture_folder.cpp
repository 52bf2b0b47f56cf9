/*
 * Stores PNG pictures in one folder so that equal pictures share a file and different ones get
 * numbered names. Place makes the folder once, then tries the names in order; Look judges each as
 * free, holding the same picture or holding another. The map of files written or reused answers
 * for names of this run, and the disk answers for the rest. Place holds the lock from the first
 * look to the record, so two threads cannot claim one name.
 */
#include "app/texture_folder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>
#include <unistd.h>

#include "textures/texture_image.h"

namespace tarvox {

namespace {

// NAME_2 and so on end somewhere: a folder with this many pictures of one name is a fault.
constexpr int kMaxVariants = 1000;

std::size_t HashOf(const std::vector<std::uint8_t>& png) {
    return std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}

bool ReadFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The same pixels, whatever wrote the file.
bool SamePicture(const std::vector<std::uint8_t>& existing, const std::vector<std::uint8_t>& png) {
    // Equal bytes settle it without decoding. A file that does not decode as PNG counts as another
    // picture.
    if (existing == png) return true;
    RgbaImage a, b;
    std::string why;
    if (!DecodePng(existing.data(), existing.size(), a, why) || !DecodePng(png.data(), png.size(), b, why))
        return false;
    return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& png, bool exclusive, std::string& why) {
    // With O_EXCL the open fails if the name has come into being meanwhile, rather than emptying
    // that file.
    const int flags = O_WRONLY | O_CREAT | (exclusive ? O_EXCL : O_TRUNC);
    const int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) {
        why = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    std::size_t done = 0;
    while (done < png.size()) {
        const ssize_t n = ::write(fd, png.data() + done, png.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The reason is put together before close and remove, which may change errno.
            why = "cannot write " + path + ": " + std::strerror(errno);
            ::close(fd);
            // A partly written file must not stay, or a later look would find the name taken by a
            // broken picture.
            std::remove(path.c_str());
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    // Some file systems report a failed write only at close, so the file counts as written only
    // after this.
    if (::close(fd) != 0) {
        why = "cannot write " + path + ": " + std::strerror(errno);
        std::remove(path.c_str());
        return false;
    }
    return true;
}

}  // namespace

TextureFolder::TextureFolder(std::string path, bool replace) : path_(std::move(path)), replace_(replace) {}

TextureFolder::Match TextureFolder::Look(const std::string& name, const std::vector<std::uint8_t>& png,
                                         std::size_t hash) {
    // Names of this run are settled by hash and size, without reading the disk. This comes before
    // the replace_ test, so replacing never touches a file this run placed.
    auto known = written_.find(name);
    if (known != written_.end())
        return known->second.hash == hash && known->second.size == png.size() ? Match::kSame : Match::kOther;
    const std::string path = path_ + "/" + name;
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return Match::kFree;
    if (replace_) return Match::kFree;
    std::vector<std::uint8_t> existing;
    // A file that cannot be read falls through to kOther, and the picture moves on to the next
    // name.
    if (ReadFile(path, existing) && SamePicture(existing, png)) return Match::kSame;
    return Match::kOther;
}

bool TextureFolder::Place(const std::string& baseName, const std::vector<std::uint8_t>& png, std::string& fileName,
                          std::vector<std::string>& notes, std::string& why) {
    // Hashed before the lock is taken, so threads placing large pictures do not wait for each
    // other's hashing.
    const std::size_t hash = HashOf(png);
    std::lock_guard<std::mutex> guard(lock_);
    if (!made_) {
        // Only the folder itself: a missing folder above it is the model's to report.
        std::error_code ec;
        std::filesystem::create_directory(path_, ec);
        if (!std::filesystem::is_directory(path_, ec)) {
            why = "cannot make the folder " + path_ + (ec ? ": " + ec.message() : std::string());
            return false;
        }
        made_ = true;
    }
    for (int variant = 1; variant <= kMaxVariants; ++variant) {
        // With base name Skin, picture A goes to Skin.png. A different picture B then finds kOther
        // there and goes to Skin_2.png; placing B again passes Skin.png once more and gets kSame
        // at Skin_2.png.
        const std::string name = variant == 1 ? baseName + ".png" : baseName + "_" + std::to_string(variant) + ".png";
        const Match match = Look(name, png, hash);
        if (match == Match::kOther) {
            notes.push_back(path_ + "/" + name + " holds another picture");
            continue;
        }
        if (match == Match::kFree) {
            // A file from before this run is replaced only when asked; one of this run never.
            const bool exists = std::filesystem::exists(path_ + "/" + name);
            if (!WriteFile(path_ + "/" + name, png, !exists, why)) return false;
        }
        // A reused file is recorded too, under the hash of the PNG passed in, so the next request
        // with the same bytes needs no decoding.
        written_[name] = Written{hash, png.size()};
        fileName = name;
        return true;
    }
    why = "too many pictures named " + baseName + " in " + path_;
    return false;
}

}  // namespace tarvox
