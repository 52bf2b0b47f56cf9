/*
 * Each Create only forwards its class to a shared template, CreateInManager or CreateInContainer,
 * and the type of the first argument decides which, so no material is set up here beyond its
 * member defaults.
 */
#include "fbx/fbx_material.h"

namespace tarvox::fbx {

FbxSurfaceLambert* FbxSurfaceLambert::Create(FbxManager* manager, const char* name) {
    return CreateInManager<FbxSurfaceLambert>(manager, name);
}

FbxSurfaceLambert* FbxSurfaceLambert::Create(FbxObject* container, const char* name) {
    return CreateInContainer<FbxSurfaceLambert>(container, name);
}

FbxSurfacePhong* FbxSurfacePhong::Create(FbxManager* manager, const char* name) {
    return CreateInManager<FbxSurfacePhong>(manager, name);
}

FbxSurfacePhong* FbxSurfacePhong::Create(FbxObject* container, const char* name) {
    return CreateInContainer<FbxSurfacePhong>(container, name);
}

}  // namespace tarvox::fbx
