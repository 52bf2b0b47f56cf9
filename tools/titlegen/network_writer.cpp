/*
 * Builds the chunks of a network file and joins them into one byte string. NetworkChunks makes a
 * rig chunk per skeleton, then a name table and a definition that are matched by position, and
 * WriteNetworkChunks puts a header and padding around each. The payload builders lay out their
 * blocks in a Bytes buffer that zero-fills what they skip, and store links as offsets, counted
 * from the payload's start or from the block that holds them. Some payloads include decoys that a
 * reader lands on if it ignores a key, a stride or a base.
 */
#include "titlegen/network_writer.h"

#include <cstring>

namespace tarvox::titlegen {

namespace {

// The fields written end exactly here; bytes 16 to 31 of a header are never set and stay zero.
constexpr std::size_t kHeaderSize = 40;

// Grows on demand so that fields can be written at any offset, in any order.
class Bytes {
  public:
    // Stores the low byte first whatever the host's byte order.
    void Put32(std::size_t at, std::uint32_t value) {
        Ensure(at + 4);
        for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    void PutF32(std::size_t at, float value) {
        std::uint32_t bits;
        // Copies the bit pattern; a cast would convert the number instead.
        std::memcpy(&bits, &value, 4);
        Put32(at, bits);
    }
    void Put8(std::size_t at, std::uint8_t value) {
        Ensure(at + 1);
        bytes_[at] = static_cast<char>(value);
    }
    void PutText(std::size_t at, const std::string& text) {
        // The extra byte is for the terminator, which also makes `at` a valid index when the text
        // is empty.
        Ensure(at + text.size() + 1);
        std::memcpy(&bytes_[at], text.data(), text.size());
        bytes_[at + text.size()] = '\0';
    }
    // Appends zeros up to a multiple of `alignment`; returns the new end.
    std::size_t AlignEnd(std::size_t alignment) {
        // Rounds up to the next multiple: an end of 45 with alignment 16 becomes 48, and 48 stays
        // 48. The alignment must not be 0, because it's a divisor.
        Ensure((bytes_.size() + alignment - 1) / alignment * alignment);
        return bytes_.size();
    }
    std::size_t End() const { return bytes_.size(); }
    // Only ever grows, so reserving a range that is already written does no harm.
    void Ensure(std::size_t size) {
        if (bytes_.size() < size) bytes_.resize(size, '\0');
    }
    std::string Take() { return std::move(bytes_); }

  private:
    std::string bytes_;
};

// A string table at `at`: count, offset array at 20, text after it. Returns its end.
std::size_t PutStringTable(Bytes& out, std::size_t at, const std::vector<std::string>& strings) {
    const std::uint32_t count = static_cast<std::uint32_t>(strings.size());
    const std::uint32_t arrayOffset = 20;
    // Both array offsets count from the table's start, while the entries count from the start of
    // the text. For "ab" and "c" the text begins at 28, the entries are 0 and 3, and the table
    // ends at 33.
    const std::uint32_t textOffset = arrayOffset + 4 * count;
    out.Put32(at + 0, count);
    out.Put32(at + 12, arrayOffset);
    out.Put32(at + 16, textOffset);
    out.Ensure(at + textOffset);
    std::uint32_t textAt = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        out.Put32(at + arrayOffset + 4 * i, textAt);
        out.PutText(at + textOffset + textAt, strings[i]);
        textAt += static_cast<std::uint32_t>(strings[i].size() + 1);
    }
    return at + textOffset + textAt;
}

}  // namespace

// Chunks follow each other in the order given. `places` may be null; otherwise one entry per chunk
// is appended, and entries already there are kept.
std::string WriteNetworkChunks(const std::vector<NetworkChunk>& chunks, std::vector<NetworkChunkPlace>* places) {
    Bytes out;
    for (const NetworkChunk& chunk : chunks) {
        const std::size_t header = out.End();
        out.Put32(header + 0, chunk.magic[0]);
        out.Put32(header + 4, chunk.magic[1]);
        out.Put32(header + 8, chunk.type);
        out.Put32(header + 12, chunk.id);
        // An overridden size changes only this word; the whole payload is still written below.
        out.Put32(header + 32, chunk.overrideSize ? chunk.size : static_cast<std::uint32_t>(chunk.data.size()));
        out.Put32(header + 36, chunk.alignment);
        out.Ensure(header + kHeaderSize);
        std::size_t data = out.End();
        // Aligns the payload's position in the whole output, not its distance from the header.
        // With a header at 0 and alignment 16 it starts at 48 instead of 40. Zero means no
        // alignment and must skip the division.
        if (chunk.alignment != 0) data = out.AlignEnd(chunk.alignment);
        out.Ensure(data + chunk.data.size());
        for (std::size_t i = 0; i < chunk.data.size(); ++i)
            out.Put8(data + i, static_cast<std::uint8_t>(chunk.data[i]));
        // Keeps the next header on a multiple of 4. This padding isn't part of the size stored or
        // reported.
        out.AlignEnd(4);
        if (places) places->push_back({chunk.type, header, data, chunk.data.size()});
    }
    return out.Take();
}

std::string BuildRigChunkData(const NetworkSkeleton& skeleton) {
    const std::uint32_t count = static_cast<std::uint32_t>(skeleton.bones.size());
    Bytes out;
    // Reserves the fixed part first, so that the blocks are appended behind it and their offsets
    // can be filled into words 32, 44 and 48 as they become known.
    out.Ensure(64);

    const std::size_t hierarchy = out.End();
    out.Put32(32, static_cast<std::uint32_t>(hierarchy));
    for (std::uint32_t i = 0; i < count; ++i)
        out.Put32(hierarchy + 8 + 4 * i, static_cast<std::uint32_t>(skeleton.bones[i].parent));
    // Makes the block's eight leading bytes exist even for a skeleton without bones.
    out.Ensure(hierarchy + 8 + 4 * count);

    const std::size_t nameTable = out.AlignEnd(4);
    out.Put32(44, static_cast<std::uint32_t>(nameTable));
    std::vector<std::string> names;
    // An overridden count makes the name table disagree with the bones: 3 bones with a count of 5
    // add "Extra_3" and "Extra_4", and a lower count drops the last names.
    const std::uint32_t nameCount = skeleton.overrideNameCount ? skeleton.nameCount : count;
    for (std::uint32_t i = 0; i < nameCount; ++i)
        names.push_back(i < count ? skeleton.bones[i].name : "Extra_" + std::to_string(i));
    out.Ensure(PutStringTable(out, nameTable, names));

    // Block S only points on to the bind pose block B.
    const std::size_t blockS = out.AlignEnd(16);
    out.Ensure(blockS + 16);
    out.Put32(48, static_cast<std::uint32_t>(blockS));
    const std::size_t blockB = out.AlignEnd(16);
    // Counted from block S, unlike the offsets in the fixed part, which count from the payload's
    // start.
    out.Put32(blockS + 8, static_cast<std::uint32_t>(blockB - blockS));

    // Offsets from block B. Each bone takes four floats in either array, so for 2 bones the
    // translations start at 48, the rotations at 80 and the block ends at 112.
    const std::uint32_t translations = 48;
    const std::uint32_t rotations = translations + 16 * count;
    out.Put32(blockB + 8, count);
    out.Put32(blockB + 24, 32);
    out.Put32(blockB + 32, translations);
    out.Put32(blockB + 36, rotations);
    out.Ensure(blockB + rotations + 16 * count);
    for (std::uint32_t i = 0; i < count; ++i) {
        for (std::uint32_t c = 0; c < 4; ++c) {
            out.PutF32(blockB + translations + 16 * i + 4 * c, skeleton.bones[i].translation[c]);
            out.PutF32(blockB + rotations + 16 * i + 4 * c, skeleton.bones[i].rotation[c]);
        }
    }
    return out.Take();
}

// Holds only the names, in the order given. Their ids are in the definition payload, where entry i
// belongs to string i, so both must be built from the same list.
std::string BuildSkeletonNameData(const std::vector<NetworkSkeletonName>& names) {
    Bytes out;
    const std::size_t table = 16;
    out.Put32(0, static_cast<std::uint32_t>(table));
    std::vector<std::string> strings;
    for (const NetworkSkeletonName& name : names) strings.push_back(name.name);
    out.Ensure(PutStringTable(out, table, strings));
    out.AlignEnd(4);
    return out.Take();
}

std::string BuildNetworkDefinitionData(const std::vector<NetworkSkeletonName>& names) {
    constexpr std::uint32_t kKey = 0x4E4F4445;
    // Stride and base place entry i at record 2i + 1. A reader that ignores them takes record i
    // instead, and for entry 1 that is the record of name 0.
    constexpr std::uint8_t kStride = 2;
    constexpr std::uint8_t kBase = 1;
    constexpr std::uint32_t kDecoyId = 0xDEADBEEF;
    const std::uint32_t count = static_cast<std::uint32_t>(names.size());

    Bytes out;
    // The node offset array, with a second entry nobody should follow.
    const std::size_t nodeArray = 96;
    const std::size_t node = 112;
    out.Put32(84, static_cast<std::uint32_t>(nodeArray));
    // The node's position counts from the payload's start; the offsets inside the node count from
    // the node.
    out.Put32(nodeArray + 0, static_cast<std::uint32_t>(node));
    out.Put32(nodeArray + 4, 0xFFFFFFF0u);

    // Offsets inside the node P, all counted from P.
    const std::uint32_t entryArray = 160;
    const std::uint32_t decoyEntry = 176;
    const std::uint32_t realEntry = 192;
    const std::uint32_t realRecordF = 208;
    const std::uint32_t decoyRecordF = 240;
    const std::uint32_t records = 272;
    // One more than the highest record used: 3 names use records 1, 3 and 5, so 6 are needed. No
    // names still get one record, and count - 1 must not wrap below zero.
    const std::uint32_t recordCount = count == 0 ? 1 : kStride * (count - 1) + kBase + 1;
    const std::uint32_t decoyTarget = records + 12 * recordCount;
    const std::uint32_t targets = decoyTarget + 12;

    out.Put32(node + 0, kKey);
    out.Put32(node + 32, records);
    out.Put32(node + 140, 2);
    out.Put32(node + 144, entryArray);
    // The decoy comes first, so a reader has to compare keys rather than take the first entry.
    out.Put32(node + entryArray + 0, decoyEntry);
    out.Put32(node + entryArray + 4, realEntry);

    // The decoy entry carries another key and would map entry i to record i.
    out.Put32(node + decoyEntry + 0, kKey + 1);
    out.Put8(node + decoyEntry + 4, 1);
    // Counted from the entry itself, not from the node: 240 - 176 = 64 here, and 208 - 192 = 16
    // for the real entry.
    out.Put32(node + decoyEntry + 8, decoyRecordF - decoyEntry);
    out.Put8(node + decoyRecordF + 16, 0);

    out.Put32(node + realEntry + 0, kKey);
    out.Put8(node + realEntry + 4, kStride);
    out.Put32(node + realEntry + 8, realRecordF - realEntry);
    out.Put8(node + realRecordF + 16, kBase);
    out.Ensure(node + decoyRecordF + 32);

    // Points every record at the decoy target first; the loop below then redirects the odd ones.
    // In the reverse order the real links would be lost.
    for (std::uint32_t k = 0; k < recordCount; ++k) out.Put32(node + records + 12 * k, decoyTarget);
    out.Put32(node + decoyTarget + 8, kDecoyId);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t target = targets + 12 * i;
        out.Put32(node + records + 12 * (kStride * i + kBase), target);
        out.Put32(node + target + 8, names[i].id);
    }
    out.Ensure(node + targets + 12 * count);
    out.AlignEnd(4);
    return out.Take();
}

// Rig chunks come first, in skeleton order. The name and definition chunks are made together from
// one list, or not at all when it's empty.
std::vector<NetworkChunk> NetworkChunks(const NetworkData& network) {
    std::vector<NetworkChunk> chunks;
    for (const NetworkSkeleton& skeleton : network.skeletons) {
        NetworkChunk chunk;
        chunk.type = kChunkRig;
        chunk.id = skeleton.id;
        chunk.data = BuildRigChunkData(skeleton);
        chunks.push_back(std::move(chunk));
    }
    if (network.names.empty()) return chunks;
    NetworkChunk names;
    names.type = kChunkSkeletonNames;
    names.data = BuildSkeletonNameData(network.names);
    chunks.push_back(std::move(names));
    NetworkChunk definition;
    definition.type = kChunkNetworkDefinition;
    definition.data = BuildNetworkDefinitionData(network.names);
    chunks.push_back(std::move(definition));
    return chunks;
}

std::string WriteNetwork(const NetworkData& network, std::vector<NetworkChunkPlace>* places) {
    return WriteNetworkChunks(NetworkChunks(network), places);
}

}  // namespace tarvox::titlegen
