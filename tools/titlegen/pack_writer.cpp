/*
 * Turns a pack description, built in code or parsed from JSON, into the bytes of pack files.
 * Entries are split into directory blocks, then blocks and data get absolute offsets, and only
 * then are the directories serialized, because each one stores the offset of the next block and of
 * its entries' data. The result is a sorted list of pieces that do not overlap, an order the
 * in-memory builder depends on. Failures travel back as false plus a message, which several
 * callers extend with the entry, pack or file concerned.
 */
#include "titlegen/pack_writer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "titlegen/file_io.h"

namespace tarvox::titlegen {

namespace {

constexpr std::uint64_t kLimit32 = 0x100000000ull;

void PutU32(std::string& out, std::uint32_t value) {
    out.push_back(static_cast<char>(value >> 24));
    out.push_back(static_cast<char>(value >> 16));
    out.push_back(static_cast<char>(value >> 8));
    out.push_back(static_cast<char>(value));
}

// SplitIntoBlocks fills everything except offset, which LayOutPack assigns once it knows what
// comes before the block.
struct BlockPlan {
    std::size_t firstEntry = 0;
    std::size_t entryCount = 0;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

// Hands the entries out in order, repeating the last listed size until all are placed: 7 entries
// with sizes 2, 3 give blocks of 2, 3 and 2. Listed sizes left over after the last entry still
// produce empty blocks.
std::vector<BlockPlan> SplitIntoBlocks(const PackLayout& layout) {
    std::vector<BlockPlan> blocks;
    const std::size_t total = layout.entries.size();
    std::size_t next = 0;
    for (std::size_t b = 0;; ++b) {
        BlockPlan block;
        block.firstEntry = next;
        if (layout.blockSizes.empty()) {
            block.entryCount = total;
        } else {
            const std::uint32_t size = layout.blockSizes[std::min(b, layout.blockSizes.size() - 1)];
            block.entryCount = std::min<std::size_t>(size, total - next);
        }
        // 8 bytes hold the next block's offset and the entry count; each entry adds four 32-bit
        // fields and its name. A single entry "a.txt" makes 8 + 16 + 5 = 29 bytes. This must match
        // what LayOutPack serializes, since offsets are derived from it.
        block.size = 8;
        for (std::size_t i = 0; i < block.entryCount; ++i) block.size += 16 + layout.entries[next + i].name.size();
        next += block.entryCount;
        blocks.push_back(block);
        const bool listedAllBlocks = b + 1 >= layout.blockSizes.size();
        if (next >= total && listedAllBlocks) break;
        // A trailing size of 0 would never use up the entries.
        if (next < total && listedAllBlocks && layout.blockSizes.back() == 0) break;
    }
    return blocks;
}

bool Fail(std::string& error, const std::string& message) {
    error = message;
    return false;
}

}  // namespace

// The precision pads to three digits without cutting longer numbers: 7 gives assets_007.pack and
// 1234 gives assets_1234.pack.
std::string PackFileName(std::uint32_t number) {
    char name[32];
    std::snprintf(name, sizeof name, "assets_%.3u.pack", number);
    return name;
}

// The first pass fixes all offsets, the second writes the directory bytes that refer to them. On
// failure pieces may hold part of the result and must not be used.
bool LayOutPack(const PackLayout& layout, std::vector<PackPiece>& pieces, std::string& error) {
    pieces.clear();
    std::vector<BlockPlan> blocks = SplitIntoBlocks(layout);
    // A last size of 0 makes SplitIntoBlocks stop early, so the placed entries are counted here:
    // sizes 2, 0 with 5 entries place only 2 and are refused.
    if (!layout.blockSizes.empty() && layout.blockSizes.back() == 0) {
        std::size_t placed = 0;
        for (const BlockPlan& block : blocks) placed += block.entryCount;
        if (placed < layout.entries.size()) return Fail(error, "the block sizes leave entries without a block");
    }
    std::vector<std::uint64_t> dataOffsets(layout.entries.size(), 0);
    // End of the furthest thing laid out so far. It only grows, so an explicit offset pointing
    // back before it does not pull later automatic placements into used space.
    std::uint64_t cursor = 0;
    // An entry without an offset takes the cursor, so the order of calls decides the layout. After
    // a 29-byte block, five bytes of data land at 29 and move the cursor to 34; with an explicit
    // offset of 8192 it would move to 8197.
    auto placeData = [&](std::size_t i) {
        const PackEntryData& entry = layout.entries[i];
        if (entry.dataOffset) {
            dataOffsets[i] = *entry.dataOffset;
        } else {
            dataOffsets[i] = cursor;
        }
        cursor = std::max(cursor, dataOffsets[i] + entry.data.size());
    };
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        BlockPlan& block = blocks[b];
        if (b == 0) {
            block.offset = 0;
        } else if (b - 1 < layout.blockOffsets.size()) {
            block.offset = layout.blockOffsets[b - 1];
            // A next-block field of 0 marks the end of the chain, so a later block at 0 could not
            // be reached.
            if (block.offset == 0) return Fail(error, "only the first directory block can be at offset 0");
        } else {
            block.offset = cursor;
        }
        cursor = std::max(cursor, block.offset + block.size);
        // Placing the data here, before the next block gets its offset, is what puts that block
        // behind it.
        if (layout.interleaveData)
            for (std::size_t i = 0; i < block.entryCount; ++i) placeData(block.firstEntry + i);
    }
    if (!layout.interleaveData)
        for (std::size_t i = 0; i < layout.entries.size(); ++i) placeData(i);

    // All offsets are known now, so each directory can name its successor. The successor's offset
    // is narrowed before its range check, but the next round makes that check and fails the whole
    // layout.
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const BlockPlan& block = blocks[b];
        if (block.offset >= kLimit32) return Fail(error, "a directory block lies beyond 4 GiB");
        PackPiece piece;
        piece.offset = block.offset;
        piece.isDirectory = true;
        piece.bytes.reserve(block.size);
        PutU32(piece.bytes, b + 1 < blocks.size() ? static_cast<std::uint32_t>(blocks[b + 1].offset) : 0);
        PutU32(piece.bytes, static_cast<std::uint32_t>(block.entryCount));
        for (std::size_t i = block.firstEntry; i < block.firstEntry + block.entryCount; ++i) {
            const PackEntryData& entry = layout.entries[i];
            if (entry.name.size() >= kLimit32 || entry.data.size() >= kLimit32 || dataOffsets[i] >= kLimit32)
                return Fail(error, "entry \"" + entry.name + "\" does not fit the 32-bit fields");
            PutU32(piece.bytes, static_cast<std::uint32_t>(entry.name.size()));
            piece.bytes += entry.name;
            PutU32(piece.bytes, static_cast<std::uint32_t>(dataOffsets[i]));
            PutU32(piece.bytes, static_cast<std::uint32_t>(entry.data.size()));
            PutU32(piece.bytes, entry.reserved);
        }
        pieces.push_back(std::move(piece));
    }
    for (std::size_t i = 0; i < layout.entries.size(); ++i) {
        // An empty entry keeps its directory record but gets no piece, so its offset may lie
        // inside another piece without tripping the overlap test.
        if (layout.entries[i].data.empty()) continue;
        pieces.push_back(PackPiece{dataOffsets[i], layout.entries[i].data, false});
    }
    // After sorting, comparing neighbours is enough: if no piece reaches into the next one, none
    // reaches a later one. Two pieces at the same offset are refused, since every piece holds at
    // least one byte.
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const PackPiece& a, const PackPiece& b) { return a.offset < b.offset; });
    for (std::size_t i = 1; i < pieces.size(); ++i)
        if (pieces[i - 1].offset + pieces[i - 1].bytes.size() > pieces[i].offset) {
            std::ostringstream message;
            message << "two parts of the pack overlap at offset " << pieces[i].offset;
            return Fail(error, message.str());
        }
    return true;
}

// Because the pieces are sorted and disjoint, each resize only grows the string and fills the hole
// with zeros; in another order it would cut off bytes already written.
bool BuildPackBytes(const PackLayout& layout, std::string& bytes, std::string& error) {
    std::vector<PackPiece> pieces;
    if (!LayOutPack(layout, pieces, error)) return false;
    bytes.clear();
    for (const PackPiece& piece : pieces) {
        bytes.resize(piece.offset, '\0');
        bytes += piece.bytes;
    }
    return true;
}

// The layout is computed before the file is opened, so a bad layout leaves an existing file
// untouched. A later write error can leave a partial file behind.
bool WritePack(const PackLayout& layout, const std::string& path, std::string& error) {
    std::vector<PackPiece> pieces;
    if (!LayOutPack(layout, pieces, error)) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return Fail(error, "cannot create " + path);
    for (const PackPiece& piece : pieces) {
        out.seekp(static_cast<std::streamoff>(piece.offset));
        out.write(piece.bytes.data(), static_cast<std::streamsize>(piece.bytes.size()));
    }
    // Closing flushes buffered bytes and records a failure in the stream state, so the check has
    // to come after it.
    out.close();
    if (!out) return Fail(error, "cannot write " + path);
    return true;
}

// File numbers are positions in set.packs. The first failing pack ends the run, and files written
// before it stay in the folder.
bool WritePackSet(const PackSet& set, const std::string& folder, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return Fail(error, "cannot create " + folder + ": " + ec.message());
    for (std::size_t n = 0; n < set.packs.size(); ++n) {
        const std::string path = (std::filesystem::path(folder) / PackFileName(static_cast<std::uint32_t>(n))).string();
        if (!WritePack(set.packs[n], path, error)) {
            error = PackFileName(static_cast<std::uint32_t>(n)) + ": " + error;
            return false;
        }
    }
    return true;
}

namespace {

using nlohmann::json;

// high holds the pending first digit of a pair, or -1. Whitespace is skipped even inside a pair;
// "00 01 ff" gives the bytes 0, 1, 255. A leftover digit or any other character returns false,
// with bytes possibly partly filled.
bool ParseHex(const std::string& text, std::string& bytes) {
    bytes.clear();
    int high = -1;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c == ' ' || c == '\n' || c == '\t' || c == '\r')
            continue;
        else
            return false;
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(static_cast<char>(high * 16 + digit));
            high = -1;
        }
    }
    return high < 0;
}

// The key must exist, because the const operator[] has no defined result for a missing one;
// callers test contains first. Negative numbers and fractions such as 5.0 fail the type check, and
// the limit itself is already out of range.
bool GetUnsigned(const json& object, const char* key, std::uint64_t limit, std::uint64_t& value, std::string& error) {
    const json& field = object[key];
    if (!field.is_number_unsigned() || field.get<std::uint64_t>() >= limit)
        return Fail(error, std::string("\"") + key + "\" must be an unsigned number below " + std::to_string(limit));
    value = field.get<std::uint64_t>();
    return true;
}

// Without a source key the entry has empty data. Sources present are evaluated in turn and
// counted, so giving two is refused only after both have been processed.
bool ParseEntry(const json& item, const std::string& baseFolder, PackEntryData& entry, std::string& error) {
    if (!item.is_object() || !item.contains("name") || !item["name"].is_string())
        return Fail(error, "every entry needs a \"name\" string");
    entry.name = item["name"].get<std::string>();
    const std::string where = "entry \"" + entry.name + "\": ";
    int sources = 0;
    if (item.contains("text")) {
        ++sources;
        if (!item["text"].is_string()) return Fail(error, where + "\"text\" must be a string");
        entry.data = item["text"].get<std::string>();
    }
    if (item.contains("hex")) {
        ++sources;
        if (!item["hex"].is_string() || !ParseHex(item["hex"].get<std::string>(), entry.data))
            return Fail(error, where + "\"hex\" must be a string of hex digit pairs");
    }
    if (item.contains("file")) {
        ++sources;
        if (!item["file"].is_string()) return Fail(error, where + "\"file\" must be a string");
        const std::string path = (std::filesystem::path(baseFolder) / item["file"].get<std::string>()).string();
        if (!ReadWholeFile(path, entry.data)) return Fail(error, where + "cannot read " + path);
    }
    if (item.contains("size")) {
        ++sources;
        std::uint64_t size = 0;
        if (!GetUnsigned(item, "size", kLimit32, size, error)) return Fail(error, where + error);
        entry.data.resize(size);
        if (item.contains("fill")) {
            std::uint64_t fill = 0;
            if (!GetUnsigned(item, "fill", 256, fill, error)) return Fail(error, where + error);
            std::fill(entry.data.begin(), entry.data.end(), static_cast<char>(fill));
        } else {
            // The pattern runs from 0 to 250 and starts over, so it does not line up with powers
            // of two: byte 256 holds 5.
            for (std::size_t i = 0; i < entry.data.size(); ++i) entry.data[i] = static_cast<char>(i % 251);
        }
    }
    if (sources > 1) return Fail(error, where + "give only one of \"text\", \"hex\", \"file\" and \"size\"");
    if (item.contains("offset")) {
        std::uint64_t offset = 0;
        if (!GetUnsigned(item, "offset", kLimit32, offset, error)) return Fail(error, where + error);
        entry.dataOffset = offset;
    }
    if (item.contains("reserved")) {
        std::uint64_t reserved = 0;
        if (!GetUnsigned(item, "reserved", kLimit32, reserved, error)) return Fail(error, where + error);
        entry.reserved = static_cast<std::uint32_t>(reserved);
    }
    return true;
}

// A missing key means an empty list, not an error. The exclusive limit lets ParsePack narrow the
// block sizes without loss.
bool ParseNumberList(const json& pack, const char* key, std::uint64_t limit, std::vector<std::uint64_t>& values,
                     std::string& error) {
    values.clear();
    if (!pack.contains(key)) return true;
    if (!pack[key].is_array()) return Fail(error, std::string("\"") + key + "\" must be a list of numbers");
    for (const json& item : pack[key]) {
        if (!item.is_number_unsigned() || item.get<std::uint64_t>() >= limit)
            return Fail(error,
                        std::string("\"") + key + "\" must hold unsigned numbers below " + std::to_string(limit));
        values.push_back(item.get<std::uint64_t>());
    }
    return true;
}

// Expects a fresh layout, since block sizes and entries are appended to it. Every key is optional;
// an empty object describes a pack with one empty 8-byte directory block.
bool ParsePack(const json& pack, const std::string& baseFolder, PackLayout& layout, std::string& error) {
    if (!pack.is_object()) return Fail(error, "every pack must be an object");
    std::vector<std::uint64_t> numbers;
    if (!ParseNumberList(pack, "blocks", kLimit32, numbers, error)) return false;
    for (std::uint64_t n : numbers) layout.blockSizes.push_back(static_cast<std::uint32_t>(n));
    if (!ParseNumberList(pack, "blockOffsets", kLimit32, layout.blockOffsets, error)) return false;
    if (pack.contains("interleave")) {
        if (!pack["interleave"].is_boolean()) return Fail(error, "\"interleave\" must be true or false");
        layout.interleaveData = pack["interleave"].get<bool>();
    }
    if (!pack.contains("entries")) return true;
    if (!pack["entries"].is_array()) return Fail(error, "\"entries\" must be a list");
    for (const json& item : pack["entries"]) {
        PackEntryData entry;
        if (!ParseEntry(item, baseFolder, entry, error)) return false;
        layout.entries.push_back(std::move(entry));
    }
    return true;
}

}  // namespace

bool ParsePackSetJson(const std::string& jsonText, const std::string& baseFolder, PackSet& set, std::string& error) {
    set.packs.clear();
    const json document = json::parse(jsonText, nullptr, false);
    if (document.is_discarded()) return Fail(error, "the description is not valid JSON");
    if (!document.is_object() || !document.contains("packs") || !document["packs"].is_array())
        return Fail(error, "the description needs a \"packs\" list");
    for (const json& pack : document["packs"]) {
        PackLayout layout;
        if (!ParsePack(pack, baseFolder, layout, error)) {
            // A pack is added only after it parsed, so the current count is the zero-based index
            // of the failing one, the number its file name would carry.
            error = "pack " + std::to_string(set.packs.size()) + ": " + error;
            return false;
        }
        set.packs.push_back(std::move(layout));
    }
    return true;
}

// Everything is parsed, and "file" entries are read, before the first pack is written, so a faulty
// description creates no files.
bool WritePackSetFromJsonFile(const std::string& jsonPath, const std::string& folder, std::string& error) {
    std::string text;
    if (!ReadWholeFile(jsonPath, text)) return Fail(error, "cannot read " + jsonPath);
    PackSet set;
    const std::string base = std::filesystem::path(jsonPath).parent_path().string();
    if (!ParsePackSetJson(text, base.empty() ? "." : base, set, error)) {
        error = jsonPath + ": " + error;
        return false;
    }
    return WritePackSet(set, folder, error);
}

PackSet OnePackSet(const std::map<std::string, std::string>& entries) {
    PackSet set;
    set.packs.emplace_back();
    for (const auto& [name, data] : entries) {
        PackEntryData entry;
        entry.name = name;
        entry.data = data;
        set.packs.back().entries.push_back(std::move(entry));
    }
    return set;
}

}  // namespace tarvox::titlegen
