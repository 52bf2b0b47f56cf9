// The whole conversion: up to four packs loaded as a title, then every actor converted into an
// FBX file in memory.
#include <cstring>

#include "app/convert_command.h"
#include "app/init_game_data.h"
#include "app/log.h"
#include "fuzz_input.h"
#include "platform/file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const tarvox::fuzz::HeapBound bound(size);
    using namespace tarvox;
    static const bool quiet = (SetLogSink([](const std::string&) {}), true);
    static const std::string folder = fuzz::ScratchFolder() + "/packs";
    (void)quiet;
    fuzz::WritePackFolder(folder, fuzz::SplitFiles(data, size, 4));

    GameData game;
    SortedActorList actors;
    if (!LoadGameDataFolder(game, -1, "Fuzz", FromSystemPath(folder).c_str(), actors)) return 0;
    FbxFileOptions options;
    options.year = 2020;
    options.month = 1;
    options.day = 1;
    options.threads = 1;
    std::vector<unsigned char> bytes;
    ConvertChoices choices;
    choices.fileBytes = &bytes;
    choices.writeOptions = &options;
    choices.chooseRig = [](const std::vector<RigCandidate>&) { return RigChoice{RigChoice::kChosen, 0}; };
    const ConvertSources sources{&game.store, &game.materials, &game.rigs, game.ready};
    // A pack may list many actors; a few show every path and keep one run quick.
    std::size_t converted = 0;
    for (const ActorLine& actor : actors.Lines()) {
        if (++converted > 8) break;
        bytes.clear();
        // A conversion that reports its file written has laid out a whole binary FBX file.
        static constexpr char kMagic[] = "Kaydara FBX Binary  ";
        if (ConvertCommand(sources, &actor, choices) == ConvertOutcome::kWritten &&
            (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0))
            __builtin_trap();
    }
    return 0;
}
