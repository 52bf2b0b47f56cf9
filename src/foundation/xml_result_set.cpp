/*
 * Turns a temporary linked list of accepted nodes into a reference-counted array that callers
 * index or walk. Collect fills a Chain through Append and hands it to FromChain, which copies the
 * node pointers and returns null for an empty chain. Each reference to a set is matched by one
 * reference to its document.
 */
#include "foundation/xml_result_set.h"

#include <new>

#include "foundation/allocation.h"
#include "foundation/xml_document.h"

namespace tarvox {

CXMLResultSet::Chain::~Chain() {
    while (first_ != nullptr) {
        Cell* next = first_->next;
        delete first_;
        first_ = next;
    }
}

bool CXMLResultSet::Chain::Append(CXMLNode* node) {
    if (count_ == INT32_MAX) return false;
    Cell* cell = new Cell;
    if (cell == nullptr) return false;
    cell->next = nullptr;
    cell->node = node;
    (last_ != nullptr ? last_->next : first_) = cell;
    last_ = cell;
    ++count_;
    return true;
}

IXMLResultSet* CXMLResultSet::FromChain(CXML* document, Chain& chain) {
    if (chain.Count() == 0) return nullptr;
    auto* set = new (std::nothrow) CXMLResultSet(document);
    if (set == nullptr) return nullptr;
    set->nodes_ = static_cast<IXMLData**>(MemAllocate(sizeof(IXMLData*) * static_cast<std::size_t>(chain.Count())));
    if (set->nodes_ == nullptr) {
        // The document has not been referenced yet, so the set is deleted directly; Release would
        // give back a document reference that was never taken.
        delete set;
        return nullptr;
    }
    document->AddRef();
    std::int32_t i = 0;
    for (Cell* cell = chain.First(); cell != nullptr; cell = cell->next) set->nodes_[i++] = cell->node;
    set->count_ = i;
    return set;
}

CXMLResultSet::~CXMLResultSet() { MemFree(nodes_); }

std::int32_t CXMLResultSet::AddRef() {
    document_->AddRef();
    return ++refCount_;
}

std::int32_t CXMLResultSet::Release() {
    // Only sets that got their array hold a document reference; others never leave FromChain.
    CXML* document = document_;
    // The document pointer is copied before this point because the delete ends the set's members,
    // while the document still has to be released afterwards.
    const std::int32_t count = --refCount_;
    if (count == 0) delete this;
    document->Release();
    return count;
}

IXMLData* CXMLResultSet::GetAt(std::int32_t index) {
    if (index < 0 || index >= count_) return nullptr;
    return nodes_[index];
}

void CXMLResultSet::ForEach(XMLNodeFilter callback, std::uintptr_t context) {
    if (callback == nullptr) return;
    for (std::int32_t i = 0; i < count_; ++i)
        if (!callback(nodes_[i], context)) return;
}

}  // namespace tarvox
