// tarvox-titlegen: writes generated title data for tests, benchmarks and the demo.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "titlegen/actor_writer.h"
#include "titlegen/demo_prefix.h"
#include "titlegen/demo_title.h"
#include "titlegen/fuzz_seeds.h"
#include "titlegen/materials_writer.h"
#include "titlegen/pack_writer.h"

namespace {

using Arguments = std::vector<std::string>;

// One command: main finds it by name, checks the argument count and then calls run. The Run
// functions index args without a check of their own, so argumentCount has to cover the highest
// index they use.
struct Verb {
    const char* name;
    // Printed in the verb list and after a wrong argument count, so it begins with the verb's
    // name.
    const char* usage;
    // Counts the arguments after the verb: "pack a.json out" has 2.
    std::size_t argumentCount;
    bool (*run)(const Arguments& args, std::string& error);
};

bool RunPack(const Arguments& args, std::string& error) {
    return tarvox::titlegen::WritePackSetFromJsonFile(args[0], args[1], error);
}

bool RunMaterials(const Arguments& args, std::string& error) {
    return tarvox::titlegen::WriteMaterialsFromJsonFile(args[0], args[1], error);
}

bool RunActor(const Arguments& args, std::string& error) {
    return tarvox::titlegen::WriteActorFromJsonFile(args[0], args[1], error);
}

bool RunDemo(const Arguments& args, std::string& error) { return tarvox::titlegen::WriteDemoTitle(args[0], error); }

bool RunSeeds(const Arguments& args, std::string& error) { return tarvox::titlegen::WriteFuzzSeeds(args[0], error); }
bool RunDemoPrefix(const Arguments& args, std::string& error) {
    // The default layout gives the user "player", both drive links, and packs below
    // drive_c/Games/Corvane.
    return tarvox::titlegen::WriteDemoPrefix(args[0], tarvox::titlegen::DemoPrefixLayout{}, error);
}

// One line per verb.
const Verb kVerbs[] = {
    {"pack", "pack DESCRIPTION.json OUTDIR    write the pack set a description lists into OUTDIR", 2, RunPack},
    {"materials", "materials DESCRIPTION.json OUT  write the material file (materials_3.xml) a description lists", 2,
     RunMaterials},
    {"actor", "actor DESCRIPTION.json OUT      write the actor descriptor (.adr) a description lists", 2, RunActor},
    {"demo", "demo OUTDIR                     write the demo title into OUTDIR/assets", 1, RunDemo},
    {"seeds", "seeds OUTDIR                    write the fuzz targets' seed inputs into OUTDIR/<target>", 1, RunSeeds},
    {"demo-prefix", "demo-prefix PREFIX              write a Wine prefix with the demo title installed in it", 1,
     RunDemoPrefix},
};

// The stream is the caller's choice: requested help goes to stdout, where it can be piped, and
// help after a mistake goes to stderr.
void PrintUsage(FILE* out) {
    std::fprintf(out, "usage: tarvox-titlegen VERB ARGS...\n\nverbs:\n");
    for (const Verb& verb : kVerbs) std::fprintf(out, "  %s\n", verb.usage);
}

}  // namespace

// Exit codes: 0 for success or help, 1 when a verb fails while running, 2 for wrong usage.
int main(int argc, char** argv) {
    if (argc < 2) {
        PrintUsage(stderr);
        return 2;
    }
    const std::string name = argv[1];
    // Help is tested before the table, so a verb given one of these names could never run.
    if (name == "help" || name == "--help" || name == "-h") {
        PrintUsage(stdout);
        return 0;
    }
    for (const Verb& verb : kVerbs) {
        if (name != verb.name) continue;
        // argc is at least 2 here, so the range is valid, and it is empty when nothing follows the
        // verb.
        const Arguments args(argv + 2, argv + argc);
        if (args.size() != verb.argumentCount) {
            std::fprintf(stderr, "tarvox-titlegen: usage: tarvox-titlegen %s\n", verb.usage);
            return 2;
        }
        std::string error;
        if (!verb.run(args, error)) {
            std::fprintf(stderr, "tarvox-titlegen: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    std::fprintf(stderr, "tarvox-titlegen: unknown verb \"%s\"\n", name.c_str());
    PrintUsage(stderr);
    return 2;
}
