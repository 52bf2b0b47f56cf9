// Large arrays deflated in pieces while the rest of the scene is still being built: their values
// are then still in the caches, and lanes that would otherwise wait for the scene do the work.
// The pieces are cut exactly as the encoder cuts a large array, so the file's bytes are the same
// whichever did the work; the encoder takes the pieces of an array it cuts and ignores the rest.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace tarvox::fbx {

class FbxEarlyArrays {
  public:
    struct Array;  // one started array and its pieces

    explicit FbxEarlyArrays(int level);
    // Waits for what is still running: the arrays' memory must outlive this.
    ~FbxEarlyArrays();
    FbxEarlyArrays(const FbxEarlyArrays&) = delete;
    FbxEarlyArrays& operator=(const FbxEarlyArrays&) = delete;

    // Starts deflating the size bytes at data, an array of `type` elements ('d', 'i', ...), when
    // the array is large enough to be cut; the bytes must not change until the file is written.
    // Nothing starts when memory runs out.
    void Start(char type, const void* data, std::size_t size);

    int Level() const { return level_; }
    // The array started for exactly these bytes, or null.
    Array* Find(const void* data, std::size_t size);

  private:
    int level_;
    std::vector<std::unique_ptr<Array>> arrays_;
};

}  // namespace tarvox::fbx
