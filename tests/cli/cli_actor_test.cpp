/*
 * Runs the CLI's actor command on packs written for the test and checks its exit code, stdout and
 * stderr. The success test builds one descriptor with many fields set, packs it, and compares the
 * printed JSON as parsed values, so key order and spacing don't matter. The failure test packs
 * several broken entries and asks for them one by one. Exit code 1 stands for an entry that can't
 * be read or found, and 2 for a command line that lacks an argument.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cli/assets_folder.h"
#include "cli/cli_process.h"
#include "gamedata/pack_test_support.h"
#include "titlegen/actor_writer.h"

namespace tarvox {
namespace {

using clitest::AssetsFolder;
using clitest::RunCli;
using Json = nlohmann::json;

// Field values are given as text, in the mixed spellings a descriptor may hold: "false", "true",
// "1" and "TRUE" for flags, and numbers as strings. PrintsEveryField spells out what each becomes
// in JSON, so a value changed here must be changed there too.
std::string FullDescriptor() {
    titlegen::ActorDescriptorData actor;
    actor.fileName = "Tank.dmod";
    actor.paletteName = "Tank_Desert.dmat";
    actor.animationNetwork = true;
    actor.networkFileName = "Tank.mrn";
    actor.animSetName = "TankSet";
    actor.invisible = "false";
    actor.usage = true;
    actor.boneAttachmentName = "Turret";
    actor.borrowSkeleton = "true";
    titlegen::TextureAliasData eyes;
    eyes.aliasName = "Decal";
    eyes.textureName = "decal_\xC3\xA9.dds";
    eyes.semanticHash = "-5";
    // Larger than a byte on purpose: 258 is 256 + 2, and the expected JSON has materialIndex 2.
    eyes.materialIndex = "258";
    eyes.isDefault = "1";
    titlegen::TextureAliasData second = eyes;
    // Differs from "Decal" only in letter case. The expected output puts both textures in one
    // group, under the spelling that came first.
    second.aliasName = "DECAL";
    second.textureName = "decal2.dds";
    // The copy took over "1" from the first alias. Clearing it leaves the value out, which has to
    // print as false.
    second.isDefault = std::nullopt;
    actor.textureAliases = std::vector<titlegen::TextureAliasData>{eyes, second};
    titlegen::TintAliasData tint;
    tint.aliasName = "Paint";
    tint.red = "0.5";
    tint.green = "0.1";  // printed as the float reads back, not as the double it widens to
    tint.blue = "1";
    tint.alpha = "0";
    tint.semanticHash = "9";
    tint.materialIndex = "3";
    tint.isDefault = "TRUE";
    actor.tintAliases = std::vector<titlegen::TintAliasData>{tint};
    return titlegen::WriteActorDescriptor(actor);
}

TEST(CliActor, PrintsEveryField) {
    AssetsFolder packs({packtest::Entry("Tank.adr", FullDescriptor())});
    const auto result = RunCli({"actor", "--assets", packs.Path(), "Tank.adr"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const Json expected = Json::parse(R"({
    "fileName": "Tank.dmod", "paletteName": "Tank_Desert.dmat", "animationNetworkFileName": "Tank.mrn",
    "animSetName": "TankSet", "boneAttachmentName": "Turret", "borrowSkeleton": true, "invisible": false,
    "textureAliases": [{"aliasName": "Decal", "entries": [
      {"semanticHash": -5, "textureName": "decal_\u00e9.dds", "materialIndex": 2, "isDefault": true},
      {"semanticHash": -5, "textureName": "decal2.dds", "materialIndex": 2, "isDefault": false}]}],
    "tintAliases": [{"aliasName": "Paint", "entries": [
      {"semanticHash": 9, "red": 0.5, "green": 0.1, "blue": 1.0, "alpha": 0.0, "materialIndex": 3,
       "isDefault": true}]}]})");
    EXPECT_EQ(Json::parse(result.out), expected);
}

// Each failure names the entry and says what is wrong with it.
TEST(CliActor, FailuresAndUsage) {
    // Each entry breaks at a different stage: no fileName, bytes that are not XML, a root that is
    // never closed, a wrong root element, and no Base.
    AssetsFolder packs({packtest::Entry("Broken.adr", "<ActorRuntime><Base/></ActorRuntime>"),
                        packtest::Entry("NotXml.adr", "\x01\x02"),
                        packtest::Entry("Cut.adr", "<ActorRuntime><Base fileName=\"a\"/>"),
                        packtest::Entry("Other.adr", "<Model><Base fileName=\"a\"/></Model>"),
                        packtest::Entry("NoBase.adr", "<ActorRuntime><Usage/></ActorRuntime>")});
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"Broken.adr", "\"Base\" element has no \"fileName\""},
        {"NotXml.adr", "line 1: XML parse error "},
        {"Cut.adr", "line 1: XML parse error "},
        {"Other.adr", "root element is \"Model\""},
        {"NoBase.adr", "no \"Base\" element"},
        {"Missing.adr", "no such entry"},
        {"broken.adr", "no such entry"},  // entry names are told apart by case
    };
    for (const auto& c : cases) {
        const auto result = RunCli({"actor", "--assets", packs.Path(), c.name});
        EXPECT_EQ(result.exitCode, 1) << c.name;
        // The name has to be followed by a colon and a space, so the line starts its reason right
        // after the entry as it was typed.
        EXPECT_NE(result.err.find(std::string(c.name) + ": "), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
    // Without an entry name, or without a folder to read, the command stops with 2 before any
    // entry matters.
    EXPECT_EQ(RunCli({"actor", "--assets", packs.Path()}).exitCode, 2);
    EXPECT_EQ(RunCli({"actor", "Broken.adr"}).exitCode, 2);
}

}  // namespace
}  // namespace tarvox
