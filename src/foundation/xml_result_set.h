// Node lists: the nodes a lookup or filter collected, in list order, in an array of exactly
// their number. A set holds one reference to its document for its whole life.
#pragma once

#include <cstdint>

#include "foundation/object_pool.h"
#include "foundation/xml.h"
#include "foundation/xml_node.h"

namespace tarvox {

class CXML;

class CXMLResultSet final : public IXMLResultSet {
  public:
    std::int32_t AddRef() override;
    std::int32_t Release() override;
    std::int32_t GetCount() override { return count_; }
    IXMLData* GetAt(std::int32_t index) override;
    void ForEach(XMLNodeFilter callback, std::uintptr_t context) override;

    // Collects the nodes of the list starting at `first` that `accept` takes, or returns null
    // when it takes none or memory runs out.
    template <class Accept>
    static IXMLResultSet* Collect(CXML* document, CXMLNode* first, Accept&& accept);

  private:
    // The temporary chain of accepted nodes.
    struct Cell : TAutoPoolClass<Cell, 256> {
        Cell* next;
        CXMLNode* node;
    };
    class Chain;

    CXMLResultSet(CXML* document) : document_(document) {}
    ~CXMLResultSet();
    static IXMLResultSet* FromChain(CXML* document, Chain& chain);

    std::int32_t refCount_ = 1;
    IXMLData** nodes_ = nullptr;
    std::int32_t count_ = 0;
    CXML* document_;
};

// Appends cells and gives them all back to their pool when it ends.
class CXMLResultSet::Chain {
  public:
    Chain() = default;
    ~Chain();
    Chain(const Chain&) = delete;
    Chain& operator=(const Chain&) = delete;
    // False when no cell can be had (or the count would pass what a set can hold).
    bool Append(CXMLNode* node);
    Cell* First() const { return first_; }
    std::int32_t Count() const { return count_; }

  private:
    Cell* first_ = nullptr;
    Cell* last_ = nullptr;
    std::int32_t count_ = 0;
};

template <class Accept>
IXMLResultSet* CXMLResultSet::Collect(CXML* document, CXMLNode* first, Accept&& accept) {
    Chain chain;
    for (CXMLNode* node = first; node != nullptr; node = node->Next()) {
        if (accept(node) && !chain.Append(node)) return nullptr;
    }
    return FromChain(document, chain);
}

}  // namespace tarvox
