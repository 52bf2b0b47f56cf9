/*
 * Keeps the manager's objects and the boolean import and export settings. Each object takes its id
 * from the manager it is built with, and the manager deletes the objects it still holds when it is
 * destroyed.
 */
#include "fbx/fbx_object.h"

#include <algorithm>

namespace tarvox::fbx {

FbxObject::FbxObject(FbxManager& manager, const char* name) : manager_(&manager), id_(manager.NextObjectId()) {
    SetName(name);
}

FbxObject::~FbxObject() = default;

FbxIOSettings* FbxIOSettings::Create(FbxManager* manager, const char* name) {
    return CreateInManager<FbxIOSettings>(manager, name);
}

FbxIOSettings* FbxIOSettings::Create(FbxObject* container, const char* name) {
    return CreateInContainer<FbxIOSettings>(container, name);
}

bool FbxIOSettings::SetBoolProp(const char* path, bool value) {
    if (!path) return false;
    try {
        // A later call for the same path overwrites the value.
        boolProps_[path] = value;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool FbxIOSettings::GetBoolProp(const char* path, bool defaultValue) const {
    if (!path) return defaultValue;
    // Looking up with find adds no entry for an unknown path. A stored false wins over a default
    // of true.
    const auto it = boolProps_.find(path);
    return it == boolProps_.end() ? defaultValue : it->second;
}

FbxManager* FbxManager::Create() { return new (std::nothrow) FbxManager(); }

// The manager and the objects it holds are gone after this call, so no pointer to them may be used
// again.
void FbxManager::Destroy() { delete this; }

FbxManager::~FbxManager() {
    // Later objects may refer to earlier ones; release them newest first.
    while (!objects_.empty()) objects_.pop_back();
}

void FbxManager::GetFileFormatVersion(int& major, int& minor, int& revision) {
    major = 7;
    minor = 2;
    revision = 0;
}

void FbxManager::DestroyObject(FbxObject* object) {
    const auto it = std::find_if(objects_.begin(), objects_.end(),
                                 [object](const std::unique_ptr<FbxObject>& o) { return o.get() == object; });
    if (it == objects_.end()) return;
    // Cleared before the erase deletes the object, so ioSettings_ does not dangle.
    if (ioSettings_ == object) ioSettings_ = nullptr;
    objects_.erase(it);
}

}  // namespace tarvox::fbx
