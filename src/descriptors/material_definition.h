// A material definition: the draw styles of one kind of material (each names an effect and an
// input layout) and six property flags.
#pragma once

#include <cstdint>

#include "descriptors/input_layout.h"
#include "foundation/small_string.h"
#include "foundation/string_buffer.h"

namespace tarvox {

struct DrawStyle {
    TStringBufferA<32> name;
    std::uint32_t nameHash = 0;  // NoCaseNameHash(name); consumers pick a draw style by it
    CStringA effect;             // as written; not interpreted
    CStringA inputLayoutName;
    // Resolved after a load; null when no layout has that name. Points into the library's layout
    // table and is valid until that table is next cleared or loaded.
    const InputLayout* inputLayout = nullptr;

    DrawStyle() = default;
    DrawStyle(const DrawStyle&) = delete;
    DrawStyle& operator=(const DrawStyle&) = delete;
};

// The property flags, by bit.
enum MaterialProperty : std::uint32_t {
    kPropertyArtistSelectable = 1u << 0,
    kPropertyArtistModelMaterialSelectable = 1u << 1,
    kPropertySkinned = 1u << 2,
    kPropertySemiTransparent = 1u << 3,
    kPropertyRigidSkinned = 1u << 4,
    kPropertyWaterPlane = 1u << 5,
};
inline constexpr std::uint32_t kMaterialPropertyCount = 6;

// The text of property bit `bit` (0 .. 5) as the material file spells it; null beyond.
const char* MaterialPropertyName(std::uint32_t bit);

// Owns its draw style array (from the allocation table).
struct MaterialDefinition {
    DrawStyle* drawStyles = nullptr;  // in document order
    std::uint32_t drawStyleCount = 0;
    TStringBufferA<32> name;
    std::uint32_t nameHash = 0;    // ExactNameHash(name): what a palette material's definitionHash names
    std::uint32_t properties = 0;  // MaterialProperty bits

    MaterialDefinition() = default;
    ~MaterialDefinition() { Reset(); }
    MaterialDefinition(const MaterialDefinition&) = delete;
    MaterialDefinition& operator=(const MaterialDefinition&) = delete;
    MaterialDefinition(MaterialDefinition&& other) noexcept { MoveFrom(other); }
    MaterialDefinition& operator=(MaterialDefinition&& other) noexcept;

    // Destroys the draw styles (count 0) and keeps name and properties.
    void DestroyDrawStyles();
    // Allocates `count` default draw styles in place of any held; false when no memory.
    bool AllocateDrawStyles(std::uint32_t count);
    // Empties the record.
    void Reset();

  private:
    void MoveFrom(MaterialDefinition& other);
};

}  // namespace tarvox
