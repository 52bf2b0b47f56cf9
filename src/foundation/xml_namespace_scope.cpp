/*
 * Keeps two linked stacks for a tree under construction: declared prefixes, and default namespaces
 * that refer to them. A mapping owns its two cached texts, while a default cell only borrows a
 * mapping. Both stacks grow and shrink at the head, so an element's declarations are undone by
 * dropping the newest entries.
 */
#include "foundation/xml_namespace_scope.h"

#include <cstring>

namespace tarvox {

CXMLNamespaceScope::CXMLNamespaceScope() {
    emptyPrefix_ = StringCache().Acquire();
    if (emptyPrefix_ != nullptr) emptyPrefix_->Assign("");
    emptyUri_ = StringCache().Acquire();
    if (emptyUri_ != nullptr) emptyUri_->Assign("");
}

CXMLNamespaceScope::~CXMLNamespaceScope() {
    DropMappings(mappingCount_);
    while (defaults_ != nullptr) PopDefault();
    Recycle(emptyPrefix_);
    Recycle(emptyUri_);
}

void CXMLNamespaceScope::Recycle(TRefStr* text) {
    if (text != nullptr) StringCache().Recycle(text);
}

bool CXMLNamespaceScope::AddMapping(const char* prefix, const char* uri) {
    if (mappingCount_ >= kMaxMappings) return false;
    TRefStr* prefixText = StringCache().Acquire();
    TRefStr* uriText = StringCache().Acquire();
    auto* mapping = prefixText != nullptr && uriText != nullptr ? new Mapping : nullptr;
    auto* cell = mapping != nullptr ? new Cell : nullptr;
    // A null cell stands for a failure of any step above, so whatever was obtained is given back
    // and the stack stays as it was.
    if (cell == nullptr) {
        delete mapping;
        Recycle(prefixText);
        Recycle(uriText);
        return false;
    }
    prefixText->Assign(prefix);
    uriText->Assign(uri);
    mapping->prefix = prefixText;
    mapping->uri = uriText;
    cell->value = mapping;
    cell->next = mappings_;
    mappings_ = cell;
    ++mappingCount_;
    return true;
}

// Searching from the head finds the newest prefix declared for the URI. The comparison is exact,
// letter case included.
const CXMLNamespaceScope::Mapping* CXMLNamespaceScope::FindMapping(const char* uri) const {
    for (const Cell* cell = mappings_; cell != nullptr; cell = cell->next)
        if (std::strcmp(cell->value->uri->Text(), uri) == 0) return cell->value;
    return nullptr;
}

bool CXMLNamespaceScope::PushDefault(const char* uri) {
    Mapping* target = nullptr;
    // A null URI counts as empty. The null entry pushed for it hides outer defaults: with prefix
    // "p" in effect, CurrentDefaultPrefix gives "" after PushDefault("") and "p" again after
    // PopDefault.
    if (uri != nullptr && uri[0] != '\0') {
        target = const_cast<Mapping*>(FindMapping(uri));
        if (target == nullptr) return false;
    }
    auto* cell = new Cell;
    if (cell == nullptr) return false;
    cell->value = target;
    cell->next = defaults_;
    defaults_ = cell;
    return true;
}

const char* CXMLNamespaceScope::CurrentDefaultPrefix() const {
    if (defaults_ == nullptr || defaults_->value == nullptr) return "";
    return defaults_->value->prefix->Text();
}

// With five mappings in scope, a count of 2 leaves the oldest three; a count beyond the stack just
// empties it. Default cells that borrow a dropped mapping must be popped before
// CurrentDefaultPrefix is asked again.
void CXMLNamespaceScope::DropMappings(std::uint32_t count) {
    for (; count > 0 && mappings_ != nullptr; --count) {
        Cell* cell = mappings_;
        mappings_ = cell->next;
        Recycle(cell->value->prefix);
        Recycle(cell->value->uri);
        delete cell->value;
        delete cell;
        --mappingCount_;
    }
}

void CXMLNamespaceScope::PopDefault() {
    Cell* cell = defaults_;
    if (cell == nullptr) return;
    defaults_ = cell->next;
    delete cell;
}

}  // namespace tarvox
