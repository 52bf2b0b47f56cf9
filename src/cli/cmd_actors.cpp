// tarvox-cli actors: the title load, then the actor list one name a line in the list's order;
// with SEARCH the filtered listing for "*SEARCH*".
#include <cstdio>
#include <string>

#include "app/log.h"
#include "cli/command.h"
#include "cli/title_load.h"

namespace tarvox::cli {

namespace {

int RunActors(const Arguments& args) {
    if (args.positional.size() > 1) return UsageError("actors takes at most one SEARCH text");
    GameData& data = KeptUntilExit<GameData>();
    SortedActorList& actors = KeptUntilExit<SortedActorList>();
    if (const int code = LoadTitle(args, data, actors); code != kExitOk) return code;
    if (!args.positional.empty()) {
        const std::string& text = args.positional[0];
        // As the search command: an empty text lists every actor again.
        actors.Clear();
        if (text.empty()) {
            ListActors(data.store, actors);
        } else {
            Log("Search = %s", text.c_str());
            CStringBufferA pattern;
            pattern.Format("*%s*", text.c_str());
            SearchActors(data.store, actors, pattern.Text());
        }
    }
    // One write of the whole list: a title lists tens of thousands of actors.
    std::string text;
    for (const ActorLine& line : actors.Lines()) text.append(line.name).push_back('\n');
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        return Failure("cannot write the actor list");
    return kExitOk;
}

}  // namespace

TARVOX_COMMAND("actors", "actors --assets DIR [SEARCH]     load the title and list its actors (matching *SEARCH*)",
               {"assets", "title", "data-dir"}, RunActors);

}  // namespace tarvox::cli
