/*
 * Builds the demo title's packs in memory and writes them to disk, either into a plain install
 * folder or inside a Wine prefix. WriteDemoPrefix makes the two top folders first, since the drive
 * links, the packs and the digest all go below them. The first failure ends the run with its
 * message in error, and what was written before it stays.
 */
#include "titlegen/demo_prefix.h"

#include <filesystem>
#include <system_error>

#include "titlegen/demo_content.h"
#include "titlegen/file_io.h"

namespace tarvox::titlegen {

namespace {

namespace fs = std::filesystem;

bool Link(const fs::path& target, const fs::path& link, std::string& error) {
    std::error_code ec;
    // Removing the old link first lets a second run over the same prefix succeed, because creating
    // a symlink fails when the name is taken.
    fs::remove(link, ec);
    fs::create_directory_symlink(target, link, ec);
    if (!ec) return true;
    error = "cannot link " + link.string() + ": " + ec.message();
    return false;
}

}  // namespace

bool WriteDemoPacks(const std::string& installFolder, std::string& error) {
    PackSet set;
    return BuildDemoPacks(set, error) &&
           WritePackSet(set, (fs::path(installFolder) / "Resources" / "Assets").string(), error);
}

bool WriteDemoPrefix(const std::string& prefix, const DemoPrefixLayout& layout, std::string& error) {
    const fs::path root(prefix);
    const fs::path driveC = root / "drive_c";
    const fs::path devices = root / "dosdevices";
    std::error_code ec;
    fs::create_directories(driveC, ec);
    if (!ec) fs::create_directories(devices, ec);
    if (ec) {
        error = "cannot create " + prefix + ": " + ec.message();
        return false;
    }
    // Wine links the drives relative to the prefix, so that it can be moved.
    if (layout.driveLinks && (!Link("../drive_c", devices / "c:", error) || !Link("/", devices / "z:", error)))
        return false;
    if (!layout.install.empty() && !WriteDemoPacks((driveC / layout.install).string(), error)) return false;
    const fs::path digest =
        driveC / "users" / layout.user / "AppData" / "LocalLow" / layout.maker / "Digests" / (layout.title + ".loc");
    return WriteWholeFile(digest.string(), layout.digest, error);
}

}  // namespace tarvox::titlegen
