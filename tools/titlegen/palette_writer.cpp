/*
 * Builds material palettes as little-endian byte strings. The small constructors turn names into
 * hashes and values into raw bytes, and the serializer then writes the finished records without
 * interpreting them. Three hashes share one mixing loop and differ only in how a character is
 * widened or folded, so a name must go through the hash meant for its kind or a lookup by it
 * fails.
 */
#include "titlegen/palette_writer.h"

#include <bit>

namespace tarvox::titlegen {

namespace {

// Shifts in copies of the sign bit: 0x80000000 by 6 gives 0xFE000000, where an unsigned shift
// would give 0x02000000 and change the hashes.
std::uint32_t Sar(std::uint32_t h, int n) { return static_cast<std::uint32_t>(static_cast<std::int32_t>(h) >> n); }

// Multiplying by 1025, 9 and 32769 equals adding h shifted left by 10, 3 and 15 bits; overflow
// wraps modulo 2^32, which the unsigned type guarantees.
template <typename CharToValue>
std::uint32_t OneAtATime(const std::string& text, CharToValue value) {
    std::uint32_t h = 0;
    for (char c : text) {
        h += value(c);
        h *= 1025u;
        h ^= Sar(h, 6);
    }
    h *= 9u;
    h ^= Sar(h, 11);
    return h * 32769u;
}

}  // namespace

std::uint32_t PaletteNameHash(const std::string& text) {
    return OneAtATime(text, [](char c) {
        // The casts fix the sign whatever plain char is on the platform. Byte 0xE9 becomes 0xFFE9
        // here, 0xFFFFFFE9 in ParameterHash and 0xE9 in DefinitionHash.
        std::uint32_t v = static_cast<std::uint16_t>(static_cast<std::int16_t>(static_cast<signed char>(c)));
        if (v >= 'a' && v <= 'z') v -= 32;
        return v;
    });
}

std::uint32_t ParameterHash(const std::string& text) {
    return OneAtATime(text, [](char c) {
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
    });
}

std::uint32_t DefinitionHash(const std::string& text) {
    return OneAtATime(text, [](char c) { return static_cast<std::uint32_t>(static_cast<unsigned char>(c)); });
}

void AppendU32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void AppendF32(std::string& out, float value) { AppendU32(out, std::bit_cast<std::uint32_t>(value)); }

PaletteParameter TextureParameter(const std::string& parameterName, const std::string& textureName) {
    PaletteParameter p;
    p.nameHash = ParameterHash(parameterName);
    p.parameterClass = 4;
    p.parameterType = 5;
    AppendU32(p.value, PaletteNameHash(textureName));
    return p;
}

PaletteParameter Float4Parameter(const std::string& parameterName, float x, float y, float z, float w) {
    PaletteParameter p;
    p.nameHash = ParameterHash(parameterName);
    p.parameterClass = 1;
    p.parameterType = 3;
    for (float f : {x, y, z, w}) AppendF32(p.value, f);
    return p;
}

PaletteMaterialData MaterialNamed(const std::string& definitionName, const std::string& diffuseTexture,
                                  const std::string& textureParameterName) {
    PaletteMaterialData m;
    m.definitionHash = DefinitionHash(definitionName);
    if (!diffuseTexture.empty()) m.parameters.push_back(TextureParameter(textureParameterName, diffuseTexture));
    return m;
}

std::string WritePalette(const PaletteData& palette) {
    std::string names;
    for (const std::string& t : palette.textures) {
        names += t;
        names.push_back('\0');
    }
    std::string out = "DMAT";
    AppendU32(out, 1);
    // The byte count includes the terminators: a.dds and b.dds take 12 bytes. The number of
    // textures is not stored.
    AppendU32(out, static_cast<std::uint32_t>(names.size()));
    out += names;
    AppendU32(out, static_cast<std::uint32_t>(palette.materials.size()));
    for (const PaletteMaterialData& m : palette.materials) {
        AppendU32(out, m.tag);
        AppendU32(out, m.skipped);
        AppendU32(out, m.definitionHash);
        AppendU32(out, static_cast<std::uint32_t>(m.parameters.size()));
        for (const PaletteParameter& p : m.parameters) {
            AppendU32(out, p.nameHash);
            AppendU32(out, p.parameterClass);
            AppendU32(out, p.parameterType);
            AppendU32(out, static_cast<std::uint32_t>(p.value.size()));
            out += p.value;
        }
    }
    return out;
}

}  // namespace tarvox::titlegen
