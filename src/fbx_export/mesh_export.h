// One model mesh as an FBX mesh under the actor's root node: control points, triangles,
// normals, UV sets, the skin and a material.
#pragma once

#include <cstdint>

#include "descriptors/descriptors.h"
#include "fbx_export/convert_state.h"
#include "formats/formats.h"

namespace tarvox {

// Decodes mesh `index` of the model with the layout its palette material chooses and adds it to
// the scene as "Mesh_<index>". False (the conversion then stops) when the material has no
// definition or usable layout, the mesh does not decode, a triangle names a vertex the mesh does
// not have, or the mesh or a cluster cannot be created.
bool ConvertMesh(ConvertState& state, const MaterialLibrary& library, const PaletteMaterial& material,
                 const ModelMesh& mesh, const Model& model, std::uint32_t index);

// ConvertMesh in its two halves, so that a caller can let go of the mesh's raw streams between
// them. DecodeMesh chooses the layout and decodes; AddMeshToScene builds the FBX mesh and frees
// the decoded vertices as soon as the skin no longer needs them.
bool DecodeMesh(ExportMesh& exportMesh, const MaterialLibrary& library, const PaletteMaterial& material,
                const ModelMesh& mesh, const Model& model);
bool AddMeshToScene(ConvertState& state, ExportMesh& exportMesh, const Model& model, std::uint32_t index);

}  // namespace tarvox
