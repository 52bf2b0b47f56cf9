// What other subsystems may use of the game data access.
#pragma once

#include "gamedata/asset_store.h"
#include "gamedata/discovery.h"
#include "gamedata/game_titles.h"
#include "gamedata/hash_name.h"
#include "gamedata/listing.h"
#include "gamedata/paths.h"
#include "gamedata/rig.h"
#include "gamedata/rig_catalog.h"
#include "gamedata/string_hash_map.h"
#include "gamedata/utf8.h"
#include "gamedata/wildcard.h"
