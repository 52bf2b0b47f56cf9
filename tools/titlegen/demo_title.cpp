#include "titlegen/demo_title.h"

#include <filesystem>

#include "titlegen/pack_writer.h"

namespace tarvox::titlegen {

namespace {

PackEntryData Text(const char* name, const std::string& text) {
  PackEntryData entry;
  entry.name = name;
  entry.data = text;
  return entry;
}

PackEntryData Pattern(const char* name, size_t size) {
  PackEntryData entry;
  entry.name = name;
  entry.data.resize(size);
  for (size_t i = 0; i < size; ++i) entry.data[i] = static_cast<char>(i * 7 % 256);
  return entry;
}

}  // namespace

bool WriteDemoTitle(const std::string& outdir, std::string& error) {
  PackSet set;

  // The first pack spreads its entries over three chained blocks.
  PackLayout first;
  first.blockSizes = {2, 2};
  first.entries.push_back(Text("readme.txt", "The demo title of the pack tools.\n"));
  first.entries.push_back(Text("credits.txt", "Written by the title generator.\n"));
  first.entries.push_back(Pattern("demo_texture.dds", 4096));
  first.entries.push_back(Text("version.txt", "1\n"));
  first.entries.push_back(Text("empty.bin", ""));
  set.packs.push_back(std::move(first));

  // The second pack interleaves blocks and data and replaces one name of the first.
  PackLayout second;
  second.blockSizes = {1};
  second.interleaveData = true;
  second.entries.push_back(Text("version.txt", "2\n"));
  second.entries.push_back(Pattern("demo_sound.bin", 1000));
  set.packs.push_back(std::move(second));

  return WritePackSet(set, (std::filesystem::path(outdir) / "assets").string(), error);
}

}  // namespace tarvox::titlegen
