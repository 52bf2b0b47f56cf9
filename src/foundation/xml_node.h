// The nodes of a document's tree. Elements (and the root) are CXMLData; attributes, texts,
// CDATA sections, comments, processing instructions and entity references are leaves, which
// need neither children nor attributes and so take less memory. Every node is a CXMLNode, and
// every IXMLData the layer hands out is one.
//
// Nodes below the root live in their document's node arena and are destroyed all at once, with
// the arena; the tree, not the reference count, owns them. Texts are ids in the document's
// string table.
#pragma once

#include <cstdint>

#include "foundation/xml.h"
#include "foundation/xml_string_table.h"

namespace tarvox {

class CXML;
class CXMLData;

class CXMLNode : public IXMLData {
  public:
    CXMLNode(std::int32_t type, CXMLData* parent) : parent_(parent), type_(type) {}

    std::int32_t AddRef() override;
    std::int32_t Release() override;
    const char* GetName() override;
    const char* GetValue() override;
    const char* GetReserved1() override;
    const char* GetReserved2() override;
    const char* GetQualifiedName() override;
    std::int32_t GetType() override { return type_; }
    IXMLData* GetNextSibling() override { return next_; }
    IXMLData* GetFirstChild() override { return nullptr; }
    IXMLData* GetFirstAttribute() override { return nullptr; }
    IXMLResultSet* FindChildren(const char*) override { return nullptr; }
    IXMLResultSet* FindAttributes(const char*) override { return nullptr; }
    IXMLData* FindAttribute(const char*, IXMLData*) override { return nullptr; }
    IXMLData* FindChild(const char*, IXMLData*) override { return nullptr; }
    IXMLResultSet* FilterChildren(XMLNodeFilter, std::uintptr_t) override { return nullptr; }
    IXMLResultSet* FilterAttributes(XMLNodeFilter, std::uintptr_t) override { return nullptr; }
    std::uint32_t GetLine() override { return 0; }

    // Leaves always hang below an element; elements and the root know their document.
    virtual CXML* Document() const;
    CXMLData* Parent() const { return parent_; }
    CXMLNode* Next() const { return next_; }
    XMLStringId NameId() const { return name_; }
    XMLStringId ValueId() const { return value_; }
    // The id of the name child lookups compare: empty for attributes.
    virtual XMLStringId QualifiedNameId() const { return type_ == kXMLAttributeNode ? kXMLEmptyText : name_; }

    void SetName(XMLStringId id) { name_ = id; }
    void SetValue(XMLStringId id) { value_ = id; }
    void SetNext(CXMLNode* next) { next_ = next; }

  protected:
    // Resets the node to an empty one of no type (the root between loads).
    void ResetNode(CXMLData* parent);

    CXMLData* parent_;
    CXMLNode* next_ = nullptr;
    XMLStringId name_ = kXMLEmptyText;
    XMLStringId value_ = kXMLEmptyText;
    std::int32_t refCount_ = 1;
    std::int32_t type_;
};

// Attributes, texts, CDATA sections, comments, processing instructions, entity references.
class CXMLLeafData final : public CXMLNode {
  public:
    using CXMLNode::CXMLNode;
};

class CXMLData : public CXMLNode {
  public:
    // The root of `document`, or an element of it below `parent`.
    CXMLData(CXML* document, CXMLData* parent) : CXMLNode(kXMLElementNode, parent), document_(document) {}

    IXMLData* GetFirstChild() override { return firstChild_; }
    IXMLData* GetFirstAttribute() override { return firstAttribute_; }
    IXMLResultSet* FindChildren(const char* name) override;
    IXMLResultSet* FindAttributes(const char* name) override;
    IXMLData* FindAttribute(const char* name, IXMLData* after) override;
    IXMLData* FindChild(const char* name, IXMLData* after) override;
    IXMLResultSet* FilterChildren(XMLNodeFilter filter, std::uintptr_t context) override;
    IXMLResultSet* FilterAttributes(XMLNodeFilter filter, std::uintptr_t context) override;
    XMLStringId QualifiedNameId() const override { return qualifiedName_; }
    std::uint32_t GetLine() override { return line_; }

    CXML* Document() const override { return document_; }
    CXML* OwnerDocument() const { return document_; }
    CXMLNode* FirstChild() const { return firstChild_; }
    CXMLNode* FirstAttribute() const { return firstAttribute_; }
    std::uint32_t ChildCount() const { return childCount_; }
    std::uint32_t AttributeCount() const { return attributeCount_; }

    void SetType(std::int32_t type) { type_ = type; }
    void SetQualifiedName(XMLStringId id) { qualifiedName_ = id; }
    void SetLine(std::uint32_t line) { line_ = line; }
    // Appends after `last` (the list's current last node, null for an empty list).
    void AppendChild(CXMLNode* child, CXMLNode* last);
    void AppendAttribute(CXMLNode* attribute, CXMLNode* last);

    // Number of prefix mappings in scope when the node's building began; -1 while no building of
    // it is under way.
    std::int32_t namespaceMark = -1;
    // A default-namespace declaration of this element was put into effect.
    bool defaultNamespacePushed = false;

    // Forgets children and attributes (their memory belongs to the arena) and, with `all`, the
    // node's own texts and type too.
    void Detach(bool all);

  private:
    // The first node after `after` when it is a member of the list (`attributes` tells which),
    // else the list's first node.
    CXMLNode* StartAfter(CXMLNode* first, IXMLData* after, bool attributes) const;

    CXMLNode* firstChild_ = nullptr;
    CXMLNode* firstAttribute_ = nullptr;
    std::uint32_t childCount_ = 0;
    std::uint32_t attributeCount_ = 0;
    XMLStringId qualifiedName_ = kXMLEmptyText;
    // Beside the 32-bit name id it fills what would be padding: elements stay their old size.
    std::uint32_t line_ = 0;
    CXML* document_;
};

}  // namespace tarvox
