// A glTF document as it is built: the JSON tree and the binary chunk its buffer views point into,
// with helpers that add a buffer view and an accessor over it in one step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "gltf/glb_binary.h"

namespace tarvox::gltf {

using Json = nlohmann::ordered_json;

// Accessor component types and buffer view targets, as the format numbers them.
enum ComponentType : int {
    kUnsignedByte = 5121,
    kUnsignedShort = 5123,
    kUnsignedInt = 5125,
    kFloat = 5126,
};
enum BufferTarget : int {
    kNoTarget = 0,
    kArrayBuffer = 34962,         // vertex attributes
    kElementArrayBuffer = 34963,  // indices
};

struct GltfDocument {
    Json json = Json::object();
    GlbBinary binary;
};

// A new buffer view over `size` fresh bytes of the binary chunk, which the caller fills through
// `bytes`. Returns the view's index.
std::size_t AddBufferView(GltfDocument& doc, std::size_t size, BufferTarget target, std::uint8_t*& bytes);

// A new buffer view over bytes that `owner` keeps alive until the file is written (no copy).
std::size_t AddOwnedBufferView(GltfDocument& doc, const void* bytes, std::size_t size, BufferTarget target,
                               std::shared_ptr<void> owner);

// A new accessor of `count` elements of `type` ("SCALAR", "VEC2", ..., "MAT4") over a whole view.
// Returns its index; the accessor's JSON is doc.json["accessors"][index].
std::size_t AddAccessor(GltfDocument& doc, std::size_t view, ComponentType component, std::uint32_t count,
                        const char* type, bool normalized = false);

// Adds `value` to the array `key` of `object` (made when missing) and returns its index.
std::size_t Append(Json& object, const char* key, Json value);

// The document as JSON text, compact.
std::string DocumentText(const GltfDocument& doc);

}  // namespace tarvox::gltf
