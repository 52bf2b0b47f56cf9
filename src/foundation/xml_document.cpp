/*
 * Loads a document by clearing the old tree, running the parser with a tree builder on this
 * object, and turning the parser's report into an error text and a load result. LoadFile only
 * opens the file and goes through LoadStream. A failed parse leaves an empty root, not a partial
 * tree.
 */
#include "foundation/xml_document.h"

#include <new>

#include "foundation/file_stream.h"
#include "foundation/small_string.h"
#include "foundation/xml_parse.h"
#include "foundation/xml_tree_builder.h"

namespace tarvox {

IXML* CreateXMLDocument() { return CXML::Create(); }

CXML* CXML::Create() { return new (std::nothrow) CXML(); }

std::int32_t CXML::AddRef() { return ++refCount_; }

// Nodes pass their references on to the document, so a node's Release can also be what brings this
// to zero.
std::int32_t CXML::Release() {
    const std::int32_t count = --refCount_;
    if (count == 0) delete this;
    return count;
}

void CXML::Clear() {
    // The root's lists point into the arena, so they are forgotten before its blocks are freed.
    // The root keeps its own name and type here; LoadStream resets those with Detach(true).
    root_.Detach(false);
    arena_.Release();
}

bool CXML::LoadFile(const char* path) {
    CStringW widePath;
    widePath.AssignFromUtf8(path);
    CFileStream* stream = CFileStream::Create();
    if (stream == nullptr) return false;
    // Stays in force if Open fails; otherwise LoadStream replaces it.
    loadResult_ = ReadResult::Failure("cannot open the file");
    const bool loaded = stream->Open(widePath.Text()) && LoadStream(stream);
    stream->Release();
    return loaded;
}

bool CXML::LoadStream(IStream* stream) {
    Clear();
    root_.Detach(true);
    loadResult_ = ReadResult::Failure("no stream to load");
    if (stream == nullptr) return false;
    stream->AddRef();
    StatStg statistics{};
    const HRESULT statResult = stream->Stat(&statistics, STATFLAG_NONAME);
    const std::uint32_t expected = Succeeded(statResult) ? static_cast<std::uint32_t>(statistics.size) : 0;
    // The texts of a document are a part of its bytes: one allocation up front normally holds them.
    if (expected != 0) strings_.ReserveText(expected);

    XMLParseReport report;
    bool built = false;
    {
        CXMLTreeBuilder builder(*this);
        built = ParseXMLStream(stream, builder, report);
    }
    stream->Release();

    if (report.hasReason) {
        error_.Format("XML parse error %.8X at line %u, position %u: %s", report.code, report.line, report.column,
                      report.reason.Text());
    } else {
        error_.Format("XML parse error %.8X at line %u, position %u", report.code, report.line, report.column);
    }
    loadResult_ = ReadResult::Success();
    if (!built) {
        CStringBufferA what;
        what.Format("XML parse error %.8X at position %u%s%s", report.code, report.column, report.hasReason ? ": " : "",
                    report.hasReason ? report.reason.Text() : "");
        loadResult_ = ReadResult::AtLine(report.line, what.Text());
        Clear();
        root_.Detach(true);
    }
    return built;
}

}  // namespace tarvox
