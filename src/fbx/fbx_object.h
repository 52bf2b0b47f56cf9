// The object base of the FBX scene and the manager that owns every object.
//
// Every object is made by a static Create(manager or container, name) and
// belongs to the manager until FbxManager::Destroy; callers never delete
// objects. Create returns nullptr when the container is null or memory runs out.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace tarvox::fbx {

class FbxManager;

class FbxObject {
  public:
    virtual ~FbxObject();
    FbxObject(const FbxObject&) = delete;
    FbxObject& operator=(const FbxObject&) = delete;

    const char* GetName() const { return name_.c_str(); }
    void SetName(const char* name) { name_ = name ? name : ""; }
    FbxManager* GetFbxManager() const { return manager_; }
    // Unique within the manager, given in creation order, never 0 (the file's scene root).
    std::int64_t GetUniqueID() const { return id_; }

  protected:
    FbxObject(FbxManager& manager, const char* name);

  private:
    FbxManager* manager_;
    std::int64_t id_;
    std::string name_;
};

// The option set handed to the exporter; options are boolean, keyed by path
// such as "Export|AdvOptGrp|Fbx|Material".
class FbxIOSettings : public FbxObject {
  public:
    static FbxIOSettings* Create(FbxManager* manager, const char* name);
    static FbxIOSettings* Create(FbxObject* container, const char* name);
    bool SetBoolProp(const char* path, bool value);
    bool GetBoolProp(const char* path, bool defaultValue) const;

  private:
    friend class FbxManager;
    using FbxObject::FbxObject;
    std::map<std::string, bool> boolProps_;
};

class FbxIOPluginRegistry {
  public:
    // The one writer of this layer: binary FBX.
    int GetNativeWriterFormat() const { return 0; }
    int GetWriterFormatCount() const { return 1; }
};

class FbxManager {
  public:
    static FbxManager* Create();  // nullptr when memory runs out
    // Destroys the manager and every object made through it.
    void Destroy();

    void SetIOSettings(FbxIOSettings* settings) { ioSettings_ = settings; }
    FbxIOSettings* GetIOSettings() const { return ioSettings_; }
    FbxIOPluginRegistry* GetIOPluginRegistry() { return &registry_; }
    // The newest file format version this layer writes.
    static void GetFileFormatVersion(int& major, int& minor, int& revision);

    // Set when an object could not grow its arrays; the export then fails.
    bool OutOfMemory() const { return outOfMemory_; }
    void NoteOutOfMemory() { outOfMemory_ = true; }

    template <class T>
    T* MakeObject(const char* name) noexcept;
    void DestroyObject(FbxObject* object);
    std::int64_t NextObjectId() { return nextId_++; }

  private:
    FbxManager() = default;
    ~FbxManager();

    std::vector<std::unique_ptr<FbxObject>> objects_;
    FbxIOSettings* ioSettings_ = nullptr;
    FbxIOPluginRegistry registry_;
    std::int64_t nextId_ = 1000000;
    bool outOfMemory_ = false;
};

template <class T>
T* FbxManager::MakeObject(const char* name) noexcept {
    try {
        std::unique_ptr<T> object(new T(*this, name));
        T* raw = object.get();
        objects_.push_back(std::move(object));
        return raw;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The two Create forms every object class offers.
template <class T>
T* CreateInManager(FbxManager* manager, const char* name) {
    return manager ? manager->MakeObject<T>(name) : nullptr;
}
template <class T>
T* CreateInContainer(FbxObject* container, const char* name) {
    return container ? CreateInManager<T>(container->GetFbxManager(), name) : nullptr;
}

}  // namespace tarvox::fbx
