#include "fuzz_input.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "titlegen/fuzz_seeds.h"
#include "titlegen/pack_writer.h"

namespace tarvox::fuzz {

namespace {

[[noreturn]] void SetUpFailed(const std::string& what) {
    std::fprintf(stderr, "fuzz set-up: %s\n", what.c_str());
    std::abort();
}

struct Scratch {
    std::string path;

    Scratch() {
        const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : nullptr;
        const std::string root = base ? base : std::filesystem::temp_directory_path().string();
        path = root + "/tarvox-fuzz-" + std::to_string(getpid());
        std::error_code ec;
        std::filesystem::create_directories(path, ec);
        if (ec) SetUpFailed("cannot create " + path + ": " + ec.message());
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

}  // namespace

ByteBuffer BufferOf(const std::uint8_t* data, std::size_t size) {
    ByteBuffer buffer(8192);
    if (size > UINT32_MAX || !buffer.Resize(static_cast<std::uint32_t>(size))) return buffer;
    if (size > 0) std::memcpy(buffer.Data(), data, size);
    return buffer;
}

std::vector<std::string_view> SplitFiles(const std::uint8_t* data, std::size_t size, std::size_t maxFiles) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> parts;
    while (parts.size() + 1 < maxFiles) {
        const std::size_t at = rest.find(titlegen::kFuzzFileSeparator);
        if (at == std::string_view::npos) break;
        parts.push_back(rest.substr(0, at));
        rest.remove_prefix(at + titlegen::kFuzzFileSeparator.size());
    }
    parts.push_back(rest);
    return parts;
}

const std::string& ScratchFolder() {
    static const Scratch scratch;
    return scratch.path;
}

void WriteScratchFile(const std::string& path, std::string_view bytes) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) SetUpFailed("cannot write " + path);
}

void WritePackFolder(const std::string& folder, const std::vector<std::string_view>& packs) {
    for (std::size_t i = 0; i < packs.size(); ++i)
        WriteScratchFile(folder + "/" + titlegen::PackFileName(static_cast<std::uint32_t>(i)), packs[i]);
    std::error_code ec;
    std::filesystem::remove(folder + "/" + titlegen::PackFileName(static_cast<std::uint32_t>(packs.size())), ec);
}

}  // namespace tarvox::fuzz
