// The demo title's XML: the material definitions whose input layouts match the demo models, and
// one actor descriptor per actor.
#pragma once

#include <string>
#include <vector>

namespace tarvox::titlegen {

struct DemoActor {
    std::string name;     // the ".adr" entry
    std::string model;    // "Base" fileName
    std::string palette;  // "Base" paletteName; empty for the model's own palette
    std::string network;  // "AnimationNetwork" fileName; empty for none
    std::string animSet;  // "AnimationNetwork" animSetName
    bool borrowSkeleton = false;
};

std::vector<DemoActor> DemoActors();

bool DemoMaterialsXml(std::string& xml, std::string& error);
bool DemoActorXml(const DemoActor& actor, std::string& xml, std::string& error);

}  // namespace tarvox::titlegen
