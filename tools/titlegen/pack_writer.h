// Writes pack sets: numbered pack files, each a chain of big-endian directory blocks followed
// (or interleaved) by the entries' raw bytes.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tarvox::titlegen {

struct PackEntryData {
    std::string name;  // the stored name bytes
    std::string data;  // the entry's bytes
    // Absolute file offset of the data; unset places it after everything laid out before it.
    std::optional<std::uint64_t> dataOffset;
    std::uint32_t reserved = 0;
};

struct PackLayout {
    std::vector<PackEntryData> entries;
    // Entries per directory block in chain order; entries beyond the listed blocks go into
    // further blocks of the last listed size. Empty: one block with every entry. A 0 gives an
    // empty block.
    std::vector<std::uint32_t> blockSizes;
    // Absolute offsets of the blocks after the first (the first is always at 0); a block without
    // one follows what was laid out before it. Offsets may leave holes (sparse files).
    std::vector<std::uint64_t> blockOffsets;
    // Put each block's entry data right after the block instead of after the last block.
    bool interleaveData = false;
};

struct PackSet {
    std::vector<PackLayout> packs;  // assets_000.pack, assets_001.pack, ...
};

// One pack holding the entries (name -> bytes) in name order, laid out plainly.
PackSet OnePackSet(const std::map<std::string, std::string>& entries);

// A run of bytes at an absolute offset of a pack file.
struct PackPiece {
    std::uint64_t offset = 0;
    std::string bytes;
    bool isDirectory = false;  // a directory block, not entry data
};

// "assets_000.pack" for 0; at least three digits.
std::string PackFileName(std::uint32_t number);

// Lays a pack out into non-overlapping pieces sorted by offset.
bool LayOutPack(const PackLayout& layout, std::vector<PackPiece>& pieces, std::string& error);
// The whole pack as one string, holes filled with zeros (for packs that fit in memory).
bool BuildPackBytes(const PackLayout& layout, std::string& bytes, std::string& error);
// Writes one pack file; holes between pieces are left unwritten so the file can stay sparse.
bool WritePack(const PackLayout& layout, const std::string& path, std::string& error);
// Writes every pack of the set into `folder` (created when missing).
bool WritePackSet(const PackSet& set, const std::string& folder, std::string& error);

// Reads a pack set description:
//   {"packs": [{"blocks": [2, 3], "blockOffsets": [4096], "interleave": false,
//               "entries": [{"name": "a.txt", "text": "hello"},
//                           {"name": "b.bin", "hex": "00 01 ff"},
//                           {"name": "c.bin", "size": 100, "fill": 7},
//                           {"name": "d.xml", "file": "d.xml", "offset": 8192, "reserved": 1}]}]}
// "file" paths are relative to `baseFolder`. Without "fill", sized entries get a repeating
// byte pattern.
bool ParsePackSetJson(const std::string& jsonText, const std::string& baseFolder, PackSet& set, std::string& error);
bool WritePackSetFromJsonFile(const std::string& jsonPath, const std::string& folder, std::string& error);

}  // namespace tarvox::titlegen
