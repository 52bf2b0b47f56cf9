// The material palette ("DMAT" chunk, version 1): a model's texture names and one material
// record per mesh, each naming its material definition and carrying typed shader parameters.
// Mesh i of a model is paired with material i.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/byte_cursor.h"
#include "foundation/read_result.h"
#include "foundation/small_string.h"

namespace tarvox {

struct MaterialPalette;

// A parameter's value: up to 16 bytes live inside the record, longer values in a block of
// exactly valueSize bytes that the record owns.
class MaterialParameter {
  public:
    static constexpr std::uint32_t kInlineValueSize = 16;

    MaterialParameter() = default;
    ~MaterialParameter() { FreeValue(); }
    MaterialParameter(const MaterialParameter&) = delete;
    MaterialParameter& operator=(const MaterialParameter&) = delete;
    MaterialParameter(MaterialParameter&& other) noexcept;
    MaterialParameter& operator=(MaterialParameter&& other) noexcept;

    // Replaces the value by a copy of n bytes; false when the block cannot be allocated (the
    // value is then empty).
    bool SetValue(const std::uint8_t* bytes, std::uint32_t n);
    const std::uint8_t* Value() const { return valueSize > kInlineValueSize ? value.block : value.bytes; }
    bool ValueIsInline() const { return valueSize <= kInlineValueSize; }

    std::uint32_t nameHash = 0;
    std::uint32_t valueSize = 0;
    std::uint32_t parameterType = 0;
    std::uint32_t parameterClass = 0;

  private:
    void FreeValue();
    union {
        std::uint8_t bytes[kInlineValueSize];
        std::uint8_t* block;
    } value{};
};

// Texture parameters: class 4, type 5, four value bytes holding the UpperNameHash of one of the
// palette's texture names.
constexpr std::uint32_t kTextureParameterClass = 4;
constexpr std::uint32_t kTextureParameterType = 5;
bool IsTextureParameter(const MaterialParameter& parameter);
// The texture hash a texture parameter holds.
std::uint32_t TextureParameterHash(const MaterialParameter& parameter);

struct PaletteMaterial {
    // Set once the material has been read completely; reaches the palette's texture list.
    const MaterialPalette* palette = nullptr;
    std::vector<MaterialParameter> parameters;
    std::uint32_t definitionHash = 0;  // key of the material definition
    std::uint32_t tag = 0;             // kept, interpreted by nothing
};

struct PaletteTexture {
    CStringA name;
    std::uint32_t hash = 0;  // UpperNameHash(name)
};

struct MaterialPalette {
    std::vector<PaletteMaterial> materials;
    std::vector<PaletteTexture> textures;

    MaterialPalette() = default;
    MaterialPalette(const MaterialPalette&) = delete;
    MaterialPalette& operator=(const MaterialPalette&) = delete;
    // Materials point back at their palette, so a move re-points them.
    MaterialPalette(MaterialPalette&& other) noexcept;
    MaterialPalette& operator=(MaterialPalette&& other) noexcept;
};

// Reads one chunk from the reader's position and leaves the position just past it. Materials are
// emptied first, textures once the header has passed its checks. A failure names what was
// malformed and the byte of the input (the reader's offset) where reading stopped; the palette
// then holds what was read before the failing step and must be discarded.
ReadResult ReadPalette(MaterialPalette& palette, ByteCursor& reader);

// Material i of the palette, or null when the palette has no material i: a mesh without its
// material cannot be converted or shown.
const PaletteMaterial* PaletteMaterialAt(const MaterialPalette& palette, std::uint32_t index);

// The first texture of the material's palette whose hash is `hash`, or null.
const PaletteTexture* FindPaletteTexture(const PaletteMaterial& material, std::uint32_t hash);

}  // namespace tarvox
