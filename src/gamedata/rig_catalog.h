// Every skeleton of a title's animation networks, by network: the rig of Soldier_Rig.mrn is
// named Soldier_Rig. Index order is the order the rig selection offers candidates in.
#pragma once

#include "gamedata/rig.h"
#include "gamedata/string_hash_map.h"

namespace tarvox {

using RigCatalog = TStringHashMap<Rig>;

// Exact, case-sensitive lookup; null when the name is absent (or the catalog never held any).
const Rig* FindRig(const RigCatalog& catalog, const char* rigName);

}  // namespace tarvox
