/*
 * Runs the built tool's model command on models generated for the test and checks the JSON it
 * prints. The fixture writes one pack holding four models that share the same crate mesh: a full
 * one, one without palette or bones, one cut short, and one with a texture name that is not UTF-8.
 * Each test then starts the tool on that folder and reads its stdout, stderr and exit code. The
 * expected numbers come from the mesh layout, draw calls and bones set up in the fixture, so the
 * two have to change together.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cli/cli_process.h"
#include "gamedata/pack_test_support.h"
#include "titlegen/model_writer.h"
#include "titlegen/pack_writer.h"
#include "titlegen/palette_writer.h"
#include "titlegen/shapes.h"

namespace tarvox {
namespace {

using nlohmann::json;
using namespace titlegen;

// Gives the tool's form for hashes, zero-padded to eight upper-case digits: 26 becomes
// "0x0000001A". That is ten characters and the terminator, so 16 bytes are enough.
std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// A pack with a two-mesh model carrying its own palette, a model without one, and a broken one.
class CliModel : public ::testing::Test {
  protected:
    // Runs before each test, so the pack is rebuilt every time. An ASSERT that fails here ends the
    // set-up and the test body is not run.
    void SetUp() override {
        ModelData model;
        PaletteData palette;
        palette.textures = {"crate_d.dds", "Label.dds"};
        // "missing.dds" is left out of the textures above, so the second material's texture has no
        // name to resolve to and must print as null.
        palette.materials = {MaterialNamed("Static", "crate_d.dds"), MaterialNamed("Static", "missing.dds")};
        model.palette = WritePalette(palette);
        const ShapeMesh crate = CrateMesh(1.0f);
        MeshData mesh;
        // Stream 0 takes 12 bytes for the Float3 and 4 for the Ubyte4n, the stride of 16 checked
        // later; stream 1 takes 8 for its Float2.
        mesh.layout = {{0, VertexType::Float3, VertexUsage::Position, 0},
                       {0, VertexType::Ubyte4n, VertexUsage::Normal, 0},
                       {1, VertexType::Float2, VertexUsage::Texcoord, 0}};
        mesh.vertices = ToMeshVertices(crate);
        mesh.indices = crate.indices;
        // The list maps the draw call's slots to bones: slot 0 to bone 1 and slot 1 to bone 0.
        // Bone 2, "Spare", is in no list, which is what makes it unreferenced.
        mesh.drawCalls = {DrawAll(crate.VertexCount(), {1, 0})};
        model.meshes = {mesh, mesh};
        // Gives the second mesh 4-byte indices, so that it differs from the first in the output.
        model.meshes[1].indexSize = 4;
        model.bones = {BoneAt("Root", 0, 0, 0), BoneAt("Lid", 0, 1, 0), BoneAt("Spare", 0, 2, 0)};
        std::string bytes, error;
        ASSERT_TRUE(WriteModel(model, bytes, error)) << error;

        ModelData plain;
        plain.meshes = {mesh};
        std::string plainBytes;
        ASSERT_TRUE(WriteModel(plain, plainBytes, error)) << error;

        // Palettes store texture names as bytes; this one is not UTF-8.
        ModelData latin1;
        PaletteData latin1Palette;
        latin1Palette.textures = {"caf\xE9.dds"};
        latin1Palette.materials = {MaterialNamed("Static", "caf\xE9.dds")};
        latin1.palette = WritePalette(latin1Palette);
        latin1.meshes = {mesh};
        std::string latin1Bytes;
        ASSERT_TRUE(WriteModel(latin1, latin1Bytes, error)) << error;

        PackSet set;
        set.packs.resize(1);
        // The broken entry is the full model without its last 5 bytes, too short for the three
        // bones it declares.
        set.packs[0].entries = {{"props\\crate.dmod", bytes, {}, 0},
                                {"props\\plain.dmod", plainBytes, {}, 0},
                                {"props\\broken.dmod", bytes.substr(0, bytes.size() - 5), {}, 0},
                                {"props\\latin1.dmod", latin1Bytes, {}, 0}};
        ASSERT_TRUE(WritePackSet(set, folder_.Path(), error)) << error;
    }

    packtest::ScratchFolder folder_;
};

TEST_F(CliModel, DescribesTheModelsStructure) {
    const auto result = clitest::RunCli({"model", "--assets", folder_.Path(), "props\\crate.dmod"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const json j = json::parse(result.out);
    EXPECT_EQ(j["name"], "props\\crate.dmod");
    EXPECT_EQ(j["bounds"]["min"], json({-0.5, 0.0, -0.5}));
    EXPECT_EQ(j["bounds"]["max"], json({0.5, 1.0, 0.5}));

    ASSERT_EQ(j["meshes"].size(), 2u);
    // The second mesh is the one examined because its starting positions are not zero: the first
    // mesh uses draw call 0 and bone map entries 0 and 1, so this one starts at draw call 1 and
    // entry 2.
    const json& mesh = j["meshes"][1];
    EXPECT_EQ(mesh["index"], 1);
    EXPECT_EQ(mesh["vertexCount"], 24);
    EXPECT_EQ(mesh["indexCount"], 36);
    EXPECT_EQ(mesh["indexSize"], 4);
    EXPECT_EQ(mesh["firstDrawCall"], 1);
    EXPECT_EQ(mesh["drawCallCount"], 1);
    EXPECT_EQ(mesh["bonePaletteSize"], 2);
    EXPECT_EQ(mesh["header"].size(), 8u);
    EXPECT_EQ(mesh["header"][7], 24);
    ASSERT_EQ(mesh["streams"].size(), 2u);
    EXPECT_EQ(mesh["streams"][0]["stride"], 16);
    EXPECT_EQ(mesh["streams"][1]["stride"], 8);
    EXPECT_EQ(mesh["streams"][1]["byteSize"], 8 * 24);

    ASSERT_EQ(j["drawCalls"].size(), 2u);
    EXPECT_EQ(j["drawCalls"][1]["firstBoneMapEntry"], 2);
    EXPECT_EQ(j["drawCalls"][1]["boneMapEntryCount"], 2);
    EXPECT_EQ(j["drawCalls"][1]["vertexCount"], 24);
    EXPECT_EQ(j["drawCalls"][1]["words"].size(), 9u);
    ASSERT_EQ(j["boneMap"].size(), 4u);
    // A braced list of pairs that start with a string becomes a JSON object, whereas the plain
    // number lists used for the bounds become arrays.
    EXPECT_EQ(j["boneMap"][0], json({{"slot", 0}, {"bone", 1}}));

    ASSERT_EQ(j["bones"].size(), 3u);
    // The bone was written as "Lid" but is hashed here as "LID", so this holds only while the hash
    // ignores case. The label.dds check below does the same for textures.
    EXPECT_EQ(j["bones"][1]["nameHash"], Hex(PaletteNameHash("LID")));
    EXPECT_EQ(j["bones"][1]["translation"], json({0.0, 1.0, 0.0}));
    EXPECT_EQ(j["bones"][1]["referenced"], true);
    EXPECT_EQ(j["bones"][2]["referenced"], false);

    const json& palette = j["palette"];
    ASSERT_EQ(palette["textures"].size(), 2u);
    EXPECT_EQ(palette["textures"][1]["name"], "Label.dds");
    EXPECT_EQ(palette["textures"][1]["hash"], Hex(PaletteNameHash("label.dds")));
    ASSERT_EQ(palette["materials"].size(), 2u);
    EXPECT_EQ(palette["materials"][0]["definitionHash"], Hex(DefinitionHash("Static")));
    EXPECT_EQ(palette["materials"][0]["parameters"][0]["texture"], "crate_d.dds");
    EXPECT_EQ(palette["materials"][0]["parameters"][0]["class"], 4);
    EXPECT_TRUE(palette["materials"][1]["parameters"][0]["texture"].is_null());
}

TEST_F(CliModel, ModelWithoutItsOwnPalette) {
    const auto result = clitest::RunCli({"model", "--assets", folder_.Path(), "props\\plain.dmod"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const json j = json::parse(result.out);
    // A model without a palette prints an explicit null and still succeeds.
    EXPECT_TRUE(j["palette"].is_null());
    EXPECT_EQ(j["meshes"].size(), 1u);
    EXPECT_TRUE(j["bones"].empty());
}

TEST_F(CliModel, NamesThatAreNotUtf8StillPrint) {
    const auto result = clitest::RunCli({"model", "--assets", folder_.Path(), "props\\latin1.dmod"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const json j = json::parse(result.out);
    // The lone byte E9 is not valid UTF-8 and comes out as U+FFFD, the bytes EF BF BD. Without
    // such a replacement the JSON library throws by default when it writes the string.
    EXPECT_EQ(j["palette"]["textures"][0]["name"], "caf\xEF\xBF\xBD.dds");
    EXPECT_EQ(j["palette"]["materials"][0]["parameters"][0]["texture"], "caf\xEF\xBF\xBD.dds");
}

TEST_F(CliModel, FailuresAndUsage) {
    // A model that cannot be read or parsed exits with 1, a wrong command line with 2. An empty
    // `inErr` is found in any text, so that case checks just the exit code and the empty stdout.
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string inErr;
    } cases[] = {
        {{"model", "--assets", folder_.Path(), "props\\none.dmod"},
         1,
         "cannot read \"props\\none.dmod\": no such entry in the packs"},
        {{"model", "--assets", folder_.Path(), "props\\broken.dmod"},
         1,
         "error parsing \"props\\broken.dmod\": 3 bones, more than the data holds at byte "},
        {{"model", "--assets", folder_.Path()}, 2, "NAME"},
        {{"model", "--assets", folder_.Path(), "a", "b"}, 2, "NAME"},
        {{"model", "props\\crate.dmod"}, 2, ""},
    };
    for (const Case& c : cases) {
        const auto result = clitest::RunCli(c.args);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.args.back() << result.err;
        EXPECT_NE(result.err.find(c.inErr), std::string::npos) << result.err;
        EXPECT_TRUE(result.out.empty()) << result.out;
    }
}

}  // namespace
}  // namespace tarvox
