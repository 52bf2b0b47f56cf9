#include "scene/scene_images.h"

#include <algorithm>
#include <exception>

#include "foundation/byte_buffer.h"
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
    RgbaImage pixels;
    std::string why;
    if (!DecodeTexture(bytes.Data(), bytes.Size(), pixels, why)) {
        image.failed = true;
        image.problem = why;
        return;
    }
    bytes.Release();
    if (!EncodePng(pixels, image.png, why)) {
        image.failed = true;
        image.problem = why;
        return;
    }
    image.width = pixels.width;
    image.height = pixels.height;
}

}  // namespace

// A few threads take the images one after the other, so that an actor with many textures
// holds only a few decoded pictures at a time.
constexpr unsigned kMaxThreads = 4;

void SceneImageWork::Start(ActorScene& scene, const AssetStore& store) {
    Wait();
    next_ = 0;
    std::vector<SceneImage>* images = &scene.images;
    auto work = [this, images, &store] {
        for (std::size_t i = next_++; i < images->size(); i = next_++) PrepareImage((*images)[i], store);
    };
    const std::size_t wanted = std::min<std::size_t>(kMaxThreads, images->size());
    for (std::size_t t = 0; t < wanted; ++t) {
        try {
            threads_.emplace_back(work);
        } catch (const std::exception&) {
            break;
        }
    }
    // Without any thread, this one does the work.
    if (threads_.empty()) work();
}

void SceneImageWork::Wait() {
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
}

void PrepareSceneImages(ActorScene& scene, const AssetStore& store) {
    for (SceneImage& image : scene.images) PrepareImage(image, store);
}

}  // namespace tarvox
