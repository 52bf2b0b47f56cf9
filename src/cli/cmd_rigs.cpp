// tarvox-cli rigs: the title load, then the rig catalog in index order as JSON.
#include <cstdio>

#include <nlohmann/json.hpp>

#include "cli/command.h"
#include "cli/title_load.h"

namespace tarvox::cli {

namespace {

nlohmann::json Floats4(const float* values) { return {values[0], values[1], values[2], values[3]}; }

nlohmann::json SkeletonJson(const RigSkeleton& skeleton) {
    nlohmann::json bones = nlohmann::json::array();
    for (const RigBone& bone : skeleton.bones)
        bones.push_back({{"name", bone.name.Text()},
                         {"parent", bone.parent},
                         {"translation", Floats4(bone.translation)},
                         {"rotation", Floats4(bone.rotation)}});
    return {{"id", skeleton.id}, {"bones", std::move(bones)}};
}

nlohmann::json RigJson(const char* name, const Rig& rig) {
    nlohmann::json skeletons = nlohmann::json::array();
    for (const RigSkeleton& skeleton : rig.skeletons) skeletons.push_back(SkeletonJson(skeleton));
    nlohmann::json names = nlohmann::json::array();
    for (const SkeletonName& entry : rig.skeletonNames) names.push_back({{"name", entry.name.Text()}, {"id", entry.id}});
    return {{"name", name}, {"skeletons", std::move(skeletons)}, {"skeletonNames", std::move(names)}};
}

int RunRigs(const Arguments& args) {
    if (!args.positional.empty()) return UsageError("rigs takes no arguments");
    GameData data;
    SortedActorList actors;
    if (const int code = LoadTitle(args, data, actors); code != kExitOk) return code;
    nlohmann::json rigs = nlohmann::json::array();
    for (uint32_t i = 0; i < data.rigs.Count(); ++i) rigs.push_back(RigJson(data.rigs.KeyAt(i).Text(), data.rigs.ValueAt(i)));
    // Names come from the files as bytes; whatever is not UTF-8 is shown replaced.
    const std::string text = rigs.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    std::printf("%s\n", text.c_str());
    if (std::fflush(stdout) != 0) return Failure("cannot write the rig catalog");
    return kExitOk;
}

}  // namespace

TARVOX_COMMAND("rigs", "rigs --assets DIR                load the title and print its rig catalog as JSON",
               {"assets", "title"}, RunRigs);

}  // namespace tarvox::cli
