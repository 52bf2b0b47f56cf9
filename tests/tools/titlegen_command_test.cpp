// The tarvox-titlegen command around the pack, material file and descriptor writers.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include "titlegen/actor_writer.h"
#include "titlegen/materials_writer.h"

namespace {

namespace fs = std::filesystem;

// Gives each test its own temporary folder and runs the built command as a separate process, with
// its output captured in out.txt inside that folder.
class TitlegenCommandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure here skips the test body, but TearDown still runs, possibly with root_
        // still empty.
        ASSERT_TRUE(fs::exists(Binary())) << Binary() << " is not built";
        std::string pattern = (fs::temp_directory_path() / "tarvox-titlegen-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs the string's own writable
        // buffer, and the string holds the real folder name afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code form does not throw, so a failed removal cannot disturb the test's
        // result.
        if (!root_.empty()) fs::remove_all(root_, ec);
    }
    static std::string Binary() { return std::string(TARVOX_BIN_DIR) + "/tarvox-titlegen"; }

    // The arguments go to the shell as they are, so callers quote paths themselves, mostly through
    // Path. Each run overwrites out.txt.
    int Run(const std::string& args) {
        const std::string command = "'" + Binary() + "' " + args + " >'" + (root_ / "out.txt").string() + "' 2>&1";
        const int status = std::system(command.c_str());
        // -1 stands for a shell that could not be started or did not exit normally, which keeps it
        // apart from the command's own codes.
        return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string Path(const std::string& name) const { return "'" + (root_ / name).string() + "'"; }

    // A file that cannot be opened reads as empty text, so a comparison with expected content
    // fails instead of throwing.
    static std::string Slurp(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        return content.str();
    }

    fs::path root_;
};

TEST_F(TitlegenCommandTest, WritesPackSetsAndTheDemo) {
    // The second pack is an empty object, yet it must still produce assets_001.pack.
    std::ofstream(root_ / "set.json") << R"({"packs": [{"entries": [{"name": "a", "text": "x"}]}, {}]})";
    EXPECT_EQ(Run("pack '" + (root_ / "set.json").string() + "' '" + (root_ / "packs").string() + "'"), 0);
    EXPECT_TRUE(fs::exists(root_ / "packs" / "assets_000.pack"));
    EXPECT_TRUE(fs::exists(root_ / "packs" / "assets_001.pack"));
    EXPECT_EQ(Run("demo '" + (root_ / "demo").string() + "'"), 0);
    EXPECT_TRUE(fs::exists(root_ / "demo" / "assets" / "assets_000.pack"));
}

// The files the command writes are the writers' text for the description, in folders made for them.
TEST_F(TitlegenCommandTest, WritesMaterialFilesAndDescriptors) {
    const std::string materials = R"({"inputLayouts": [{"name": "PNT", "entries": [{"type": "Float3",
      "usage": "Position", "stream": 0, "usageIndex": 0}]}],
      "definitions": [{"name": "Hull", "drawStyles": [{"name": "normal", "effect": "a.fx", "inputLayout": "PNT"}],
                       "properties": ["Skinned"]}]})";
    const std::string actor = R"({"fileName": "Tank.dmod", "invisible": false,
      "textureAliases": [{"aliasName": "Decal", "textureName": "d.dds", "semanticHash": 5}]})";
    std::ofstream(root_ / "materials.json") << materials;
    std::ofstream(root_ / "actor.json") << actor;
    // Neither out nor out/actors exists yet, so the command has to create the folders on the way
    // to its output.
    ASSERT_EQ(Run("materials " + Path("materials.json") + " " + Path("out/materials_3.xml")), 0)
        << Slurp(root_ / "out.txt");
    ASSERT_EQ(Run("actor " + Path("actor.json") + " " + Path("out/actors/Tank.adr")), 0) << Slurp(root_ / "out.txt");

    std::string error;
    tarvox::titlegen::MaterialFile file;
    ASSERT_TRUE(tarvox::titlegen::ParseMaterialFileJson(materials, file, error)) << error;
    // The expected text comes from calling the parser and writer in this process, so this test
    // covers the command's handling of files, not the XML format itself.
    EXPECT_EQ(Slurp(root_ / "out" / "materials_3.xml"), tarvox::titlegen::WriteMaterialsXml(file));
    tarvox::titlegen::ActorDescriptorData data;
    ASSERT_TRUE(tarvox::titlegen::ParseActorDescriptorJson(actor, data, error)) << error;
    EXPECT_EQ(Slurp(root_ / "out" / "actors" / "Tank.adr"), tarvox::titlegen::WriteActorDescriptor(data));

    // A material file of real size comes from a short description.
    std::ofstream(root_ / "big.json") << R"({"generate": {"layouts": 200, "definitions": 600, "seed": 2}})";
    ASSERT_EQ(Run("materials " + Path("big.json") + " " + Path("big.xml")), 0) << Slurp(root_ / "out.txt");
    EXPECT_GT(fs::file_size(root_ / "big.xml"), 100000u);
}

TEST_F(TitlegenCommandTest, ToldWhatIsWrong) {
    std::ofstream(root_ / "bad.json") << "{";
    std::ofstream(root_ / "list.json") << "[1, 2]";
    // A regular file takes the name that the last case needs as a folder, so the output path there
    // cannot be created.
    std::ofstream(root_ / "blocker") << "a file where a folder should be";
    struct Case {
        std::string args;
        // Mistakes on the command line exit with 2; descriptions that cannot be read or outputs
        // that cannot be written exit with 1.
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {"", 2, "usage"},
        {"no-such-verb", 2, "no-such-verb"},
        {"pack only-one-argument", 2, "usage"},
        {"materials only-one-argument", 2, "usage"},
        {"actor a b c", 2, "usage"},
        {"pack " + Path("bad.json") + " " + Path("out"), 1, "bad.json"},
        {"pack " + Path("missing.json") + " " + Path("out"), 1, "missing.json"},
        {"materials " + Path("bad.json") + " " + Path("m.xml"), 1, "bad.json"},
        {"materials " + Path("missing.json") + " " + Path("m.xml"), 1, "missing.json"},
        {"actor " + Path("list.json") + " " + Path("a.adr"), 1, "list.json"},
        {"actor " + Path("missing.json") + " " + Path("a.adr"), 1, "missing.json"},
        {"actor " + Path("actor.json") + " " + Path("blocker/a.adr"), 1, "blocker"},
    };
    // A valid description leaves the output path as the only thing that can fail in the last case.
    // Writing it after the table is fine, since Path merely builds names.
    std::ofstream(root_ / "actor.json") << R"({"fileName": "a.dmod"})";
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.args), c.exitCode) << c.args;
        // out.txt holds the latest run alone, so a message from an earlier case cannot satisfy
        // this one.
        EXPECT_NE(Slurp(root_ / "out.txt").find(c.message), std::string::npos) << c.args << "\n"
                                                                               << Slurp(root_ / "out.txt");
    }
    // The refused descriptions must not leave an output file behind.
    EXPECT_FALSE(fs::exists(root_ / "m.xml"));
    EXPECT_FALSE(fs::exists(root_ / "a.adr"));
}

}  // namespace
