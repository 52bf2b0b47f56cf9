/*
 * Fills an ActorRuntime record from the XML text in a buffer. ParseActorRuntime loads the
 * document, and ParseRoot then picks the known elements out of its root, handing the two alias
 * tables to readers of their own. Aliases are gathered into groups by name, in linked lists that
 * keep the order of the file. Errors travel back as a ReadResult: a wrong structure with its line,
 * a failed allocation as out of memory.
 */
#include "descriptors/actor_runtime.h"

#include <new>
#include <string>

#include "descriptors/xml_attributes.h"
#include "foundation/memory_stream.h"
#include "foundation/xml.h"

namespace tarvox {

namespace {

// Returns the group with this name, or appends a new one; null means the allocation failed and the
// list is unchanged. The search is linear, so its cost grows with the number of different names.
template <class Alias>
AliasGroup<Alias>* FindOrAddGroup(AliasList<Alias>& list, const char* aliasName) {
    for (AliasGroup<Alias>* group = list.first; group != nullptr; group = group->next)
        if (XMLNamesEqual(group->aliasName.Text(), aliasName)) return group;
    auto* group = new (std::nothrow) AliasGroup<Alias>();
    if (group == nullptr) return nullptr;
    group->aliasName.Assign(aliasName);
    (list.last != nullptr ? list.last->next : list.first) = group;
    list.last = group;
    ++list.count;
    return group;
}

// A "%u" scan modulo 256, the way material slots are numbered.
bool ReadMaterialIndex(IXMLData* alias, std::uint32_t& index) {
    std::uint32_t value = 0;
    if (!ScanUnsigned(FindAttributeValue(alias, "materialIndex"), value)) return false;
    // For example, 258 becomes 2. The caller's index is written only when the scan succeeded.
    index = value % 256;
    return true;
}

// True only if the attribute can be read and says true; a missing one counts as not default.
bool ReadDefaultFlag(IXMLData* alias, const char* name) {
    bool value = false;
    return GetBoolAttribute(alias, name, value) && value;
}

// A malformed alias is skipped; only a failed allocation fails the table.
bool ReadTextureAliases(IXMLData* element, AliasList<TextureAlias>& list) {
    // FindChild continues after the child passed to it, and null starts from the beginning, so the
    // loop visits the Alias children in turn.
    for (IXMLData* alias = element->FindChild("Alias", nullptr); alias != nullptr;
         alias = element->FindChild("Alias", alias)) {
        const char* aliasName = FindAttributeValue(alias, "aliasName");
        const char* textureName = FindAttributeValue(alias, "textureName");
        if (aliasName == nullptr || textureName == nullptr) continue;
        std::int32_t semanticHash = 0;
        std::uint32_t materialIndex = 0;
        if (!ScanSigned(FindAttributeValue(alias, "semanticHash"), semanticHash)) continue;
        if (!ReadMaterialIndex(alias, materialIndex)) continue;
        const bool isDefault = ReadDefaultFlag(alias, "defaultTextureAlias");
        // The group is looked up only after every required attribute has been read, so a skipped
        // alias never leaves an empty group behind.
        AliasGroup<TextureAlias>* group = FindOrAddGroup(list, aliasName);
        if (group == nullptr) return false;
        auto* entry = new (std::nothrow) TextureAlias();
        if (entry == nullptr) return false;
        entry->semanticHash = semanticHash;
        entry->textureName.Assign(textureName);
        entry->materialIndex = materialIndex;
        entry->isDefault = isDefault;
        // No check for duplicates is made: two aliases with the same name and material index both
        // end up in the group.
        group->Append(entry);
    }
    return true;
}

// Works like ReadTextureAliases, with four colour channels in place of the texture name.
bool ReadTintAliases(IXMLData* element, AliasList<TintAlias>& list) {
    for (IXMLData* alias = element->FindChild("Alias", nullptr); alias != nullptr;
         alias = element->FindChild("Alias", alias)) {
        const char* aliasName = FindAttributeValue(alias, "aliasName");
        if (aliasName == nullptr) continue;
        float red = 0, green = 0, blue = 0, alpha = 0;
        // All four channels must scan, alpha included; otherwise the alias is dropped rather than
        // given a default colour. The values are stored as read, with no clamping to a range.
        if (!ScanFloat(FindAttributeValue(alias, "red"), red) ||
            !ScanFloat(FindAttributeValue(alias, "green"), green) ||
            !ScanFloat(FindAttributeValue(alias, "blue"), blue) ||
            !ScanFloat(FindAttributeValue(alias, "alpha"), alpha))
            continue;
        std::int32_t semanticHash = 0;
        std::uint32_t materialIndex = 0;
        if (!ScanSigned(FindAttributeValue(alias, "semanticHash"), semanticHash)) continue;
        if (!ReadMaterialIndex(alias, materialIndex)) continue;
        const bool isDefault = ReadDefaultFlag(alias, "defaultTintAlias");
        AliasGroup<TintAlias>* group = FindOrAddGroup(list, aliasName);
        if (group == nullptr) return false;
        auto* entry = new (std::nothrow) TintAlias();
        if (entry == nullptr) return false;
        entry->semanticHash = semanticHash;
        entry->red = red;
        entry->green = green;
        entry->blue = blue;
        entry->alpha = alpha;
        entry->materialIndex = materialIndex;
        entry->isDefault = isDefault;
        group->Append(entry);
    }
    return true;
}

// A text attribute that becomes empty when the element lacks it.
void ReadTextOrEmpty(IXMLData* element, const char* name, CStringA& target) {
    // Clearing the target matters when the record already holds text, which would otherwise pass
    // for this element's.
    if (!GetTextAttribute(element, name, target)) target.Assign("");
}

// Only the root's name, "Base" and its "fileName" are required. An optional element that is absent
// leaves its fields as they were, and aliases are added to the lists already there, so the record
// should come in freshly made. After a failure it may be partly filled.
ReadResult ParseRoot(ActorRuntime& record, IXMLData* root) {
    if (!XMLNamesEqual(root->GetName(), "ActorRuntime"))
        return ReadResult::AtLine(root->GetLine(),
                                  std::string("the root element is \"") + root->GetName() + "\", not \"ActorRuntime\"");
    IXMLData* base = root->FindChild("Base", nullptr);
    // A missing element is pointed at through the element that should hold it.
    if (base == nullptr) return ReadResult::AtLine(root->GetLine(), "there is no \"Base\" element");
    if (!GetTextAttribute(base, "fileName", record.fileName))
        return ReadResult::AtLine(base->GetLine(), "the \"Base\" element has no \"fileName\"");
    ReadTextOrEmpty(base, "paletteName", record.paletteName);
    // With the element present, a missing attribute empties its field; with the element absent,
    // both fields stay untouched.
    if (IXMLData* network = root->FindChild("AnimationNetwork", nullptr)) {
        ReadTextOrEmpty(network, "fileName", record.animationNetworkFileName);
        ReadTextOrEmpty(network, "animSetName", record.animSetName);
    }
    if (IXMLData* invisible = root->FindChild("Invisible", nullptr)) {
        // An unreadable value counts as visible and doesn't fail the file.
        if (!GetBoolAttribute(invisible, "Value", record.invisible)) record.invisible = false;
    }
    if (IXMLData* usage = root->FindChild("Usage", nullptr)) {
        ReadTextOrEmpty(usage, "boneAttachmentName", record.boneAttachmentName);
        if (!GetBoolAttribute(usage, "borrowSkeleton", record.borrowSkeleton)) record.borrowSkeleton = false;
    }
    if (IXMLData* textures = root->FindChild("TextureAliases", nullptr)) {
        // The readers skip bad aliases themselves, so false can only mean that memory ran out.
        if (!ReadTextureAliases(textures, record.textureAliases)) return ReadResult::OutOfMemory();
    }
    if (IXMLData* tints = root->FindChild("TintAliases", nullptr)) {
        if (!ReadTintAliases(tints, record.tintAliases)) return ReadResult::OutOfMemory();
    }
    return ReadResult::Success();
}

}  // namespace

// These two overloads give other files access to the template above, which is local to this one.
// They too return null when a new group cannot be allocated.
AliasGroup<TextureAlias>* FindOrAddAliasGroup(AliasList<TextureAlias>& list, const char* aliasName) {
    return FindOrAddGroup(list, aliasName);
}

AliasGroup<TintAlias>* FindOrAddAliasGroup(AliasList<TintAlias>& list, const char* aliasName) {
    return FindOrAddGroup(list, aliasName);
}

ReadResult ParseActorRuntime(ActorRuntime& record, const ByteBuffer& buffer) {
    // The stream is built on the caller's buffer, which therefore has to stay unchanged until the
    // load is done.
    CMemoryStream stream(buffer);
    TXMLRef<IXML> document(CreateXMLDocument());
    if (!document) return ReadResult::OutOfMemory();
    // The parser's own result is passed on, as it knows where the text went wrong. The root is
    // asked for only after a successful load, because ParseRoot uses it straight away.
    if (!document->LoadStream(&stream)) return document->GetLastLoadResult();
    return ParseRoot(record, document->GetRoot());
}

}  // namespace tarvox
