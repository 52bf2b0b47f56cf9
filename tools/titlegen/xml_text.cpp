/*
 * Escapes text one character at a time and builds attributes on top of that, so values passed to
 * AppendAttribute must be raw: an already escaped "&amp;" would come out as "&amp;amp;".
 */
#include "titlegen/xml_text.h"

namespace tarvox::titlegen {

std::string EscapeXml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

void AppendAttribute(std::string& out, const char* name, const std::optional<std::string>& value) {
    // An unset value writes nothing, while an empty string still writes NAME="".
    if (!value) return;
    out += ' ';
    // The name goes out unescaped, so it must already be a valid XML name.
    out += name;
    out += "=\"";
    out += EscapeXml(*value);
    out += '"';
}

}  // namespace tarvox::titlegen
