// Material files and descriptors written from the title generator's JSON descriptions load as
// described.
#include <gtest/gtest.h>
#include <string>

#include "descriptor_test_support.h"
#include "descriptors/descriptors.h"
#include "titlegen/actor_writer.h"
#include "titlegen/materials_writer.h"

namespace tarvox {
namespace {

// Runs the full path: JSON text to MaterialFile, that to XML, and the XML into a library. The name
// "Hull & <Turret>" holds characters that XML reserves, so finding it by its exact hash shows that
// it was escaped on writing and restored on reading.
TEST(DescribedFiles, MaterialDescriptionLoads) {
    const std::string description = R"({
    "inputLayouts": [{"name": "PNT", "entries": [
      {"type": "Float3", "usage": "Position", "stream": 0, "usageIndex": 0},
      {"type": "Float2", "usage": "Texcoord", "stream": 1, "usageIndex": 2}]}],
    "definitions": [
      {"name": "Hull & <Turret>", "drawStyles": [{"name": "normal", "effect": "a.fx", "inputLayout": "PNT"}],
       "properties": ["Skinned", "RigidSkinned"]},
      {"name": "Plain"}]})";
    titlegen::MaterialFile file;
    std::string error;
    ASSERT_TRUE(titlegen::ParseMaterialFileJson(description, file, error)) << error;
    MaterialLibrary library;
    ASSERT_TRUE(LoadMaterialLibrary(library, test::BufferOf(titlegen::WriteMaterialsXml(file))));
    const InputLayout* layout = FindInputLayout(library, "PNT");
    ASSERT_NE(layout, nullptr);
    // The count is the highest stream number plus one: streams 0 and 1 give 2.
    EXPECT_EQ(layout->streamCount, 2u);
    EXPECT_EQ(layout->entries[1].usageIndex, 2u);
    const MaterialDefinition* hull = FindMaterialDefinition(library, ExactNameHash("Hull & <Turret>"));
    ASSERT_NE(hull, nullptr);
    EXPECT_EQ(hull->properties, kPropertySkinned | kPropertyRigidSkinned);
    EXPECT_EQ(hull->drawStyles[0].inputLayout, layout);
    const MaterialDefinition* plain = FindMaterialDefinition(library, ExactNameHash("Plain"));
    ASSERT_NE(plain, nullptr);
    // A description without drawStyles gives a definition with no styles, and it still loads. An
    // empty style array in the XML would instead keep the definition out.
    EXPECT_EQ(plain->drawStyleCount, 0u);
}

// A "generate" object asks for counts instead of listing content. Only the sizes of the parsed
// result are checked here; nothing is loaded into a library.
TEST(DescribedFiles, GeneratedMaterialDescription) {
    titlegen::MaterialFile file;
    std::string error;
    ASSERT_TRUE(
        titlegen::ParseMaterialFileJson(R"({"generate": {"layouts": 20, "definitions": 50, "seed": 3}})", file, error));
    EXPECT_EQ(file.inputLayouts.size(), 20u);
    EXPECT_EQ(file.definitions.size(), 50u);
}

// JSON values reach the parser as attribute text, so true for invisible and the number 1 for
// borrowSkeleton both have to come out as true.
TEST(DescribedFiles, ActorDescriptionParses) {
    const std::string description = R"({
    "fileName": "Tank.dmod", "animationNetwork": {"fileName": "Tank.mrn", "animSetName": "T"},
    "invisible": true, "usage": {"borrowSkeleton": 1},
    "textureAliases": [{"aliasName": "A", "textureName": "a.dds", "semanticHash": -3, "materialIndex": 256}],
    "tintAliases": [{"aliasName": "P", "red": 0.5, "green": 1, "blue": 0, "alpha": 1, "semanticHash": 1,
                     "materialIndex": 2, "isDefault": true}]})";
    titlegen::ActorDescriptorData data;
    std::string error;
    ASSERT_TRUE(titlegen::ParseActorDescriptorJson(description, data, error)) << error;
    ActorRuntime actor;
    ASSERT_TRUE(ParseActorRuntime(actor, test::BufferOf(titlegen::WriteActorDescriptor(data))));
    EXPECT_STREQ(actor.animationNetworkFileName.Text(), "Tank.mrn");
    EXPECT_TRUE(actor.invisible);
    EXPECT_TRUE(actor.borrowSkeleton);
    ASSERT_EQ(actor.textureAliases.count, 1u);
    EXPECT_EQ(actor.textureAliases.first->first->semanticHash, -3);
    // 256 does not fit in the 8 bits kept for the index and wraps to 0.
    EXPECT_EQ(actor.textureAliases.first->first->materialIndex, 0u);
    ASSERT_EQ(actor.tintAliases.count, 1u);
    EXPECT_FLOAT_EQ(actor.tintAliases.first->first->red, 0.5f);
    EXPECT_TRUE(actor.tintAliases.first->first->isDefault);
}

// Covers text that is not JSON, a root that is not an object, a list item of the wrong type, a
// count given as a string and a count too large to accept. Each must come back as false with a
// message, since an exception would end the test.
TEST(DescribedFiles, BadDescriptionsAreRefusedWithoutThrowing) {
    titlegen::MaterialFile file;
    titlegen::ActorDescriptorData actor;
    std::string error;
    for (const char* text : {"", "[1, 2]", "{\"inputLayouts\": [1]}", "{\"generate\": {\"layouts\": \"many\"}}",
                             "{\"generate\": {\"layouts\": 99999999}}"}) {
        // Emptied for each case, so that a message left by the case before can't pass for this
        // one's.
        error.clear();
        EXPECT_FALSE(titlegen::ParseMaterialFileJson(text, file, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    EXPECT_FALSE(titlegen::ParseActorDescriptorJson("{\"textureAliases\": [\"x\"]", actor, error));
}

}  // namespace
}  // namespace tarvox
