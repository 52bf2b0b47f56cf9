// XML documents read into the program's own tree. A document parses a byte stream, builds a
// tree of elements, attributes, texts and the other W3C node kinds, and keeps every text (UTF-8)
// in one string table. Readers walk the tree with name lookups that ignore ASCII case.
//
// Documents, nodes and node lists are reference counted; nodes and texts handed out are borrowed
// and stay valid while their document lives.
#pragma once

#include <cstdint>

#include "foundation/read_result.h"
#include "foundation/stream.h"

namespace tarvox {

// W3C DOM node type codes.
inline constexpr std::int32_t kXMLElementNode = 1;
inline constexpr std::int32_t kXMLAttributeNode = 2;
inline constexpr std::int32_t kXMLTextNode = 3;
inline constexpr std::int32_t kXMLCDataNode = 4;
inline constexpr std::int32_t kXMLEntityReferenceNode = 5;
inline constexpr std::int32_t kXMLProcessingInstructionNode = 7;
inline constexpr std::int32_t kXMLCommentNode = 8;

class IXMLData;
class IXMLResultSet;

// Accepts or rejects a node; `context` is the caller's value, passed through.
using XMLNodeFilter = bool (*)(IXMLData* node, std::uintptr_t context);

class IXMLData {
  public:
    // Also adds a reference to every node above and to the document; returns the node's count.
    virtual std::int32_t AddRef() = 0;
    // Takes back exactly what AddRef added. The tree, not the count, owns a node.
    virtual std::int32_t Release() = 0;
    // The DOM name: elements and attributes as written (prefix included), "#text" for texts.
    virtual const char* GetName() = 0;
    // An attribute's value, a text's text, an element's first text child's text.
    virtual const char* GetValue() = 0;
    virtual const char* GetReserved1() = 0;  // always empty
    virtual const char* GetReserved2() = 0;  // always empty
    // The name child lookups compare: an unprefixed element in a default namespace gets the
    // prefix declared for that namespace. Empty for attributes.
    virtual const char* GetQualifiedName() = 0;
    virtual std::int32_t GetType() = 0;
    virtual IXMLData* GetNextSibling() = 0;
    virtual IXMLData* GetFirstChild() = 0;
    virtual IXMLData* GetFirstAttribute() = 0;
    // Children whose qualified name equals `name` ignoring ASCII case; null when none.
    virtual IXMLResultSet* FindChildren(const char* name) = 0;
    // Attributes whose qualified name (always empty) equals `name`; null when none.
    virtual IXMLResultSet* FindAttributes(const char* name) = 0;
    // The first attribute after `after` (from the first when `after` is null or not one of the
    // attributes) whose name equals `name` ignoring ASCII case.
    virtual IXMLData* FindAttribute(const char* name, IXMLData* after) = 0;
    // The same over the children, comparing qualified names.
    virtual IXMLData* FindChild(const char* name, IXMLData* after) = 0;
    // The children / attributes the filter accepts, in order; null for a null filter or none.
    virtual IXMLResultSet* FilterChildren(XMLNodeFilter filter, std::uintptr_t context) = 0;
    virtual IXMLResultSet* FilterAttributes(XMLNodeFilter filter, std::uintptr_t context) = 0;
    // The line (1 for the first) where an element's start tag ends, so a reader can say where a
    // document is wrong even when it is well-formed; 0 for the other node kinds.
    virtual std::uint32_t GetLine() = 0;

  protected:
    ~IXMLData() = default;
};

class IXMLResultSet {
  public:
    // A set keeps its document alive until its last Release.
    virtual std::int32_t AddRef() = 0;
    virtual std::int32_t Release() = 0;
    virtual std::int32_t GetCount() = 0;
    // Null outside 0 .. count - 1.
    virtual IXMLData* GetAt(std::int32_t index) = 0;
    // Calls back for the nodes in order until a call returns false.
    virtual void ForEach(XMLNodeFilter callback, std::uintptr_t context) = 0;

  protected:
    ~IXMLResultSet() = default;
};

class IXML {
  public:
    virtual std::int32_t AddRef() = 0;
    // At 0 the document destroys its tree and texts and frees itself.
    virtual std::int32_t Release() = 0;
    // Opens the file (UTF-8 path) as a file stream and loads it.
    virtual bool LoadFile(const char* path) = 0;
    // Parses the stream and builds the tree; false (with an empty tree) when the text is not a
    // well-formed document or uses what the layer refuses (entity references beyond the five
    // predefined ones, external resources).
    virtual bool LoadStream(IStream* stream) = 0;
    // Destroys the nodes below the root; stored texts stay.
    virtual void Clear() = 0;
    // The document element after a successful load; never null.
    virtual IXMLData* GetRoot() = 0;
    // "XML parse error %.8X at line %u, position %u: %s" of the last load, or empty.
    virtual const char* GetLastError() = 0;
    // The last load's outcome: on failure the line of the parse error and what the parser said.
    virtual ReadResult GetLastLoadResult() = 0;

  protected:
    ~IXML() = default;
};

// A new empty document with one reference; null when no memory can be had.
IXML* CreateXMLDocument();

// Byte-wise equality with A-Z and a-z taken as equal; null counts as the empty text.
bool XMLNamesEqual(const char* a, const char* b);

// Holds one reference to a document, node list or stream and gives it back at scope end.
template <class T>
class TXMLRef {
  public:
    TXMLRef() = default;
    explicit TXMLRef(T* object) : object_(object) {}
    ~TXMLRef() { Reset(); }
    TXMLRef(const TXMLRef&) = delete;
    TXMLRef& operator=(const TXMLRef&) = delete;
    TXMLRef(TXMLRef&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
    TXMLRef& operator=(TXMLRef&& other) noexcept {
        if (this != &other) {
            Reset();
            object_ = other.object_;
            other.object_ = nullptr;
        }
        return *this;
    }

    void Reset(T* object = nullptr) {
        if (object_ != nullptr) object_->Release();
        object_ = object;
    }
    T* Get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

  private:
    T* object_ = nullptr;
};

}  // namespace tarvox
