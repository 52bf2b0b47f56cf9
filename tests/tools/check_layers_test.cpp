// tools/check_layers.sh, which CI runs: it passes this tree and names every include that breaks
// the layering of a tree made to break it.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

#include "platform/scratch_folder.h"

namespace tarvox {
namespace {

// Carries one run's result to the expectations; the output is streamed into failure messages, so a
// failing test shows what the script said.
struct ScriptRun {
    // Stays -1 when the pipe cannot be opened, pclose fails or the shell does not exit normally,
    // so such a run matches neither of the codes expected here, 0 and 1.
    int exitCode = -1;
    std::string output;
};

ScriptRun RunCheck(const std::string& root) {
    // The macro must expand to a string literal, because it is joined with its neighbours at
    // compile time. The single quotes keep a path with spaces as one shell word.
    std::string command = "bash '" TARVOX_SOURCE_DIR "/tools/check_layers.sh'";
    if (!root.empty()) command += " '" + root + "'";
    // popen reads standard output alone, so standard error is merged in to catch reports on either
    // stream.
    command += " 2>&1";
    ScriptRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char chunk[4096];
    while (std::fgets(chunk, sizeof chunk, pipe) != nullptr) run.output += chunk;
    // Closing waits for the shell and yields its status. It comes after reading to the end, as
    // closing earlier could cut the script off while it still writes.
    const int status = pclose(pipe);
    if (status != -1 && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}

void Write(const test::ScratchFolder& root, const std::string& name, const std::string& text) {
    const std::filesystem::path path = root.System(name);
    std::filesystem::create_directories(path.parent_path());
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the script runs.
    std::ofstream(path) << text;
}

TEST(CheckLayers, ThisTreeKeepsItsLayers) {
    const ScriptRun run = RunCheck("");
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

TEST(CheckLayers, NamesEveryIncludeThatBreaksALayer) {
    test::ScratchFolder root;
    // Allowed: within the rules, generated headers without a folder, Qt in the window.
    Write(root, "src/formats/fine.cpp",
          "#include \"formats/model.h\"\n#include \"gamedata/rig.h\"\n#include <vector>\n");
    Write(root, "src/app/ui/fine.cpp",
          "#include <QWidget>\n#include \"preview/preview.h\"\n#include \"ui_main_dialog.h\"\n");
    Write(root, "src/fbx/fine.cpp", "#include \"foundation/foundation.h\"\n#include <zlib.h>\n");
    // The second run, in the message, happens only if the expectation fails.
    EXPECT_EQ(RunCheck(root.System("")).exitCode, 0) << RunCheck(root.System("")).output;

    const struct {
        const char* file;
        const char* text;
        const char* report;
    } breaks[] = {
        {"src/fbx/a.cpp", "#include \"gamedata/rig.h\"\n", "src/fbx/a.cpp:1: src/fbx/ may not include gamedata/"},
        {"src/formats/b.cpp", "\n#include \"fbx_export/x.h\"\n",
         "src/formats/b.cpp:2: src/formats/ may not include fbx_export/"},
        {"src/descriptors/c.h", "#include \"preview/x.h\"\n", "src/descriptors/ may not include preview/"},
        {"src/gamedata/d.cpp", "#include \"formats/model.h\"\n", "src/gamedata/ may not include formats/"},
        {"src/gamedata/e.cpp", "#include <QString>\n", "src/gamedata/e.cpp:1: only app/ui/ and preview/ include Qt"},
        {"src/cli/f.cpp", "#include \"app/ui/ui.h\"\n", "src/cli/ may not include app/ui/"},
        {"src/cli/g.cpp", "#include \"preview/x.h\"\n", "src/cli/ may not include preview/"},
        {"src/preview/h.cpp", "#include \"fbx/fbx.h\"\n", "src/preview/ may not include fbx/"},
        {"src/scene/i.cpp", "#include <QImage>\n", "only app/ui/ and preview/ include Qt"},
        {"src/scene/j.cpp", "#include \"fbx_export/x.h\"\n", "src/scene/ may not include fbx_export/"},
        {"src/gltf/k.cpp", "#include \"app/x.h\"\n", "src/gltf/ may not include app/"},
        {"src/app/l.cpp", "#include \"app/ui/ui.h\"\n", "src/app/ may not include app/ui/"},
        {"src/app/n.cpp", "#include \"fbx/fbx.h\"\n", "src/app/ may not include fbx/"},
        {"src/cli/o.cpp", "#include \"fbx/fbx.h\"\n", "src/cli/ may not include fbx/"},
        {"src/unruled/m.cpp", "int m;\n", "src/unruled/ has no layering rule"},
    };
    // These files join the allowed ones under the same root, so a single run has to tell them
    // apart.
    for (const auto& b : breaks) Write(root, b.file, b.text);
    const ScriptRun run = RunCheck(root.System(""));
    EXPECT_EQ(run.exitCode, 1);
    for (const auto& b : breaks)
        EXPECT_NE(run.output.find(b.report), std::string::npos) << b.report << "\n" << run.output;
    // The three allowed files share this name, so one search covers them all.
    EXPECT_EQ(run.output.find("fine.cpp"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace tarvox
