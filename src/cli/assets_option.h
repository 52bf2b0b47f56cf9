// The title's data for every command: --assets DIR (a folder holding assets_000.pack, ...) or
// --title NAME (an installed title, found by title discovery, which also searches every
// --data-dir DIR given).
#pragma once

#include <string>
#include <vector>

#include "cli/command.h"

namespace tarvox {
class AssetStore;
}

namespace tarvox::cli {

// The folder of packs the arguments name. Returns kExitOk, or prints why not and returns
// kExitUsage (neither or both options) or kExitFailure (no such title).
int ResolveAssetsFolder(const Arguments& args, std::string& folder);

// The assets folder of an installed title; false with `error` set when there is none.
bool FindTitleAssets(const std::string& title, const std::vector<std::string>& dataFolders, std::string& folder,
                     std::string& error);

// Resolves the folder and opens its packs into `store`. Returns kExitOk, or prints why not and
// returns the exit code: a missing folder, a folder without assets_000.pack and a pack that
// cannot be read are failures.
int OpenTitleAssets(const Arguments& args, AssetStore& store);

}  // namespace tarvox::cli
