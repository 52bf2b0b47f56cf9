/*
 * Turns descriptor data into bytes with WriteActorDescriptor, or takes literal XML, parses it into
 * an ActorRuntime and compares the record with what the input should give. The record is filled in
 * place, so its earlier content matters: some tests preset a field or parse twice into one record
 * to see what is kept, replaced or appended. A lacking required part fails the whole parse, while
 * an unreadable alias is dropped and the parse still succeeds. Two tests skip the descriptor and
 * call the attribute readers and the alias group lookup directly.
 */
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "descriptor_test_support.h"
#include "descriptors/descriptors.h"
#include "foundation/memory_stream.h"
#include "titlegen/actor_writer.h"

namespace tarvox {
namespace {

using titlegen::ActorDescriptorData;
using titlegen::TextureAliasData;
using titlegen::TintAliasData;

// Sends the data through the writer and then the parser, so a test covers both ends of the format.
// The caller owns the record and may pass one that already holds values.
ReadResult Parse(ActorRuntime& record, const ActorDescriptorData& data) {
    return ParseActorRuntime(record, test::BufferOf(titlegen::WriteActorDescriptor(data)));
}

// The least a parse accepts: a Base element, which default data already has, with a fileName.
// Tests start from this and change one thing, so a failure can be put down to that change.
ActorDescriptorData Minimal() {
    ActorDescriptorData data;
    data.fileName = "Tank_Chassis.dmod";
    return data;
}

// EXPECT_STREQ tells a null pointer from "", so these checks also require unset names to give an
// empty string rather than null.
TEST(ActorRuntime, OnlyBaseGivesEmptyOtherFields) {
    ActorRuntime record;
    ASSERT_TRUE(Parse(record, Minimal()));
    EXPECT_STREQ(record.fileName.Text(), "Tank_Chassis.dmod");
    EXPECT_STREQ(record.paletteName.Text(), "");
    EXPECT_STREQ(record.animationNetworkFileName.Text(), "");
    EXPECT_STREQ(record.animSetName.Text(), "");
    EXPECT_STREQ(record.boneAttachmentName.Text(), "");
    EXPECT_FALSE(record.borrowSkeleton);
    EXPECT_FALSE(record.invisible);
    EXPECT_EQ(record.textureAliases.count, 0u);
    EXPECT_EQ(record.tintAliases.count, 0u);
}

TEST(ActorRuntime, EveryFieldIsRead) {
    ActorDescriptorData data = Minimal();
    // The lower-case root still parses because the root name is compared without regard to case; a
    // different name such as "Actor" is refused.
    data.rootName = "actorruntime";
    data.paletteName = "Tank_Desert.dmat";
    data.animationNetwork = true;
    data.networkFileName = "Tank.mrn";
    data.animSetName = "TankSet";
    data.invisible = "TRUE";
    data.usage = true;
    data.boneAttachmentName = "Turret_Bone";
    data.borrowSkeleton = "1";
    ActorRuntime record;
    ASSERT_TRUE(Parse(record, data));
    EXPECT_STREQ(record.paletteName.Text(), "Tank_Desert.dmat");
    EXPECT_STREQ(record.animationNetworkFileName.Text(), "Tank.mrn");
    EXPECT_STREQ(record.animSetName.Text(), "TankSet");
    EXPECT_STREQ(record.boneAttachmentName.Text(), "Turret_Bone");
    EXPECT_TRUE(record.invisible);
    EXPECT_TRUE(record.borrowSkeleton);
}

// A boolean is true for "true" in any case or for text that starts with a nonzero number, so " 7x"
// reads as 7 and "-1" also counts as true. Other text, such as "yes" or an empty string, gives
// false.
TEST(ActorRuntime, BooleanAttributes) {
    struct Case {
        std::optional<std::string> text;
        bool value;
    };
    const Case cases[] = {{"1", true},   {"TRUE", true}, {"true", true}, {"False", false},      {"0", false},
                          {" 7x", true}, {"yes", false}, {"", false},    {std::nullopt, false}, {"-1", true}};
    for (const Case& c : cases) {
        ActorDescriptorData data = Minimal();
        data.invisible = c.text.value_or("");
        data.usage = true;
        data.borrowSkeleton = c.text;
        // value_or("") above would make a missing value look like an empty one, so nullopt is put
        // back to keep the two cases apart.
        if (!c.text) data.invisible = std::nullopt;
        ActorRuntime record;
        record.invisible = true;  // a present element with a bad value sets false
        ASSERT_TRUE(Parse(record, data));
        EXPECT_EQ(record.borrowSkeleton, c.value) << c.text.value_or("(missing)");
        // c.value describes what a given text turns into. With nullopt there is no text to judge,
        // and the preset true would say nothing about reading, so invisible is not compared.
        if (c.text) {
            EXPECT_EQ(record.invisible, c.value) << *c.text;
        }
    }
}

// The helper reports failure and writes nothing, both for an absent attribute and for text it
// can't read. The record parser differs: there "yes" ends up as false.
TEST(ActorRuntime, GetBoolAttributeLeavesTheTargetAloneOnFailure) {
    const std::string text = "<a yes=\"yes\" t=\"true\"/>";
    CMemoryStream stream(text.data(), static_cast<std::uint32_t>(text.size()));
    TXMLRef<IXML> document(CreateXMLDocument());
    ASSERT_TRUE(document->LoadStream(&stream));
    // Starts as true so that a stray write of false on either failing call would show.
    bool target = true;
    EXPECT_FALSE(GetBoolAttribute(document->GetRoot(), "yes", target));
    EXPECT_FALSE(GetBoolAttribute(document->GetRoot(), "missing", target));
    EXPECT_TRUE(target);
    CStringA name("kept");
    EXPECT_FALSE(GetTextAttribute(document->GetRoot(), "missing", name));
    EXPECT_STREQ(name.Text(), "kept");
    // "T" finds the attribute written as t, so attribute names are matched without regard to case.
    EXPECT_TRUE(GetTextAttribute(document->GetRoot(), "T", name));
    EXPECT_STREQ(name.Text(), "true");
}

// Each of the three inputs lacks one thing: the fileName, the whole Base element, or the right
// root name. One lack is enough to fail the parse.
TEST(ActorRuntime, RequiredPartsMissing) {
    ActorDescriptorData noFileName;
    ActorDescriptorData noBase = Minimal();
    noBase.base = false;
    ActorDescriptorData wrongRoot = Minimal();
    wrongRoot.rootName = "Actor";
    for (const ActorDescriptorData& data : {noFileName, noBase, wrongRoot}) {
        ActorRuntime record;
        EXPECT_FALSE(Parse(record, data));
    }
    // Here Base has its fileName, but neither element is closed, so the failure comes from
    // malformed XML and not from a lacking part.
    ActorRuntime record;
    EXPECT_FALSE(ParseActorRuntime(record, test::BufferOf("<ActorRuntime><Base fileName=\"a\">")));
}

// A structural failure points at the element concerned, or at the one lacking a child.
TEST(ActorRuntime, StructuralFailuresNameTheLine) {
    const struct {
        const char* text;
        std::uint64_t line;
        const char* what;
    } cases[] = {
        {"<?xml version=\"1.0\"?>\n\n<Actor>\n  <Base fileName=\"a\"/>\n</Actor>\n", 3,
         "the root element is \"Actor\", not \"ActorRuntime\""},
        {"<?xml version=\"1.0\"?>\n<ActorRuntime\n   >\n  <Usage/>\n</ActorRuntime>\n", 3,
         "there is no \"Base\" element"},
        {"<ActorRuntime>\n  <Usage/>\n\n  <Base paletteName=\"p\"/>\n</ActorRuntime>\n", 4,
         "the \"Base\" element has no \"fileName\""},
    };
    for (const auto& c : cases) {
        ActorRuntime record;
        const ReadResult result = ParseActorRuntime(record, test::BufferOf(c.text));
        EXPECT_FALSE(result) << c.text;
        EXPECT_EQ(result.Where(), ReadResult::Place::kLine) << c.text;
        EXPECT_EQ(result.Line(), c.line) << c.text;
        EXPECT_EQ(result.What(), c.what) << c.text;
    }
}

// A null semantic or index leaves that optional unset, which is how tests describe an alias
// lacking the attribute. The alias and texture names are assigned unchecked and must not be null.
TextureAliasData Texture(const char* alias, const char* texture, const char* semantic, const char* index) {
    TextureAliasData a;
    a.aliasName = alias;
    a.textureName = texture;
    if (semantic) a.semanticHash = semantic;
    if (index) a.materialIndex = index;
    return a;
}

// Of eight aliases, three are readable. They form two groups in order of first appearance, "Eyes"
// and "Skin", and "EYES" joins the first group, which keeps the spelling it was created with. The
// five others each lack or garble one value and are dropped one by one.
TEST(ActorRuntime, TextureAliasesGroupByNameIgnoringCase) {
    ActorDescriptorData data = Minimal();
    TextureAliasData first = Texture("Eyes", "eyes_blue.dds", "-12", "300");
    first.isDefault = "true";
    data.textureAliases = std::vector<TextureAliasData>{
        first,
        Texture("Skin", "skin.dds", "5", "1"),
        Texture("EYES", "eyes_green.dds", "7", "2"),
        Texture("Eyes", "bad.dds", nullptr, "1"),  // no semanticHash
        Texture("Eyes", "bad.dds", "x1", "1"),     // semanticHash does not scan
        Texture("Eyes", "bad.dds", "1", nullptr),  // no materialIndex
        Texture("Eyes", "bad.dds", "1", "-"),      // materialIndex does not scan
    };
    TextureAliasData noTexture = Texture("Eyes", "x", "1", "1");
    noTexture.textureName = std::nullopt;
    data.textureAliases->push_back(noTexture);
    ActorRuntime record;
    ASSERT_TRUE(Parse(record, data));
    ASSERT_EQ(record.textureAliases.count, 2u);
    const AliasGroup<TextureAlias>* eyes = record.textureAliases.first;
    EXPECT_STREQ(eyes->aliasName.Text(), "Eyes");
    ASSERT_EQ(eyes->count, 2u);
    EXPECT_STREQ(eyes->first->textureName.Text(), "eyes_blue.dds");
    EXPECT_EQ(eyes->first->semanticHash, -12);
    // Only the low 8 bits of the index remain: 300 - 256 = 44.
    EXPECT_EQ(eyes->first->materialIndex, 44u);
    EXPECT_TRUE(eyes->first->isDefault);
    EXPECT_STREQ(eyes->last->textureName.Text(), "eyes_green.dds");
    EXPECT_FALSE(eyes->last->isDefault);
    EXPECT_STREQ(eyes->next->aliasName.Text(), "Skin");
    // The group after "Eyes" is also the list's last, so the links and the last pointer agree with
    // the count of 2.
    EXPECT_EQ(record.textureAliases.last, eyes->next);
}

// The channel texts cover the accepted number forms: an exponent, a leading space and a trailing
// "f" that is ignored. An alias with one channel absent or unreadable is dropped whole instead of
// getting a default colour.
TEST(ActorRuntime, TintAliasesNeedEveryColourChannel) {
    ActorDescriptorData data = Minimal();
    TintAliasData tint;
    tint.aliasName = "Paint";
    tint.red = "0.5";
    tint.green = "1e-1";
    tint.blue = " 2";
    tint.alpha = "1.0f";
    tint.semanticHash = "2147483647";
    tint.materialIndex = "257";
    tint.isDefault = "1";
    TintAliasData noAlpha = tint;
    noAlpha.alpha = std::nullopt;
    TintAliasData badRed = tint;
    badRed.red = "red";
    TintAliasData second = tint;
    second.aliasName = "paint";
    // An unreadable isDefault does not drop the alias, unlike a bad channel; it only reads as
    // false.
    second.isDefault = "maybe";
    data.tintAliases = std::vector<TintAliasData>{tint, noAlpha, badRed, second};
    ActorRuntime record;
    ASSERT_TRUE(Parse(record, data));
    ASSERT_EQ(record.tintAliases.count, 1u);
    const AliasGroup<TintAlias>* paint = record.tintAliases.first;
    ASSERT_EQ(paint->count, 2u);
    const TintAlias* t = paint->first;
    EXPECT_FLOAT_EQ(t->red, 0.5f);
    EXPECT_FLOAT_EQ(t->green, 0.1f);
    EXPECT_FLOAT_EQ(t->blue, 2.0f);
    EXPECT_FLOAT_EQ(t->alpha, 1.0f);
    EXPECT_EQ(t->semanticHash, 2147483647);
    // 257 wraps in 8 bits to 1.
    EXPECT_EQ(t->materialIndex, 1u);
    EXPECT_TRUE(t->isDefault);
    EXPECT_FALSE(paint->last->isDefault);
}

// Alias lists are not emptied at the start of a parse. The second pass finds the groups by name,
// so there are still two texture groups, but each now holds its alias twice. A caller wanting only
// the new aliases needs a fresh record.
TEST(ActorRuntime, ParsingTwiceAppendsToTheSameGroups) {
    ActorDescriptorData data = Minimal();
    data.textureAliases =
        std::vector<TextureAliasData>{Texture("A", "a.dds", "1", "1"), Texture("B", "b.dds", "1", "1")};
    TintAliasData tint;
    tint.aliasName = "T";
    tint.red = tint.green = tint.blue = tint.alpha = "1";
    tint.semanticHash = "0";
    tint.materialIndex = "0";
    data.tintAliases = std::vector<TintAliasData>{tint};
    ActorRuntime record;
    ASSERT_TRUE(Parse(record, data));
    ASSERT_TRUE(Parse(record, data));
    EXPECT_EQ(record.textureAliases.count, 2u);
    EXPECT_EQ(record.textureAliases.first->count, 2u);
    EXPECT_EQ(record.textureAliases.last->count, 2u);
    EXPECT_EQ(record.tintAliases.first->count, 2u);
}

// Values are reset per element, not per record. The second descriptor has a Base, so its absent
// paletteName becomes empty, while the network file name and borrowSkeleton keep what the first
// parse stored.
TEST(ActorRuntime, AbsentElementsLeaveEarlierValues) {
    ActorDescriptorData full = Minimal();
    full.paletteName = "p.dmat";
    full.animationNetwork = true;
    full.networkFileName = "n.mrn";
    full.usage = true;
    full.borrowSkeleton = "true";
    ActorRuntime record;
    ASSERT_TRUE(Parse(record, full));
    ActorDescriptorData next;
    next.fileName = "other.dmod";
    ASSERT_TRUE(Parse(record, next));
    EXPECT_STREQ(record.fileName.Text(), "other.dmod");
    EXPECT_STREQ(record.paletteName.Text(), "");  // Base is there, its paletteName is not
    EXPECT_STREQ(record.animationNetworkFileName.Text(), "n.mrn");
    EXPECT_TRUE(record.borrowSkeleton);
}

// A name met before, in whatever case, returns the same group, and a new one goes to the end. The
// pointer a still equals list.first after "Track" is added, so adding a group does not move
// earlier ones.
TEST(ActorRuntime, FindOrAddAliasGroupAppendsNewNames) {
    AliasList<TextureAlias> list;
    AliasGroup<TextureAlias>* a = FindOrAddAliasGroup(list, "Hull");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(FindOrAddAliasGroup(list, "HULL"), a);
    AliasGroup<TextureAlias>* b = FindOrAddAliasGroup(list, "Track");
    EXPECT_NE(b, a);
    EXPECT_EQ(list.count, 2u);
    EXPECT_EQ(list.first, a);
    EXPECT_EQ(list.last, b);
    // A new group starts empty; adding aliases to it is left to the caller.
    EXPECT_EQ(a->count, 0u);
}

}  // namespace
}  // namespace tarvox
