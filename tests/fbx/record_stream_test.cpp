// A file laid out while its arrays compress is byte for byte the file laid out after: records
// wait for their own arrays, and the end offsets of records holding arrays are patched in.
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "fbx/fbx_array_encoding.h"
#include "fbx/fbx_record.h"

namespace tarvox::fbx {
namespace {

using Bytes = std::vector<unsigned char>;
using Tree = std::vector<std::unique_ptr<FbxRecord>>;

// Values shaped like mesh data, read in place or made by a fill; large ones are cut in pieces.
struct Values {
    std::vector<double> positions = std::vector<double>(400000);
    std::vector<std::int32_t> indices = std::vector<std::int32_t>(600000);
    // Every third index is stored as its bitwise complement, the way FBX marks the last corner of
    // a polygon: i = 3 and 4 give 1 and 2, and i = 5 gives ~2, which is -3.
    Values() {
        for (std::size_t i = 0; i < positions.size(); ++i) positions[i] = std::sin(0.001 * static_cast<double>(i));
        for (std::size_t i = 0; i < indices.size(); ++i)
            indices[i] = static_cast<std::int32_t>(i % 3 == 2 ? ~(i / 2) : i / 2);
    }
};

// The direct arrays point into v, so v must outlive the tree and stay unchanged. The tree mixes
// large arrays, many small ones, records without arrays and an empty record, to cover the
// different ways a record can wait or be patched.
Tree MakeTree(const Values& v) {
    Tree top;
    top.push_back(std::make_unique<FbxRecord>("Header"));
    top.back()->Add("Version").Int32(7200);
    top.push_back(std::make_unique<FbxRecord>("Objects"));
    FbxRecord& objects = *top.back();
    objects.Int64(0).String("RootNode");
    FbxRecord& geometry = objects.Add("Geometry");
    geometry.Int64(1).String("Mesh");
    geometry.Add("Vertices")
        .Array(MakeDirectArray('d', static_cast<std::uint32_t>(v.positions.size()), v.positions.data()));
    geometry.Add("PolygonVertexIndex")
        .Array(MakeDirectArray('i', static_cast<std::uint32_t>(v.indices.size()), v.indices.data()));
    FbxRecord& layer = geometry.Add("LayerElementNormal");
    layer.Int32(0);
    // Hands over a vector of its own, a copy of the first 300000 positions, unlike the two direct
    // arrays above.
    layer.Add("Normals").Array(MakeDoubleArray(std::vector<double>(v.positions.begin(), v.positions.begin() + 300000)));
    layer.Add("Empty");
    // Forty records with two arrays each, growing from 2000 to 5900 elements, which are small next
    // to the mesh arrays.
    for (int k = 0; k < 40; ++k) {
        FbxRecord& cluster = objects.Add("Deformer");
        cluster.Int64(100 + k).String("Cluster");
        cluster.Add("Indexes").Array(MakeIntArray(std::vector<std::int32_t>(2000 + 100 * k, k)));
        cluster.Add("Weights").Array(MakeDoubleArray(std::vector<double>(2000 + 100 * k, 0.25)));
    }
    // An array on a top-level record itself, and records after all arrays.
    top.push_back(std::make_unique<FbxRecord>("Extra"));
    top.back()->Array(MakeIntArray(std::vector<std::int32_t>(50, 3)));
    top.push_back(std::make_unique<FbxRecord>("Connections"));
    for (int k = 0; k < 500; ++k) top.back()->Add("C").String("OO").Int64(k).Int64(0);
    return top;
}

// A fixed footer id, 0, 7, 14 up to 105. Both ways of writing get the same one; otherwise the
// files would differ in bytes that have nothing to do with the arrays.
FbxFileFrame Frame() {
    FbxFileFrame frame;
    for (int i = 0; i < 16; ++i) frame.footerId[i] = static_cast<unsigned char>(i * 7);
    return frame;
}

// The reference file: every array is encoded before the layout starts, so all sizes are known when
// the records are written.
Bytes WrittenAfter(const Values& v) {
    Tree top = MakeTree(v);
    EXPECT_TRUE(EncodeArrays(top, 1, 0));
    Bytes out;
    EXPECT_TRUE(SerializeRecords(top, Frame(), [&out](const unsigned char* data, std::size_t size) {
        out.insert(out.end(), data, data + size);
        return true;
    }));
    return out;
}

TEST(RecordStream, WritesTheBytesOfTheFileLaidOutAfterTheEncoding) {
    const Values v;
    const Bytes expected = WrittenAfter(v);
    // Stops the test if the reference is short or empty, since two empty outputs would also
    // compare equal.
    ASSERT_GT(expected.size(), std::size_t{1} << 20);
    // Encoding and layout run side by side, so their timing can differ from run to run while the
    // bytes must not. Each run needs a fresh tree, because the arrays of the last one are already
    // encoded.
    for (int run = 0; run < 3; ++run) {
        Tree top = MakeTree(v);
        std::unique_ptr<FbxArrayEncoding> encoding = FbxArrayEncoding::Start(top, 1);
        ASSERT_TRUE(encoding);
        Bytes out;
        std::size_t patches = 0;
        const bool ok = SerializeRecordsWhileEncoding(
            top, Frame(),
            [&out](const unsigned char* data, std::size_t size) {
                out.insert(out.end(), data, data + size);
                return true;
            },
            [&out, &patches](std::size_t at, const unsigned char* data, std::size_t size) {
                ++patches;
                // A patch may only overwrite bytes the sink has already received. One that reaches
                // beyond them is refused, which makes the whole call return false.
                if (at + size > out.size()) return false;
                std::copy(data, data + size, out.begin() + static_cast<std::ptrdiff_t>(at));
                return true;
            },
            *encoding);
        ASSERT_TRUE(ok);
        EXPECT_GT(patches, 0u) << "the records around the large arrays are patched once written out";
        // Compared inside EXPECT_TRUE, so that a mismatch does not print megabytes of bytes.
        EXPECT_TRUE(out == expected) << "run " << run;
    }
}

TEST(RecordStream, FailsWhenTheSinkOrAPatchFails) {
    const Values v;
    // Makes a sink that accepts blocks until their total passes limit. The refused block is
    // counted too: with a limit of 100000 and blocks of 65536 bytes, the second brings taken to
    // 131072 and fails. The sink refers to taken, which must outlive it.
    const auto refuseAfter = [](std::size_t limit, std::size_t& taken) {
        return [limit, &taken](const unsigned char*, std::size_t size) {
            taken += size;
            return taken <= limit;
        };
    };
    const FbxBytePatch acceptPatch = [](std::size_t, const unsigned char*, std::size_t) { return true; };
    const FbxBytePatch refusePatch = [](std::size_t, const unsigned char*, std::size_t) { return false; };
    {
        Tree top = MakeTree(v);
        // Declared after the tree, so it is destroyed before the tree whose arrays it works on.
        auto encoding = FbxArrayEncoding::Start(top, 1);
        ASSERT_TRUE(encoding);
        std::size_t taken = 0;
        EXPECT_FALSE(SerializeRecordsWhileEncoding(top, Frame(), refuseAfter(100000, taken), acceptPatch, *encoding));
        EXPECT_FALSE(encoding->Failed()) << "the sink failed, not the encoding";
    }
    {
        Tree top = MakeTree(v);
        auto encoding = FbxArrayEncoding::Start(top, 1);
        ASSERT_TRUE(encoding);
        std::size_t taken = 0;
        // With SIZE_MAX the sink accepts everything, so the only thing that can fail here is a
        // patch. The test above shows that this tree needs some.
        EXPECT_FALSE(SerializeRecordsWhileEncoding(top, Frame(), refuseAfter(SIZE_MAX, taken), refusePatch, *encoding));
    }
    // An encoding dropped before the file reached its arrays leaves nothing running.
    Tree top = MakeTree(v);
    // The returned encoding is a temporary and is destroyed within this statement, while top is
    // still alive.
    EXPECT_TRUE(FbxArrayEncoding::Start(top, 1));
}

}  // namespace
}  // namespace tarvox::fbx
