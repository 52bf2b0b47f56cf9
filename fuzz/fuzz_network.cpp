// The animation network's skeletons (".mrn"), with every name looked up as a conversion does.
#include "fuzz_input.h"
#include "gamedata/gamedata.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const tarvox::fuzz::HeapBound bound(size);
    using namespace tarvox;
    if (!IsRigFile(data, size)) return 0;
    Rig rig;
    if (!fuzz::Succeeded(ParseRig(rig, data, size), size)) return 0;
    for (const SkeletonName& name : rig.skeletonNames) FindSkeleton(rig, name.name.Text());
    for (const RigSkeleton& skeleton : rig.skeletons) FindSkeletonName(rig, skeleton.id);
    return 0;
}
