// The actor runtime descriptor (".adr"): which model, palette, animation network and animation
// set an actor uses, a bone attachment name, two flags and the alias tables that bind texture
// names and tint colours to material slots.
#pragma once

#include <cstdint>
#include <utility>

#include "foundation/byte_buffer.h"
#include "foundation/read_result.h"
#include "foundation/small_string.h"

namespace tarvox {

struct TextureAlias {
    std::int32_t semanticHash = 0;
    CStringA textureName;
    std::uint32_t materialIndex = 0;  // 0 .. 255
    bool isDefault = false;
    TextureAlias* next = nullptr;
};

struct TintAlias {
    std::int32_t semanticHash = 0;
    float red = 0, green = 0, blue = 0, alpha = 0;
    std::uint32_t materialIndex = 0;  // 0 .. 255
    bool isDefault = false;
    TintAlias* next = nullptr;
};

// All aliases of one alias name, in the order read.
template <class Alias>
struct AliasGroup {
    CStringA aliasName;  // groups are told apart ignoring ASCII case
    Alias* first = nullptr;
    Alias* last = nullptr;
    std::uint32_t count = 0;
    AliasGroup* next = nullptr;

    AliasGroup() = default;
    ~AliasGroup() {
        while (first != nullptr) delete std::exchange(first, first->next);
    }
    AliasGroup(const AliasGroup&) = delete;
    AliasGroup& operator=(const AliasGroup&) = delete;

    void Append(Alias* alias) {
        alias->next = nullptr;
        (last != nullptr ? last->next : first) = alias;
        last = alias;
        ++count;
    }
};

// A singly linked list of groups; owns them.
template <class Alias>
struct AliasList {
    AliasGroup<Alias>* first = nullptr;
    AliasGroup<Alias>* last = nullptr;
    std::uint32_t count = 0;

    AliasList() = default;
    ~AliasList() { Clear(); }
    AliasList(const AliasList&) = delete;
    AliasList& operator=(const AliasList&) = delete;

    void Clear() {
        while (first != nullptr) delete std::exchange(first, first->next);
        last = nullptr;
        count = 0;
    }
};

struct ActorRuntime {
    CStringA fileName;                  // "Base" fileName: the model file (a pack entry name)
    CStringA paletteName;               // "Base" paletteName: empty to use the model's own palette
    CStringA animationNetworkFileName;  // "AnimationNetwork" fileName
    CStringA animSetName;               // "AnimationNetwork" animSetName
    CStringA boneAttachmentName;        // "Usage" boneAttachmentName
    AliasList<TextureAlias> textureAliases;
    AliasList<TintAlias> tintAliases;
    bool borrowSkeleton = false;  // "Usage" borrowSkeleton
    bool invisible = false;       // "Invisible" Value

    ActorRuntime() = default;
    ActorRuntime(const ActorRuntime&) = delete;
    ActorRuntime& operator=(const ActorRuntime&) = delete;
};

// Fills the record from the descriptor's bytes. Fails, saying why (with the line of a parse
// error), when the text does not parse, its root is not "ActorRuntime", "Base" or its "fileName"
// is missing, or an alias cannot be stored; the fields set so far stay set. Fields of absent
// elements are left as they were, and aliases are appended to the groups already there.
ReadResult ParseActorRuntime(ActorRuntime& record, const ByteBuffer& buffer);

// The first group whose aliasName equals `aliasName` ignoring ASCII case; otherwise a new empty
// group with a copy of the name, appended. Null when it cannot be allocated.
AliasGroup<TextureAlias>* FindOrAddAliasGroup(AliasList<TextureAlias>& list, const char* aliasName);
AliasGroup<TintAlias>* FindOrAddAliasGroup(AliasList<TintAlias>& list, const char* aliasName);

}  // namespace tarvox
