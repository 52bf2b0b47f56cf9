// Pieces of XML text shared by the generator's XML writers.
#pragma once

#include <optional>
#include <string>

namespace tarvox::titlegen {

// Text with &, <, >, " and ' written as references.
std::string EscapeXml(const std::string& text);

// Appends ` NAME="VALUE"` with the value escaped; nothing when the value is unset.
void AppendAttribute(std::string& out, const char* name, const std::optional<std::string>& value);

}  // namespace tarvox::titlegen
