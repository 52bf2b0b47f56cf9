// Loading XML documents from text for the XML layer's tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/memory_stream.h"
#include "foundation/xml.h"

namespace tarvox::test {

// A document loaded from `text`; `loaded` says whether LoadStream succeeded.
struct LoadedXML {
    TXMLRef<IXML> document;
    bool loaded = false;

    IXMLData* Root() const { return document->GetRoot(); }
};

inline LoadedXML LoadXML(const std::string& text) {
    LoadedXML result;
    result.document.Reset(CreateXMLDocument());
    CMemoryStream stream(text.data(), static_cast<std::uint32_t>(text.size()));
    result.loaded = result.document->LoadStream(&stream);
    return result;
}

inline std::vector<IXMLData*> Children(IXMLData* node) {
    std::vector<IXMLData*> nodes;
    for (IXMLData* child = node->GetFirstChild(); child != nullptr; child = child->GetNextSibling())
        nodes.push_back(child);
    return nodes;
}

inline std::vector<std::string> AttributeNames(IXMLData* node) {
    std::vector<std::string> names;
    for (IXMLData* a = node->GetFirstAttribute(); a != nullptr; a = a->GetNextSibling())
        names.emplace_back(a->GetName());
    return names;
}

// The UTF-16 form of ASCII-or-not UTF-8 text, with a byte order mark, little- or big-endian.
std::string Utf16WithBom(const std::string& utf8, bool bigEndian);

}  // namespace tarvox::test
