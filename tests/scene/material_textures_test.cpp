// The textures a palette material names, with their roles; the images a scene's materials share;
// the bones' bind matrices.
#include "scene/material_textures.h"

#include <cmath>
#include <gtest/gtest.h>

#include "formats/buffer_of.h"
#include "formats/formats.h"
#include "scene/scene_build.h"
#include "titlegen/palette_writer.h"

namespace tarvox {
namespace {

// A palette of one material with these (parameter, texture) pairs, read back.
void ReadMaterial(const std::vector<std::pair<std::string, std::string>>& params, MaterialPalette& palette) {
    // Writes the palette with the title generator and parses it with ReadPalette, so the tests see
    // parameters as the reader delivers them. The assertion at the end leaves just this helper
    // when it fails, not the calling test.
    titlegen::PaletteData data;
    data.materials = {titlegen::MaterialNamed("Skinned")};
    for (const auto& [parameter, texture] : params) {
        // Each texture is listed once, however many parameters name it. An empty name is not
        // listed at all.
        if (!texture.empty() && std::find(data.textures.begin(), data.textures.end(), texture) == data.textures.end())
            data.textures.push_back(texture);
        // For an empty name the parameter refers to "x", which the texture list lacks as long as
        // no other pair uses that name.
        data.materials[0].parameters.push_back(titlegen::TextureParameter(parameter, texture.empty() ? "x" : texture));
    }
    const std::string bytes = titlegen::WritePalette(data);
    ByteBuffer buffer = testing::BufferOf(bytes);
    ByteCursor reader(buffer, 0);
    ASSERT_TRUE(ReadPalette(palette, reader));
}

TEST(MaterialTextures, EveryTextureParameterWithItsRoleInParameterOrder) {
    MaterialPalette palette;
    ReadMaterial({{"detailMap", "K_X.dds"},
                  {"BaseDiffuse", "K_B.dds"},
                  {"baseDiffuse", "K_D.dds"},
                  {"NormalMap", "K_N.dds"},
                  {"bumpMap", "K_U.dds"},
                  {"SpecularMap", "K_S.dds"},
                  {"emissiveMap", "K_E.dds"},
                  {"unnamedByUs", "K_Q.dds"},
                  {"normal", ""}},  // names a texture the palette does not list: left out
                 palette);
    const std::vector<SceneTexture> textures = MaterialTextures(palette.materials[0]);
    struct Expected {
        const char* parameter;
        TextureRole role;
        const char* entry;
    };
    char unknown[16];
    // A parameter whose name is not known is reported by its hash, as "0x" and eight hex digits.
    // That takes 11 bytes with the terminator, so 16 are enough.
    std::snprintf(unknown, sizeof unknown, "0x%08X", titlegen::ParameterHash("unnamedByUs"));
    const Expected expected[] = {
        {"detailMap", TextureRole::kOther, "K_X.dds"},
        {"BaseDiffuse", TextureRole::kOther, "K_B.dds"},  // "baseDiffuse" comes first
        {"baseDiffuse", TextureRole::kDiffuse, "K_D.dds"},
        {"NormalMap", TextureRole::kNormal, "K_N.dds"},
        {"bumpMap", TextureRole::kNormal, "K_U.dds"},
        {"SpecularMap", TextureRole::kSpecular, "K_S.dds"},
        {"emissiveMap", TextureRole::kEmissive, "K_E.dds"},
        {unknown, TextureRole::kOther, "K_Q.dds"},
    };
    // Nine parameters go in and eight textures come out, because "normal" has no listed texture.
    // The sizes must agree before the loop uses the same index for both lists.
    ASSERT_EQ(textures.size(), std::size(expected));
    for (std::size_t i = 0; i < textures.size(); ++i) {
        EXPECT_EQ(textures[i].parameterName, expected[i].parameter) << i;
        EXPECT_EQ(textures[i].role, expected[i].role) << i;
        EXPECT_EQ(textures[i].entryName, expected[i].entry) << i;
    }
    // The single-name lookup has to agree with the roles: it passes over "BaseDiffuse", although
    // that parameter stands earlier in the material.
    EXPECT_STREQ(FindDiffuseTextureName(palette.materials[0]), "K_D.dds");
}

TEST(MaterialTextures, TheCapitalisedDiffuseCountsWhenTheOtherIsMissing) {
    MaterialPalette palette;
    // The same parameter that got kOther in the test above is the diffuse texture here, since no
    // "baseDiffuse" competes with it.
    ReadMaterial({{"BaseDiffuse", "K_B.dds"}}, palette);
    const std::vector<SceneTexture> textures = MaterialTextures(palette.materials[0]);
    ASSERT_EQ(textures.size(), 1u);
    EXPECT_EQ(textures[0].role, TextureRole::kDiffuse);
    EXPECT_STREQ(FindDiffuseTextureName(palette.materials[0]), "K_B.dds");
}

TEST(SceneImages, MaterialsNamingOneEntryInAnyCaseShareItsImage) {
    ActorScene scene;
    scene.meshes.resize(2);
    scene.meshes[0].material.textures.resize(2);
    scene.meshes[0].material.textures[0].entryName = "Hero_D.dds";
    scene.meshes[0].material.textures[1].entryName = "Hero_N.dds";
    scene.meshes[1].material.textures.resize(1);
    scene.meshes[1].material.textures[0].entryName = "HERO_D.DDS";
    // Three textures give two images. Each texture's image field becomes an index into
    // scene.images, numbered in the order in which the names are first met.
    AddSceneImages(scene);
    ASSERT_EQ(scene.images.size(), 2u);
    // The shared image keeps the spelling met first, "Hero_D.dds", not the capitals of the second
    // mesh.
    EXPECT_EQ(scene.images[0].entryName, "Hero_D.dds");
    EXPECT_EQ(scene.meshes[0].material.textures[0].image, 0);
    EXPECT_EQ(scene.meshes[0].material.textures[1].image, 1);
    // The second mesh points back to image 0, so sharing works across meshes and not just within
    // one material.
    EXPECT_EQ(scene.meshes[1].material.textures[0].image, 0);
}

}  // namespace
}  // namespace tarvox
