// Writes material palettes: the "DMAT" chunk (version 1) that lists a model's texture names and
// one material record per mesh. The chunk is written stand-alone (a separate palette file) or
// handed to the model writer to be embedded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarvox::titlegen {

struct PaletteParameter {
    std::uint32_t nameHash = 0;
    std::uint32_t parameterClass = 0;
    std::uint32_t parameterType = 0;
    std::string value;  // the value bytes; their count is the stored valueSize
};

struct PaletteMaterialData {
    std::uint32_t tag = 0;
    std::uint32_t skipped = 0;  // the header's second word, which readers pass over
    std::uint32_t definitionHash = 0;
    std::vector<PaletteParameter> parameters;
};

struct PaletteData {
    std::vector<std::string> textures;  // stored back to back, each with its zero byte
    std::vector<PaletteMaterialData> materials;
};

// The one-at-a-time hashes the palette's consumers key by, written out independently of the
// readers so that the generated files test them:
// texture and bone names (signed bytes widened to 16 bits, ASCII upper-cased),
std::uint32_t PaletteNameHash(const std::string& text);
// material parameter names (signed bytes, no case folding),
std::uint32_t ParameterHash(const std::string& text);
// material definition names (unsigned bytes, no case folding).
std::uint32_t DefinitionHash(const std::string& text);

// A texture parameter: class 4, type 5, four value bytes holding PaletteNameHash(textureName).
PaletteParameter TextureParameter(const std::string& parameterName, const std::string& textureName);
// A parameter of four little-endian floats (class 1, type 3), e.g. a colour.
PaletteParameter Float4Parameter(const std::string& parameterName, float x, float y, float z, float w);

// A material naming its definition by name, with a diffuse texture parameter when
// `diffuseTexture` is not empty (the texture must also be listed in the palette's textures).
PaletteMaterialData MaterialNamed(const std::string& definitionName, const std::string& diffuseTexture = "",
                                  const std::string& textureParameterName = "baseDiffuse");

// The chunk's bytes.
std::string WritePalette(const PaletteData& palette);

// Little-endian helpers shared by the model writer.
void AppendU32(std::string& out, std::uint32_t value);
void AppendF32(std::string& out, float value);

}  // namespace tarvox::titlegen
