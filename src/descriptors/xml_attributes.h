// Reading attribute values of descriptor documents: texts, booleans and numbers scanned the way
// the C library's scanf reads them (leading white space skipped, text after the number ignored).
#pragma once

#include <cstdint>

#include "foundation/small_string.h"
#include "foundation/xml.h"

namespace tarvox {

// When the element has the attribute, copies its value into `target` and returns true;
// otherwise leaves `target` alone and returns false.
bool GetTextAttribute(IXMLData* element, const char* name, CStringA& target);

// "true" / "false" (ignoring case), else a number as "%u" reads it (true when not 0). False for a
// missing attribute or any other text, leaving `target` alone.
bool GetBoolAttribute(IXMLData* element, const char* name, bool& target);

// The value of an attribute, or null when the element has none of that name.
const char* FindAttributeValue(IXMLData* element, const char* name);

// One conversion of "%u", "%d" or "%f" over a text; false unless exactly one item converts.
bool ScanUnsigned(const char* text, std::uint32_t& value);
bool ScanSigned(const char* text, std::int32_t& value);
bool ScanFloat(const char* text, float& value);

}  // namespace tarvox
