// What other subsystems may use of the descriptors: material definitions and actor runtime
// descriptors.
#pragma once

#include "descriptors/actor_runtime.h"
#include "descriptors/input_layout.h"
#include "descriptors/material_definition.h"
#include "descriptors/material_library.h"
#include "descriptors/name_hash_map.h"
#include "descriptors/vertex_element_types.h"
#include "descriptors/xml_attributes.h"
#include "foundation/name_hashes.h"
