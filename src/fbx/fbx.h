// The FBX layer: a scene graph owned by one manager, its math, and a writer of binary FBX 7200.
#pragma once

#include "fbx/fbx_exporter.h"
#include "fbx/fbx_layer.h"
#include "fbx/fbx_material.h"
#include "fbx/fbx_math.h"
#include "fbx/fbx_mesh.h"
#include "fbx/fbx_node.h"
#include "fbx/fbx_object.h"
#include "fbx/fbx_property.h"
#include "fbx/fbx_scene.h"
#include "fbx/fbx_skin.h"
#include "fbx/fbx_texture.h"
#include "fbx/fbx_write_options.h"
