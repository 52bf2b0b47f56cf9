/*
 * Describes layouts and material definitions as data, writes them as XML with WriteMaterialsXml,
 * loads that into a MaterialLibrary and looks the results up by name or hash. Layout names are
 * matched without regard to case and definition names exactly, so the same pair of spellings gives
 * one layout but two definitions. A broken object is left out while the rest loads; only a bad
 * root or malformed XML fails the load. Draw styles point at layouts by name, and that link is
 * worked out again on each load into the same library.
 */
#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <string>

#include "descriptor_test_support.h"
#include "descriptors/descriptors.h"
#include "titlegen/materials_writer.h"

namespace tarvox {
namespace {

using titlegen::MaterialDefinitionData;
using titlegen::MaterialDrawStyle;
using titlegen::MaterialFile;
using titlegen::MaterialInputLayout;
using titlegen::MaterialLayoutEntry;

// A null argument leaves the attribute out of the XML, which differs from an empty one. Usage
// defaults to "Position" because many tests don't depend on it.
MaterialLayoutEntry Entry(const char* stream, const char* type, const char* usage = "Position") {
    MaterialLayoutEntry entry;
    // The null test has to come first, as building a std::string from a null pointer is undefined.
    entry.stream = stream ? std::optional<std::string>(stream) : std::nullopt;
    entry.type = type ? std::optional<std::string>(type) : std::nullopt;
    entry.usage = usage ? std::optional<std::string>(usage) : std::nullopt;
    return entry;
}

MaterialInputLayout Layout(const char* name, std::vector<MaterialLayoutEntry> entries) {
    MaterialInputLayout layout;
    layout.name = name;
    layout.entries = std::move(entries);
    return layout;
}

// The library is passed in and not cleared, so a test can load several files into one.
ReadResult Load(MaterialLibrary& library, const MaterialFile& file) {
    return LoadMaterialLibrary(library, test::BufferOf(titlegen::WriteMaterialsXml(file)));
}

// Each stream keeps its own running size. An entry's offset is that size before the entry is
// added, and the stride is the size after the last one.
TEST(MaterialLibrary, OffsetsAndStridesFollowThePackingRules) {
    struct Case {
        std::vector<MaterialLayoutEntry> entries;
        std::vector<std::uint32_t> offsets;
        std::vector<std::uint32_t> strides;
    };
    // In the first case Float3 takes 12 bytes, so Float2 lands at 12 and stream 0 ends at 20,
    // while D3dcolor starts stream 1 at 0. Udec3 in the second case and the unknown "Mystery" in
    // the last add no bytes, so the entry after them shares their offset. Using only stream 3
    // still gives four strides, the first three of them 0.
    const Case cases[] = {
        {{Entry("0", "Float3"), Entry("0", "Float2"), Entry("1", "D3dcolor")}, {0, 12, 0}, {20, 4}},
        {{Entry("0", "Float3"), Entry("0", "Udec3"), Entry("0", "Float3")}, {0, 12, 12}, {24}},
        // No Stream attribute, or one that does not scan, is stream 0; text after the number is ignored.
        {{Entry(nullptr, "Float4"), Entry("x", "Short2"), Entry(" 2abc", "Float1")}, {0, 16, 0}, {20, 0, 4}},
        {{Entry("3", "Float16_4"), Entry("3", "Mystery"), Entry("3", "Ubyte4n")}, {0, 8, 8}, {0, 0, 0, 12}},
    };
    for (const Case& c : cases) {
        MaterialLibrary library;
        MaterialFile file;
        file.inputLayouts.push_back(Layout("L", c.entries));
        ASSERT_TRUE(Load(library, file));
        const InputLayout* layout = FindInputLayout(library, "l");
        ASSERT_NE(layout, nullptr);
        // Must stop the test on a mismatch, since the loop below indexes c.offsets by the layout's
        // own count.
        ASSERT_EQ(layout->entryCount, c.offsets.size());
        for (std::uint32_t i = 0; i < layout->entryCount; ++i) EXPECT_EQ(layout->entries[i].offset, c.offsets[i]) << i;
        ASSERT_EQ(layout->streamCount, c.strides.size());
        std::uint32_t total = 0;
        for (std::uint32_t s = 0; s < layout->streamCount; ++s) {
            EXPECT_EQ(layout->streamStrides[s], c.strides[s]) << s;
            total += c.strides[s];
        }
        // The total covers all streams, unused ones adding 0: the third case gives 20 + 0 + 4 =
        // 24.
        EXPECT_EQ(TotalStride(*layout), total);
    }
}

// Type and usage names are matched in any case. An unknown usage such as "TexCoords" is kept as
// kUsageOther, and an absent usageIndex reads as 0.
TEST(MaterialLibrary, EntryFieldsComeFromTheirAttributes) {
    MaterialLibrary library;
    MaterialFile file;
    MaterialLayoutEntry entry = Entry("1", "float16_2", "texcoord");
    entry.usageIndex = "3";
    MaterialLayoutEntry odd = Entry("0", "Float2", "TexCoords");
    odd.usageIndex = std::nullopt;
    MaterialLayoutEntry skipped = Entry("0", "Float4");
    // An object of another class inside the entries array is passed over without harming the
    // layout, so two of the three entries remain and odd moves up to index 1.
    skipped.className = "Padding";
    file.inputLayouts.push_back(Layout("Skinned_PNT", {entry, skipped, odd}));
    ASSERT_TRUE(Load(library, file));
    const InputLayout* layout = FindInputLayout(library, "SKINNED_pnt");
    ASSERT_NE(layout, nullptr);
    // Lookup ignores case, but the stored name keeps the file's spelling.
    EXPECT_STREQ(layout->name.Text(), "Skinned_PNT");
    EXPECT_EQ(layout->nameHash, NoCaseNameHash("Skinned_PNT"));
    ASSERT_EQ(layout->entryCount, 2u);
    EXPECT_EQ(layout->entries[0].stream, 1u);
    EXPECT_EQ(layout->entries[0].type, kTypeFloat16_2);
    EXPECT_EQ(layout->entries[0].usage, kUsageTexcoord);
    EXPECT_EQ(layout->entries[0].usageIndex, 3u);
    EXPECT_EQ(layout->entries[1].usage, kUsageOther);
    EXPECT_EQ(layout->entries[1].usageIndex, 0u);
}

// One bad entry rules out its whole layout, even after a good one as in "NoType", because the
// offsets and strides would no longer describe the vertex data. The load itself still succeeds.
TEST(MaterialLibrary, BrokenLayoutsAreLeftOutAndTheRestLoads) {
    MaterialLibrary library;
    MaterialFile file;
    file.inputLayouts.push_back(Layout("NoType", {Entry("0", "Float3"), Entry("0", nullptr)}));
    file.inputLayouts.push_back(Layout("NoUsage", {Entry("0", "Float3", nullptr)}));
    file.inputLayouts.push_back(Layout("NoEntries", {}));
    // This is the largest 32-bit value, so a stream count of one more would wrap to 0. The next
    // layout's number doesn't wrap, but would call for a hundred million strides. Both are
    // refused.
    file.inputLayouts.push_back(Layout("HugeStream", {Entry("4294967295", "Float3")}));
    file.inputLayouts.push_back(Layout("FarStream", {Entry("100000000", "Float3")}));
    MaterialInputLayout wrongArray = Layout("WrongArray", {Entry("0", "Float3")});
    // The entries are found by the array's name, so under "items" the layout counts as having
    // none.
    wrongArray.entriesArrayName = "items";
    file.inputLayouts.push_back(wrongArray);
    MaterialInputLayout unnamed = Layout("x", {Entry("0", "Float3")});
    unnamed.name = std::nullopt;
    file.inputLayouts.push_back(unnamed);
    MaterialInputLayout otherClass = Layout("OtherClass", {Entry("0", "Float3")});
    otherClass.className = "VertexFormat";
    file.inputLayouts.push_back(otherClass);
    // Stream 255 is still accepted and gives 256 strides, most of them for unused streams.
    file.inputLayouts.push_back(Layout("Good", {Entry("255", "Float3")}));
    ASSERT_TRUE(Load(library, file));
    EXPECT_EQ(library.inputLayouts.Count(), 1u);
    ASSERT_NE(FindInputLayout(library, "Good"), nullptr);
    EXPECT_EQ(FindInputLayout(library, "Good")->streamCount, 256u);
}

// The second layout takes over completely, entries and spelling alike; nothing of the first is
// merged in.
TEST(MaterialLibrary, SameLayoutNameInAnotherCaseReplacesTheFirst) {
    MaterialLibrary library;
    MaterialFile file;
    file.inputLayouts.push_back(Layout("Rigid", {Entry("0", "Float3")}));
    file.inputLayouts.push_back(Layout("RIGID", {Entry("0", "Float2"), Entry("0", "Float2")}));
    ASSERT_TRUE(Load(library, file));
    ASSERT_EQ(library.inputLayouts.Count(), 1u);
    EXPECT_EQ(FindInputLayout(library, "rigid")->entryCount, 2u);
    EXPECT_STREQ(FindInputLayout(library, "rigid")->name.Text(), "RIGID");
}

// Properties left at nullopt mean no such array, while an empty vector writes an empty one. The
// loader accepts the first and rejects the second, so the two must not be swapped.
MaterialDefinitionData Definition(const char* name, std::vector<MaterialDrawStyle> styles,
                                  std::optional<std::vector<std::string>> properties = std::nullopt) {
    MaterialDefinitionData definition;
    definition.name = name;
    definition.drawStyles = std::move(styles);
    definition.properties = std::move(properties);
    return definition;
}

// The effect path is built from the style name, so "normal" gives "Effects/normal.fx". The layout
// is only a name and need not exist in the file.
MaterialDrawStyle Style(const char* name, const char* layout) {
    MaterialDrawStyle style;
    style.name = name;
    style.effect = std::string("Effects/") + name + ".fx";
    style.inputLayout = layout;
    return style;
}

// Properties combine into one bit set; names match in any case and an unknown one like "Shiny" is
// ignored. A style whose layout isn't found stays in the definition with a null inputLayout, so
// code that uses styles has to check for that.
TEST(MaterialLibrary, DefinitionsResolveTheirDrawStylesAndProperties) {
    MaterialLibrary library;
    MaterialFile file;
    file.inputLayouts.push_back(Layout("PN", {Entry("0", "Float3"), Entry("0", "Float3", "Normal")}));
    file.definitions.push_back(
        Definition("Tank_Body", {Style("normal", "pn"), Style("Shadow", "Missing")},
                   std::vector<std::string>{"skinned", "WaterPlane", "Shiny", "ARTISTSELECTABLE"}));
    file.definitions.push_back(Definition("tank_body", {}));
    ASSERT_TRUE(Load(library, file));
    ASSERT_EQ(library.definitions.Count(), 1u);  // the second one has an empty DrawStyles array
    const MaterialDefinition* definition = FindMaterialDefinition(library, ExactNameHash("Tank_Body"));
    ASSERT_NE(definition, nullptr);
    EXPECT_STREQ(definition->name.Text(), "Tank_Body");
    EXPECT_EQ(definition->properties, kPropertySkinned | kPropertyWaterPlane | kPropertyArtistSelectable);
    ASSERT_EQ(definition->drawStyleCount, 2u);
    const DrawStyle& normal = definition->drawStyles[0];
    EXPECT_STREQ(normal.name.Text(), "normal");
    EXPECT_EQ(normal.nameHash, NoCaseNameHash("NORMAL"));
    EXPECT_STREQ(normal.effect.Text(), "Effects/normal.fx");
    EXPECT_STREQ(normal.inputLayoutName.Text(), "pn");
    EXPECT_EQ(normal.inputLayout, FindInputLayout(library, "PN"));
    // Needed beside the equality above, which would also hold if both sides were null.
    EXPECT_NE(normal.inputLayout, nullptr);
    EXPECT_EQ(definition->drawStyles[1].inputLayout, nullptr);
    // Definition names are hashed with their case, so this lookup does not fall back to
    // "Tank_Body".
    EXPECT_EQ(FindMaterialDefinition(library, ExactNameHash("tank_body")), nullptr);
}

// Six definitions go in and three stay: "Glass", "GLASS" and "NoStyles". An absent style array is
// allowed, but an empty properties array, a style without an effect, or no name at all keeps a
// definition out.
TEST(MaterialLibrary, DefinitionsDifferingInCaseAreTwoAndMissingPartsRuleThemOut) {
    MaterialLibrary library;
    MaterialFile file;
    file.definitions.push_back(Definition("Glass", {Style("normal", "L")}));
    file.definitions.push_back(Definition("GLASS", {Style("normal", "L")}));
    MaterialDefinitionData noStyles = Definition("NoStyles", {});
    noStyles.drawStyles = std::nullopt;
    file.definitions.push_back(noStyles);
    file.definitions.push_back(Definition("EmptyProperties", {Style("normal", "L")}, std::vector<std::string>{}));
    MaterialDrawStyle noEffect = Style("normal", "L");
    noEffect.effect = std::nullopt;
    file.definitions.push_back(Definition("NoEffect", {noEffect}));
    MaterialDefinitionData unnamed = Definition("x", {Style("normal", "L")});
    unnamed.name = std::nullopt;
    file.definitions.push_back(unnamed);
    ASSERT_TRUE(Load(library, file));
    EXPECT_EQ(library.definitions.Count(), 3u);
    EXPECT_NE(FindMaterialDefinition(library, ExactNameHash("Glass")), nullptr);
    EXPECT_NE(FindMaterialDefinition(library, ExactNameHash("GLASS")), nullptr);
    const MaterialDefinition* noStylesLoaded = FindMaterialDefinition(library, ExactNameHash("NoStyles"));
    ASSERT_NE(noStylesLoaded, nullptr);
    EXPECT_EQ(noStylesLoaded->drawStyleCount, 0u);
    EXPECT_EQ(FindMaterialDefinition(library, ExactNameHash("EmptyProperties")), nullptr);
    EXPECT_EQ(FindMaterialDefinition(library, ExactNameHash("NoEffect")), nullptr);
}

// The root needs both the right element name and the right class; a good root that is not closed
// fails as malformed XML, and so does empty input.
TEST(MaterialLibrary, RootMustBeAMaterialCollection) {
    const char* const refused[] = {
        "<Objects class=\"MaterialDefinitionCollection\"/>", "<Object/>", "<Object class=\"Collection\"/>",
        "<Object class=\"MaterialDefinitionCollection\">",   "",
    };
    for (const char* text : refused) {
        MaterialLibrary library;
        EXPECT_FALSE(LoadMaterialLibrary(library, test::BufferOf(text))) << text;
    }
    // Names and values of the root are compared without regard to case, and a root with no
    // sections is a valid, empty collection.
    MaterialLibrary library;
    EXPECT_TRUE(LoadMaterialLibrary(library, test::BufferOf("<object CLASS=\"materialdefinitioncollection\"/>")));
    EXPECT_EQ(library.inputLayouts.Count(), 0u);
    EXPECT_EQ(library.definitions.Count(), 0u);
    EXPECT_EQ(FindInputLayout(library, "anything"), nullptr);
}

TEST(MaterialLibrary, RootFailuresNameTheRootsLine) {
    const struct {
        const char* text;
        std::uint64_t line;
        const char* what;
    } cases[] = {
        {"<?xml version=\"1.0\"?>\n<!-- materials -->\n<Objects class=\"MaterialDefinitionCollection\">\n</Objects>\n",
         3, "the root element is \"Objects\", not \"Object\""},
        {"<?xml version=\"1.0\"?>\n\n\n<Object\n    class=\"Collection\">\n  <array "
         "name=\"InputLayouts\"/>\n</Object>\n",
         5, "the root \"Object\" is of class \"Collection\", not \"MaterialDefinitionCollection\""},
    };
    for (const auto& c : cases) {
        MaterialLibrary library;
        const ReadResult result = LoadMaterialLibrary(library, test::BufferOf(c.text));
        EXPECT_FALSE(result) << c.text;
        EXPECT_EQ(result.Where(), ReadResult::Place::kLine) << c.text;
        EXPECT_EQ(result.Line(), c.line) << c.text;
        EXPECT_EQ(result.What(), c.what) << c.text;
    }
}

// Files may arrive in either order: a definition loaded before its layout has a null link until a
// later load brings the layout in.
TEST(MaterialLibrary, ALaterLoadAddsAndResolvesOldDefinitionsAgain) {
    MaterialLibrary library;
    MaterialFile first;
    first.definitions.push_back(Definition("Old", {Style("normal", "Late")}));
    ASSERT_TRUE(Load(library, first));
    EXPECT_EQ(FindMaterialDefinition(library, ExactNameHash("Old"))->drawStyles[0].inputLayout, nullptr);
    MaterialFile second;
    second.inputLayouts.push_back(Layout("Late", {Entry("0", "Float3")}));
    ASSERT_TRUE(Load(library, second));
    EXPECT_EQ(FindMaterialDefinition(library, ExactNameHash("Old"))->drawStyles[0].inputLayout,
              FindInputLayout(library, "Late"));
    // Layouts and definitions are cleared separately. No draw style is read between the two calls,
    // while its layout is already gone.
    ClearInputLayouts(library);
    ClearMaterialDefinitions(library);
    EXPECT_EQ(FindInputLayout(library, "Late"), nullptr);
    EXPECT_EQ(FindMaterialDefinition(library, ExactNameHash("Old")), nullptr);
}

TEST(MaterialLibrary, NamespacedSectionsAreFoundByTheirQualifiedNames) {
    // Sections reached by name lookups match on qualified names; filtered children on plain ones.
    const std::string text =
        "<Object xmlns:m=\"urn:m\" xmlns=\"urn:m\" class=\"MaterialDefinitionCollection\">"
        "<m:array name=\"InputLayouts\"><Object class=\"InputLayout\" Name=\"L\">"
        "<Array Name=\"entries\"><object Class=\"LayoutEntry\" Type=\"Float3\" usage=\"Position\"/></Array>"
        "</Object></m:array></Object>";
    MaterialLibrary library;
    // Both prefixes stand for the same namespace, yet "m:array" is not taken for the layouts
    // section. The load succeeds all the same, with that section passed over.
    ASSERT_TRUE(LoadMaterialLibrary(library, test::BufferOf(text)));
    EXPECT_EQ(library.inputLayouts.Count(), 0u);
}

// Large sections are read side by side; what enters the library must still be what reading
// one object after another gives: the last readable object of a name, wherever the runs cut.
TEST(MaterialLibrary, ObjectsMetAgainAcrossALargeSectionLeaveTheLastReadableOne) {
    constexpr int kObjects = 3000;
    // Object i and object i + 700 share a name, so names come round up to five times, far apart in
    // the section.
    constexpr int kNames = 700;
    MaterialFile file;
    std::map<std::string, int> lastLayout;
    std::map<std::string, int> lastDefinition;
    for (int i = 0; i < kObjects; ++i) {
        const std::string name = "N" + std::to_string(i % kNames);
        // 700 is a multiple of 7, so the first test breaks every object of a name or none: "N3"
        // has no readable object and must be absent. 11 does not divide 700, so the second test
        // breaks at most one round of a name. For "N21" that is the last one, 2821, and object
        // 2121 has to win.
        const bool broken = i % 7 == 3 || i % 11 == 5;
        // The number of entries tells which round an object came from: object 2121 gets 1 + 2121 /
        // 700 = 4.
        std::vector<MaterialLayoutEntry> entries(static_cast<std::size_t>(1 + i / kNames), Entry("0", "Float1"));
        // Breaks the last entry, so in the later rounds the fault comes after good ones. There is
        // at least one entry, so back() is valid.
        if (broken) entries.back().type = std::nullopt;
        file.inputLayouts.push_back(Layout(name.c_str(), entries));
        MaterialDrawStyle style = Style(("s" + std::to_string(i)).c_str(), name.c_str());
        if (broken) style.effect = std::nullopt;
        file.definitions.push_back(Definition(name.c_str(), {style}));
        // i only rises, so each readable object overwrites the one before and the maps end up with
        // the last. Layout and definition i break together, hence one value for both.
        if (!broken) lastLayout[name] = lastDefinition[name] = i;
    }
    MaterialLibrary library;
    ASSERT_TRUE(Load(library, file));
    EXPECT_EQ(library.inputLayouts.Count(), lastLayout.size());
    EXPECT_EQ(library.definitions.Count(), lastDefinition.size());
    for (const auto& [name, i] : lastLayout) {
        const InputLayout* layout = FindInputLayout(library, name.c_str());
        ASSERT_NE(layout, nullptr) << name;
        EXPECT_EQ(layout->entryCount, static_cast<std::uint32_t>(1 + i / kNames)) << name;
        const MaterialDefinition* definition = FindMaterialDefinition(library, ExactNameHash(name.c_str()));
        ASSERT_NE(definition, nullptr) << name;
        ASSERT_EQ(definition->drawStyleCount, 1u) << name;
        // The style name carries the object's number, so this identifies the exact definition that
        // won, not just its round.
        EXPECT_STREQ(definition->drawStyles[0].name.Text(), ("s" + std::to_string(lastDefinition[name])).c_str());
        // The link must lead to the layout that finally won the name, not to one that was replaced
        // on the way.
        EXPECT_EQ(definition->drawStyles[0].inputLayout, layout) << name;
    }
}

TEST(MaterialLibrary, GeneratedRealSizedFileLoadsWhole) {
    const MaterialFile file = titlegen::GenerateMaterialFile(300, 900, 7);
    MaterialLibrary library;
    ASSERT_TRUE(Load(library, file));
    // Counts equal to those asked for mean that no generated object was rejected and no two shared
    // a name.
    EXPECT_EQ(library.inputLayouts.Count(), 300u);
    EXPECT_EQ(library.definitions.Count(), 900u);
    // Walks the definitions by position, so each is checked without knowing its generated name; a
    // style naming a layout that isn't in the file would have a null link here.
    for (std::uint32_t d = 0; d < library.definitions.Count(); ++d) {
        const MaterialDefinition& definition = library.definitions.ValueAt(d);
        for (std::uint32_t s = 0; s < definition.drawStyleCount; ++s)
            ASSERT_NE(definition.drawStyles[s].inputLayout, nullptr) << definition.name.Text();
    }
}

}  // namespace
}  // namespace tarvox
