// The title load of the commands that need a title's actors, rigs or materials: the window's
// load, run in the foreground with its log lines on stderr.
#pragma once

#include <string>
#include <vector>

#include "app/init_game_data.h"
#include "cli/command.h"

namespace tarvox::cli {

// Runs discovery (the user's data folder, the Wine prefixes, then `dataFolders`) and finds the
// installed title named `name` (without regard to ASCII case). Discovery's own lines go to
// stderr. False with `error` set when the name is no title or the title is not installed.
bool FindInstalledTitle(const std::string& name, const std::vector<std::string>& dataFolders, TitleDiscovery& discovery,
                        int& titleIndex, std::string& error);

// Loads the title of --title NAME, or the assets folder of --assets DIR (named by the folder in
// the log lines). Returns kExitOk, kExitUsage for bad options or kExitFailure when the load
// failed (its log line says why).
int LoadTitle(const Arguments& args, GameData& data, IActorList& actors);

}  // namespace tarvox::cli
