// A document: its tree (the root is part of the document, the nodes below live in its arena),
// the string table with every text of the tree, and the report of the last parse.
#pragma once

#include <cstdint>

#include "foundation/string_buffer.h"
#include "foundation/xml.h"
#include "foundation/xml_node.h"
#include "foundation/xml_node_arena.h"
#include "foundation/xml_string_table.h"

namespace tarvox {

class CXML final : public IXML {
  public:
    // A new document with one reference; null when no memory can be had.
    static CXML* Create();

    std::int32_t AddRef() override;
    std::int32_t Release() override;
    bool LoadFile(const char* path) override;
    bool LoadStream(IStream* stream) override;
    void Clear() override;
    IXMLData* GetRoot() override { return &root_; }
    const char* GetLastError() override { return error_.Text(); }
    ReadResult GetLastLoadResult() override { return loadResult_; }

    CXMLData& Root() { return root_; }
    CXMLStringTable& Strings() { return strings_; }
    CStringBufferA& Scratch() { return scratch_; }
    CXMLNodeArena& Arena() { return arena_; }
    std::int32_t RefCount() const { return refCount_; }

  private:
    CXML() : root_(this, nullptr) {}
    ~CXML() = default;
    CXML(const CXML&) = delete;
    CXML& operator=(const CXML&) = delete;

    std::int32_t refCount_ = 1;
    CXMLData root_;
    CStringBufferA error_;
    ReadResult loadResult_;
    CXMLStringTable strings_;
    CStringBufferA scratch_;
    CXMLNodeArena arena_;
};

}  // namespace tarvox
