/*
 * Decodes a palette chunk from a byte cursor into texture names and materials, and keeps track of
 * who owns each parameter's value bytes. ReadPalette guards ReadPaletteBody, which works strictly
 * forward: header, name block, material count, then one ReadMaterial per material, which in turn
 * calls ReadParameter. Material and parameter counts are held against the bytes left before a
 * vector is sized, and malformed input is reported with its byte offset. A finished material
 * points back at its palette, and FindPaletteTexture follows that pointer, so the palette's
 * address matters after reading.
 */
#include "formats/material_palette.h"

#include <cstring>
#include <new>
#include <string>

#include "foundation/allocation.h"
#include "foundation/name_hashes.h"

namespace tarvox {

namespace {

constexpr std::uint32_t kPaletteMagic = 0x54414D44;  // "DMAT"
constexpr std::uint32_t kPaletteVersion = 1;
// Four 32-bit words. It is also the least a record can occupy, which is why the count checks
// divide the remaining bytes by it.
constexpr std::uint32_t kRecordHeaderSize = 16;  // material and parameter headers alike

// Run after the vectors have moved, when the materials still hold the old palette's address. A
// null pointer marks a material that was not read completely and stays null.
void PointMaterialsAt(MaterialPalette& palette) {
    for (PaletteMaterial& m : palette.materials)
        if (m.palette) m.palette = &palette;
}

ReadResult Malformed(const ByteCursor& reader, const std::string& what) {
    return ReadResult::AtByte(reader.Offset(), what);
}

// `block` is the name block, which starts at byte `start` of the input.
ReadResult ReadTextureNames(MaterialPalette& palette, const std::uint8_t* block, std::uint32_t size,
                            std::uint64_t start) {
    const ByteCursor names(block, size, 0, start);
    std::uint32_t at = 0;
    while (at < size) {
        std::size_t length = 0;
        const char* text = names.TextAt(at, &length);
        if (!text) return ReadResult::AtByte(start + at, "texture name without its terminating zero byte");
        PaletteTexture& texture = palette.textures.emplace_back();
        texture.name.Assign(text, length);
        // A stored length that differs from the one asked for is taken as a failed allocation.
        if (texture.name.Length() != length) return ReadResult::OutOfMemory();
        texture.hash = UpperNameHash(texture.name.Text());
        // Steps over the name and its zero byte. In a five-byte block "ab", 0, "c", 0 the
        // positions are 0, then 3, then 5, which equals the size and ends the loop.
        at += static_cast<std::uint32_t>(length) + 1;
    }
    return ReadResult::Success();
}

ReadResult ReadParameter(MaterialParameter& parameter, ByteCursor& reader, std::uint32_t index) {
    std::uint32_t header[4];
    for (std::uint32_t& word : header)
        if (!reader.ReadU32(word)) return Malformed(reader, "parameter " + std::to_string(index) + " header cut off");
    // The words come in the order name hash, class, type, value size; the value's bytes follow
    // directly.
    parameter.nameHash = header[0];
    parameter.parameterClass = header[1];
    parameter.parameterType = header[2];
    const std::uint8_t* value = nullptr;
    if (!reader.ReadBytes(header[3], value))
        return Malformed(
            reader, "parameter " + std::to_string(index) + " value of " + std::to_string(header[3]) + " bytes cut off");
    if (!parameter.SetValue(value, header[3])) return ReadResult::OutOfMemory();
    return ReadResult::Success();
}

ReadResult ReadMaterial(MaterialPalette& palette, PaletteMaterial& material, std::uint32_t index, ByteCursor& reader) {
    const std::string part = "material " + std::to_string(index);
    std::uint32_t header[4];
    for (std::uint32_t& word : header)
        if (!reader.ReadU32(word)) return Malformed(reader, part + " header cut off");
    material.tag = header[0];
    material.definitionHash = header[2];
    const std::uint32_t parameterCount = header[3];
    // Every parameter needs its header, so a count the data cannot hold fails before anything
    // is allocated for it.
    if (parameterCount > reader.Remaining() / kRecordHeaderSize)
        return Malformed(reader,
                         part + ": " + std::to_string(parameterCount) + " parameters, more than the data holds");
    material.parameters.resize(parameterCount);
    for (std::uint32_t i = 0; i < parameterCount; ++i) {
        ReadResult read = ReadParameter(material.parameters[i], reader, i);
        // Only failures tied to a byte gain the material prefix, as in "material 3: parameter 1
        // header cut off". Running out of memory has no byte and passes through unchanged.
        if (!read && read.Where() == ReadResult::Place::kByte)
            return ReadResult::AtByte(read.ByteOffset(), part + ": " + read.What());
        if (!read) return read;
    }
    // Set last, so that a material whose parameters failed to read keeps its null pointer.
    material.palette = &palette;
    return ReadResult::Success();
}

ReadResult ReadPaletteBody(MaterialPalette& palette, ByteCursor& reader) {
    palette.materials.clear();

    std::uint32_t magic = 0, version = 0, namesSize = 0;
    if (reader.Remaining() < 12) return Malformed(reader, "shorter than the 12-byte palette header");
    // A copy of the cursor from before the three words are read, so a wrong magic or version is
    // reported at the chunk's first byte. The reads themselves go unchecked because the 12 bytes
    // are known to be there.
    const ByteCursor header = reader;
    reader.ReadU32(magic);
    reader.ReadU32(version);
    reader.ReadU32(namesSize);
    if (magic != kPaletteMagic) return Malformed(header, "no DMAT magic");
    if (version != kPaletteVersion) return Malformed(header, "palette version " + std::to_string(version) + ", not 1");

    palette.textures.clear();
    // Taken before ReadBytes moves the cursor, since errors inside the name block are given as
    // positions in the whole input.
    const std::uint64_t namesAt = reader.Offset();
    const std::uint8_t* names = nullptr;
    if (!reader.ReadBytes(namesSize, names))
        return Malformed(reader, "texture name block of " + std::to_string(namesSize) + " bytes cut off");
    if (ReadResult read = ReadTextureNames(palette, names, namesSize, namesAt); !read) return read;

    std::uint32_t materialCount = 0;
    if (!reader.ReadU32(materialCount)) return Malformed(reader, "material count cut off");
    // With 40 bytes left, 40 / 16 allows 2 materials and a count of 3 fails. Dividing also avoids
    // the overflow that multiplying a huge count could cause.
    if (materialCount > reader.Remaining() / kRecordHeaderSize)
        return Malformed(reader, std::to_string(materialCount) + " materials, more than the data holds");
    palette.materials.resize(materialCount);
    for (std::uint32_t i = 0; i < materialCount; ++i)
        if (ReadResult read = ReadMaterial(palette, palette.materials[i], i, reader); !read) return read;
    return ReadResult::Success();
}

}  // namespace

// The union is copied whole, whether it holds inline bytes or a block pointer. Setting the
// source's size to 0 then keeps its destructor from freeing a block that now belongs here.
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
    // Must come before valueSize is overwritten, because the old size decides whether the union
    // holds a block to free.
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

// valueSize tells which union member is live: up to 16 the union holds plain bytes, which must
// never reach MemFree as a pointer. The size is 0 afterwards, so a second call frees nothing.
void MaterialParameter::FreeValue() {
    if (valueSize > kInlineValueSize) MemFree(value.block);
    value.block = nullptr;
    valueSize = 0;
}

// `bytes` must not point into this parameter's own value, which is released or zeroed before the
// copy is made.
bool MaterialParameter::SetValue(const std::uint8_t* bytes, std::uint32_t n) {
    FreeValue();
    if (n <= kInlineValueSize) {
        // Zeroing first gives the unused tail a fixed content: a 4-byte value is followed by 12
        // zero bytes.
        std::memset(value.bytes, 0, sizeof value.bytes);
        if (n) std::memcpy(value.bytes, bytes, n);
        valueSize = n;
        return true;
    }
    auto* block = static_cast<std::uint8_t*>(MemAllocate(n));
    if (!block) return false;
    std::memcpy(block, bytes, n);
    // Pointer and size are set only once the block exists, so a failed allocation leaves the size
    // at 0.
    value.block = block;
    valueSize = n;
    return true;
}

bool IsTextureParameter(const MaterialParameter& parameter) {
    return parameter.parameterClass == kTextureParameterClass && parameter.parameterType == kTextureParameterType &&
           parameter.valueSize == 4;
}

// Class and type are not looked at here; callers use IsTextureParameter for that. The first four
// bytes are read as a little-endian word, and a shorter value gives 0.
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

ReadResult ReadPalette(MaterialPalette& palette, ByteCursor& reader) {
    try {
        // Growing the vectors and building the messages can throw, and the exception is turned
        // into a result here.
        return ReadPaletteBody(palette, reader);
    } catch (const std::bad_alloc&) {
        return ReadResult::OutOfMemory();
    }
}

const PaletteMaterial* PaletteMaterialAt(const MaterialPalette& palette, std::uint32_t index) {
    return index < palette.materials.size() ? &palette.materials[index] : nullptr;
}

const PaletteTexture* FindPaletteTexture(const PaletteMaterial& material, std::uint32_t hash) {
    if (!material.palette) return nullptr;
    // A linear scan in file order, comparing stored hashes only and never the names.
    for (const PaletteTexture& texture : material.palette->textures)
        if (texture.hash == hash) return &texture;
    return nullptr;
}

}  // namespace tarvox
