// The Objects records of the file: one per model, attribute, geometry, material, deformer and pose.
#pragma once

#include "fbx/fbx_material.h"
#include "fbx/fbx_mesh.h"
#include "fbx/fbx_record.h"
#include "fbx/fbx_scene.h"
#include "fbx/fbx_skin.h"

namespace tarvox::fbx {

void WriteModel(FbxRecord& objects, const FbxNode& node);
void WriteSkeleton(FbxRecord& objects, const FbxSkeleton& skeleton);
void WriteGeometry(FbxRecord& objects, const FbxMesh& mesh, bool writeMaterials);
void WriteMaterial(FbxRecord& objects, const FbxSurfaceMaterial& material);
void WriteSkin(FbxRecord& objects, const FbxSkin& skin);
void WriteCluster(FbxRecord& objects, const FbxCluster& cluster);
void WritePose(FbxRecord& objects, const FbxPose& pose);
void WriteVideo(FbxRecord& objects, const FbxVideo& video);
void WriteTexture(FbxRecord& objects, const FbxFileTexture& texture);

}  // namespace tarvox::fbx
