// Preparing the scene's texture pictures: each image's entry is read from the packs, decoded
// and encoded as PNG on the shared pool, while the conversion goes on with the meshes.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "foundation/thread_pool.h"
#include "gamedata/asset_store.h"
#include "scene/actor_scene.h"

namespace tarvox {

class SceneImageWork {
  public:
    SceneImageWork() = default;
    ~SceneImageWork() { Wait(); }
    SceneImageWork(const SceneImageWork&) = delete;
    SceneImageWork& operator=(const SceneImageWork&) = delete;

    // Starts preparing every image of scene.images: afterwards each has its png, width and
    // height, or failed with its problem. The scene's image list must not change, and the images
    // must not be read, until Wait returns; the meshes may be used meanwhile.
    void Start(ActorScene& scene, const AssetStore& store);
    // Waits for every image started; safe to call again.
    void Wait();

  private:
    std::unique_ptr<ThreadPool::BackgroundLoop> work_;
};

// The same on the calling thread, one image after the other.
void PrepareSceneImages(ActorScene& scene, const AssetStore& store);

}  // namespace tarvox
