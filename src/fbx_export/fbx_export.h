// What other subsystems may use of the FBX export: the writer of an actor scene as an FBX file.
#pragma once

#include "fbx_export/convert_state.h"
#include "fbx_export/fbx_file_export.h"
#include "fbx_export/fbx_textures.h"
#include "fbx_export/mesh_export.h"
#include "fbx_export/rig_state.h"
#include "scene/file_base_name.h"
#include "scene/input_layout_choice.h"
