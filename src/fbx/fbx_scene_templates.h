// The property templates of the Definitions section: each kind's defaults.
#pragma once

#include "fbx/fbx_record.h"

namespace tarvox::fbx {

// Each fills a Properties70 record.
void WriteNodeTemplate(FbxRecord& p);
void WriteSkeletonTemplate(FbxRecord& p);
void WriteMeshTemplate(FbxRecord& p);
void WritePhongTemplate(FbxRecord& p);

}  // namespace tarvox::fbx
