// tarvox-cli rigs: the title load, then the rig catalog in index order as JSON.
#include "cli/command.h"
#include "cli/json_output.h"
#include "cli/title_load.h"

namespace tarvox::cli {

namespace {

// Keys stay in the order the catalog format lists them.
using Json = OrderedJson;

// Bones are listed in their stored order and "parent" is printed as stored. Translation and
// rotation are four floats each, so the translation's fourth component is shown too.
Json SkeletonJson(const RigSkeleton& skeleton) {
    Json bones = Json::array();
    for (const RigBone& bone : skeleton.bones)
        bones.push_back({{"name", bone.name.Text()},
                         {"parent", bone.parent},
                         {"translation", ShortestFloats(bone.translation, 4)},
                         {"rotation", ShortestFloats(bone.rotation, 4)}});
    return {{"id", skeleton.id}, {"bones", std::move(bones)}};
}

// The name comes in separately because it is the rig's key in the catalog. Skeletons carry only an
// id here; the names are a list of their own, each with the id it stands for.
Json RigJson(const char* name, const Rig& rig) {
    Json skeletons = Json::array();
    for (const RigSkeleton& skeleton : rig.skeletons) skeletons.push_back(SkeletonJson(skeleton));
    Json names = Json::array();
    for (const SkeletonName& entry : rig.skeletonNames)
        names.push_back({{"name", entry.name.Text()}, {"id", entry.id}});
    return {{"name", name}, {"skeletons", std::move(skeletons)}, {"skeletonNames", std::move(names)}};
}

// The whole title is loaded although only data.rigs is read; the actor list is filled for
// LoadTitle's sake alone.
int RunRigs(const Arguments& args) {
    if (!args.positional.empty()) return UsageError("rigs takes no arguments");
    GameData& data = KeptUntilExit<GameData>();
    SortedActorList actors;
    if (const int code = LoadTitle(args, data, actors); code != kExitOk) return code;
    Json rigs = Json::array();
    // KeyAt and ValueAt must be given the same index, as that is what ties a name to its rig.
    for (std::uint32_t i = 0; i < data.rigs.Count(); ++i)
        rigs.push_back(RigJson(data.rigs.KeyAt(i).Text(), data.rigs.ValueAt(i)));
    return PrintJson(rigs, "the rig catalog");
}

}  // namespace

TARVOX_COMMAND("rigs", "rigs --assets DIR                load the title and print its rig catalog as JSON",
               {"assets", "title", "data-dir"}, RunRigs);

}  // namespace tarvox::cli
