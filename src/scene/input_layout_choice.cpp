/*
 * Looks up a material's definition by hash, then searches that definition's draw styles for a
 * vertex layout. Both overloads end in the same search, so callers that already hold the
 * definition get the same answer.
 */
#include "scene/input_layout_choice.h"

namespace tarvox {

const MaterialDefinition* FindPaletteDefinition(const MaterialLibrary& library, const PaletteMaterial& material) {
    return FindMaterialDefinition(library, material.definitionHash);
}

const InputLayout* ChooseInputLayout(const MaterialDefinition& definition) {
    static const std::uint32_t normalHash = NoCaseNameHash("normal");
    const DrawStyle* styles = definition.drawStyles;
    const std::uint32_t count = styles != nullptr ? definition.drawStyleCount : 0;
    // The first match ends the search even when its layout is null; the fallback below is then not
    // tried.
    for (std::uint32_t i = 0; i < count; ++i)
        if (styles[i].nameHash == normalHash) return styles[i].inputLayout;

    const InputLayout* best = nullptr;
    std::uint32_t bestTotal = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const DrawStyle& style = styles[i];
        if (style.inputLayout == nullptr) continue;
        const std::uint32_t total = TotalStride(*style.inputLayout);
        // Strictly greater keeps the earliest on a tie: totals 24, 40, 40 choose the second style.
        if (total > bestTotal) {
            best = style.inputLayout;
            bestTotal = total;
        }
    }
    return best;
}

const InputLayout* ChooseInputLayout(const MaterialLibrary& library, const PaletteMaterial& material) {
    const MaterialDefinition* definition = FindPaletteDefinition(library, material);
    return definition ? ChooseInputLayout(*definition) : nullptr;
}

}  // namespace tarvox
