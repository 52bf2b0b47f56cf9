// Writes animation network files (".mrn") as far as their skeletons go: one rig chunk per
// skeleton, the skeleton name table and the network definition chunk through which each name
// resolves to its skeleton id. Everything else a network holds is left out.
//
// Two levels: WriteNetwork lays out a consistent file; the chunk builders and NetworkChunk let a
// test assemble files no consistent network has (odd chunk types, data past the end, ...).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvox::titlegen {

// Chunk types the skeleton reader looks at; others are passed over.
enum NetworkChunkType : std::uint32_t {
    kChunkRig = 1,
    kChunkNetworkDefinition = 10,
    kChunkSkeletonNames = 14,
};

struct NetworkBone {
    std::string name;
    std::int32_t parent = -1;
    std::array<float, 4> translation{0, 0, 0, 0};
    std::array<float, 4> rotation{0, 0, 0, 1};  // quaternion x, y, z, w
};

struct NetworkSkeleton {
    std::uint32_t id = 0;
    std::vector<NetworkBone> bones;
    // Names written into the bone name table; unset (empty and not overridden) writes one per
    // bone. A test may write fewer names than bones.
    bool overrideNameCount = false;
    std::uint32_t nameCount = 0;
};

struct NetworkSkeletonName {
    std::string name;
    std::uint32_t id = 0;
};

struct NetworkData {
    std::vector<NetworkSkeleton> skeletons;
    // Empty: neither the name table nor the network definition is written.
    std::vector<NetworkSkeletonName> names;
};

// One chunk as stored: a 40-byte header and its data. `magic` words go into header words 0 and
// 1 (24 and 6 open a network file).
struct NetworkChunk {
    std::uint32_t type = 0;
    std::uint32_t id = 0;
    std::string data;
    // Header word 8; unset claims data.size().
    bool overrideSize = false;
    std::uint32_t size = 0;
    std::uint32_t alignment = 16;  // header word 9; 0 for none
    std::array<std::uint32_t, 2> magic{24, 6};
};

// Where one chunk landed in the file.
struct NetworkChunkPlace {
    std::uint32_t type = 0;
    std::size_t header = 0;  // file offset of the header
    std::size_t data = 0;    // file offset of the data
    std::size_t size = 0;    // bytes of data written
};

// Lays the chunks out back to back: header, padding up to the alignment (counted from the file
// start), data, padding to a multiple of 4.
std::string WriteNetworkChunks(const std::vector<NetworkChunk>& chunks,
                               std::vector<NetworkChunkPlace>* places = nullptr);

// The data of a rig chunk for one skeleton.
std::string BuildRigChunkData(const NetworkSkeleton& skeleton);
// The data of the skeleton name table chunk.
std::string BuildSkeletonNameData(const std::vector<NetworkSkeletonName>& names);
// The data of the network definition chunk that maps name entry i to names[i].id. The lookup
// goes through a stride and a base other than 1 and 0 and past decoy records, so a reader that
// takes a shortcut resolves the wrong ids.
std::string BuildNetworkDefinitionData(const std::vector<NetworkSkeletonName>& names);

// A whole file: the rig chunks in order, then (with names) the name table and the definition.
std::vector<NetworkChunk> NetworkChunks(const NetworkData& network);
std::string WriteNetwork(const NetworkData& network, std::vector<NetworkChunkPlace>* places = nullptr);

}  // namespace tarvox::titlegen
