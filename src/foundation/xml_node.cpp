/*
 * Implements the tree's nodes: reference counting, access to their texts, list building and
 * lookups. Children and attributes are singly linked lists in document order, headed in their
 * element, and names and values are ids resolved through the document's string table. Single
 * lookups walk a list from its head or from after an earlier hit; the plural ones hand the list
 * and a test to CXMLResultSet::Collect.
 */
#include "foundation/xml_node.h"

#include "foundation/xml_document.h"
#include "foundation/xml_result_set.h"

namespace tarvox {

namespace {

bool NameIs(CXMLStringTable& strings, XMLStringId id, const char* name) {
    return XMLNamesEqual(strings.Read(id), name);
}

}  // namespace

// Ignores case for ASCII letters only, so "Name" equals "nAME", while bytes above 127 must match
// exactly. Null counts as an empty name. When one name ends first, its zero byte differs from the
// other's byte, so the loop never reads past either end.
bool XMLNamesEqual(const char* a, const char* b) {
    if (a == nullptr) a = "";
    if (b == nullptr) b = "";
    for (;; ++a, ++b) {
        unsigned char ca = static_cast<unsigned char>(*a);
        unsigned char cb = static_cast<unsigned char>(*b);
        // Names mostly match as written, or differ in their first letters.
        if (ca == cb) {
            if (ca == 0) return true;
            continue;
        }
        if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca + ('a' - 'A'));
        if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb + ('a' - 'A'));
        if (ca != cb) return false;
    }
}

// Serves the leaves, which need a parent here; CXMLData overrides it, so the parentless root never
// gets to this line.
CXML* CXMLNode::Document() const { return parent_->OwnerDocument(); }

// Each level references its parent and the document, so holding a node keeps its ancestors counted
// and the document alive. A grandchild of the root adds three document references: its own, its
// parent's and the root's.
std::int32_t CXMLNode::AddRef() {
    if (parent_ != nullptr) parent_->AddRef();
    Document()->AddRef();
    return ++refCount_;
}

std::int32_t CXMLNode::Release() {
    // Zero destroys nothing here, as the arena owns the node. The count is kept in a local because
    // the last document reference may take the node's memory with it.
    const std::int32_t count = --refCount_;
    CXML* document = Document();
    if (parent_ != nullptr) parent_->Release();
    document->Release();
    return count;
}

const char* CXMLNode::GetName() { return Document()->Strings().Read(name_); }
const char* CXMLNode::GetValue() { return Document()->Strings().Read(value_); }
const char* CXMLNode::GetReserved1() { return Document()->Strings().Read(kXMLEmptyText); }
const char* CXMLNode::GetReserved2() { return Document()->Strings().Read(kXMLEmptyText); }
const char* CXMLNode::GetQualifiedName() { return Document()->Strings().Read(QualifiedNameId()); }

void CXMLNode::ResetNode(CXMLData* parent) {
    parent_ = parent;
    next_ = nullptr;
    name_ = kXMLEmptyText;
    value_ = kXMLEmptyText;
    type_ = kXMLElementNode;
}

void CXMLData::Detach(bool all) {
    firstChild_ = nullptr;
    firstAttribute_ = nullptr;
    childCount_ = 0;
    attributeCount_ = 0;
    if (!all) return;
    // Passing its own parent keeps the node's place in the tree; the reference count is left alone
    // as well.
    ResetNode(parent_);
    qualifiedName_ = kXMLEmptyText;
    line_ = 0;
    namespaceMark = -1;
    defaultNamespacePushed = false;
}

// The caller supplies the tail, so appending needs no walk. A null tail on a list that is not
// empty would replace its head and lose the earlier nodes.
void CXMLData::AppendChild(CXMLNode* child, CXMLNode* last) {
    child->SetNext(nullptr);
    if (last != nullptr) {
        last->SetNext(child);
    } else {
        firstChild_ = child;
    }
    ++childCount_;
}

void CXMLData::AppendAttribute(CXMLNode* attribute, CXMLNode* last) {
    attribute->SetNext(nullptr);
    if (last != nullptr) {
        last->SetNext(attribute);
    } else {
        firstAttribute_ = attribute;
    }
    ++attributeCount_;
}

CXMLNode* CXMLData::StartAfter(CXMLNode* first, IXMLData* after, bool attributes) const {
    if (after == nullptr) return first;
    // Every IXMLData of the layer is a CXMLNode; a member of the list has this node as parent
    // and the list's kind of type.
    auto* node = static_cast<CXMLNode*>(after);
    const bool isAttribute = node->GetType() == kXMLAttributeNode;
    // A node from another parent or the other list restarts the search at the head. The list's
    // last node gives null, which ends it.
    if (node->Parent() != this || isAttribute != attributes) return first;
    return node->Next();
}

// Feeding each hit back as `after` visits every match: for attributes a, b, A, the name "a" gives
// the first, then the third, then null. It compares NameId because an attribute's qualified name
// is empty.
IXMLData* CXMLData::FindAttribute(const char* name, IXMLData* after) {
    CXMLStringTable& strings = document_->Strings();
    for (CXMLNode* node = StartAfter(firstAttribute_, after, true); node != nullptr; node = node->Next())
        if (NameIs(strings, node->NameId(), name)) return node;
    return nullptr;
}

IXMLData* CXMLData::FindChild(const char* name, IXMLData* after) {
    CXMLStringTable& strings = document_->Strings();
    for (CXMLNode* node = StartAfter(firstChild_, after, false); node != nullptr; node = node->Next())
        if (NameIs(strings, node->QualifiedNameId(), name)) return node;
    return nullptr;
}

IXMLResultSet* CXMLData::FindChildren(const char* name) {
    CXMLStringTable& strings = document_->Strings();
    return CXMLResultSet::Collect(document_, firstChild_,
                                  [&](CXMLNode* node) { return NameIs(strings, node->QualifiedNameId(), name); });
}

IXMLResultSet* CXMLData::FindAttributes(const char* name) {
    CXMLStringTable& strings = document_->Strings();
    return CXMLResultSet::Collect(document_, firstAttribute_,
                                  [&](CXMLNode* node) { return NameIs(strings, node->QualifiedNameId(), name); });
}

IXMLResultSet* CXMLData::FilterChildren(XMLNodeFilter filter, std::uintptr_t context) {
    if (filter == nullptr) return nullptr;
    return CXMLResultSet::Collect(document_, firstChild_, [&](CXMLNode* node) { return filter(node, context); });
}

IXMLResultSet* CXMLData::FilterAttributes(XMLNodeFilter filter, std::uintptr_t context) {
    if (filter == nullptr) return nullptr;
    return CXMLResultSet::Collect(document_, firstAttribute_, [&](CXMLNode* node) { return filter(node, context); });
}

}  // namespace tarvox
