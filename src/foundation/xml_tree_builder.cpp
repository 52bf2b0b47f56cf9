/*
 * Turns parser events into a tree under the document's root. The stack of open elements is
 * frames_: StartElement pushes, EndElement pops, and new nodes are appended to the top one.
 * Characters only collects bytes in pendingText_; the next markup event calls FlushText, which
 * makes them a node before anything else is appended, keeping document order. Names go through
 * NameId to share one stored copy, while attribute values and texts are stored each time.
 * Namespace declarations enter scope_ as attributes are built and leave when their element ends.
 */
#include "foundation/xml_tree_builder.h"

#include <algorithm>
#include <cstring>
#include <libxml/tree.h>
#include <new>
#include <utility>

#include "foundation/allocation.h"
#include "foundation/xml_document.h"

namespace tarvox {

namespace {

bool IsXMLSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool AllSpace(const char* text, std::uint32_t length) {
    for (std::uint32_t i = 0; i < length; ++i)
        if (!IsXMLSpace(text[i])) return false;
    return true;
}

// GrowNameSlots and NameId must hash alike, or a name moved to a larger table would not be found
// where its lookup starts.
std::uint32_t HashBytes(const char* text) {
    std::uint32_t h = 2166136261u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) h = (h ^ *p) * 16777619u;
    return h;
}

// The prefix of a qualified name as the parser's namespace support splits it: the part before
// the first colon, when both sides of it are non-empty.
bool SplitName(const char* name, std::uint32_t& prefixLength, const char*& local) {
    int length = 0;
    // The result points into name, so nothing is freed: xlink:href gives length 5 and href. On
    // false both outputs keep their old values.
    const xmlChar* rest = xmlSplitQName3(reinterpret_cast<const xmlChar*>(name), &length);
    if (rest == nullptr) return false;
    prefixLength = static_cast<std::uint32_t>(length);
    local = reinterpret_cast<const char*>(rest);
    return true;
}

}  // namespace

CXMLTreeBuilder::CXMLTreeBuilder(CXML& document)
    : document_(document), strings_(document.Strings()), pendingText_(4096) {}

CXMLTreeBuilder::~CXMLTreeBuilder() { MemFree(nameSlots_); }

// Slots hold no hash, so each name is read back from the string table and hashed again for the new
// mask. The old table is released only once the new one is complete, so a failed allocation leaves
// it usable.
bool CXMLTreeBuilder::GrowNameSlots() {
    const std::uint32_t count = nameSlotCount_ == 0 ? 256 : nameSlotCount_ * 2;
    if (count > (1u << 28)) return false;
    auto* slots = static_cast<std::uint32_t*>(MemAllocate(sizeof(std::uint32_t) * count));
    if (slots == nullptr) return false;
    std::memset(slots, 0, sizeof(std::uint32_t) * count);
    for (std::uint32_t i = 0; i < nameSlotCount_; ++i) {
        if (nameSlots_[i] == 0) continue;
        std::uint32_t s = HashBytes(strings_.Read(static_cast<XMLStringId>(nameSlots_[i] - 1))) & (count - 1);
        while (slots[s] != 0) s = (s + 1) & (count - 1);
        slots[s] = nameSlots_[i];
    }
    MemFree(nameSlots_);
    nameSlots_ = slots;
    nameSlotCount_ = count;
    return true;
}

XMLStringId CXMLTreeBuilder::NameId(const char* name) {
    if (name == nullptr || name[0] == '\0') return kXMLEmptyText;
    // Growing at half full, at 128 names in 256 slots, leaves free slots for the probe below to
    // stop at. If the table cannot grow, the name is still stored, just not shared.
    if (nameCount_ * 2 >= nameSlotCount_ && !GrowNameSlots()) return strings_.Store(name);
    std::uint32_t s = HashBytes(name) & (nameSlotCount_ - 1);
    for (; nameSlots_[s] != 0; s = (s + 1) & (nameSlotCount_ - 1)) {
        const auto id = static_cast<XMLStringId>(nameSlots_[s] - 1);
        if (std::strcmp(strings_.Read(id), name) == 0) return id;
    }
    const XMLStringId id = strings_.Store(name);
    if (id < 0) return id;
    nameSlots_[s] = static_cast<std::uint32_t>(id) + 1;
    ++nameCount_;
    return id;
}

CXMLLeafData* CXMLTreeBuilder::NewLeaf(std::int32_t type, CXMLData* parent) {
    void* memory = document_.Arena().Allocate(sizeof(CXMLLeafData));
    return memory != nullptr ? new (memory) CXMLLeafData(type, parent) : nullptr;
}

void CXMLTreeBuilder::AppendToCurrent(CXMLNode* node) {
    Frame& frame = frames_[depth_ - 1];
    frame.node->AppendChild(node, frame.lastChild);
    frame.lastChild = node;
    frame.lastWasCData = node->GetType() == kXMLCDataNode;
}

void CXMLTreeBuilder::BuildAttributes(CXMLData* element, const char* const* attributes) {
    if (attributes == nullptr) return;
    CXMLNode* last = nullptr;
    for (; attributes[0] != nullptr; attributes += 2) {
        const char* name = attributes[0];
        const char* value = attributes[1] != nullptr ? attributes[1] : "";
        CXMLLeafData* attribute = NewLeaf(kXMLAttributeNode, element);
        if (attribute == nullptr) continue;
        attribute->SetName(NameId(name));
        attribute->SetValue(strings_.Store(value));
        element->AppendAttribute(attribute, last);
        last = attribute;
        std::uint32_t prefixLength = 0;
        const char* local = nullptr;
        if (XMLNamesEqual(name, "xmlns")) {
            if (!element->defaultNamespacePushed && scope_.PushDefault(value)) element->defaultNamespacePushed = true;
        } else if (SplitName(name, prefixLength, local) && prefixLength == 5 && std::strncmp(name, "xmlns", 5) == 0) {
            // Here local is the prefix being declared: xmlns:a="u" maps a to u.
            scope_.AddMapping(local, value);
        }
    }
}

// Must run after BuildAttributes, which gathers the declarations. With a as the default prefix,
// item becomes a:item; a name that brings its own prefix, or has no default to take, reuses the
// plain name's id.
void CXMLTreeBuilder::SetQualifiedName(CXMLData* element, const char* name) {
    // A default-namespace declaration written before the prefix declaration for its URI gets a
    // second chance now that all of the element's declarations are in.
    if (!element->defaultNamespacePushed) {
        IXMLData* declaration = element->FindAttribute("xmlns", nullptr);
        if (declaration != nullptr && scope_.PushDefault(declaration->GetValue()))
            element->defaultNamespacePushed = true;
    }
    std::uint32_t prefixLength = 0;
    const char* local = nullptr;
    const char* prefix = SplitName(name, prefixLength, local) ? nullptr : scope_.CurrentDefaultPrefix();
    if (prefix == nullptr || prefix[0] == '\0') {
        element->SetQualifiedName(element->NameId());
        return;
    }
    CStringBufferA& scratch = document_.Scratch();
    scratch.Format("%s:%s", prefix, name);
    element->SetQualifiedName(NameId(scratch.Text()));
}

bool CXMLTreeBuilder::StartElement(const char* name, const char* const* attributes, std::uint32_t line) {
    if (skipDepth_ > 0) {
        ++skipDepth_;
        return true;
    }
    if (rootComplete_) return true;
    FlushText();
    // With 256 elements open the next is refused, as frames_ has no slot for it.
    if (depth_ >= kMaxDepth) return false;
    CXMLData* parent = depth_ > 0 ? frames_[depth_ - 1].node : nullptr;
    CXMLData* element = &document_.Root();
    if (parent != nullptr) {
        void* memory = document_.Arena().Allocate(sizeof(CXMLData));
        if (memory == nullptr) {
            // Counts the dropped element itself; nested starts and ends then only move this count,
            // and building resumes after the matching end tag.
            skipDepth_ = 1;
            return true;
        }
        element = new (memory) CXMLData(&document_, parent);
        AppendToCurrent(element);
    }
    element->SetType(kXMLElementNode);
    // Taken before the attributes add mappings, so that the end of the element drops only those it
    // declared itself.
    element->namespaceMark = static_cast<std::int32_t>(scope_.MappingCount());
    element->SetName(NameId(name));
    element->SetLine(line);
    BuildAttributes(element, attributes);
    SetQualifiedName(element, name);
    frames_[depth_++] = Frame{element, nullptr, false};
    return true;
}

void CXMLTreeBuilder::EndNamespaceScope(CXMLData* element) {
    if (element->namespaceMark < 0) return;
    const auto mark = static_cast<std::uint32_t>(element->namespaceMark);
    if (scope_.MappingCount() > mark) scope_.DropMappings(scope_.MappingCount() - mark);
    if (element->defaultNamespacePushed) scope_.PopDefault();
    element->namespaceMark = -1;
}

void CXMLTreeBuilder::EndElement() {
    if (skipDepth_ > 0) {
        --skipDepth_;
        return;
    }
    if (depth_ == 0) return;
    // Flushed before the pop, while the frame of the element that owns the text is still on top.
    FlushText();
    CXMLData* element = frames_[--depth_].node;
    // The element takes over the text child's id, so both share one stored text; a text whose
    // storing failed is left out.
    if (element->ValueId() == kXMLEmptyText) {
        auto* text = static_cast<CXMLNode*>(element->FindChild("#text", nullptr));
        if (text != nullptr && text->GetType() == kXMLTextNode && text->ValueId() >= 0)
            element->SetValue(text->ValueId());
    }
    EndNamespaceScope(element);
    if (depth_ == 0) rootComplete_ = true;
}

void CXMLTreeBuilder::Characters(const char* text, std::uint32_t length) {
    if (skipDepth_ > 0 || depth_ == 0 || length == 0) return;
    // Cleared even for white space that never becomes a node, so two CDATA sections with a blank
    // between them stay two nodes.
    frames_[depth_ - 1].lastWasCData = false;
    const std::uint32_t old = pendingText_.Size();
    const std::uint64_t size = std::uint64_t{old} + length;
    // Text longer than the parser lets through cannot arrive; the check keeps the sizes in range.
    if (size >= 0x7FFFFFFFu) return;
    if (size > pendingText_.Capacity()) {
        // The parser hands long texts over a few hundred bytes at a time: grow geometrically.
        const std::uint64_t doubled = std::uint64_t{pendingText_.Capacity()} * 2;
        ByteBuffer grown(pendingText_.Granule());
        // With 4000 bytes pending, a capacity of 4096 and 300 arriving, size is 4300 and 8192 is
        // requested; size wins when one piece exceeds the doubling.
        if (!grown.Reserve(static_cast<std::uint32_t>(std::max(size, std::min<std::uint64_t>(doubled, 0x7FFFFFFFu)))))
            return;
        if (old != 0) std::memcpy(grown.Data(), pendingText_.Data(), old);
        grown.Resize(old);
        pendingText_ = std::move(grown);
    }
    pendingText_.Resize(static_cast<std::uint32_t>(size));
    std::memcpy(pendingText_.Data() + old, text, length);
}

void CXMLTreeBuilder::FlushText() {
    const std::uint32_t length = pendingText_.Size();
    if (length == 0) return;
    // Reset first so that each return below leaves nothing pending. The bytes are still read
    // afterwards, so nothing may be added to the buffer until Store has copied them.
    pendingText_.Resize(0);
    const char* text = reinterpret_cast<const char*>(pendingText_.Data());
    if (depth_ == 0 || AllSpace(text, length)) return;
    CXMLLeafData* node = NewLeaf(kXMLTextNode, frames_[depth_ - 1].node);
    if (node == nullptr) return;
    node->SetName(NameId("#text"));
    node->SetValue(strings_.Store(text, length));
    AppendToCurrent(node);
}

// Records only that a section stands here: its text is not passed in, so the node is given a name
// and no value.
void CXMLTreeBuilder::CData() {
    if (skipDepth_ > 0 || depth_ == 0) return;
    FlushText();
    // The parser hands a long section over in pieces; they are one node.
    if (frames_[depth_ - 1].lastWasCData) return;
    CXMLLeafData* node = NewLeaf(kXMLCDataNode, frames_[depth_ - 1].node);
    if (node == nullptr) return;
    node->SetName(NameId("#cdata-section"));
    AppendToCurrent(node);
}

// Ends the current run of text, so non-blank text on both sides of a comment becomes two nodes;
// comments outside the document element are ignored.
void CXMLTreeBuilder::Comment() {
    if (skipDepth_ > 0 || depth_ == 0) return;
    FlushText();
    CXMLLeafData* node = NewLeaf(kXMLCommentNode, frames_[depth_ - 1].node);
    if (node == nullptr) return;
    node->SetName(NameId("#comment"));
    AppendToCurrent(node);
}

void CXMLTreeBuilder::ProcessingInstruction(const char* target) {
    if (skipDepth_ > 0 || depth_ == 0) return;
    FlushText();
    CXMLLeafData* node = NewLeaf(kXMLProcessingInstructionNode, frames_[depth_ - 1].node);
    if (node == nullptr) return;
    // Going through NameId lets repeated targets share one stored text.
    node->SetName(NameId(target));
    AppendToCurrent(node);
}

}  // namespace tarvox
