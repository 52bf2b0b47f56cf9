/*
 * Attribute reading in two steps: one lookup turns a missing element or attribute into null, then
 * the text is copied or converted. Targets are written only on success, so a caller can preset a
 * default.
 */
#include "descriptors/xml_attributes.h"

#include <cstdio>

namespace tarvox {

const char* FindAttributeValue(IXMLData* element, const char* name) {
    if (element == nullptr) return nullptr;
    IXMLData* attribute = element->FindAttribute(name, nullptr);
    return attribute != nullptr ? attribute->GetValue() : nullptr;
}

bool GetTextAttribute(IXMLData* element, const char* name, CStringA& target) {
    const char* value = FindAttributeValue(element, name);
    if (value == nullptr) return false;
    target.Assign(value);
    return true;
}

bool GetBoolAttribute(IXMLData* element, const char* name, bool& target) {
    const char* value = FindAttributeValue(element, name);
    if (value == nullptr) return false;
    if (XMLNamesEqual(value, "true")) {
        target = true;
        return true;
    }
    if (XMLNamesEqual(value, "false")) {
        target = false;
        return true;
    }
    // Only the leading digits count: "2x" reads as 2 and gives true, while "0.5" stops at the
    // point, reads as 0 and gives false.
    std::uint32_t number = 0;
    if (!ScanUnsigned(value, number)) return false;
    target = number != 0;
    return true;
}

bool ScanUnsigned(const char* text, std::uint32_t& value) {
    unsigned int scanned = 0;
    // Comparing with 1 rejects both 0, for text that is no number, and EOF, for empty text. "%u"
    // accepts a minus sign, so "-1" becomes 4294967295.
    if (text == nullptr || std::sscanf(text, "%u", &scanned) != 1) return false;
    value = scanned;
    return true;
}

bool ScanSigned(const char* text, std::int32_t& value) {
    int scanned = 0;
    if (text == nullptr || std::sscanf(text, "%d", &scanned) != 1) return false;
    value = scanned;
    return true;
}

bool ScanFloat(const char* text, float& value) {
    float scanned = 0;
    if (text == nullptr || std::sscanf(text, "%f", &scanned) != 1) return false;
    value = scanned;
    return true;
}

}  // namespace tarvox
