// The demo title's content: a skinned character and its recoloured twin, a rigid-skinned
// lantern, a static crate with two UV sets, a guard that borrows a skeleton, their textures,
// palettes and animation networks, spread over several packs, and a discovery tree that names
// the install folder.
#pragma once

#include <string>
#include <vector>

#include "titlegen/model_writer.h"
#include "titlegen/network_writer.h"
#include "titlegen/pack_writer.h"

namespace tarvox::titlegen {

// The demo title as the tool finds it.
inline constexpr const char* kDemoTitle = "Corvane";

// The pack set of the demo title.
bool BuildDemoPacks(PackSet& set, std::string& error);

// Writes the demo install under `outdir`:
//   outdir/userdata/Brannoch/Digests/Corvane.loc  names outdir/install/Corvane
//   outdir/userdata/Keldor/Digests/Corvane.loc  names an older install, shadowed by the above
//   outdir/userdata/Keldor/Digests/Skarn Test.loc  names an install without packs
//   outdir/install/Corvane/Resources/Assets/assets_00N.pack
//   outdir/assets -> the assets folder above
// so that pointing XDG_DATA_HOME at outdir/userdata lets discovery find the title.
bool WriteDemoInstall(const std::string& outdir, std::string& error);

// Pieces the tests check the demo against.
std::vector<NetworkBone> DemoHumanoidRigBones();
// The vertex layouts of the demo's models: skinned, rigid-skinned and static, in that order.
std::vector<VertexLayout> DemoVertexLayouts();
NetworkData DemoHeroNetwork();

}  // namespace tarvox::titlegen
