// Builds a document's tree from the parser's events, following namespace declarations so that
// an unprefixed element inside a default namespace gets, in its qualified name, the prefix
// declared for that namespace URI. Declarations take effect for the element that carries them
// and everything inside it.
//
// Text that consists only of white space between markup does not become a node. Adjacent pieces
// of text become one text node, adjacent CDATA pieces one CDATA node.
#pragma once

#include <cstdint>

#include "foundation/byte_buffer.h"
#include "foundation/xml_namespace_scope.h"
#include "foundation/xml_node.h"

namespace tarvox {

class CXML;

class CXMLTreeBuilder {
  public:
    // Deeper documents are refused: the tree's readers and its teardown recurse per level.
    static constexpr std::uint32_t kMaxDepth = 256;

    explicit CXMLTreeBuilder(CXML& document);
    ~CXMLTreeBuilder();
    CXMLTreeBuilder(const CXMLTreeBuilder&) = delete;
    CXMLTreeBuilder& operator=(const CXMLTreeBuilder&) = delete;

    // `attributes` holds name, value, name, value, ... and ends with a null name (or is null).
    // `line` is where the start tag ends. False when the element lies deeper than kMaxDepth.
    bool StartElement(const char* name, const char* const* attributes, std::uint32_t line);
    void EndElement();
    void Characters(const char* text, std::uint32_t length);
    void CData();
    void Comment();
    void ProcessingInstruction(const char* target);

    // The document element has been closed.
    bool RootComplete() const { return rootComplete_; }
    std::uint32_t Depth() const { return depth_; }

  private:
    struct Frame {
        CXMLData* node;
        CXMLNode* lastChild;
        bool lastWasCData;
    };

    CXMLLeafData* NewLeaf(std::int32_t type, CXMLData* parent);
    void AppendToCurrent(CXMLNode* node);
    void BuildAttributes(CXMLData* element, const char* const* attributes);
    void SetQualifiedName(CXMLData* element, const char* name);
    void EndNamespaceScope(CXMLData* element);
    void FlushText();
    // A name's id; names repeat throughout a document, so each distinct name is stored once.
    XMLStringId NameId(const char* name);
    bool GrowNameSlots();

    CXML& document_;
    CXMLStringTable& strings_;
    CXMLNamespaceScope scope_;
    Frame frames_[kMaxDepth];
    std::uint32_t depth_ = 0;
    std::uint32_t skipDepth_ = 0;  // open elements whose node could not be had
    bool rootComplete_ = false;
    ByteBuffer pendingText_;
    // Open addressing over name ids (id + 1; 0 is a free slot), a power-of-two count of slots.
    std::uint32_t* nameSlots_ = nullptr;
    std::uint32_t nameSlotCount_ = 0;
    std::uint32_t nameCount_ = 0;
};

}  // namespace tarvox
