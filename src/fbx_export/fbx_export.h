// What other subsystems may use of the FBX export.
#pragma once

#include "fbx_export/convert_state.h"
#include "fbx_export/fbx_file_export.h"
#include "fbx_export/file_base_name.h"
#include "fbx_export/input_layout_choice.h"
#include "fbx_export/mesh_export.h"
#include "fbx_export/rig_state.h"
