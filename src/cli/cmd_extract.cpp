// tarvox-cli extract: copies entries out of the packs into files of their own.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "cli/assets_option.h"
#include "cli/command.h"
#include "foundation/byte_buffer.h"
#include "gamedata/gamedata.h"

namespace tarvox::cli {

namespace {

// Only a plain file name may become a file in the output folder: nothing that climbs out of it
// or names a folder.
bool IsPlainFileName(const std::string& name) {
    // An empty name would make outdir / name the folder itself, and the two dot names hold no
    // separator for the next test to catch. "..x" passes, while "a/b" and "a\b" are both refused.
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of("/\\") == std::string::npos;
}

void Report(const std::string& message) { std::fprintf(stderr, "tarvox-cli: %s\n", message.c_str()); }

// Creates the file anew (an existing file is never replaced) and writes the bytes.
bool WriteNewFile(const std::filesystem::path& path, const ByteBuffer& bytes, std::string& error) {
    // The "x" makes fopen fail when the file exists, so the check and the creation are one step
    // and no other process can slip a file in between.
    FILE* out = std::fopen(path.c_str(), "wbx");
    if (out == nullptr) {
        error =
            errno == EEXIST ? "exists already; not overwritten" : std::string("cannot create: ") + std::strerror(errno);
        return false;
    }
    // An empty entry still gives an empty file, without handing its data pointer to fwrite.
    const bool written = bytes.Size() == 0 || std::fwrite(bytes.Data(), 1, bytes.Size(), out) == bytes.Size();
    // fclose flushes the last buffered bytes, so a full disk may show only here. It runs even
    // after a short write, so the handle is released either way.
    const bool closed = std::fclose(out) == 0;
    if (written && closed) return true;
    error = "cannot write all its bytes";
    std::error_code ec;
    // The exclusive open proves this call created the file, so removing it cannot cost the user an
    // older one. The error_code form keeps a failed removal from throwing.
    std::filesystem::remove(path, ec);
    return false;
}

// Handles one name from check to file. A problem is reported and returned as false, so the caller
// can go on with the next name. The bytes are read before the file is created, so an unreadable
// entry leaves nothing behind.
bool ExtractOne(const AssetStore& store, const std::string& name, const std::filesystem::path& outdir,
                ByteBuffer& buffer) {
    if (!IsPlainFileName(name)) {
        Report("\"" + name + "\" is not a plain file name; skipped");
        return false;
    }
    const PackEntry* entry = store.FindEntry(name.c_str());
    if (entry == nullptr) {
        Report(name + ": no such entry; skipped");
        return false;
    }
    if (!AssetStore::ReadPackEntry(entry, buffer)) {
        Report(name + ": cannot read its " + std::to_string(entry->length) + " bytes at offset " +
               std::to_string(entry->offset) + " of pack " + std::to_string(entry->packNumber) + "; skipped");
        return false;
    }
    const std::filesystem::path path = outdir / name;
    std::string error;
    if (!WriteNewFile(path, buffer, error)) {
        Report(path.string() + ": " + error + "; skipped");
        return false;
    }
    std::printf("%s\t%u\n", path.c_str(), buffer.Size());
    return true;
}

// Both usage checks come before the packs are opened, and the output folder is made only after
// that succeeds, so a bad --assets creates no folder.
int RunExtract(const Arguments& args) {
    const std::string outdir = args.Value("o");
    if (outdir.empty()) return UsageError("extract needs -o OUTDIR");
    if (args.positional.empty()) return UsageError("extract needs at least one NAME");
    AssetStore store;
    if (const int code = OpenTitleAssets(args, store); code != kExitOk) return code;
    std::error_code ec;
    std::filesystem::create_directories(outdir, ec);
    // A folder that exists already is no error for create_directories.
    if (ec || !std::filesystem::is_directory(outdir, ec)) return Failure(outdir + ": cannot create the folder");

    ByteBuffer buffer;
    bool allWritten = true;
    // One failure doesn't stop the rest, but it does decide the exit code. A name given twice is
    // written once: the second attempt finds the file, is reported, and the command returns
    // kExitFailure.
    for (const std::string& name : args.positional)
        if (!ExtractOne(store, name, outdir, buffer)) allWritten = false;
    std::fflush(stdout);
    return allWritten ? kExitOk : kExitFailure;
}

}  // namespace

TARVOX_COMMAND("extract", "extract --assets DIR -o OUTDIR NAME...   write each entry's bytes to OUTDIR/NAME",
               {"assets", "title", "data-dir", "o"}, RunExtract);

}  // namespace tarvox::cli
