// The names of a network are copies; a hostile file can point every name at one long string, so
// that each copy costs the whole string and the copies together the square of the file's size.
// The copies of one network are bounded by a few times its size: the test measures them as the
// bytes the parse asks of the allocation table, where every name block comes from.
#include <gtest/gtest.h>
#include <string>

#include "foundation/counting_allocator.h"
#include "gamedata/rig_fixture.h"

namespace tarvox {
namespace {

using test::CountingAllocator;
using test::ReadWord;
using test::WriteWord;

constexpr std::uint32_t kNames = 3000;
const std::string kLongName(3000, 'x');

// Points every offset of the string table at `table` (a file position) at string 0.
void PointEveryStringAtTheFirst(std::string& file, std::size_t table) {
    const std::uint32_t count = ReadWord(file, table);
    const std::size_t offsets = table + ReadWord(file, table + 12);
    for (std::uint32_t i = 1; i < count; ++i) WriteWord(file, offsets + 4 * i, ReadWord(file, offsets));
}

// One skeleton of kNames bones, the first named by a long string, the others short.
std::string ManyBones(std::size_t* boneTable) {
    titlegen::NetworkData network;
    titlegen::NetworkSkeleton skeleton;
    skeleton.id = 1;
    for (std::uint32_t i = 0; i < kNames; ++i)
        skeleton.bones.push_back(test::Bone(i == 0 ? kLongName : "b" + std::to_string(i), -1, 0, 0, 0));
    network.skeletons = {skeleton};
    std::vector<titlegen::NetworkChunkPlace> places;
    std::string file = titlegen::WriteNetwork(network, &places);
    *boneTable = places[0].data + ReadWord(file, places[0].data + 44);
    return file;
}

// kNames skeleton names, the first long, all for one skeleton of one bone.
std::string ManySkeletonNames(std::size_t* nameTable) {
    titlegen::NetworkData network;
    titlegen::NetworkSkeleton skeleton;
    skeleton.id = 1;
    skeleton.bones = {test::Bone("Root", -1, 0, 0, 0)};
    network.skeletons = {skeleton};
    for (std::uint32_t i = 0; i < kNames; ++i)
        network.names.push_back({i == 0 ? kLongName : "n" + std::to_string(i), 1});
    std::vector<titlegen::NetworkChunkPlace> places;
    std::string file = titlegen::WriteNetwork(network, &places);
    *nameTable = places[1].data + ReadWord(file, places[1].data);
    return file;
}

TEST(RigNameBudget, NamesThatShareOneLongStringFailTheNetworkWithinItsBound) {
    struct Case {
        const char* what;
        std::string (*make)(std::size_t*);
    };
    const Case cases[] = {{"bone names", ManyBones}, {"skeleton names", ManySkeletonNames}};
    for (const Case& c : cases) {
        std::size_t table = 0;
        const std::string honest = c.make(&table);
        // What the bound allows: a few times the file's size.
        const std::size_t bound = 4 * honest.size() + 256;

        Rig rig;
        std::size_t honestCost = 0;
        {
            CountingAllocator counter;
            std::string why;
            ASSERT_TRUE(test::Parse(rig, honest, &why)) << c.what << ": " << why;
            honestCost = counter.Bytes();
        }
        EXPECT_GE(honestCost, kLongName.size()) << c.what;  // the long name was copied once
        EXPECT_LE(honestCost, bound) << c.what;

        std::string hostile = honest;
        PointEveryStringAtTheFirst(hostile, table);
        std::size_t hostileCost = 0;
        std::string why;
        {
            CountingAllocator counter;
            EXPECT_FALSE(test::Parse(rig, hostile, &why)) << c.what;
            hostileCost = counter.Bytes();
        }
        EXPECT_NE(why.find("times the network's size"), std::string::npos) << c.what << ": " << why;
        // Unbounded, the copies would take kNames times the long name.
        EXPECT_LE(hostileCost, bound) << c.what;
        EXPECT_LT(bound * 10, std::size_t{kNames} * kLongName.size()) << c.what;
    }
}

}  // namespace
}  // namespace tarvox
