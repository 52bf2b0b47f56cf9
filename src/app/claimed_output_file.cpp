/*
 * Reserves an output path by creating an empty file when the conversion asks for its name, and
 * removes that file on destruction unless it was kept.
 */
#include "app/claimed_output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace tarvox {

ClaimedOutputFile::ClaimedOutputFile(std::string path, bool replace, std::string existsHint)
    : path_(std::move(path)), replace_(replace), existsHint_(std::move(existsHint)) {}

ClaimedOutputFile::~ClaimedOutputFile() {
    if (claimed_ && !kept_) std::remove(path_.c_str());
}

FbxFileNameChooser ClaimedOutputFile::Chooser() {
    return [this](std::string& fileName) {
        if (!replace_ && !Claim()) return false;
        fileName = path_;
        return true;
    };
}

bool ClaimedOutputFile::Claim() {
    // O_EXCL makes the check and the creation one step: a file that appeared since planning gives
    // EEXIST and stays untouched, and claimed_ stays false, so the destructor spares it.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int error = errno;
        if (error == EEXIST)
            problem_ = path_ + " exists" + (existsHint_.empty() ? std::string() : "; " + existsHint_);
        else
            problem_ = "cannot create " + path_ + ": " + std::strerror(error);
        return false;
    }
    ::close(fd);
    claimed_ = true;
    return true;
}

}  // namespace tarvox
