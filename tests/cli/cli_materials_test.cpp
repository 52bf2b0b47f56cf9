/*
 * Runs the built tool's materials command on generated asset folders and compares its exit code,
 * log text and JSON with what the source data should give. A sample library is built in memory,
 * written as XML into a pack entry, and read back by the tool in a separate process, so writer,
 * pack loading, parser and printer are exercised in one pass. Further tests feed a missing,
 * cut-off or wrong library, and bad arguments. Exit code 1 means the data failed and 2 means the
 * command line was wrong.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cli/assets_folder.h"
#include "cli/cli_process.h"
#include "gamedata/pack_test_support.h"
#include "titlegen/materials_writer.h"

namespace tarvox {
namespace {

using clitest::AssetsFolder;
using clitest::RunCli;
using Json = nlohmann::json;

// The library mixes good and bad values on purpose, and the printing test's expected JSON mirrors
// it value by value, so a change here needs the same change there. Fields left unset rely on the
// writer's defaults, which print as a Float3 Position at stream 0 and, for a draw style, as
// "normal" with Shaders/Default.fx.
titlegen::MaterialFile SampleFile() {
    titlegen::MaterialFile file;
    titlegen::MaterialInputLayout layout;
    layout.name = "Skinned_PNT";
    titlegen::MaterialLayoutEntry position;
    titlegen::MaterialLayoutEntry uv;
    uv.type = "Float2";
    uv.usage = "Texcoord";
    uv.usageIndex = "1";
    titlegen::MaterialLayoutEntry colour;
    colour.type = "Color4";  // no such type
    colour.usage = "Tint";   // no such usage
    colour.stream = "1";
    layout.entries = {position, uv, colour};
    titlegen::MaterialInputLayout second;
    second.name = "Rigid";
    second.entries = {position};
    file.inputLayouts = {layout, second};
    titlegen::MaterialDefinitionData definition;
    // The quotes must survive escaping twice, once in the XML and once in the printed JSON.
    definition.name = "Tank_\"Hull\"";
    titlegen::MaterialDrawStyle normal;
    // Differs from "Skinned_PNT" only in case and is still expected to resolve, while "Nowhere"
    // below matches no layout and prints resolved as false.
    normal.inputLayout = "skinned_pnt";
    titlegen::MaterialDrawStyle shadow;
    shadow.name = "shadow";
    shadow.effect = "Shadow.fx";
    shadow.inputLayout = "Nowhere";
    definition.drawStyles = std::vector<titlegen::MaterialDrawStyle>{normal, shadow};
    definition.properties = std::vector<std::string>{"Skinned", "ArtistSelectable"};
    file.definitions = {definition};
    return file;
}

TEST(CliMaterials, PrintsTheLibraryInIndexOrder) {
    AssetsFolder assets({packtest::Entry("materials_3.xml", titlegen::WriteMaterialsXml(SampleFile()))});
    const auto result = RunCli({"materials", "--assets", assets.Path()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find("Loaded materials_3.xml.\n"), std::string::npos) << result.err;
    const Json out = Json::parse(result.out);
    // Strides follow from the entries: stream 0 holds a Float3 of 12 bytes and a Float2 of 8,
    // giving 20 and putting the second entry at offset 12. Stream 1 holds just the unknown type,
    // which adds nothing, so its stride is 0.
    const Json expectedLayouts = Json::parse(R"([
    {"name": "Skinned_PNT", "nameHash": )" + std::to_string(0) +
                                             R"(, "streamStrides": [20, 0], "entries": [
      {"stream": 0, "type": "Float3", "usage": "Position", "usageIndex": 0, "offset": 0},
      {"stream": 0, "type": "Float2", "usage": "Texcoord", "usageIndex": 1, "offset": 12},
      {"stream": 1, "type": "Other", "usage": "Other", "usageIndex": 0, "offset": 0}]},
    {"name": "Rigid", "nameHash": 0, "streamStrides": [12], "entries": [
      {"stream": 0, "type": "Float3", "usage": "Position", "usageIndex": 0, "offset": 0}]}])");
    Json layouts = out.at("inputLayouts");
    ASSERT_EQ(layouts.size(), 2u);
    EXPECT_TRUE(layouts[0].at("nameHash").is_number_unsigned());
    EXPECT_NE(layouts[0].at("nameHash"), layouts[1].at("nameHash"));
    // The hashes are checked above for type and for being different, then zeroed so that the
    // comparison does not depend on their values.
    for (Json& layout : layouts) layout["nameHash"] = 0;
    EXPECT_EQ(layouts, expectedLayouts);
    const Json expectedDefinitions = Json::parse(R"([
    {"name": "Tank_\"Hull\"", "nameHash": 0, "properties": ["ArtistSelectable", "Skinned"], "drawStyles": [
      {"name": "normal", "effect": "Shaders/Default.fx", "inputLayout": "skinned_pnt", "resolved": true},
      {"name": "shadow", "effect": "Shadow.fx", "inputLayout": "Nowhere", "resolved": false}]}])");
    Json definitions = out.at("definitions");
    ASSERT_EQ(definitions.size(), 1u);
    definitions[0]["nameHash"] = 0;
    EXPECT_EQ(definitions, expectedDefinitions);
    // A plain Json object sorts its keys, which would put "definitions" first whatever was
    // printed; ordered_json keeps the order of the text.
    EXPECT_EQ(nlohmann::ordered_json::parse(result.out).begin().key(), "inputLayouts");
}

TEST(CliMaterials, FailuresSayWhichStepFailed) {
    struct Case {
        std::vector<titlegen::PackEntryData> entries;
        std::string logLine;
    };
    // In turn: no such entry, an element that is never closed, and well-formed XML with the wrong
    // root class. The last two share one log line.
    const Case cases[] = {
        {{packtest::Entry("other.xml", "<x/>")}, "Failed to read materials_3.xml.\n"},
        {{packtest::Entry("materials_3.xml", "<Object class=\"MaterialDefinitionCollection\">")},
         "Failed to parse materials_3.xml.\n"},
        {{packtest::Entry("materials_3.xml", "<Object class=\"Other\"/>")}, "Failed to parse materials_3.xml.\n"},
    };
    for (const Case& c : cases) {
        AssetsFolder assets(c.entries);
        const auto result = RunCli({"materials", "--assets", assets.Path()});
        EXPECT_EQ(result.exitCode, 1) << c.logLine;
        EXPECT_NE(result.err.find(c.logLine), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
}

TEST(CliMaterials, BadUsage) {
    AssetsFolder assets({packtest::Entry("materials_3.xml", "<Object class=\"MaterialDefinitionCollection\"/>")});
    EXPECT_EQ(RunCli({"materials"}).exitCode, 2);
    EXPECT_EQ(RunCli({"materials", "--assets", assets.Path(), "extra"}).exitCode, 2);
    // A collection with nothing in it is valid and prints two empty arrays.
    const auto empty = RunCli({"materials", "--assets", assets.Path()});
    ASSERT_EQ(empty.exitCode, 0) << empty.err;
    EXPECT_EQ(Json::parse(empty.out), Json::parse(R"({"inputLayouts": [], "definitions": []})"));
}

}  // namespace
}  // namespace tarvox
