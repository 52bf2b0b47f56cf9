// An encoding of a record tree's arrays that runs on the shared pool's workers while the caller
// writes the file: the caller waits for each array only when the file reaches it, and meanwhile
// does the work nobody has taken yet. The arrays are cut and compressed exactly as EncodeArrays
// does, so the bytes are the same.
#pragma once

#include <memory>
#include <vector>

#include "fbx/fbx_record.h"

namespace tarvox::fbx {

class FbxArrayEncoding {
  public:
    // Plans the encoding of every array of `top` at `level` (on every lane) and starts it; null
    // when memory runs out. The tree must outlive the encoding.
    static std::unique_ptr<FbxArrayEncoding> Start(std::vector<std::unique_ptr<FbxRecord>>& top, int level);
    // Stops handing out work and waits for what is running.
    ~FbxArrayEncoding();
    FbxArrayEncoding(const FbxArrayEncoding&) = delete;
    FbxArrayEncoding& operator=(const FbxArrayEncoding&) = delete;

    // Returns once `array` (of the tree) holds its final bytes, doing other work meanwhile; false
    // when the encoding failed (memory ran out).
    bool Ready(const FbxArrayPayload& array);
    // Whether the encoding failed.
    bool Failed() const;

    struct State;

  private:
    explicit FbxArrayEncoding(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace tarvox::fbx
