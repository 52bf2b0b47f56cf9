// The textures a conversion writes beside the model: each picture as a PNG file with the
// texture's pixels, referenced by the material as assimp reads it; the roles' connections; what
// happens to a texture that cannot be read; the shared folder of a batch.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <nlohmann/json.hpp>
#include <squish.h>
#include <sys/wait.h>

#include "app/batch_convert.h"
#include "app/convert_title.h"
#include "fbx/fbx_file_reader.h"
#include "textures/compressed_dds.h"
#include "textures/texture_image.h"
#include "titlegen/dds_writer.h"
#include "titlegen/demo_title.h"

namespace tarvox::exporttest {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Bytes = std::vector<std::uint8_t>;

// Converts actors whose materials name textures, then checks the pictures written, their file
// names and how the model refers to them. TexturedEntries puts texture parameters into the
// standard model, and Convert loads that title and writes Knight.fbx. The results are read back
// through the PNG decoder, assimp, the raw FBX records, ImageMagick and Blender; where the last
// two are needed but absent, the tests fail instead of being skipped. The TextureFolder tests call
// Place directly to settle names when a file is already there. Pixels are compared as RGBA bytes,
// four per pixel.
Bytes RgbaOf(const titlegen::Image& image) {
    Bytes rgba;
    for (const titlegen::Rgba& p : image.pixels) rgba.insert(rgba.end(), {p.r, p.g, p.b, p.a});
    return rgba;
}

// Reads the bytes unchanged. A file that cannot be opened gives an empty string and no error, so
// callers check for its existence where that matters.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces a file that is already there. The folder must exist; a failed write is not reported
// here and shows when the file is read.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A missing or unreadable picture records a failure here, but the test goes on with the image as
// it then stands.
RgbaImage PngPixels(const std::string& path) {
    const std::string bytes = ReadFile(path);
    RgbaImage image;
    std::string why;
    EXPECT_TRUE(DecodePng(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), image, why))
        << path << ": " << why;
    return image;
}

// ImageMagick's RGBA bytes of a DDS file: a decoder of block compression independent of ours.
Bytes MagickPixels(const std::string& path) {
    const std::string out = path + ".rgba";
    // The DDS: and rgba: prefixes fix the formats instead of leaving them to the file names, and a
    // depth of 8 gives one byte per channel, as in RgbaImage. The quotes keep a path with spaces
    // together in the shell.
    const std::string command = "convert 'DDS:" + path + "' -depth 8 rgba:'" + out + "' 2>&1";
    const int status = std::system(command.c_str());
    // std::system returns a wait status here, not the exit code, so it has to be unpacked. The
    // first test is false when a signal ended the command.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "ImageMagick's convert (package imagemagick) cannot read " << path;
    const std::string bytes = ReadFile(out);
    return Bytes(bytes.begin(), bytes.end());
}

// A 4-bit gradient DXT1 cannot hold exactly; a picture with alpha.
titlegen::Image Picture(std::uint32_t w, std::uint32_t h) {
    titlegen::Image image = titlegen::GradientImage(w, h, {230, 20, 40, 255}, {10, 90, 250, 255});
    // Alpha drops by 9 per column, so the last column of a picture 12 wide has 255 - 9 * 11 = 156.
    // Widths up to 29 stay in range, where the last column has 255 - 9 * 28 = 3; a wider picture
    // would wrap around.
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) image.At(x, y).a = static_cast<std::uint8_t>(255 - 9 * x);
    return image;
}

using testing::CompressedDds;

// The standard entries with Knight.dmod's material naming these (parameter, texture entry)
// pairs, and the texture entries added.
std::map<std::string, std::string> TexturedEntries(const std::vector<std::pair<std::string, std::string>>& params,
                                                   const std::map<std::string, std::string>& textures) {
    std::map<std::string, std::string> entries = StandardEntries();
    titlegen::ModelData model = StandardModel();
    titlegen::PaletteData palette;
    palette.materials = {titlegen::MaterialNamed("Skinned")};
    for (const auto& [parameter, texture] : params) {
        // A texture used by two parameters is listed once in the palette, while both parameters
        // refer to it by name.
        if (std::find(palette.textures.begin(), palette.textures.end(), texture) == palette.textures.end())
            palette.textures.push_back(texture);
        palette.materials[0].parameters.push_back(titlegen::TextureParameter(parameter, texture));
    }
    // The model takes the palette as finished bytes, so this has to follow the loop that adds
    // textures and parameters.
    model.palette = titlegen::WritePalette(palette);
    entries["Knight.dmod"] = ModelBytes(model);
    // A texture named in params but not supplied here is missing from the title, which is how the
    // tests make one that cannot be found.
    for (const auto& [name, bytes] : textures) entries[name] = bytes;
    return entries;
}

// What one conversion left behind. The model's path is kept so that tests can find the textures
// folder beside it.
struct Converted {
    ConvertOutcome outcome = ConvertOutcome::kIgnored;
    std::string fbx;
    std::size_t missing = 0;
    std::vector<std::string> log;
};

// Loads a fresh title, converts Knight.adr into the given folder and returns copies of the
// results, so nothing refers to the title after it is gone.
Converted Convert(const std::map<std::string, std::string>& entries, const std::string& folderName,
                  bool textures = true) {
    DiskTitle title;
    std::string error;
    EXPECT_TRUE(title.Load(entries, error)) << error;
    Converted result;
    const std::string folder = TempPath(folderName);
    // Made beforehand because the command does not create the output folder; without it the write
    // would fail.
    fs::create_directories(folder);
    result.fbx = folder + "/Knight.fbx";
    ConvertChoices choices;
    choices.chooseFileName = [&](std::string& fileName) {
        fileName = result.fbx;
        return true;
    };
    choices.exportTextures = textures;
    // The command writes its count through this pointer, so result has to stay in place until the
    // call returns.
    choices.texturesMissing = &result.missing;
    LogCapture capture;
    result.outcome = ConvertCommand(title.Sources(), title.Actor("Knight.adr"), choices);
    result.log = capture.lines;
    return result;
}

#ifdef TARVOX_HAVE_ASSIMP
// The material's texture path of that type, as assimp reads it; empty when there is none.
std::string TexturePath(const std::string& fbx, aiTextureType type) {
    // Owns the imported scene and frees it on return, so the path is handed back as a string of
    // its own.
    Assimp::Importer importer;
    const aiScene* scene = ImportFbx(importer, fbx);
    EXPECT_NE(scene, nullptr) << importer.GetErrorString();
    if (scene == nullptr || scene->mNumMaterials == 0) return "";
    // Goes from the mesh to its material by index, so that a material the mesh does not use is not
    // examined by mistake.
    const aiMesh* mesh = FindMesh(scene, "Mesh_0");
    if (mesh == nullptr) return "";
    aiString path;
    if (scene->mMaterials[mesh->mMaterialIndex]->GetTexture(type, 0, &path) != AI_SUCCESS) return "";
    return path.C_Str();
}

// The file's one Texture record names the picture by its absolute and its relative path, and so
// does its Video record.
void ExpectTextureFileNames(const std::string& fbx, const std::string& absolute, const std::string& relative) {
    const std::string text = ReadFile(fbx);
    fbx::test::FbxFile file;
    std::string error;
    // The assertions leave this helper alone; a caller carries on after a failure here.
    ASSERT_TRUE(fbx::test::ReadFbxFile(std::vector<unsigned char>(text.begin(), text.end()), file, error)) << error;
    const fbx::test::FbxNodeRecord* objects = file.root.Child("Objects");
    ASSERT_NE(objects, nullptr);
    for (const char* kind : {"Texture", "Video"}) {
        const std::vector<const fbx::test::FbxNodeRecord*> records = objects->All(kind);
        ASSERT_EQ(records.size(), 1u) << kind;
        // The key is spelled FileName in a Texture record and Filename in a Video record, while
        // RelativeFilename is the same in both.
        const fbx::test::FbxNodeRecord* name =
            records[0]->Child(std::string(kind) == "Texture" ? "FileName" : "Filename");
        const fbx::test::FbxNodeRecord* relativeName = records[0]->Child("RelativeFilename");
        ASSERT_NE(name, nullptr) << kind;
        ASSERT_NE(relativeName, nullptr) << kind;
        ASSERT_FALSE(name->props.empty());
        ASSERT_FALSE(relativeName->props.empty());
        EXPECT_EQ(name->props[0].s, absolute) << kind;
        EXPECT_EQ(relativeName->props[0].s, relative) << kind;
    }
}

TEST(ConvertTextures, EachKindOfTextureReachesAPngWithItsPixels) {
    // Both sides are multiples of 4, as the 4x4 blocks of the DXT formats want, and they differ,
    // so a swap of width and height would be noticed.
    const titlegen::Image picture = Picture(12, 8);
    RgbaImage asImage;
    asImage.width = 12;
    asImage.height = 8;
    asImage.pixels = RgbaOf(picture);
    Bytes png;
    std::string why;
    ASSERT_TRUE(EncodePng(asImage, png, why)) << why;
    struct Case {
        const char* what;
        std::string entry;
        std::string bytes;
        // True where the source holds the pixels without loss. The others are compared with a
        // second decoder, since compression has already changed the original picture.
        bool exact;
    };
    const Case cases[] = {
        {"uncompressed DDS", "Knight_D.dds", titlegen::WriteDdsBgra(picture), true},
        {"PNG picture", "Knight_D.png", std::string(png.begin(), png.end()), true},
        {"DXT1 DDS", "Knight_D.dds", titlegen::WriteDdsDxt1(picture), false},
        {"DXT3 DDS", "Knight_D.dds", CompressedDds(picture, squish::kDxt3, "DXT3"), false},
        {"DXT5 DDS", "Knight_D.dds", CompressedDds(picture, squish::kDxt5, "DXT5"), false},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The counter gives folders kinds0 to kinds4. The five cases write the same Knight_D.png,
        // and one left by an earlier case could affect the name of the next.
        const Converted converted =
            Convert(TexturedEntries({{"baseDiffuse", c.entry}}, {{c.entry, c.bytes}}), "kinds" + std::to_string(n++));
        ASSERT_EQ(converted.outcome, ConvertOutcome::kWritten) << c.what;
        EXPECT_EQ(converted.missing, 0u) << c.what;
        const std::string path = TexturePath(converted.fbx, aiTextureType_DIFFUSE);
        // DDS and PNG sources end in the same name, because the extension is replaced and not
        // appended.
        EXPECT_EQ(path, "textures/Knight_D.png") << c.what;
        const std::string file = (fs::path(converted.fbx).parent_path() / path).string();
        ASSERT_TRUE(fs::exists(file)) << c.what << ": " << file;
        // The model holds both paths: the relative one lets it be moved together with its textures
        // folder, the absolute one points at where it was written.
        ExpectTextureFileNames(converted.fbx, fs::absolute(file).string(), "textures/Knight_D.png");
        const RgbaImage written = PngPixels(file);
        EXPECT_EQ(written.width, 12u) << c.what;
        EXPECT_EQ(written.height, 8u) << c.what;
        if (c.exact) {
            EXPECT_EQ(written.pixels, asImage.pixels) << c.what;
            continue;
        }
        // Puts the very bytes given to the title on disk, so that ImageMagick decodes the same
        // input as the conversion did.
        const std::string dds = file + ".dds";
        WriteFile(dds, c.bytes);
        const Bytes reference = MagickPixels(dds);
        // The loop below indexes both vectors by the size of the first, so a difference has to end
        // the test here.
        ASSERT_EQ(reference.size(), written.pixels.size()) << c.what;
        int largest = 0;
        // The bytes are promoted to int before the subtraction, so 3 - 5 is -2 and counts as 2,
        // not as 254.
        for (std::size_t i = 0; i < reference.size(); ++i)
            largest = std::max(largest, std::abs(reference[i] - written.pixels[i]));
        // Decoders may round the colours in between a block's two end colours differently, so one
        // step per channel is allowed.
        EXPECT_LE(largest, 1) << c.what;
    }
}

TEST(ConvertTextures, EachRoleConnectsToItsPropertyAndOthersAreNamedInTheLog) {
    // One picture stands behind five names. Five files are still expected, so equal pixels under
    // different base names are not merged.
    const std::string dds = titlegen::WriteDdsBgra(Picture(4, 4));
    const Converted converted = Convert(
        TexturedEntries({{"baseDiffuse", "K_D.dds"},
                         {"normalMap", "K_N.dds"},
                         {"specularMap", "K_S.dds"},
                         {"emissiveMap", "K_E.dds"},
                         {"detailMap", "K_X.dds"}},
                        {{"K_D.dds", dds}, {"K_N.dds", dds}, {"K_S.dds", dds}, {"K_E.dds", dds}, {"K_X.dds", dds}}),
        "roles");
    ASSERT_EQ(converted.outcome, ConvertOutcome::kWritten);
    EXPECT_EQ(TexturePath(converted.fbx, aiTextureType_DIFFUSE), "textures/K_D.png");
    EXPECT_EQ(TexturePath(converted.fbx, aiTextureType_NORMALS), "textures/K_N.png");
    EXPECT_EQ(TexturePath(converted.fbx, aiTextureType_SPECULAR), "textures/K_S.png");
    EXPECT_EQ(TexturePath(converted.fbx, aiTextureType_EMISSIVE), "textures/K_E.png");
    const fs::path folder = fs::path(converted.fbx).parent_path() / "textures";
    for (const char* name : {"K_D.png", "K_N.png", "K_S.png", "K_E.png", "K_X.png"})
        EXPECT_TRUE(fs::exists(folder / name)) << name;
    // The four connected roles log nothing. The one line is for detailMap, whose picture is
    // written although it is not connected to a material property.
    ASSERT_EQ(converted.log.size(), 1u);
    EXPECT_NE(converted.log[0].find("\"K_X.dds\" (parameter detailMap) of \"Knight.adr\""), std::string::npos)
        << converted.log[0];
}
#endif  // TARVOX_HAVE_ASSIMP

TEST(ConvertTextures, BlenderLoadsTheBaseColourAndNormalMapTextures) {
    const std::string blender = FindBlender();
    ASSERT_FALSE(blender.empty()) << "blender is not on PATH: the Blender import check cannot run";
    // The two textures differ in size, 12x8 and 16x4, so taking one for the other would show in
    // the size Blender reports for the base colour.
    const Converted converted = Convert(
        TexturedEntries({{"baseDiffuse", "K_D.dds"}, {"normalMap", "K_N.dds"}},
                        {{"K_D.dds", titlegen::WriteDdsBgra(Picture(12, 8))},
                         {"K_N.dds", titlegen::WriteDdsDxt1(titlegen::SolidImage(16, 4, {128, 128, 255, 255}))}}),
        "blender");
    ASSERT_EQ(converted.outcome, ConvertOutcome::kWritten);
    const std::string expect = fs::path(converted.fbx).parent_path() / "expect.json";
    WriteFile(expect, R"({"Mesh_0": {"base_colour": [12, 8], "normal_map": true}})");
    // Starts at a failing value, so a run that does not set it cannot pass as 0.
    int exitCode = -1;
    const std::string output =
        RunBlenderScript(blender, std::string(TARVOX_SOURCE_DIR) + "/tests/app/blender_texture_check.py", converted.fbx,
                         expect, exitCode);
    EXPECT_EQ(exitCode, 0) << output;
    // Blender can exit with 0 although a script raised an error, so the script's closing line is
    // required as well.
    EXPECT_NE(output.find("BLENDER TEXTURE CHECK: OK"), std::string::npos) << output;
}

TEST(ConvertTextures, ATextureThatCannotBeReadIsOneLineAndTheModelIsStillWritten) {
    // Two ways to fail: Gone_D.dds is not in the title, and Bad_N.dds starts like a DDS file but
    // has 44 bytes, fewer than the 128 its magic and header take up.
    const Converted converted = Convert(TexturedEntries({{"baseDiffuse", "Gone_D.dds"}, {"normalMap", "Bad_N.dds"}},
                                                        {{"Bad_N.dds", std::string("DDS ") + std::string(40, '\x7f')}}),
                                        "unreadable");
    ASSERT_EQ(converted.outcome, ConvertOutcome::kWritten);
    EXPECT_TRUE(fs::exists(converted.fbx));
    // Both kinds count as missing, and neither turns the outcome into a failure of the model.
    EXPECT_EQ(converted.missing, 2u);
    ASSERT_EQ(converted.log.size(), 2u);
    for (const std::string& line : converted.log) EXPECT_NE(line.find("of \"Knight.adr\""), std::string::npos) << line;
    // The lines follow the order of the material's parameters.
    EXPECT_NE(converted.log[0].find("\"Gone_D.dds\""), std::string::npos) << converted.log[0];
    EXPECT_NE(converted.log[1].find("\"Bad_N.dds\""), std::string::npos) << converted.log[1];
#ifdef TARVOX_HAVE_ASSIMP
    // The material must not point at a picture that was not written.
    EXPECT_EQ(TexturePath(converted.fbx, aiTextureType_DIFFUSE), "");
#endif
}

TEST(ConvertTextures, AMissingOutputFolderFailsTheModelAndMakesNoFolder) {
    const std::string dds = titlegen::WriteDdsBgra(Picture(4, 4));
    DiskTitle title;
    std::string error;
    ASSERT_TRUE(title.Load(TexturedEntries({{"baseDiffuse", "K_D.dds"}}, {{"K_D.dds", dds}}), error)) << error;
    const std::string missing = TempPath("absent") + "/not/there";
    ConvertChoices choices;
    choices.chooseFileName = [&](std::string& fileName) {
        fileName = missing + "/Knight.fbx";
        return true;
    };
    LogCapture capture;
    std::string problem;
    EXPECT_EQ(ConvertCommand(title.Sources(), title.Actor("Knight.adr"), choices, &problem),
              ConvertOutcome::kWriteFailed);
    // The textures folder would be made beside the model, so creating it together with its parents
    // would leave folders behind for a model that was not written.
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_TRUE(capture.lines.empty());

    // A shared folder inside a missing one is not made either.
    TextureFolder folder(missing + "/textures", false);
    std::string name;
    std::vector<std::string> notes;
    // Place makes the textures folder itself when the parent exists, as the shared folder test
    // shows, but it does not make the parent.
    EXPECT_FALSE(folder.Place("K_D", Bytes{1, 2, 3}, name, notes, error));
    EXPECT_FALSE(fs::exists(missing));
}

TEST(ConvertTextures, WithoutTexturesOnlyTheModelIsWritten) {
    const std::string dds = titlegen::WriteDdsBgra(Picture(4, 4));
    const Converted converted =
        Convert(TexturedEntries({{"baseDiffuse", "K_D.dds"}}, {{"K_D.dds", dds}}), "untextured", false);
    ASSERT_EQ(converted.outcome, ConvertOutcome::kWritten);
    EXPECT_FALSE(fs::exists(fs::path(converted.fbx).parent_path() / "textures"));
    // FBX stores record names as plain text in binary files too, so a search of the bytes would
    // find a leftover Texture record.
    EXPECT_EQ(ReadFile(converted.fbx).find("Texture"), std::string::npos);
}

// Place takes finished PNG bytes and not pixels, so the pictures are encoded here first.
Bytes Png(const titlegen::Image& picture) {
    RgbaImage image;
    image.width = picture.width;
    image.height = picture.height;
    image.pixels = RgbaOf(picture);
    Bytes png;
    std::string why;
    EXPECT_TRUE(EncodePng(image, png, why)) << why;
    return png;
}

TEST(TextureFolderTest, SamePicturesShareAFileOthersGetTheirOwnName) {
    const std::string path = TempPath("shared") + "/textures";
    // Makes the parent alone; the textures folder itself is left for Place to create.
    fs::create_directories(fs::path(path).parent_path());
    const Bytes red = Png(titlegen::SolidImage(4, 4, {255, 0, 0, 255}));
    const Bytes blue = Png(titlegen::SolidImage(4, 4, {0, 0, 255, 255}));
    TextureFolder folder(path, false);
    std::string name, why;
    std::vector<std::string> notes;
    ASSERT_TRUE(folder.Place("Crate_D", red, name, notes, why)) << why;
    EXPECT_EQ(name, "Crate_D.png");
    // The same name with the same picture gets the file already written, which is how several
    // models come to share one texture.
    ASSERT_TRUE(folder.Place("Crate_D", red, name, notes, why)) << why;
    EXPECT_EQ(name, "Crate_D.png");
    // Sharing adds no note. The vector keeps growing over the calls, so the single note further
    // down belongs to the blue picture.
    EXPECT_TRUE(notes.empty());
    ASSERT_TRUE(folder.Place("Crate_D", blue, name, notes, why)) << why;
    EXPECT_EQ(name, "Crate_D_2.png");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("Crate_D.png holds another picture"), std::string::npos) << notes[0];
    // The first file must still be red, because models written earlier refer to it by that name.
    EXPECT_EQ(PngPixels(path + "/Crate_D.png").pixels, RgbaOf(titlegen::SolidImage(4, 4, {255, 0, 0, 255})));
    EXPECT_EQ(PngPixels(path + "/Crate_D_2.png").pixels, RgbaOf(titlegen::SolidImage(4, 4, {0, 0, 255, 255})));
}

TEST(TextureFolderTest, FilesFromBeforeAreKeptUnlessReplacingIsAsked) {
    const titlegen::Image redPicture = titlegen::SolidImage(4, 4, {255, 0, 0, 255});
    const Bytes red = Png(redPicture);
    const Bytes blue = Png(titlegen::SolidImage(4, 4, {0, 0, 255, 255}));
    struct Case {
        const char* what;
        std::string before;  // the file already there
        bool replace;
        std::string expectedName;
        std::size_t notes;
        Bytes expectedFirst;  // what Crate_D.png holds afterwards
    };
    // The same pixels in another file layout: an uncompressed 8-bit RGBA PNG made by ImageMagick.
    const std::string raw = TempPath("before") + "/red.rgba";
    fs::create_directories(fs::path(raw).parent_path());
    const Bytes redRgba = RgbaOf(redPicture);
    WriteFile(raw, std::string(redRgba.begin(), redRgba.end()));
    const std::string magickPng = raw + ".png";
    // Raw RGBA has no header, so size and depth must be given. Compression level 0 makes the file
    // differ from the encoder's own output, and PNG32 keeps the alpha channel.
    const std::string command =
        "convert -size 4x4 -depth 8 rgba:'" + raw + "' -define png:compression-level=0 'PNG32:" + magickPng + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << "ImageMagick's convert (package imagemagick)";
    const std::string samePixels = ReadFile(magickPng);
    // Guards the case itself: if both files had the same bytes, comparing bytes would be enough to
    // reuse one, and the case would say nothing about comparing pixels.
    ASSERT_NE(samePixels, std::string(red.begin(), red.end()));
    // Without replacing, a file with other content keeps its name, and the new picture goes to
    // Crate_D_2.png with one note. A file that is not a picture is treated the same way. With
    // equal pixels the old file is used as it stands.
    const Case cases[] = {
        {"other pixels, kept", std::string(blue.begin(), blue.end()), false, "Crate_D_2.png", 1, blue},
        {"other pixels, replaced", std::string(blue.begin(), blue.end()), true, "Crate_D.png", 0, red},
        {"the same pixels written otherwise, reused", samePixels, false, "Crate_D.png", 0,
         Bytes(samePixels.begin(), samePixels.end())},
        {"not a picture, kept", "text", false, "Crate_D_2.png", 1, Bytes{'t', 'e', 'x', 't'}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = TempPath("before" + std::to_string(n++)) + "/textures";
        fs::create_directories(path);
        WriteFile(path + "/Crate_D.png", c.before);
        // A new object for each case has placed nothing yet, so the file written above counts as
        // one from before.
        TextureFolder folder(path, c.replace);
        std::string name, why;
        std::vector<std::string> notes;
        ASSERT_TRUE(folder.Place("Crate_D", red, name, notes, why)) << c.what << ": " << why;
        EXPECT_EQ(name, c.expectedName) << c.what;
        EXPECT_EQ(notes.size(), c.notes) << c.what;
        const std::string first = ReadFile(path + "/Crate_D.png");
        // Compares bytes and not pixels, so rewriting the reused file would show even though the
        // picture is the same.
        EXPECT_EQ(Bytes(first.begin(), first.end()), c.expectedFirst) << c.what;
    }
}

TEST(ConvertTextures, ABatchSharesOneFolderAndCountsMissingTextures) {
    std::map<std::string, std::string> entries =
        TexturedEntries({{"baseDiffuse", "Shared_D.dds"}, {"normalMap", "Gone_N.dds"}},
                        {{"Shared_D.dds", titlegen::WriteDdsBgra(Picture(4, 4))}});
    // A second actor with the same model, so both need Shared_D.dds and Gone_N.dds.
    entries["Squire.adr"] = ActorXml("Knight.dmod", "", "Knight_Rig.mrn", "combat");
    DiskTitle title;
    std::string error;
    ASSERT_TRUE(title.Load(entries, error)) << error;
    const std::string folder = TempPath("batch");
    fs::create_directories(folder);
    const std::vector<BatchJob> jobs =
        PlanBatch({*title.Actor("Knight.adr"), *title.Actor("Squire.adr")}, folder, OutputFormat::kFbx);
    BatchOptions options;
    std::vector<BatchReport> reports;
    options.onReport = [&](const BatchReport& report) { reports.push_back(report); };
    const BatchSummary summary = RunBatch(title.Sources(), jobs, options);
    // Gone_N.dds is missing once for each actor, which makes 2; the count is of failed uses, not
    // of different textures.
    ASSERT_EQ(SummaryLine(summary), "2 converted, 0 failed, 2 textures missing") << reports.front().line;
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(folder + "/textures"))
        files.push_back(entry.path().filename().string());
    // The second actor reuses the first one's picture, so no Shared_D_2.png appears.
    EXPECT_EQ(files, std::vector<std::string>{"Shared_D.png"});
    ASSERT_EQ(reports.size(), 2u);
    for (const BatchReport& report : reports) {
        ASSERT_EQ(report.notes.size(), 1u) << report.line;
        EXPECT_NE(report.notes[0].find("\"Gone_N.dds\""), std::string::npos) << report.notes[0];
    }
}

TEST(ConvertTextures, TheDemoCrateAndHeroConvertWithTheirTextures) {
    const std::string root = TempPath("demo");
    std::string error;
    ASSERT_TRUE(titlegen::WriteDemoTitle(root, error)) << error;
    DiskTitle title;
    AssetStore& store = title.store;
    // The demo title is already on disk, so its parts are loaded one by one. The packs come first,
    // because the materials and the listing are read through the store.
    ASSERT_TRUE(store.OpenPacks((root + "/assets").c_str())) << store.OpenFailure();
    ListingContext context;
    ASSERT_TRUE(store.ReadEntry("materials_3.xml", context.buffer));
    ASSERT_TRUE(LoadMaterialLibrary(title.materials, context.buffer));
    ListGameData(context, store, title.rigs, title.actors);
    struct Case {
        const char* actor;
        std::vector<std::string> textures;
    };
    const std::string blender = FindBlender();
    for (const Case& c :
         {Case{"Supply_Crate.adr", {"Supply_Crate_D.png"}}, Case{"Hero.adr", {"Hero_D.png", "Hero_Metal_D.png"}}}) {
        const std::string folder = TempPath(std::string("demo_") + c.actor);
        fs::create_directories(folder);
        ConvertChoices choices;
        // A value the command has to overwrite; starting from 0, a count that was not set would
        // pass the check below.
        std::size_t missing = 99;
        choices.texturesMissing = &missing;
        choices.chooseFileName = [&](std::string& fileName) {
            fileName = folder + "/out.fbx";
            return true;
        };
        ASSERT_EQ(ConvertCommand(title.Sources(), title.Actor(c.actor), choices), ConvertOutcome::kWritten) << c.actor;
        EXPECT_EQ(missing, 0u) << c.actor;
        json expect = json::object();
        for (std::size_t i = 0; i < c.textures.size(); ++i) {
            const RgbaImage image = PngPixels(folder + "/textures/" + c.textures[i]);
            EXPECT_GT(image.width, 0u) << c.actor << " " << c.textures[i];
            // Pairs the i-th picture with Mesh_i, so the texture names in the table must be in
            // mesh order. The size comes from the written PNG, which ties Blender's result to that
            // file.
            expect["Mesh_" + std::to_string(i)] = {{"base_colour", {image.width, image.height}}};
        }
        // Every material of the file, in Blender.
        if (blender.empty()) continue;
        WriteFile(folder + "/expect.json", expect.dump());
        int exitCode = -1;
        const std::string output =
            RunBlenderScript(blender, std::string(TARVOX_SOURCE_DIR) + "/tests/app/blender_texture_check.py",
                             folder + "/out.fbx", folder + "/expect.json", exitCode);
        EXPECT_EQ(exitCode, 0) << c.actor << ": " << output;
    }
    // Reported after the loop, so that the conversions and PNG checks of both actors run even
    // without Blender.
    if (blender.empty()) FAIL() << "blender is not on PATH: the Blender part of the check cannot run";
}

}  // namespace
}  // namespace tarvox::exporttest
