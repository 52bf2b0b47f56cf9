// tarvox-cli actor: one actor runtime descriptor of the packs, parsed, as JSON.
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "cli/assets_option.h"
#include "cli/command.h"
#include "cli/json_output.h"
#include "descriptors/descriptors.h"
#include "foundation/foundation.h"
#include "gamedata/gamedata.h"

namespace tarvox::cli {

namespace {

using Json = OrderedJson;

// Walks two levels of linked lists, the groups and the aliases in each, and keeps their order. The
// groups form an array and not an object keyed by aliasName, so two groups of one name would both
// appear. An empty list gives [].
Json TextureAliasesJson(const AliasList<TextureAlias>& list) {
    Json groups = Json::array();
    for (const AliasGroup<TextureAlias>* group = list.first; group != nullptr; group = group->next) {
        Json entries = Json::array();
        for (const TextureAlias* alias = group->first; alias != nullptr; alias = alias->next) {
            entries.push_back(Json{{"semanticHash", alias->semanticHash},
                                   {"textureName", alias->textureName.Text()},
                                   {"materialIndex", alias->materialIndex},
                                   {"isDefault", alias->isDefault}});
        }
        groups.push_back(Json{{"aliasName", group->aliasName.Text()}, {"entries", std::move(entries)}});
    }
    return groups;
}

Json TintAliasesJson(const AliasList<TintAlias>& list) {
    Json groups = Json::array();
    for (const AliasGroup<TintAlias>* group = list.first; group != nullptr; group = group->next) {
        Json entries = Json::array();
        for (const TintAlias* alias = group->first; alias != nullptr; alias = alias->next) {
            entries.push_back(Json{{"semanticHash", alias->semanticHash},
                                   {"red", ShortestFloat(alias->red)},
                                   {"green", ShortestFloat(alias->green)},
                                   {"blue", ShortestFloat(alias->blue)},
                                   {"alpha", ShortestFloat(alias->alpha)},
                                   {"materialIndex", alias->materialIndex},
                                   {"isDefault", alias->isDefault}});
        }
        groups.push_back(Json{{"aliasName", group->aliasName.Text()}, {"entries", std::move(entries)}});
    }
    return groups;
}

// NAME is looked up straight in the pack index, so opening the packs is enough and no actor list
// is loaded. Each step needs the one before it: find the entry, read its bytes, parse them, print.
int RunActor(const Arguments& args) {
    if (args.positional.size() != 1) return UsageError("actor takes one NAME, the descriptor's entry name");
    const std::string& name = args.positional[0];
    AssetStore store;
    if (const int code = OpenTitleAssets(args, store); code != kExitOk) return code;
    ByteBuffer buffer(8192);
    const PackEntry* entry = store.FindEntry(name.c_str());
    if (entry == nullptr) return Failure(name + ": no such entry in the packs");
    // Pack, offset and length are the same fields the entries command lists for this name, which
    // lets the two be compared.
    if (!AssetStore::ReadPackEntry(entry, buffer))
        return Failure(name + ": cannot read its " + std::to_string(entry->length) + " bytes at offset " +
                       std::to_string(entry->offset) + " of pack " + std::to_string(entry->packNumber));
    ActorRuntime actor;
    // Any entry of the packs can be named, so bytes of another kind get as far as this and are
    // turned down by the parser.
    if (const ReadResult parsed = ParseActorRuntime(actor, buffer); !parsed)
        return Failure(name + ": not an actor runtime descriptor: " + parsed.Describe());
    // Each inner pair starts with a string, which makes the JSON library read the list as an
    // object instead of an array.
    const Json out{{"fileName", actor.fileName.Text()},
                   {"paletteName", actor.paletteName.Text()},
                   {"animationNetworkFileName", actor.animationNetworkFileName.Text()},
                   {"animSetName", actor.animSetName.Text()},
                   {"boneAttachmentName", actor.boneAttachmentName.Text()},
                   {"borrowSkeleton", actor.borrowSkeleton},
                   {"invisible", actor.invisible},
                   {"textureAliases", TextureAliasesJson(actor.textureAliases)},
                   {"tintAliases", TintAliasesJson(actor.tintAliases)}};
    return PrintJson(out, "the descriptor");
}

}  // namespace

// The list holds the options that take a value. "data-dir" has to be in it although the usage text
// leaves it out, or ParseArguments would refuse the option before FindTitleAssets could read it.
TARVOX_COMMAND("actor", "actor --assets DIR NAME           parse the actor descriptor NAME and print it as JSON",
               {"assets", "title", "data-dir"}, RunActor);

}  // namespace tarvox::cli
