// Material file loading: LoadMaterialLibrary on a real-sized "materials_3.xml" against the XML
// parser's bare document parse of the same bytes, and the peak heap memory of the load.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <libxml/parser.h>
#include <libxml/xmlmemory.h>
#include <new>
#include <string>
#include <unistd.h>

#include "best_of.h"
#include "descriptors/descriptors.h"
#include "foundation/allocation.h"
#include "foundation/byte_buffer.h"
#include "peer_process.h"
#include "titlegen/materials_writer.h"

namespace {

using tarvox::bench::BestOf;

// Times a generated material file through the library's loader and through a bare XML parse, then
// repeats each once to measure heap use. The counting allocator is installed under operator new,
// the XML parser and tarvox's own allocation, and its two counters are shared by all of them. main
// then writes the same bytes to a temporary file and compares whole processes: this program
// started again with --load, and xmllint. The hooks must be in place before the parser is first
// used, because every block carries a header that the matching free relies on.
constexpr std::uint32_t kMinimumBytes = 5u << 20;

// Off in a process that only loads a file for the side-by-side run: no counting, the same
// blocks.
bool gCounting = true;

// Every heap block of the process - the allocation table, operator new and the XML parser's
// own allocations - carries its size in front, so live and peak bytes can be counted.
std::atomic<std::int64_t> gLive{0};
// The highest value of gLive since the last store; main lowers it to the current live amount
// before each measured step.
std::atomic<std::int64_t> gPeak{0};
// The size needs fewer bytes than this, but a step of 16 keeps the 16-byte alignment that malloc
// gives on common 64-bit systems.
constexpr std::size_t kHeader = 16;

void* CountedAllocate(std::size_t size) {
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (block == nullptr) return nullptr;
    // The size is stored even when counting is off, since CountedFree and CountedReallocate step
    // back over the header in either case.
    std::memcpy(block, &size, sizeof size);
    if (!gCounting) return block + kHeader;
    // fetch_add returns the value before the addition, so size is added again to get the live
    // total including this block.
    const std::int64_t live = gLive.fetch_add(static_cast<std::int64_t>(size)) + static_cast<std::int64_t>(size);
    std::int64_t peak = gPeak.load();
    // A failed exchange reloads `peak` with the current value. The loop ends when this thread has
    // stored its total or another thread has already stored one at least as high.
    while (live > peak && !gPeak.compare_exchange_weak(peak, live)) {
    }
    return block + kHeader;
}

// Accepts null or a pointer handed out by CountedAllocate. For a plain malloc block it would read
// a size from before the block and free the wrong address.
void CountedFree(void* pointer) {
    if (pointer == nullptr) return;
    unsigned char* block = static_cast<unsigned char*>(pointer) - kHeader;
    std::size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    if (gCounting) gLive.fetch_sub(static_cast<std::int64_t>(size));
    std::free(block);
}

// Always moves to a new block and copies the smaller of the two sizes. If the allocation fails,
// the old block is left as it was. Old and new are live together for a moment, so growing from 100
// to 200 bytes can raise the peak by 200, not 100.
void* CountedReallocate(void* pointer, std::size_t size) {
    if (pointer == nullptr) return CountedAllocate(size);
    void* fresh = CountedAllocate(size);
    if (fresh == nullptr) return nullptr;
    std::size_t old = 0;
    std::memcpy(&old, static_cast<unsigned char*>(pointer) - kHeader, sizeof old);
    std::memcpy(fresh, pointer, std::min(old, size));
    CountedFree(pointer);
    return fresh;
}

char* CountedStrdup(const char* text) {
    const std::size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(CountedAllocate(n));
    if (copy != nullptr) std::memcpy(copy, text, n);
    return copy;
}

}  // namespace

// Zero bytes are requested as 1, and a null result becomes bad_alloc, as callers of the throwing
// form expect. The array form forwards here, so a block is counted once.
void* operator new(std::size_t size) {
    void* block = CountedAllocate(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return CountedAllocate(size == 0 ? 1 : size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return CountedAllocate(size == 0 ? 1 : size); }
// These have to be replaced together with the new operators, because the pointers they receive lie
// 16 bytes inside the malloc block. The sized forms ignore the size passed and use the stored one.
void operator delete(void* block) noexcept { CountedFree(block); }
void operator delete[](void* block) noexcept { CountedFree(block); }
void operator delete(void* block, std::size_t) noexcept { CountedFree(block); }
void operator delete[](void* block, std::size_t) noexcept { CountedFree(block); }

namespace {

// The load alone, as the title load does it: the file's bytes read, the library built and freed.
int LoadOnly(const char* path) {
    // Set before the file is opened, so the buffer and the library are allocated without the
    // atomic updates.
    gCounting = false;
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return 1;
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    tarvox::ByteBuffer buffer(8192);
    // Covers both an empty file and the -1 that ftell returns on failure.
    if (size <= 0 || !buffer.Resize(static_cast<std::uint32_t>(size))) return 1;
    const std::size_t got = std::fread(buffer.Data(), 1, static_cast<std::size_t>(size), file);
    std::fclose(file);
    if (got != static_cast<std::size_t>(size)) return 1;
    tarvox::MaterialLibrary library;
    return tarvox::LoadMaterialLibrary(library, buffer) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (tarvox::bench::IsMeasureCall(argc, argv)) return tarvox::bench::MeasureMain(argc, argv);
    // Returns before the hooks below are installed, so in this mode the parser and tarvox keep
    // their default allocators.
    if (argc == 3 && std::strcmp(argv[1], "--load") == 0) return LoadOnly(argv[2]);
    // Has to precede any other use of the parser: a block it took from plain malloc could not go
    // through CountedFree. The free function comes first here, while SetAllocator takes the
    // allocating one first.
    xmlMemSetup(CountedFree, CountedAllocate, CountedReallocate, CountedStrdup);
    tarvox::SetAllocator({CountedAllocate, CountedFree});
    xmlInitParser();

    std::uint32_t layouts = 1500;
    std::uint32_t definitions = 5000;
    std::string text;
    for (;;) {
        text = tarvox::titlegen::WriteMaterialsXml(tarvox::titlegen::GenerateMaterialFile(layouts, definitions, 11));
        if (text.size() >= kMinimumBytes) break;
        // Both counts grow by a quarter until the text is large enough: 1500 layouts become 1875,
        // then 2343, and 5000 definitions become 6250, then 7812.
        layouts += layouts / 4;
        definitions += definitions / 4;
    }
    tarvox::ByteBuffer buffer(8192);
    if (!buffer.Resize(static_cast<std::uint32_t>(text.size()))) return 1;
    std::memcpy(buffer.Data(), text.data(), text.size());
    const double megabytes = static_cast<double>(text.size()) / (1 << 20);
    // The bytes now live in the buffer; the size was taken above, before the text is emptied.
    text.clear();
    text.shrink_to_fit();

    std::uint32_t loadedLayouts = 0;
    std::uint32_t loadedDefinitions = 0;
    const double loadMs = BestOf([&] {
        // Declared inside the timed function so that freeing the library counts, just as
        // xmlFreeDoc counts in the bare parse.
        tarvox::MaterialLibrary library;
        if (!tarvox::LoadMaterialLibrary(library, buffer)) std::abort();
        loadedLayouts = library.inputLayouts.Count();
        loadedDefinitions = library.definitions.Count();
    });
    const double bareMs = BestOf([&] {
        xmlDocPtr document =
            xmlReadMemory(reinterpret_cast<const char*>(buffer.Data()), static_cast<int>(buffer.Size()),
                          "materials_3.xml", nullptr, XML_PARSE_NONET);
        if (document == nullptr) std::abort();
        xmlFreeDoc(document);
    });

    // Peak memory of one load, beyond what was live before it (the file's bytes included there).
    tarvox::MaterialLibrary library;
    const std::int64_t before = gLive.load();
    // Without this the peak of the timed loads above would remain, and a single load could not be
    // told apart from it.
    gPeak.store(before);
    if (!tarvox::LoadMaterialLibrary(library, buffer)) return 1;
    const double loadPeak = static_cast<double>(gPeak.load() - before);
    // The library is still alive here, so the growth of gLive is what it keeps after the parser's
    // temporary blocks are gone.
    const double libraryBytes = static_cast<double>(gLive.load() - before);

    // The loaded library is part of this baseline and so drops out of the bare parse's figure.
    const std::int64_t bareBefore = gLive.load();
    gPeak.store(bareBefore);
    xmlDocPtr document = xmlReadMemory(reinterpret_cast<const char*>(buffer.Data()), static_cast<int>(buffer.Size()),
                                       "materials_3.xml", nullptr, XML_PARSE_NONET);
    const double barePeak = static_cast<double>(gPeak.load() - bareBefore);
    xmlFreeDoc(document);

    // Whole processes side by side: this program loading the file against the XML parser's own
    // checking tool reading it into a document.
    std::string path = (std::filesystem::temp_directory_path() / "tarvox-bench-materials-XXXXXX").string();
    // mkstemp replaces the X characters in place, hence the writable data(). The path then names
    // the created file for both child processes, and the file is removed only after both have run.
    const int fd = mkstemp(path.data());
    if (fd < 0 || write(fd, buffer.Data(), buffer.Size()) != static_cast<ssize_t>(buffer.Size())) return 1;
    close(fd);
    const tarvox::bench::ProcessRun ours =
        tarvox::bench::RunProcess({tarvox::bench::peer_detail::SelfPath(), "--load", path});
    const tarvox::bench::ProcessRun lint = tarvox::bench::RunProcess({"/usr/bin/xmllint", "--noout", path});
    std::remove(path.c_str());

    const double fileBytes = static_cast<double>(buffer.Size());
    std::printf("materials_3.xml: %.2f MiB, %u input layouts, %u material definitions\n", megabytes, loadedLayouts,
                loadedDefinitions);
    std::printf("LoadMaterialLibrary:        %8.1f ms\n", loadMs);
    std::printf("bare parse (read + free):   %8.1f ms\n", bareMs);
    std::printf("RATIO material load vs a bare parse, in process   %6.2f (goal: at most 2.00)\n", loadMs / bareMs);
    std::printf("peak heap of the load:      %8.1f MiB = %.2f x the file (goal: under 6.00)\n", loadPeak / (1 << 20),
                loadPeak / fileBytes);
    // The baseline already included the buffer, so the file's bytes are added back: a 5 MiB file
    // with a 20 MiB load peak shows 4.00 above and 5.00 here.
    std::printf("  with the file's bytes:    %8.1f MiB = %.2f x the file\n", (loadPeak + fileBytes) / (1 << 20),
                (loadPeak + fileBytes) / fileBytes);
    std::printf("  library kept afterwards:  %8.1f MiB\n", libraryBytes / (1 << 20));
    std::printf("peak heap of the bare parse: %7.1f MiB = %.2f x the file\n", barePeak / (1 << 20),
                barePeak / fileBytes);
    std::printf("whole process, loading the file: %7.1f ms, peak %.1f MiB\n", ours.ms, ours.peakMiB);
    std::printf("xmllint --noout of the file:     %7.1f ms, peak %.1f MiB%s\n", lint.ms, lint.peakMiB,
                lint.ok ? "" : " (xmllint FAILED or missing)");
    std::printf("RATIO material library time vs xmllint --noout      %6.2f (goal: at most 1.00)\n", ours.ms / lint.ms);
    std::printf("RATIO material library peak memory vs xmllint's     %6.2f (goal: at most 0.60)\n",
                ours.peakMiB / lint.peakMiB);
    // The exit code tells whether both processes ran successfully; a missed goal shows only in the
    // printed ratios.
    return ours.ok && lint.ok ? 0 : 1;
}
