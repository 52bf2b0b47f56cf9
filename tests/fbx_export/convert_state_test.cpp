// The conversion's scene (document info, units), its base name and the file output.
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

#include "fbx_export/export_fixture.h"
#include "fbx_export/fbx_export.h"

namespace tarvox::exporttest {
namespace {

// Both slashes separate folders, and the dot is looked for after the last of them: "a.b\c" keeps
// "c" whole, while "x.y.adr" loses just ".adr". A name that is nothing but an extension, or a path
// ending in a separator, gives an empty string.
TEST(FileBaseName, CutsFolderAndLastExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"Actors\\Knight_Heavy.adr", "Knight_Heavy"},
        {"a.b\\c", "c"},
        {"x.y.adr", "x.y"},
        {"Knight.adr", "Knight"},
        {"dir/sub/Knight.adr", "Knight"},
        {"a\\b/c\\Knight.adr", "Knight"},
        {"NoDot", "NoDot"},
        {"folder\\", ""},
        {".adr", ""},
        {"", ""},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(FileBaseName(text), expected) << text;
    // A null pointer is accepted and treated like empty text.
    EXPECT_EQ(FileBaseName(nullptr), "");
}

TEST(ConvertState, InitialisedSceneCarriesTheDocumentInfoAndMetreUnits) {
    ConvertState state;
    ASSERT_TRUE(InitConvertState(state, "Actors\\Knight.adr"));
    ASSERT_NE(state.manager, nullptr);
    ASSERT_NE(state.scene, nullptr);
    EXPECT_STREQ(state.scene->GetName(), "Tarvox");
    EXPECT_STREQ(state.name.Text(), "Knight");
    const fbx::FbxDocumentInfo* info = state.scene->GetDocumentInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->GetName(), "SceneInfo");
    EXPECT_EQ(info->mTitle, "Tarvox export");
    EXPECT_EQ(info->mSubject, "Model exported by Tarvox");
    EXPECT_EQ(info->mAuthor, "Tarvox.exe");
    EXPECT_EQ(info->mRevision, "1.0");
    EXPECT_EQ(info->mKeywords, "");
    EXPECT_EQ(info->mComment, "");
    // The unit's scale factor counts centimetres, so 100 means one metre. The original unit must
    // agree with it.
    EXPECT_EQ(state.scene->GetGlobalSettings().GetSystemUnit(), fbx::FbxSystemUnit(100.0, 1.0));
    EXPECT_EQ(state.scene->GetGlobalSettings().GetOriginalSystemUnit(), fbx::FbxSystemUnit(100.0, 1.0));
    ASSERT_NE(state.manager->GetIOSettings(), nullptr);
    EXPECT_STREQ(state.manager->GetIOSettings()->GetName(), "IOSRoot");

    // Destroying clears the pointers and the name, which is what lets the repeated call below find
    // nothing left to release.
    DestroyConvertState(state);
    EXPECT_EQ(state.manager, nullptr);
    EXPECT_EQ(state.scene, nullptr);
    EXPECT_TRUE(state.name.Empty());
    DestroyConvertState(state);  // a second time does nothing
}

// Gives each test a freshly initialised scene without meshes or bones. A failed assertion in SetUp
// keeps the test body from running on null pointers.
class FileOutput : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(InitConvertState(state_, "Knight.adr")); }

    // Stands in for the user's file choice: the callback supplies the path, and returning false
    // means the choice was cancelled. chosen_ is reset first, so it tells whether this very call
    // asked for a file.
    bool Export(const std::string& path, bool choose = true) {
        chosen_ = false;
        return ExportFbxFile(state_.manager, state_.scene, [&](std::string& fileName) {
            chosen_ = true;
            fileName = path;
            return choose;
        });
    }

    ConvertState state_;
    bool chosen_ = false;
};

TEST_F(FileOutput, WrittenFileDeclaresVersion7200AndTheDocumentTexts) {
    const std::string path = TempPath("scene.fbx");
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(Export(path));
    const std::string printed = ::testing::internal::GetCapturedStdout();
    int major = 0, minor = 0, revision = 0;
    fbx::FbxManager::GetFileFormatVersion(major, minor, revision);
    // The printed version is the one the library reports, so it is queried here instead of being
    // written out. The version stored in the file is checked separately below.
    EXPECT_EQ(printed, "FBX file format version " + std::to_string(major) + "." + std::to_string(minor) + "." +
                           std::to_string(revision) + "\n\n");

    const std::string bytes = ReadFileBytes(path);
    // The binary header takes 23 bytes and the version the next 4, so the reads below need 27
    // bytes.
    ASSERT_GT(bytes.size(), 27u);
    // The length is given explicitly because the 21st byte is a NUL, which a plain C string
    // conversion would drop.
    EXPECT_EQ(bytes.compare(0, 21, std::string("Kaydara FBX Binary  \0", 21)), 0);
    std::uint32_t version = 0;
    // Offset 23 is not aligned for a 32-bit read, hence the copy. The file stores the number in
    // little-endian order, and the comparison relies on the host doing the same.
    std::memcpy(&version, bytes.data() + 23, 4);
    EXPECT_EQ(version, 7200u);
    for (const char* text : {"Tarvox export", "Model exported by Tarvox", "Tarvox.exe"})
        EXPECT_NE(bytes.find(text), std::string::npos) << text;
}

TEST_F(FileOutput, ExportOptionsEmbedNoMediaAndKeepTheRest) {
    ASSERT_TRUE(Export(TempPath("options.fbx")));
    const fbx::FbxIOSettings* settings = state_.manager->GetIOSettings();
    // The default passed in is the opposite of the expected value, here and in the loop below, so
    // an option that was never set fails the test instead of passing by its default.
    EXPECT_FALSE(settings->GetBoolProp("Export|AdvOptGrp|Fbx|EMBEDDED", true));
    for (const char* option : {"Material", "Texture", "Shape", "Gobo", "Animation", "Global_Settings"})
        EXPECT_TRUE(settings->GetBoolProp((std::string("Export|AdvOptGrp|Fbx|") + option).c_str(), false)) << option;
}

TEST_F(FileOutput, CancelledChoiceWritesAndReportsNothing) {
    const std::string path = TempPath("cancelled.fbx");
    ::testing::internal::CaptureStdout();
    // Cancelling counts as success: the call returns true, yet prints nothing and leaves no file.
    // TempPath creates the folder but not the file, so the existence check is meaningful.
    EXPECT_TRUE(Export(path, false));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(chosen_);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(FileOutput, ExporterThatCannotOpenTheFileFailsWithItsTwoLines) {
    // TempPath makes the folder that would hold "missing", but not "missing/folder", so the file
    // cannot be opened.
    const std::string path = TempPath("missing") + "/folder/out.fbx";
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(Export(path));
    const std::string printed = ::testing::internal::GetCapturedStdout();
    // Searching backwards from position 0 can match nowhere else, which makes this a prefix test.
    // The error text after the prefix is left open.
    EXPECT_EQ(printed.rfind("Call to FbxExporter::Initialize() failed.\nError returned: ", 0), 0u) << printed;
    EXPECT_EQ(printed.substr(printed.size() - 2), "\n\n");
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(ChooseInputLayout, PrefersTheNormalDrawStyleThenTheLargestLayout) {
    using titlegen::VertexType;
    using titlegen::VertexUsage;
    const titlegen::VertexLayout small = {{0, VertexType::Float3, VertexUsage::Position, 0}};
    // Large and AlsoLarge each add up to 20 bytes, 12 for the Float3 and 8 for the Float2, but
    // Large spreads them over two streams.
    const titlegen::VertexLayout large = {{0, VertexType::Float3, VertexUsage::Position, 0},
                                          {1, VertexType::Float2, VertexUsage::Texcoord, 0}};
    const titlegen::VertexLayout alsoLarge = {{0, VertexType::Float3, VertexUsage::Position, 0},
                                              {0, VertexType::Float2, VertexUsage::Texcoord, 0}};
    // This layout has an element, yet it must never be chosen, not even when no other layout is
    // available.
    const titlegen::VertexLayout empty = {{0, VertexType::Udec3, VertexUsage::Position, 0}};
    MaterialLibrary library;
    // NormalFirst shows that the style name ignores case and beats a larger layout listed earlier.
    // NormalWithoutLayout shows that a normal style with an unknown layout gives null and does not
    // fall back to Large. In Largest, AlsoLarge is expected over Large, which is listed after it.
    ASSERT_TRUE(LoadMaterialLibrary(
        library, BufferOf(MaterialsXml({{"Small", small}, {"Large", large}, {"AlsoLarge", alsoLarge}, {"Empty", empty}},
                                       {{"NormalFirst", {{"shadow", "Large"}, {"NORMAL", "Small"}}, {}},
                                        {"NormalWithoutLayout", {{"normal", "Missing"}, {"shadow", "Large"}}, {}},
                                        {"Largest", {{"a", "Small"}, {"b", "AlsoLarge"}, {"c", "Large"}}, {}},
                                        {"OnlyEmpty", {{"a", "Empty"}, {"b", "Missing"}}, {}},
                                        {"NoStyles", {}, {}}}))));
    const struct {
        const char* definition;
        const char* layout;  // null for none
    } cases[] = {
        {"NormalFirst", "Small"}, {"NormalWithoutLayout", nullptr}, {"Largest", "AlsoLarge"}, {"OnlyEmpty", nullptr},
        {"NoStyles", nullptr},
    };
    for (const auto& c : cases) {
        // Definitions are found by the hash of their name, so a null result here would mean the
        // library lacks the definition, not that it has no usable layout.
        const MaterialDefinition* definition = FindMaterialDefinition(library, ExactNameHash(c.definition));
        ASSERT_NE(definition, nullptr) << c.definition;
        const InputLayout* chosen = ChooseInputLayout(*definition);
        if (c.layout == nullptr) {
            EXPECT_EQ(chosen, nullptr) << c.definition;
            // Skips the checks below, which need a layout to read the name from.
            continue;
        }
        ASSERT_NE(chosen, nullptr) << c.definition;
        EXPECT_STREQ(chosen->name.Text(), c.layout) << c.definition;
    }
}

}  // namespace
}  // namespace tarvox::exporttest
