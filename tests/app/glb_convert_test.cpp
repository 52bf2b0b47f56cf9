// Actors converted to glTF binary beside the FBX file of the same actor: the glTF Validator finds
// nothing to fault, assimp reads the same meshes, triangles, bones and weights from both files,
// and Blender imports both alike (tests/gltf/blender_glb_check.py). The standard actors and every
// actor of the demo title.
#include <array>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <sys/wait.h>

#include "app/convert_title.h"
#include "gltf/glb_test_support.h"
#include "titlegen/demo_content.h"

namespace tarvox::exporttest {
namespace {

namespace fs = std::filesystem;

// A title loaded from a pack set written to disk.
struct PackTitle : DiskTitle {
    // Takes the same steps as DiskTitle::Load, but for a pack set that is already built. The
    // folder path stays local because folder_ is private to the base, so Folder() remains empty
    // after this call.
    bool LoadSet(const titlegen::PackSet& set, std::string& error) {
        const std::string folder = TempPath("demo_assets");
        if (!titlegen::WritePackSet(set, folder, error)) return false;
        if (!store.OpenPacks(folder.c_str())) {
            error = store.OpenFailure();
            return false;
        }
        ListingContext context;
        // The packs have to be open before any entry can be read. The || keeps LoadMaterialLibrary
        // from running on a buffer that ReadEntry failed to fill.
        if (!store.ReadEntry("materials_3.xml", context.buffer) || !LoadMaterialLibrary(materials, context.buffer)) {
            error = "the material file does not load";
            return false;
        }
        ListGameData(context, store, rigs, actors);
        return true;
    }
};

// Strips folders and the last extension: "actors\Knight.adr" gives "Knight". Without a separator
// find_last_of returns npos, and npos + 1 wraps to 0, so the whole name is kept; without a dot,
// substr(0, npos) keeps everything too.
std::string BaseName(const std::string& actor) {
    std::string name = actor.substr(actor.find_last_of("/\\") + 1);
    return name.substr(0, name.rfind('.'));
}

// Converts the actor to FOLDER/NAME.EXT in the format; a borrowing actor takes the first skeleton.
std::string Convert(const ConvertSources& sources, const ActorLine& actor, const std::string& folder,
                    OutputFormat format, bool textures = true) {
    const std::string path = folder + "/" + BaseName(actor.name) + (format == OutputFormat::kGlb ? ".glb" : ".fbx");
    // Has to exist before ConvertCommand runs, so that the log lines of a failed conversion can be
    // printed below. Its destructor puts the previous sink back on return.
    LogCapture capture;
    ConvertChoices choices;
    choices.format = format;
    choices.exportTextures = textures;
    // Answers the file name question with the fixed path. Capturing by reference is fine here,
    // since the command is called while path is still in scope.
    choices.chooseFileName = [&](std::string& fileName) {
        fileName = path;
        return true;
    };
    // Only the kind is set; which candidate is taken follows from the default members of
    // RigChoice.
    choices.chooseRig = [](const std::vector<RigCandidate>&) {
        RigChoice choice;
        choice.kind = RigChoice::kChosen;
        return choice;
    };
    const ConvertOutcome outcome = ConvertCommand(sources, &actor, choices);
    // EXPECT rather than ASSERT, since gtest's ASSERT macros cannot be used in a function that
    // returns a value. The path is returned even after a failure, so later checks on that file
    // fail as well.
    EXPECT_EQ(outcome, ConvertOutcome::kWritten) << actor.name << ":\n" << ::testing::PrintToString(capture.lines);
    return path;
}

struct Pair {
    std::string actor;
    std::string fbx;
    std::string glb;
};

// Every actor of the title in both formats, each format in a folder of its own.
std::vector<Pair> ConvertAll(const DiskTitle& title, const std::string& folder) {
    std::vector<Pair> pairs;
    fs::create_directories(folder + "/fbx");
    fs::create_directories(folder + "/glb");
    for (const ActorLine& line : title.actors.Lines()) {
        // Braced initialisers are evaluated left to right, so the FBX file is written before the
        // glTF one.
        Pair pair{line.name, Convert(title.Sources(), line, folder + "/fbx", OutputFormat::kFbx),
                  Convert(title.Sources(), line, folder + "/glb", OutputFormat::kGlb)};
        pairs.push_back(pair);
    }
    return pairs;
}

// Converts Knight.adr and Borrower.adr from one title. Only paths are returned: the title closes
// with this function, while the converted files stay on disk for the tests.
std::vector<Pair> StandardPairs() {
    DiskTitle title;
    std::string error;
    std::map<std::string, std::string> entries = StandardEntries();
    // A repeated name would replace the earlier entry, but the two sets share none: four standard
    // entries and three borrower entries make seven.
    for (auto& [name, bytes] : BorrowerEntries()) entries[name] = bytes;
    EXPECT_TRUE(title.Load(entries, error)) << error;
    return ConvertAll(title, TempPath("standard"));
}

std::vector<Pair> DemoPairs() {
    titlegen::PackSet set;
    std::string error;
    EXPECT_TRUE(titlegen::BuildDemoPacks(set, error)) << error;
    PackTitle title;
    EXPECT_TRUE(title.LoadSet(set, error)) << error;
    std::vector<Pair> pairs = ConvertAll(title, TempPath("demo"));
    // Guards the tests that loop over the pairs: with an empty list they would pass without
    // checking anything.
    EXPECT_GE(pairs.size(), 5u) << "the demo title's actors";
    return pairs;
}

// Converts once per process, on the first call, and shares the files among the tests. A conversion
// failure is therefore reported in whichever test calls this first, and each test still works when
// run alone.
const std::vector<Pair>& AllPairs() {
    static const std::vector<Pair> pairs = [] {
        std::vector<Pair> all = StandardPairs();
        for (const Pair& p : DemoPairs()) all.push_back(p);
        return all;
    }();
    return pairs;
}

TEST(GlbConvert, PicturesAreEmbeddedUnlessTexturesAreOff) {
    titlegen::PackSet set;
    std::string error;
    ASSERT_TRUE(titlegen::BuildDemoPacks(set, error)) << error;
    PackTitle title;
    ASSERT_TRUE(title.LoadSet(set, error)) << error;
    const ActorLine* hero = title.Actor("Hero.adr");
    ASSERT_NE(hero, nullptr);
    const std::string folder = TempPath("pictures");
    fs::create_directories(folder + "/with");
    fs::create_directories(folder + "/without");
    const gltftest::GlbFile with =
        gltftest::ReadGlb(Convert(title.Sources(), *hero, folder + "/with", OutputFormat::kGlb, true));
    const gltftest::GlbFile without =
        gltftest::ReadGlb(Convert(title.Sources(), *hero, folder + "/without", OutputFormat::kGlb, false));
    ASSERT_EQ(with.problem, "");
    ASSERT_EQ(without.problem, "");
    // ASSERT, because the document is const and nlohmann's const operator[] requires the key to be
    // present.
    ASSERT_TRUE(with.doc.contains("images"));
    for (const auto& image : with.doc["images"]) {
        // Follows image to buffer view to bytes in the binary chunk. A PNG file starts with the
        // byte 0x89 and then the letters "PNG", so for a view at offset 128 the bytes 129 to 131
        // are compared.
        const auto& view = with.doc["bufferViews"][image["bufferView"].get<std::size_t>()];
        EXPECT_EQ(with.bin.substr(view["byteOffset"].get<std::size_t>() + 1, 3), "PNG") << image;
    }
    EXPECT_TRUE(with.doc["materials"][0]["pbrMetallicRoughness"].contains("baseColorTexture"));
    EXPECT_FALSE(without.doc.contains("images"));
    // With textures off the material still carries a colour, here opaque yellow as red, green,
    // blue, alpha.
    EXPECT_EQ(without.doc["materials"][0]["pbrMetallicRoughness"]["baseColorFactor"],
              nlohmann::json::array({1.0, 1.0, 0.0, 1.0}));
    // Nothing but the model file: no textures folder beside it.
    EXPECT_FALSE(fs::exists(folder + "/with/textures"));
}

TEST(GlbConvert, ValidatorFindsNoErrorOrWarning) {
    for (const Pair& pair : AllPairs()) {
        SCOPED_TRACE(pair.actor);
        const gltftest::ValidatorRun run = gltftest::RunValidator(pair.glb);
        std::cout << "[" << pair.actor << "]\n" << run.output;
        EXPECT_EQ(run.exitCode, 0) << run.output;
        // The leading ": " matters: it keeps a count such as "10 errors" from matching "0 errors".
        EXPECT_NE(run.output.find(": 0 errors, 0 warnings,"), std::string::npos) << run.output;
    }
}

#ifdef TARVOX_HAVE_ASSIMP
// Per triangle corner, the position and the weight of each bone named in `bones`.
struct Corner {
    aiVector3D position;
    std::map<std::string, float> weights;
};

// Lists corners in face order, so corner 7 of a triangle mesh is the second corner of face 2. This
// makes meshes comparable even when one shares vertices and the other does not, as long as both
// keep the same face order. Bones outside rigBones and zero weights are left out, so a corner's
// map holds just the bones that pull on it.
std::vector<Corner> Corners(const aiMesh* mesh, const std::set<std::string>& rigBones) {
    std::vector<std::map<std::string, float>> byVertex(mesh->mNumVertices);
    for (unsigned b = 0; b < mesh->mNumBones; ++b) {
        const aiBone* bone = mesh->mBones[b];
        if (rigBones.count(bone->mName.C_Str()) == 0) continue;
        for (unsigned w = 0; w < bone->mNumWeights; ++w)
            if (bone->mWeights[w].mWeight > 0)
                byVertex[bone->mWeights[w].mVertexId][bone->mName.C_Str()] += bone->mWeights[w].mWeight;
    }
    std::vector<Corner> corners;
    for (unsigned f = 0; f < mesh->mNumFaces; ++f)
        for (unsigned c = 0; c < mesh->mFaces[f].mNumIndices; ++c) {
            const unsigned v = mesh->mFaces[f].mIndices[c];
            corners.push_back({mesh->mVertices[v], byVertex[v]});
        }
    return corners;
}

std::set<std::string> MeshBones(const aiMesh* mesh) {
    std::set<std::string> names;
    for (unsigned b = 0; b < mesh->mNumBones; ++b) names.insert(mesh->mBones[b]->mName.C_Str());
    return names;
}

TEST(GlbConvert, AssimpReadsTheSameMeshesBonesAndWeightsAsFromTheFbxFile) {
    for (const Pair& pair : AllPairs()) {
        SCOPED_TRACE(pair.actor);
        // Each importer owns the scene it returns, so both must outlive the mesh pointers used
        // below.
        Assimp::Importer fbxImporter;
        Assimp::Importer glbImporter;
        const aiScene* fbx = ImportFbx(fbxImporter, pair.fbx);
        const aiScene* glb = glbImporter.ReadFile(pair.glb, 0);
        ASSERT_NE(fbx, nullptr) << fbxImporter.GetErrorString();
        ASSERT_NE(glb, nullptr) << glbImporter.GetErrorString();
        ASSERT_EQ(glb->mNumMeshes, fbx->mNumMeshes);
        for (unsigned m = 0; m < fbx->mNumMeshes; ++m) {
            const aiMesh* want = fbx->mMeshes[m];
            // Matched by name, since the two files need not list their meshes in the same order.
            const aiMesh* got = FindMesh(glb, want->mName.C_Str());
            ASSERT_NE(got, nullptr) << want->mName.C_Str();
            SCOPED_TRACE(want->mName.C_Str());
            // assimp gives the FBX file one vertex per triangle corner and the glTF file its own.
            EXPECT_EQ(got->mNumFaces, want->mNumFaces);
            EXPECT_EQ(want->mNumVertices, 3 * want->mNumFaces);
            std::set<std::string> rigBones = MeshBones(want);
            std::set<std::string> gotBones = MeshBones(got);
            // The glTF file's skin holds every rig bone; those without weights weigh nothing.
            for (const std::string& name : rigBones) EXPECT_EQ(gotBones.count(name), 1u) << name;
            const std::vector<Corner> a = Corners(got, rigBones);
            std::vector<Corner> b = Corners(want, rigBones);
            // glTF weights sum to one (the format requires it); the model's may not quite.
            for (Corner& corner : b) {
                // Weights 0.5 and 0.49 total 0.99 and become about 0.505 and 0.495. A corner
                // without weights has an empty map, so nothing is divided by zero. The glTF side
                // is not rescaled: weight lost to a bone missing from rigBones would show up as a
                // difference.
                float total = 0;
                for (const auto& [bone, weight] : corner.weights) total += weight;
                for (auto& [bone, weight] : corner.weights) weight /= total;
            }
            // The loop indexes both lists by the size of the first, so unequal sizes must stop the
            // test here.
            ASSERT_EQ(a.size(), b.size());
            for (std::size_t c = 0; c < a.size(); ++c) {
                EXPECT_LT((a[c].position - b[c].position).Length(), 1e-5f) << "corner " << c;
                // Equal counts, together with each FBX bone being found in the glTF corner, mean
                // that both corners have the same set of bones. The ASSERT on count also keeps
                // at() from throwing.
                ASSERT_EQ(a[c].weights.size(), b[c].weights.size()) << "corner " << c;
                for (const auto& [bone, weight] : b[c].weights) {
                    ASSERT_EQ(a[c].weights.count(bone), 1u) << "corner " << c << " bone " << bone;
                    EXPECT_NEAR(a[c].weights.at(bone), weight, 1e-5f) << "corner " << c << " bone " << bone;
                }
            }
        }
    }
}
#endif

// Searches the PATH folders in order and returns the first executable match, as a shell would. An
// unset PATH is read as empty text, which gives no folders and so an empty result.
std::string FindBlender() {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const fs::path candidate = fs::path(folder) / "blender";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return "";
}

TEST(GlbConvert, BlenderImportsItAsItImportsTheFbxFile) {
    const std::string blender = FindBlender();
    // A missing Blender fails the test instead of skipping it.
    ASSERT_FALSE(blender.empty()) << "blender is not on PATH: the Blender import check cannot run";
    const std::string script = std::string(TARVOX_SOURCE_DIR) + "/tests/gltf/blender_glb_check.py";
    for (const Pair& pair : AllPairs()) {
        SCOPED_TRACE(pair.actor);
        // The quotes keep paths with spaces whole. Arguments after "--" are left by Blender for
        // the script, and 2>&1 brings error output into the same pipe.
        const std::string command = "'" + blender + "' -b --factory-startup --python '" + script + "' -- '" + pair.glb +
                                    "' '" + pair.fbx + "' 2>&1";
        std::string output;
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::array<char, 4096> chunk;
        // Reads until end of file before pclose, so Blender never blocks on a full pipe. The chunk
        // has no terminating null, hence the explicit length.
        for (std::size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0;) output.append(chunk.data(), n);
        const int status = ::pclose(pipe);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
        // The exit status is not enough, because Blender can exit with 0 after a --python script
        // has raised an exception. The script's closing line shows that it ran to its end.
        EXPECT_NE(output.find("BLENDER GLB CHECK: OK"), std::string::npos) << output;
    }
}

}  // namespace
}  // namespace tarvox::exporttest
