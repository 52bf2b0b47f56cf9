// Resolving the bone numbers of decoded vertices. A vertex names bones by slot in its mesh's
// bone palette; each draw call fills part of the palette from the model's bone map and then
// turns the slots of its vertices into bones of the model.
#pragma once

#include <cstdint>

#include "formats/decoded_array.h"
#include "formats/export_mesh.h"
#include "formats/model.h"

namespace tarvox {

// Resolves the first `influenceCount` influences (4 when skinned, 1 when rigid) of the vertices
// each of the mesh's draw calls covers. The palette has the mesh's bonePaletteSize slots, starts
// all 0 and is not cleared between draw calls. In the rigid case every bone-map entry is also
// written to the diagnostics output as "slot - bone".
//
// Fails when a draw call's bone-map entries lie outside the model's bone map or its vertices
// outside the mesh, when the palette has no slots but a draw call has entries or vertices, and
// when a vertex's slot is negative or not below the palette size. Draw calls the model does not
// have are skipped.
bool ResolveBonePalette(DecodedArray<ExportVertex>& vertices, const Model& model, const ModelMesh& mesh,
                        int influenceCount, bool writeDiagnostics);

}  // namespace tarvox
