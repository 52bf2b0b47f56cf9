// tarvox-cli rigs: the title load, then the rig catalog in index order as JSON.
#include <charconv>
#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "cli/command.h"
#include "cli/title_load.h"

namespace tarvox::cli {

namespace {

// Keys stay in the order the catalog format lists them.
using Json = nlohmann::ordered_json;

// A float as the shortest decimal that reads back as it, so 0.9f prints as 0.9 rather than as
// the double it widens to.
double ShortestDecimal(float value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text - 1, value);
    *result.ptr = '\0';
    return std::strtod(text, nullptr);
}

Json Floats4(const float* values) {
    return {ShortestDecimal(values[0]), ShortestDecimal(values[1]), ShortestDecimal(values[2]), ShortestDecimal(values[3])};
}

Json SkeletonJson(const RigSkeleton& skeleton) {
    Json bones = Json::array();
    for (const RigBone& bone : skeleton.bones)
        bones.push_back({{"name", bone.name.Text()},
                         {"parent", bone.parent},
                         {"translation", Floats4(bone.translation)},
                         {"rotation", Floats4(bone.rotation)}});
    return {{"id", skeleton.id}, {"bones", std::move(bones)}};
}

Json RigJson(const char* name, const Rig& rig) {
    Json skeletons = Json::array();
    for (const RigSkeleton& skeleton : rig.skeletons) skeletons.push_back(SkeletonJson(skeleton));
    Json names = Json::array();
    for (const SkeletonName& entry : rig.skeletonNames) names.push_back({{"name", entry.name.Text()}, {"id", entry.id}});
    return {{"name", name}, {"skeletons", std::move(skeletons)}, {"skeletonNames", std::move(names)}};
}

int RunRigs(const Arguments& args) {
    if (!args.positional.empty()) return UsageError("rigs takes no arguments");
    GameData data;
    SortedActorList actors;
    if (const int code = LoadTitle(args, data, actors); code != kExitOk) return code;
    Json rigs = Json::array();
    for (uint32_t i = 0; i < data.rigs.Count(); ++i) rigs.push_back(RigJson(data.rigs.KeyAt(i).Text(), data.rigs.ValueAt(i)));
    // Names come from the files as bytes; whatever is not UTF-8 is shown replaced.
    const std::string text = rigs.dump(2, ' ', false, Json::error_handler_t::replace);
    std::printf("%s\n", text.c_str());
    if (std::fflush(stdout) != 0) return Failure("cannot write the rig catalog");
    return kExitOk;
}

}  // namespace

TARVOX_COMMAND("rigs", "rigs --assets DIR                load the title and print its rig catalog as JSON",
               {"assets", "title"}, RunRigs);

}  // namespace tarvox::cli
