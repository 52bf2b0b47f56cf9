/*
 * Gives the fuzz targets their input as buffers, parts and files on disk, and holds each run to a
 * heap limit. A HeapBound zeroes the shared atomic counters and turns watching on; the allocator
 * hooks then keep the held and peak byte counts until its destructor compares the peak with the
 * limit. Broken expectations end in abort, so the fuzzer records the input as a crash.
 */
#include "fuzz_input.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sanitizer/allocator_interface.h>
#include <system_error>
#include <unistd.h>

#include "titlegen/fuzz_seeds.h"
#include "titlegen/pack_writer.h"

namespace tarvox::fuzz {

namespace {

[[noreturn]] void SetUpFailed(const std::string& what) {
    std::fprintf(stderr, "fuzz: %s\n", what.c_str());
    std::abort();
}

struct Scratch {
    std::string path;

    Scratch() {
        const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : nullptr;
        const std::string root = base ? base : std::filesystem::temp_directory_path().string();
        // The process id keeps fuzzers running side by side out of each other's files.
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

std::atomic<bool> heapWatched{false};
// Signed, because a block allocated before watching began may be freed during it and take the
// count below zero.
std::atomic<std::int64_t> heapHeld{0};
std::atomic<std::int64_t> heapPeak{0};

void OnMalloc(const volatile void*, std::size_t size) {
    if (!heapWatched.load(std::memory_order_relaxed)) return;
    const std::int64_t held = heapHeld.fetch_add(static_cast<std::int64_t>(size)) + static_cast<std::int64_t>(size);
    std::int64_t peak = heapPeak.load();
    // A failed exchange reloads peak, so the loop ends once this thread has stored its value or
    // another has stored one at least as high.
    while (held > peak && !heapPeak.compare_exchange_weak(peak, held)) {
    }
}

void OnFree(const volatile void* block) {
    if (block == nullptr || !heapWatched.load(std::memory_order_relaxed)) return;
    heapHeld.fetch_sub(static_cast<std::int64_t>(__sanitizer_get_allocated_size(block)));
}

}  // namespace

// With the defaults, an input of 100 bytes may hold 100 * 64 + 4194304 = 4200704 bytes.
HeapBound::HeapBound(std::size_t inputSize, std::size_t perByte, std::size_t slack)
    : limit_(inputSize * perByte + slack), inputSize_(inputSize) {
    // Static, so the hooks go in once per process; a second pair would count every block twice.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
    if (!installed) SetUpFailed("cannot watch the heap");
    heapHeld = 0;
    heapPeak = 0;
    heapWatched = true;
}

HeapBound::~HeapBound() {
    // Watching stops first, so the reporting below adds nothing to the peak.
    heapWatched = false;
    const auto peak = static_cast<std::size_t>(heapPeak.load());
    if (std::getenv("TARVOX_FUZZ_HEAP_REPORT"))
        std::fprintf(stderr, "heap: input of %zu bytes held at most %zu bytes\n", inputSize_, peak);
    if (peak <= limit_) return;
    std::fprintf(stderr, "fuzz: an input of %zu bytes held %zu bytes of heap at once, more than its bound of %zu\n",
                 inputSize_, peak, limit_);
    std::abort();
}

ByteBuffer BufferOf(const std::uint8_t* data, std::size_t size) {
    ByteBuffer buffer(8192);
    // The size is checked before the cast, which would otherwise cut it to its low 32 bits.
    if (size > UINT32_MAX || !buffer.Resize(static_cast<std::uint32_t>(size))) return buffer;
    if (size > 0) std::memcpy(buffer.Data(), data, size);
    return buffer;
}

bool Succeeded(const ReadResult& result, std::size_t size) {
    if (result) return true;
    if (result.What().empty()) SetUpFailed("a read failed without saying what was malformed");
    // An offset equal to size passes: it is the end of the input, where a truncated read stops.
    if (result.Where() == ReadResult::Place::kByte && result.ByteOffset() > size)
        SetUpFailed("a read failed at byte " + std::to_string(result.ByteOffset()) + " of an input of " +
                    std::to_string(size) + ": " + result.What());
    return false;
}

std::vector<std::string_view> SplitFiles(const std::uint8_t* data, std::size_t size, std::size_t maxFiles) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> parts;
    // With maxFiles 2, three separated parts give the first and then the other two with their
    // separator. Empty input still gives one empty part. The views point into data.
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
    // Checked after close, so a failed open, write or final flush all show here.
    if (!out) SetUpFailed("cannot write " + path);
}

void WritePackFolder(const std::string& folder, const std::vector<std::string_view>& packs) {
    for (std::size_t i = 0; i < packs.size(); ++i)
        WriteScratchFile(folder + "/" + titlegen::PackFileName(static_cast<std::uint32_t>(i)), packs[i]);
    // After a run with four packs, an input with two overwrites 0 and 1 and removes 2; pack 3
    // stays behind the gap.
    std::error_code ec;
    std::filesystem::remove(folder + "/" + titlegen::PackFileName(static_cast<std::uint32_t>(packs.size())), ec);
}

}  // namespace tarvox::fuzz
