// tarvox-cli entries: the pack index, one entry a line.
#include <cinttypes>
#include <cstdio>

#include "cli/assets_option.h"
#include "cli/command.h"
#include "gamedata/gamedata.h"

namespace tarvox::cli {

namespace {

int RunEntries(const Arguments& args) {
  if (args.positional.size() > 1) return UsageError("entries takes at most one PATTERN");
  AssetStore store;
  if (const int code = OpenTitleAssets(args, store); code != kExitOk) return code;
  const bool filtered = !args.positional.empty();
  const char* pattern = filtered ? args.positional[0].c_str() : nullptr;
  store.ForEachEntry([&](const char* name, const PackEntry* entry) {
    if (filtered && !MatchWildcard(name, pattern)) return true;
    std::printf("%s\t%" PRIu32 "\t%" PRIu32 "\t%" PRIu32 "\n", name, entry->packNumber, entry->offset,
                entry->length);
    return true;
  });
  if (std::fflush(stdout) != 0) return Failure("cannot write the listing");
  return kExitOk;
}

}  // namespace

TARVOX_COMMAND("entries", "entries --assets DIR [PATTERN]   list the pack index: NAME, PACK, OFFSET, LENGTH",
               {"assets", "title"}, RunEntries);

}  // namespace tarvox::cli
