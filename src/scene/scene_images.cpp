#include "scene/scene_images.h"

#include <algorithm>

#include "foundation/byte_buffer.h"
#include "foundation/thread_pool.h"
#include "textures/texture_image.h"

namespace tarvox {

namespace {

constexpr std::uint32_t kReadGranule = 1u << 20;

void PrepareImage(SceneImage& image, const AssetStore& store) {
    ByteBuffer bytes(kReadGranule);
    if (!store.ReadEntry(image.entryName.c_str(), bytes)) {
        image.failed = true;
        image.problem = "not found in the packs";
        return;
    }
    std::string why;
    const bool encoded = TextureToPng(bytes.Data(), bytes.Size(), image.png, image.width, image.height, why);
    bytes.Release();
    if (!encoded) {
        image.failed = true;
        image.problem = why;
        return;
    }
}

}  // namespace

// A few lanes of the shared pool take the images one after the other, so that an actor with
// many textures holds only a few decoded pictures at a time.
constexpr unsigned kMaxLanes = 4;

void SceneImageWork::Start(ActorScene& scene, const AssetStore& store) {
    Wait();
    std::vector<SceneImage>* images = &scene.images;
    const AssetStore* from = &store;
    work_ = ThreadPool::Shared().Start(images->size(), kMaxLanes,
                                       [images, from](unsigned, std::size_t i) { PrepareImage((*images)[i], *from); });
    // Without memory to hand the work over, this thread does it.
    if (!work_) PrepareSceneImages(scene, store);
}

void SceneImageWork::Wait() {
    if (work_) work_->Wait();
    work_.reset();
}

void PrepareSceneImages(ActorScene& scene, const AssetStore& store) {
    for (SceneImage& image : scene.images) PrepareImage(image, store);
}

}  // namespace tarvox
