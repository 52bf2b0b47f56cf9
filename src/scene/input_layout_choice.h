// Which input layout decodes a mesh: the one of its material definition's "normal" draw style,
// else the largest one among its draw styles.
#pragma once

#include "descriptors/descriptors.h"
#include "formats/formats.h"

namespace tarvox {

// The definition the palette material names, or null.
const MaterialDefinition* FindPaletteDefinition(const MaterialLibrary& library, const PaletteMaterial& material);

// The layout of the definition's first draw style named "normal" (which may have none);
// without such a draw style, the layout with the largest TotalStride among the draw styles
// that have one, the earliest on a tie, never one of total 0. Null when nothing qualifies.
const InputLayout* ChooseInputLayout(const MaterialDefinition& definition);
const InputLayout* ChooseInputLayout(const MaterialLibrary& library, const PaletteMaterial& material);

}  // namespace tarvox
