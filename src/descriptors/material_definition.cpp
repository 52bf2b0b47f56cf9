/*
 * Manages the lifetime of a material definition's draw styles and maps property bits to their
 * names. The array is raw memory with objects constructed in place, so allocation, destruction and
 * moves must keep drawStyles and drawStyleCount in step.
 */
#include "descriptors/material_definition.h"

#include <new>
#include <utility>

#include "foundation/allocation.h"

namespace tarvox {

namespace {

// Indexed by bit number, so the order must match the MaterialProperty enum: entry 2, "Skinned",
// belongs to 1u << 2.
constexpr const char* kPropertyNames[kMaterialPropertyCount] = {
    "ArtistSelectable", "ArtistModelMaterialSelectable", "Skinned", "SemiTransparent", "RigidSkinned", "WaterPlane",
};

}  // namespace

const char* MaterialPropertyName(std::uint32_t bit) {
    return bit < kMaterialPropertyCount ? kPropertyNames[bit] : nullptr;
}

MaterialDefinition& MaterialDefinition::operator=(MaterialDefinition&& other) noexcept {
    if (this != &other) {
        Reset();
        MoveFrom(other);
    }
    return *this;
}

void MaterialDefinition::DestroyDrawStyles() {
    // MemFree gets only the raw block, so each destructor runs by hand first to let the strings
    // release what they hold.
    for (std::uint32_t i = 0; i < drawStyleCount; ++i) drawStyles[i].~DrawStyle();
    MemFree(drawStyles);
    drawStyles = nullptr;
    drawStyleCount = 0;
}

bool MaterialDefinition::AllocateDrawStyles(std::uint32_t count) {
    DestroyDrawStyles();
    if (count == 0) return true;
    // Keeps the byte count below from wrapping where size_t is 32 bits wide.
    if (count > SIZE_MAX / sizeof(DrawStyle)) return false;
    void* block = MemAllocate(sizeof(DrawStyle) * count);
    if (block == nullptr) return false;
    drawStyles = static_cast<DrawStyle*>(block);
    for (std::uint32_t i = 0; i < count; ++i) new (&drawStyles[i]) DrawStyle();
    drawStyleCount = count;
    return true;
}

void MaterialDefinition::Reset() {
    DestroyDrawStyles();
    name.Clear(true);
    nameHash = 0;
    properties = 0;
}

void MaterialDefinition::MoveFrom(MaterialDefinition& other) {
    drawStyles = std::exchange(other.drawStyles, nullptr);
    drawStyleCount = std::exchange(other.drawStyleCount, 0);
    name.Assign(other.name.Text());
    other.name.Clear(true);
    nameHash = std::exchange(other.nameHash, 0);
    properties = std::exchange(other.properties, 0);
}

}  // namespace tarvox
