#include "foundation/xml_parse.h"

#include <cstring>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>
#include <memory>
#include <mutex>

#include "foundation/xml_chunk_reader.h"
#include "foundation/xml_start_tag_guard.h"
#include "foundation/xml_tree_builder.h"

namespace tarvox {

namespace {

struct ParseState {
    xmlParserCtxtPtr parser = nullptr;
    CXMLTreeBuilder* builder = nullptr;
    XMLParseReport* report = nullptr;
    bool failed = false;
};

ParseState* StateOf(void* context) { return static_cast<ParseState*>(context); }

const char* Text(const xmlChar* text) { return reinterpret_cast<const char*>(text); }

// The first error is the one worth reporting; later ones are mostly its consequences.
void Record(ParseState& state, std::uint32_t code, std::uint32_t line, std::uint32_t column, const char* message) {
    if (state.failed) return;
    state.failed = true;
    XMLParseReport& report = *state.report;
    report.code = code;
    report.line = line;
    report.column = column;
    report.hasReason = message != nullptr;
    report.reason.Assign(message != nullptr ? message : "");
    std::uint32_t length = report.reason.Length();
    while (length > 0 && (report.reason.Text()[length - 1] == '\n' || report.reason.Text()[length - 1] == '\r'))
        --length;
    if (length < report.reason.Length()) report.reason.SetLength(length);
}

// The parser's own line count: a plain int, so unlike the line libxml2 keeps in its tree nodes it
// does not stop at 65535.
std::uint32_t CurrentLine(const ParseState& state) {
    if (state.parser == nullptr) return 0;
    const xmlParserInputPtr input = state.parser->input;
    return input != nullptr && input->line > 0 ? static_cast<std::uint32_t>(input->line) : 0;
}

// Fails the document from inside an event: the parser stops at once.
void Refuse(ParseState& state, std::uint32_t code, const char* message) {
    const xmlParserInputPtr input = state.parser->input;
    const std::uint32_t line = CurrentLine(state);
    const std::uint32_t column = input != nullptr && input->col > 0 ? static_cast<std::uint32_t>(input->col) : 0;
    Record(state, code, line, column, message);
    xmlStopParser(state.parser);
}

void RecordError(ParseState& state, const xmlError& error) {
    Record(state, static_cast<std::uint32_t>(error.code), error.line > 0 ? static_cast<std::uint32_t>(error.line) : 0,
           error.int2 > 0 ? static_cast<std::uint32_t>(error.int2) : 0, error.message);
}

// The parser fills its last-error record (code, line, column, message) before it calls here.
void OnError(void* context, const char*, ...) {
    ParseState& state = *StateOf(context);
    if (state.parser != nullptr && state.parser->lastError.level >= XML_ERR_ERROR)
        RecordError(state, state.parser->lastError);
}

void OnStartElement(void* context, const xmlChar* name, const xmlChar** attributes) {
    ParseState& state = *StateOf(context);
    if (state.failed) return;
    if (!state.builder->StartElement(Text(name), reinterpret_cast<const char* const*>(attributes),
                                     CurrentLine(state))) {
        Refuse(state, XML_ERR_INTERNAL_ERROR, "Excessive depth in document");
    }
}

void OnEndElement(void* context, const xmlChar*) {
    ParseState& state = *StateOf(context);
    if (!state.failed) state.builder->EndElement();
}

void OnCharacters(void* context, const xmlChar* text, int length) {
    ParseState& state = *StateOf(context);
    if (!state.failed && length > 0) state.builder->Characters(Text(text), static_cast<std::uint32_t>(length));
}

void OnCData(void* context, const xmlChar*, int) {
    ParseState& state = *StateOf(context);
    if (!state.failed) state.builder->CData();
}

void OnComment(void* context, const xmlChar*) {
    ParseState& state = *StateOf(context);
    if (!state.failed) state.builder->Comment();
}

void OnProcessingInstruction(void* context, const xmlChar* target, const xmlChar*) {
    ParseState& state = *StateOf(context);
    if (!state.failed) state.builder->ProcessingInstruction(Text(target));
}

// The parser only gets here for an entity it knows nothing of in a document whose DTD it has
// not read; expanding it is not on offer.
void OnReference(void* context, const xmlChar* name) {
    ParseState& state = *StateOf(context);
    CStringBufferA message;
    message.Format("Entity '%s' not defined", Text(name));
    Refuse(state, XML_ERR_UNDECLARED_ENTITY, message.Text());
}

// Nothing may be fetched on behalf of a document, whatever the parser's settings.
xmlParserInputPtr RefuseExternalEntity(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }

void InstallGuards() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(RefuseExternalEntity);
    });
}

xmlSAXHandler MakeHandler() {
    xmlSAXHandler handler;
    std::memset(&handler, 0, sizeof handler);
    // The first handler layout: its element events carry the attributes as written, namespace
    // declarations among them in document order (the namespace-aware events keep them apart).
    handler.initialized = 1;
    handler.startElement = OnStartElement;
    handler.endElement = OnEndElement;
    handler.characters = OnCharacters;
    handler.ignorableWhitespace = OnCharacters;
    handler.cdataBlock = OnCData;
    handler.comment = OnComment;
    handler.processingInstruction = OnProcessingInstruction;
    handler.reference = OnReference;
    handler.error = OnError;
    handler.fatalError = OnError;
    // No getEntity, entityDecl or subset handlers: declared entities are never stored, so a
    // reference to one is an undefined entity and nothing is ever expanded or loaded.
    return handler;
}

struct ParserDeleter {
    void operator()(xmlParserCtxtPtr parser) const {
        if (parser == nullptr) return;
        if (parser->myDoc != nullptr) xmlFreeDoc(parser->myDoc);
        parser->myDoc = nullptr;
        xmlFreeParserCtxt(parser);
    }
};

// Says why the guard refused a start tag among the bytes it was given.
void RecordRefusal(ParseState& state, const CXMLStartTagGuard& guard) {
    CStringBufferA message;
    std::uint32_t code = XML_ERR_INTERNAL_ERROR;
    switch (guard.Refused()) {
        case CXMLStartTagGuard::Refusal::Encoding:
            code = XML_ERR_UNSUPPORTED_ENCODING;
            message.Format("Unsupported encoding %s", guard.RefusedEncoding());
            break;
        case CXMLStartTagGuard::Refusal::Declaration:
            code = XML_ERR_XMLDECL_NOT_FINISHED;
            message.Format("XML declaration longer than %u characters", CXMLStartTagGuard::kMaxDeclaration);
            break;
        default:
            message.Format("More than %u attributes in one start tag", CXMLStartTagGuard::kMaxAttributes);
            break;
    }
    Record(state, code, guard.Line(), guard.Column(), message.Text());
}

}  // namespace

bool ParseXMLStream(IStream* stream, CXMLTreeBuilder& builder, XMLParseReport& report) {
    InstallGuards();
    report.code = 0;
    report.line = 0;
    report.column = 0;
    report.hasReason = false;
    report.reason.Clear(false);
    ParseState state;
    state.builder = &builder;
    state.report = &report;
    CXMLChunkReader chunks(stream);
    if (!chunks.Ready()) {
        Record(state, XML_ERR_NO_MEMORY, 0, 0, "Out of memory");
        return false;
    }
    xmlSAXHandler handler = MakeHandler();

    const CXMLChunkReader::Chunk head = chunks.Next();
    if (head.refused) {
        RecordRefusal(state, chunks.Guard());
        return false;
    }
    const std::uint32_t first = head.count;
    // The first bytes tell the parser the encoding (a byte order mark or the declaration).
    std::unique_ptr<xmlParserCtxt, ParserDeleter> parser(
        xmlCreatePushParserCtxt(&handler, &state, head.bytes, static_cast<int>(first), nullptr));
    chunks.Done();
    if (!parser) {
        Record(state, XML_ERR_NO_MEMORY, 0, 0, "Cannot create the parser");
        return false;
    }
    state.parser = parser.get();
    xmlCtxtUseOptions(parser.get(), XML_PARSE_NONET);
    // No entity declaration is ever kept, so the only entities there are to replace are the five
    // predefined ones. Without this the parser hands attribute values over with each '&' written
    // as a character reference again.
    parser->replaceEntities = 1;

    // A document longer than a chunk is read ahead while it parses; a short one never waits
    // for another lane.
    if (first == CXMLChunkReader::kChunkBytes) chunks.ReadAhead();
    while (first > 0 && !state.failed) {
        const CXMLChunkReader::Chunk chunk = chunks.Next();
        if (chunk.count == 0) break;
        if (chunk.refused) {
            RecordRefusal(state, chunks.Guard());
            break;
        }
        xmlParseChunk(parser.get(), chunk.bytes, static_cast<int>(chunk.count), 0);
        chunks.Done();
    }
    if (!state.failed) {
        xmlParseChunk(parser.get(), nullptr, 0, 1);
        // Fed in pieces, the parser calls a document that stops inside an element "extra content
        // at the end"; say what is really wrong, as it does when given the whole text at once.
        if (state.failed && report.code == XML_ERR_DOCUMENT_END && builder.Depth() > 0 && !builder.RootComplete()) {
            report.code = XML_ERR_TAG_NOT_FINISHED;
            report.hasReason = true;
            report.reason.Format("Premature end of data: %u element%s not closed", builder.Depth(),
                                 builder.Depth() == 1 ? " is" : "s are");
        }
    }

    const bool wellFormed = parser->wellFormed != 0;
    if (!state.failed && !wellFormed) {
        // Reports may have gone to a handler installed for the whole thread instead.
        if (parser->lastError.code != 0) {
            RecordError(state, parser->lastError);
        } else {
            Record(state, static_cast<std::uint32_t>(parser->errNo), 0, 0, "The document is not well-formed");
        }
    }
    if (!state.failed && !builder.RootComplete()) {
        Record(state, XML_ERR_DOCUMENT_EMPTY, 0, 0, "Document is empty");
    }
    return !state.failed;
}

}  // namespace tarvox
