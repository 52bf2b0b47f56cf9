/*
 * Adds entries to the JSON tree's arrays and returns their indices, by which glTF objects refer to
 * each other. Buffer views take their bytes from the binary chunk first, since the offset is known
 * only then. The buffer itself is described last, in DocumentText, when the chunk's length is
 * final.
 */
#include "gltf/gltf_document.h"

namespace tarvox::gltf {

std::size_t Append(Json& object, const char* key, Json value) {
    Json& array = object[key];
    // operator[] makes a null value for a missing key.
    if (!array.is_array()) array = Json::array();
    array.push_back(std::move(value));
    return array.size() - 1;
}

namespace {

std::size_t AddView(GltfDocument& doc, std::size_t offset, std::size_t size, BufferTarget target) {
    Json view = {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", size}};
    if (target != kNoTarget) view["target"] = static_cast<int>(target);
    return Append(doc.json, "bufferViews", std::move(view));
}

}  // namespace

std::size_t AddBufferView(GltfDocument& doc, std::size_t size, BufferTarget target, std::uint8_t*& bytes) {
    std::size_t offset = 0;
    bytes = doc.binary.Add(size, offset);
    return AddView(doc, offset, size, target);
}

std::size_t AddOwnedBufferView(GltfDocument& doc, const void* bytes, std::size_t size, BufferTarget target,
                               std::shared_ptr<void> owner) {
    std::size_t offset = 0;
    doc.binary.AddOwned(bytes, size, std::move(owner), offset);
    return AddView(doc, offset, size, target);
}

std::size_t AddAccessor(GltfDocument& doc, std::size_t view, ComponentType component, std::uint32_t count,
                        const char* type, bool normalized) {
    Json accessor = {
        {"bufferView", view}, {"componentType", static_cast<int>(component)}, {"count", count}, {"type", type}};
    if (normalized) accessor["normalized"] = true;
    return Append(doc.json, "accessors", std::move(accessor));
}

std::string DocumentText(const GltfDocument& doc) {
    // Works on a copy, so doc stays unchanged and the text can be made again.
    Json json = doc.json;
    if (doc.binary.Size() > 0) json["buffers"] = Json::array({{{"byteLength", doc.binary.Size()}}});
    // replace turns invalid UTF-8 in names into U+FFFD, where the default handler would throw.
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace tarvox::gltf
