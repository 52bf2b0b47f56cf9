// A typed property of an FBX object: a value with Set and Get.
#pragma once

namespace tarvox::fbx {

template <class T>
class FbxPropertyT {
  public:
    FbxPropertyT() = default;
    explicit FbxPropertyT(const T& initial) : value_(initial) {}
    bool Set(const T& value) {
        value_ = value;
        return true;
    }
    T Get() const { return value_; }

  private:
    T value_{};
};

}  // namespace tarvox::fbx
