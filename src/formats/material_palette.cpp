#include "formats/material_palette.h"

#include <cstring>
#include <new>

#include "formats/palette_name_hash.h"
#include "foundation/allocation.h"

namespace tarvox {

namespace {

constexpr std::uint32_t kPaletteMagic = 0x54414D44;  // "DMAT"
constexpr std::uint32_t kPaletteVersion = 1;
constexpr std::uint32_t kRecordHeaderSize = 16;  // material and parameter headers alike

void PointMaterialsAt(MaterialPalette& palette) {
    for (PaletteMaterial& m : palette.materials)
        if (m.palette) m.palette = &palette;
}

bool ReadTextureNames(MaterialPalette& palette, const std::uint8_t* block, std::uint32_t size) {
    std::uint32_t at = 0;
    while (at < size) {
        const void* zero = std::memchr(block + at, 0, size - at);
        if (!zero) return false;
        const auto length = static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(zero) - (block + at));
        const char* text = reinterpret_cast<const char*>(block + at);
        PaletteTexture& texture = palette.textures.emplace_back();
        texture.name.Assign(text, length);
        if (texture.name.Length() != length) return false;  // the name's block could not be allocated
        texture.hash = UpperNameHash(texture.name.Text());
        at += length + 1;
    }
    return true;
}

bool ReadParameter(MaterialParameter& parameter, ByteCursor& reader) {
    std::uint32_t header[4];
    for (std::uint32_t& word : header)
        if (!reader.ReadU32(word)) return false;
    parameter.nameHash = header[0];
    parameter.parameterClass = header[1];
    parameter.parameterType = header[2];
    const std::uint8_t* value = nullptr;
    if (!reader.ReadBytes(header[3], value)) return false;
    return parameter.SetValue(value, header[3]);
}

bool ReadMaterial(MaterialPalette& palette, PaletteMaterial& material, ByteCursor& reader) {
    std::uint32_t header[4];
    for (std::uint32_t& word : header)
        if (!reader.ReadU32(word)) return false;
    material.tag = header[0];
    material.definitionHash = header[2];
    const std::uint32_t parameterCount = header[3];
    // Every parameter needs its header, so a count the data cannot hold fails before anything
    // is allocated for it.
    if (parameterCount > reader.Remaining() / kRecordHeaderSize) return false;
    material.parameters.resize(parameterCount);
    for (MaterialParameter& parameter : material.parameters)
        if (!ReadParameter(parameter, reader)) return false;
    material.palette = &palette;
    return true;
}

bool ReadPaletteBody(MaterialPalette& palette, ByteCursor& reader) {
    palette.materials.clear();

    std::uint32_t magic = 0, version = 0, namesSize = 0;
    if (reader.Remaining() < 12) return false;
    reader.ReadU32(magic);
    reader.ReadU32(version);
    reader.ReadU32(namesSize);
    if (magic != kPaletteMagic || version != kPaletteVersion) return false;

    palette.textures.clear();
    const std::uint8_t* names = nullptr;
    if (!reader.ReadBytes(namesSize, names)) return false;
    if (!ReadTextureNames(palette, names, namesSize)) return false;

    std::uint32_t materialCount = 0;
    if (!reader.ReadU32(materialCount)) return false;
    if (materialCount > reader.Remaining() / kRecordHeaderSize) return false;
    palette.materials.resize(materialCount);
    for (PaletteMaterial& material : palette.materials)
        if (!ReadMaterial(palette, material, reader)) return false;
    return true;
}

}  // namespace

MaterialParameter::MaterialParameter(MaterialParameter&& other) noexcept
    : nameHash(other.nameHash),
      valueSize(other.valueSize),
      parameterType(other.parameterType),
      parameterClass(other.parameterClass),
      value(other.value) {
    other.valueSize = 0;
    other.value.block = nullptr;
}

MaterialParameter& MaterialParameter::operator=(MaterialParameter&& other) noexcept {
    if (this == &other) return *this;
    FreeValue();
    nameHash = other.nameHash;
    valueSize = other.valueSize;
    parameterType = other.parameterType;
    parameterClass = other.parameterClass;
    value = other.value;
    other.valueSize = 0;
    other.value.block = nullptr;
    return *this;
}

void MaterialParameter::FreeValue() {
    if (valueSize > kInlineValueSize) MemFree(value.block);
    value.block = nullptr;
    valueSize = 0;
}

bool MaterialParameter::SetValue(const std::uint8_t* bytes, std::uint32_t n) {
    FreeValue();
    if (n <= kInlineValueSize) {
        std::memset(value.bytes, 0, sizeof value.bytes);
        if (n) std::memcpy(value.bytes, bytes, n);
        valueSize = n;
        return true;
    }
    auto* block = static_cast<std::uint8_t*>(MemAllocate(n));
    if (!block) return false;
    std::memcpy(block, bytes, n);
    value.block = block;
    valueSize = n;
    return true;
}

bool IsTextureParameter(const MaterialParameter& parameter) {
    return parameter.parameterClass == kTextureParameterClass && parameter.parameterType == kTextureParameterType &&
           parameter.valueSize == 4;
}

std::uint32_t TextureParameterHash(const MaterialParameter& parameter) {
    return parameter.valueSize >= 4 ? LoadLE32(parameter.Value()) : 0;
}

MaterialPalette::MaterialPalette(MaterialPalette&& other) noexcept
    : materials(std::move(other.materials)), textures(std::move(other.textures)) {
    PointMaterialsAt(*this);
}

MaterialPalette& MaterialPalette::operator=(MaterialPalette&& other) noexcept {
    if (this == &other) return *this;
    materials = std::move(other.materials);
    textures = std::move(other.textures);
    PointMaterialsAt(*this);
    return *this;
}

bool ReadPalette(MaterialPalette& palette, ByteCursor& reader) {
    try {
        return ReadPaletteBody(palette, reader);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

const PaletteMaterial* PaletteMaterialAt(const MaterialPalette& palette, std::uint32_t index) {
    return index < palette.materials.size() ? &palette.materials[index] : nullptr;
}

const PaletteTexture* FindPaletteTexture(const PaletteMaterial& material, std::uint32_t hash) {
    if (!material.palette) return nullptr;
    for (const PaletteTexture& texture : material.palette->textures)
        if (texture.hash == hash) return &texture;
    return nullptr;
}

}  // namespace tarvox
