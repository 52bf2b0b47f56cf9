/*
 * Builds the demo packs once in memory and cuts them into starting inputs for the fuzz targets.
 * WriteFuzzSeeds flattens the packs into one name-to-data map, from which the per-target functions
 * pick entries by suffix and add small handmade cases. The map is sorted by name, so the same
 * entries give the same seed order, and WriteSeeds numbers the files by that order. Inputs that
 * stand for several files are put together by Joined.
 */
#include "titlegen/fuzz_seeds.h"

#include <filesystem>
#include <map>
#include <system_error>
#include <utility>
#include <vector>

#include "titlegen/actor_writer.h"
#include "titlegen/dds_writer.h"
#include "titlegen/demo_content.h"
#include "titlegen/demo_descriptors.h"
#include "titlegen/file_io.h"
#include "titlegen/materials_writer.h"
#include "titlegen/pack_writer.h"

namespace tarvox::titlegen {

namespace {

using Seeds = std::vector<std::string>;
using Entries = std::map<std::string, std::string>;

// The size test must come first: for a name shorter than the suffix the subtraction would wrap
// around.
bool HasSuffix(const std::string& name, std::string_view suffix) {
    return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The separator goes only between files, so a single file comes out unchanged and an empty list
// gives an empty string.
std::string Joined(const std::vector<std::string>& files) {
    std::string out;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (i > 0) out += kFuzzFileSeparator;
        out += files[i];
    }
    return out;
}

bool PackSetBytes(const PackSet& set, std::vector<std::string>& packs, std::string& error) {
    for (const PackLayout& layout : set.packs) {
        std::string bytes;
        if (!BuildPackBytes(layout, bytes, error)) return false;
        packs.push_back(std::move(bytes));
    }
    return true;
}

// Every entry of the set by name; later packs replace earlier ones, as the index does.
Entries AllEntries(const PackSet& set) {
    Entries entries;
    for (const PackLayout& layout : set.packs)
        for (const PackEntryData& entry : layout.entries) entries[entry.name] = entry.data;
    return entries;
}

Seeds WithSuffix(const Entries& entries, std::string_view suffix) {
    Seeds seeds;
    for (const auto& [name, data] : entries)
        if (HasSuffix(name, suffix)) seeds.push_back(data);
    return seeds;
}

// One small pack per demo actor holding only what converting it reads: quick to run, and each
// one reaches another path (borrowed skeleton, separate palette, rigid skin, no skeleton).
bool ActorPackSeeds(const Entries& entries, Seeds& seeds, std::string& error) {
    for (const DemoActor& actor : DemoActors()) {
        Entries chosen;
        for (const std::string& name :
             {std::string("materials_3.xml"), actor.name, actor.model, actor.palette, actor.network}) {
            // An actor without its own palette or network has an empty name there, which is passed
            // over when no entry matches.
            const auto found = entries.find(name);
            if (found != entries.end()) chosen.insert(*found);
        }
        // Networks are found by their base names, and borrowed skeletons in any of them.
        for (const auto& [name, data] : entries)
            if (HasSuffix(name, ".mrn")) chosen.emplace(name, data);
        std::vector<std::string> packs;
        if (!PackSetBytes(OnePackSet(chosen), packs, error)) return false;
        seeds.push_back(Joined(packs));
    }
    return true;
}

Seeds ModelSeeds(const Entries& entries) {
    // Layout i goes with property i, so a layout added to DemoVertexLayouts needs its entry in the
    // array below. Each model is paired with every layout: two models and three layouts give six
    // seeds.
    const std::vector<VertexLayout> layouts = DemoVertexLayouts();
    // Skinned, rigid-skinned and static material properties, by layout.
    const std::uint32_t properties[] = {0x4, 0x10, 0x0};
    Seeds seeds;
    for (const std::string& model : WithSuffix(entries, ".dmod"))
        for (std::size_t i = 0; i < layouts.size(); ++i)
            seeds.push_back(FuzzLayoutHeader(layouts[i], properties[i]) + model);
    return seeds;
}

Seeds ActorSeeds(const Entries& entries) {
    Seeds seeds = WithSuffix(entries, ".adr");
    // One handmade descriptor fills in the network, bone attachment, texture alias and tint alias
    // together. Numbers and flags in the aliases are text, as the writer takes them.
    ActorDescriptorData actor;
    actor.fileName = "Tank.dmod";
    actor.paletteName = "Tank.dmat";
    actor.animationNetwork = true;
    actor.networkFileName = "Tank.mrn";
    actor.animSetName = "Tank";
    actor.invisible = "false";
    actor.usage = true;
    actor.boneAttachmentName = "Turret";
    actor.borrowSkeleton = "true";
    actor.textureAliases = std::vector<TextureAliasData>{{"Decal", "d.dds", "5", "0", "true"}};
    actor.tintAliases = std::vector<TintAliasData>{{"Paint", "1", "0.5", "0", "1", "7", "1", "false"}};
    seeds.push_back(WriteActorDescriptor(actor));
    return seeds;
}

Seeds MaterialSeeds(const Entries& entries) {
    Seeds seeds = WithSuffix(entries, "materials_3.xml");
    seeds.push_back(WriteMaterialsXml(GenerateMaterialFile(6, 12, 1)));
    return seeds;
}

Seeds DdsSeeds(const Entries& entries) {
    Seeds seeds = WithSuffix(entries, ".dds");
    // DXT1 stores blocks of 4 by 4 pixels, so sides of 6 and 10 need 2 and 3 blocks, the last ones
    // only partly filled.
    seeds.push_back(WriteDdsDxt1(CheckerImage(6, 10, 2, {255, 0, 0, 255}, {0, 0, 255, 255})));
    seeds.push_back(WriteDdsBgra(SolidImage(1, 1, {1, 2, 3, 4})));
    return seeds;
}

// A model's bytes behind each kind of first byte, and a run behind a cut in the middle.
Seeds DeflateSeeds(const Entries& entries) {
    Seeds seeds;
    for (const std::string& model : WithSuffix(entries, ".dmod")) {
        // A char keeps the zero byte; the string literal "\x00" would be read as an empty C string
        // and add nothing.
        seeds.push_back('\x00' + model);
        seeds.push_back('\x81' + model);
    }
    seeds.push_back("\x7e" + std::string(5000, 'a'));
    return seeds;
}

Seeds TextSeeds(std::initializer_list<std::string_view> texts) {
    Seeds seeds;
    for (std::string_view text : texts) seeds.emplace_back(text);
    return seeds;
}

// Text and pattern are split by a NUL.
Seeds WildcardSeeds() {
    using namespace std::string_literals;
    // The s suffix keeps the embedded NULs, where a plain C string would end. A pattern written
    // here must not begin with an octal digit, since the \0 escape would swallow it.
    return {"Actors\\Hero.adr\0*hero*"s, "abc\0a?c"s,     "x1y\0x#y"s,  "\xC3\xA9t\xC3\xA9\0?t?"s,
            "aaaaaaaaaaaa\0*a*a*a*b"s,   "\xFF\xFE\0??"s, "empty\0**"s, "\0*"s};
}

bool WriteSeeds(const std::filesystem::path& folder, const Seeds& seeds, std::string& error) {
    std::error_code ec;
    // Clearing the folder keeps seeds of an earlier, longer run from staying behind: after five
    // seeds, a run with three would leave seed-3 and seed-4.
    std::filesystem::remove_all(folder, ec);
    for (std::size_t i = 0; i < seeds.size(); ++i)
        if (!WriteWholeFile((folder / ("seed-" + std::to_string(i))).string(), seeds[i], error)) return false;
    // WriteWholeFile creates the folder along with the first seed, so only an empty list needs
    // this.
    if (seeds.empty()) std::filesystem::create_directories(folder, ec);
    return true;
}

}  // namespace

// Each field is cut to one byte, so the header is 2 + 4n bytes long: three elements take 14. The
// count byte can express at most 255 elements.
std::string FuzzLayoutHeader(const VertexLayout& layout, std::uint32_t propertyBits) {
    std::string out;
    out.push_back(static_cast<char>(propertyBits));
    out.push_back(static_cast<char>(layout.size()));
    for (const VertexElement& element : layout) {
        out.push_back(static_cast<char>(element.stream));
        out.push_back(static_cast<char>(element.type));
        out.push_back(static_cast<char>(element.usage));
        out.push_back(static_cast<char>(element.usageIndex));
    }
    return out;
}

bool WriteFuzzSeeds(const std::string& outdir, std::string& error) {
    PackSet demo;
    if (!BuildDemoPacks(demo, error)) return false;
    const Entries entries = AllEntries(demo);

    std::vector<std::string> demoPacks;
    if (!PackSetBytes(demo, demoPacks, error)) return false;
    Seeds packSeeds = demoPacks;
    // Each pack is an input alone, and this last one holds the whole set.
    packSeeds.push_back(Joined(demoPacks));
    Seeds conversionSeeds;
    if (!ActorPackSeeds(entries, conversionSeeds, error)) return false;
    conversionSeeds.push_back(Joined(demoPacks));

    std::vector<std::pair<const char*, Seeds>> targets = {
        {"pack_set", packSeeds},
        {"conversion", conversionSeeds},
        {"material_library", MaterialSeeds(entries)},
        {"actor_descriptor", ActorSeeds(entries)},
        {"network", WithSuffix(entries, ".mrn")},
        {"palette", WithSuffix(entries, ".dmat")},
        {"model", ModelSeeds(entries)},
        {"dds", DdsSeeds(entries)},
        {"deflate", DeflateSeeds(entries)},
        {"wildcard", WildcardSeeds()},
        {"paths", TextSeeds({"C:\\Games//Corvane\\\\Resources/Assets/", "//server/share", "a", "\\", "x\\\\\\"})},
        {"digest", TextSeeds({"/home/player/Games/Corvane", "C:\\Games\\Corvane\\"})},
    };
    // back() is the digest target, so that entry has to remain the last of the list.
    targets.back().second.push_back(Joined({"/games/a", "/games/b//"}));
    const std::filesystem::path root(outdir);
    for (const auto& [name, seeds] : targets)
        if (!WriteSeeds(root / name, seeds, error)) return false;
    return true;
}

}  // namespace tarvox::titlegen
