// What other subsystems may use of the model formats: palettes, models, vertex decoding and
// mesh assembly.
#pragma once

#include "formats/decoded_array.h"
#include "formats/element_accessor.h"
#include "formats/export_mesh.h"
#include "formats/half_float.h"
#include "formats/material_palette.h"
#include "formats/mesh_elements.h"
#include "formats/mesh_vectors.h"
#include "formats/model.h"
#include "formats/preview_mesh.h"
#include "formats/vector_types.h"
#include "formats/vertex_decode.h"
#include "foundation/name_hashes.h"
