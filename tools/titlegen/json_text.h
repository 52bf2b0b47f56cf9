// Reading description values that may be given as strings, numbers or booleans.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace tarvox::titlegen {

// The value of `key` as text: a string as it is, anything else as its JSON form ("5",
// "true"); unset when the key is missing or null.
inline std::optional<std::string> JsonText(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    if (it->is_string()) return it->get<std::string>();
    return it->dump();
}

}  // namespace tarvox::titlegen
