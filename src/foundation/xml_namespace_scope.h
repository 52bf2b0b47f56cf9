// The namespace declarations in effect while one document's tree is built: the prefix mappings
// (xmlns:PREFIX attributes) and the default namespaces (xmlns attributes), newest first. Its
// texts come from the string cache; pairs and stack cells from small-object pools.
#pragma once

#include <cstdint>

#include "foundation/object_pool.h"
#include "foundation/string_cache.h"

namespace tarvox {

class CXMLNamespaceScope {
  public:
    // A hostile document could declare prefixes by the hundred thousand; beyond this many in
    // scope, further declarations are ignored, which keeps the scope's work linear.
    static constexpr std::uint32_t kMaxMappings = 1024;

    CXMLNamespaceScope();
    // Every mapping still in scope and the two empty texts go back to the string cache.
    ~CXMLNamespaceScope();
    CXMLNamespaceScope(const CXMLNamespaceScope&) = delete;
    CXMLNamespaceScope& operator=(const CXMLNamespaceScope&) = delete;

    // Declares `prefix` for `uri`; false when it cannot be stored.
    bool AddMapping(const char* prefix, const char* uri);
    // Puts a default namespace into effect: an empty URI (no default namespace) always succeeds,
    // any other only when a prefix is declared for it.
    bool PushDefault(const char* uri);
    // The prefix the newest default namespace stands for; empty when there is none.
    const char* CurrentDefaultPrefix() const;

    std::uint32_t MappingCount() const { return mappingCount_; }
    // Drops the newest `count` mappings.
    void DropMappings(std::uint32_t count);
    // Drops the newest default-namespace entry.
    void PopDefault();

  private:
    struct Mapping : TAutoPoolClass<Mapping, 32> {
        TRefStr* prefix;
        TRefStr* uri;
    };
    // A stack cell: a mapping, or (in the default stack) null for the no-default-namespace marker.
    struct Cell : TAutoPoolClass<Cell, 256> {
        Cell* next;
        Mapping* value;
    };

    const Mapping* FindMapping(const char* uri) const;
    static void Recycle(TRefStr* text);

    TRefStr* emptyPrefix_ = nullptr;
    TRefStr* emptyUri_ = nullptr;
    Cell* mappings_ = nullptr;
    Cell* defaults_ = nullptr;
    std::uint32_t mappingCount_ = 0;
};

}  // namespace tarvox
