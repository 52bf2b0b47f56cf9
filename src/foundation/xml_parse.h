// Runs the XML parser over a byte stream and hands its events to a tree builder. The parser
// reads nothing but the stream: no network, no files, no DTD, no entity substitution. A
// reference to any entity but the five predefined ones fails the document (character
// references are fine), so neither expansion attacks nor external entities get anywhere.
#pragma once

#include <cstdint>

#include "foundation/stream.h"
#include "foundation/string_buffer.h"

namespace tarvox {

class CXMLTreeBuilder;

struct XMLParseReport {
    std::uint32_t code = 0;  // the parser's error number; 0 when it reported none
    std::uint32_t line = 0;
    std::uint32_t column = 0;
    bool hasReason = false;
    CStringBufferA reason;  // the parser's message, without its line end
};

// True when the stream holds a well-formed document that the builder took whole.
bool ParseXMLStream(IStream* stream, CXMLTreeBuilder& builder, XMLParseReport& report);

}  // namespace tarvox
