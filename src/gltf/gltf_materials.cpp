/*
 * Turns mesh materials into glTF ones, embedding each picture on first use. Add asks ReadyImage
 * whether a texture has a usable picture and TexcoordOfChannel which UV set it reads, then gets
 * the texture from TextureOf. textureOfImage_ and sampler_ remember what has been added, so one
 * writer must serve one document. The mesh must still hold its UV arrays when these methods run.
 */
#include "gltf/gltf_materials.h"

#include <cstring>

#include "gltf/gltf_mesh.h"

namespace tarvox::gltf {

namespace {

// Filters and wrapping as the format numbers them: linear, linear mip-map linear, repeat.
constexpr int kLinear = 9729;
constexpr int kLinearMipmapLinear = 9987;
constexpr int kRepeat = 10497;

}  // namespace

const SceneImage* MaterialWriter::ReadyImage(const SceneTexture* texture) const {
    if (texture == nullptr || texture->image < 0) return nullptr;
    const std::size_t i = static_cast<std::size_t>(texture->image);
    if (i >= scene_.images.size()) return nullptr;
    const SceneImage& image = scene_.images[i];
    return image.failed || image.png.empty() ? nullptr : &image;
}

std::int32_t MaterialWriter::NormalMapChannel(const SceneMesh& mesh) const {
    const SceneTexture* normal = mesh.material.FirstOfRole(TextureRole::kNormal);
    if (ReadyImage(normal) == nullptr) return -1;
    // normal is not null here: ReadyImage returns null for a null texture.
    const std::int32_t channel = static_cast<std::int32_t>(normal->uvSet);
    return CanCarryNormalMap(mesh.geometry, channel) ? channel : -1;
}

std::size_t MaterialWriter::TextureOf(GltfDocument& doc, std::int32_t image) {
    // A reference into the table, so the assignment at the end records the texture for later
    // calls. image must have passed ReadyImage, as it is not checked here.
    std::int64_t& texture = textureOfImage_[static_cast<std::size_t>(image)];
    if (texture >= 0) return static_cast<std::size_t>(texture);
    const SceneImage& picture = scene_.images[static_cast<std::size_t>(image)];
    std::uint8_t* bytes = nullptr;
    // Pictures are not vertex or index data, so the view gets no target.
    const std::size_t view = AddBufferView(doc, picture.png.size(), kNoTarget, bytes);
    std::memcpy(bytes, picture.png.data(), picture.png.size());
    const std::string name = picture.fileName.empty() ? picture.entryName : picture.fileName;
    const std::size_t source =
        Append(doc.json, "images", {{"name", name}, {"mimeType", "image/png"}, {"bufferView", view}});
    if (sampler_ < 0) {
        sampler_ = static_cast<std::int64_t>(Append(
            doc.json, "samplers",
            {{"magFilter", kLinear}, {"minFilter", kLinearMipmapLinear}, {"wrapS", kRepeat}, {"wrapT", kRepeat}}));
    }
    texture = static_cast<std::int64_t>(Append(doc.json, "textures", {{"sampler", sampler_}, {"source", source}}));
    return static_cast<std::size_t>(texture);
}

std::size_t MaterialWriter::Add(GltfDocument& doc, const SceneMesh& mesh) {
    Json pbr = {{"metallicFactor", 0.0}, {"roughnessFactor", 1.0}};
    const SceneTexture* diffuse = mesh.material.FirstOfRole(TextureRole::kDiffuse);
    // glTF counts only the UV sets written, so the model's channel number is translated; -1 means
    // the mesh lacks that channel.
    const std::int32_t diffuseSet =
        diffuse != nullptr ? TexcoordOfChannel(mesh.geometry, static_cast<std::int32_t>(diffuse->uvSet)) : -1;
    if (ReadyImage(diffuse) != nullptr && diffuseSet >= 0) {
        pbr["baseColorTexture"] = {{"index", TextureOf(doc, diffuse->image)}, {"texCoord", diffuseSet}};
    } else {
        pbr["baseColorFactor"] = Json::array({1.0, 1.0, 0.0, 1.0});  // yellow, as the FBX material
    }
    Json material = {{"name", mesh.material.name}, {"pbrMetallicRoughness", std::move(pbr)}};
    // Gives the same channel as the caller's mesh layout as long as the mesh is unchanged between
    // the two calls.
    const std::int32_t normalChannel = NormalMapChannel(mesh);
    if (normalChannel >= 0) {
        const SceneTexture* normal = mesh.material.FirstOfRole(TextureRole::kNormal);
        material["normalTexture"] = {{"index", TextureOf(doc, normal->image)},
                                     {"texCoord", TexcoordOfChannel(mesh.geometry, normalChannel)}};
    }
    return Append(doc.json, "materials", std::move(material));
}

}  // namespace tarvox::gltf
