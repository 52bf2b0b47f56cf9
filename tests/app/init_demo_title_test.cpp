// The demo title is what the demo shows: its parts must fit together the way the tool reads
// them (discovery, title load, descriptors, models, materials and skeletons).
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>

#include "app/init_game_data.h"
#include "app/log.h"
#include "formats/formats.h"
#include "gamedata/pack_test_support.h"
#include "titlegen/demo_content.h"
#include "titlegen/demo_descriptors.h"

namespace tarvox {
namespace {

// Stands in for the title list of the tool. It answers true for each title offered, so discovery
// meets no refusal, and it keeps the name and index pairs in the order they came.
struct NoTitleBoxLimit final : ITitleBox {
    bool AddTitle(const char* title, int index) override {
        titles.emplace_back(title, index);
        return true;
    }
    std::vector<std::pair<std::string, int>> titles;
};

// Cuts the folder part at the last slash of either kind and then the last extension, so
// "nets\Hero_Rig.mrn" gives "Hero_Rig". Without a slash, npos + 1 wraps to 0 and the whole path is
// kept; without a dot, rfind gives npos and nothing is cut.
std::string BaseName(const std::string& path) {
    std::string name = path.substr(path.find_last_of("/\\") + 1);
    return name.substr(0, name.rfind('.'));
}

// Counts the skeleton bones whose name hash occurs in the model and compares that with the model's
// bone count. The skeleton may have extra bones, but a model bone it lacks makes the count fall
// short. A model without bones fits every skeleton, since 0 equals 0.
bool Fits(const Model& model, const RigSkeleton& skeleton) {
    std::size_t matches = 0;
    for (const RigBone& bone : skeleton.bones) {
        const std::uint32_t hash = UpperNameHash(bone.name.Text());
        for (const ModelBone& modelBone : model.bones)
            if (modelBone.nameHash == hash) {
                ++matches;
                // One skeleton bone counts once at most; without the break, a repeated hash in the
                // model would raise the count and could hide a missing bone.
                break;
            }
    }
    return matches == model.bones.size();
}

// Writes the demo install to a scratch folder and runs discovery on it before each test, so a test
// body starts with the install folders known but no title loaded. Log lines and discovery messages
// end up in the same list.
class DemoTitle : public ::testing::Test {
  protected:
    void SetUp() override {
        // The sink holds a pointer to this fixture, so the earlier sink is kept here and must be
        // put back in TearDown before the fixture is destroyed.
        previous_ = SetLogSink([this](const std::string& line) { log_.push_back(line); });
        std::string error;
        // A fatal failure here makes GoogleTest skip the test body, so the tests may rely on a
        // written install and a finished discovery. TearDown still runs, which is why the sink is
        // set first.
        ASSERT_TRUE(titlegen::WriteDemoInstall(root_.Path(), error)) << error;
        ASSERT_TRUE(DiscoverTitles(root_.File("userdata").c_str(), discovery_, &box_,
                                   [this](const std::string& line) { log_.push_back(line); }));
    }
    void TearDown() override { SetLogSink(previous_); }

    packtest::ScratchFolder root_;
    TitleDiscovery discovery_;
    NoTitleBoxLimit box_;
    GameData data_;
    SortedActorList actors_;
    std::vector<std::string> log_;
    LogSink previous_;
};

TEST_F(DemoTitle, DiscoveryFindsTheInstallAndTheTitleLoads) {
    EXPECT_EQ(box_.titles, (std::vector<std::pair<std::string, int>>{{"Corvane", 0}, {"Skarn Test", 5}}));
    ASSERT_EQ(discovery_.titleToLoad, 0);
    // Only the end is compared, because the front is the scratch folder's path. The expected text
    // has 16 characters, 8 for each backslash and name; a shorter folder would make substr throw.
    EXPECT_EQ(std::string(discovery_.installFolders[0].Text()).substr(discovery_.installFolders[0].Length() - 16),
              "\\install\\Corvane");

    ASSERT_TRUE(InitGameData(data_, 0, discovery_.installFolders, actors_));
    EXPECT_EQ(log_.back(), "Loaded materials_3.xml.");
    std::vector<std::string> names;
    for (const ActorLine& line : actors_.Lines()) names.push_back(line.name);
    // This is the order of the sorted list: '.' has a lower character code than '_', so "Hero.adr"
    // stands before "Hero_Crimson.adr".
    EXPECT_EQ(names, (std::vector<std::string>{"Guard.adr", "Hero.adr", "Hero_Crimson.adr", "Lantern.adr",
                                               "Supply_Crate.adr"}));
    std::vector<std::string> rigs;
    for (std::uint32_t i = 0; i < data_.rigs.Count(); ++i) rigs.push_back(data_.rigs.KeyAt(i).Text());
    // Keys are read by position and are not alphabetical here, so this also pins the order in
    // which the rigs are kept.
    EXPECT_EQ(rigs, (std::vector<std::string>{"Hero_Rig", "Soldier_Rig", "Lantern_Rig"}));

    // The title without packs fails the way a wrong install does.
    GameData other;
    SortedActorList otherActors;
    EXPECT_FALSE(InitGameData(other, 5, discovery_.installFolders, otherActors));
    // Guards the access to the last but one line below.
    ASSERT_GE(log_.size(), 2u);
    EXPECT_EQ(log_[log_.size() - 2], "Failed to read materials_3.xml.");
    // Searching backwards from position 0 can match only at the start, so this tests the prefix;
    // the folder after it changes with the scratch folder.
    EXPECT_EQ(log_.back().rfind("No packs found in ", 0), 0u) << log_.back();
}

// One demo actor as the tool reads it: descriptor, model and the palette that goes with it.
struct LoadedActor {
    ActorRuntime actor;
    Model model;
    MaterialPalette palette;
    // Releases the model on each way out of the loop body, also when LoadActor stopped halfway and
    // the model was never read.
    ~LoadedActor() { DestroyModel(model); }
};

// Follows the references the way they are stored: the descriptor names the model file, the model
// brings a palette, and a palette file named by the descriptor takes that palette's place. It
// returns void because ASSERT macros need that, and a failed one leaves only this function, so
// callers wrap the call in ASSERT_NO_FATAL_FAILURE.
void LoadActor(const AssetStore& store, const titlegen::DemoActor& demo, LoadedActor& out) {
    ByteBuffer bytes;
    ASSERT_TRUE(store.ReadEntry(demo.name.c_str(), bytes));
    ASSERT_TRUE(ParseActorRuntime(out.actor, bytes));
    // The buffer of the descriptor is reused for the model, so the descriptor has to be parsed
    // before this read.
    ASSERT_TRUE(store.ReadEntry(out.actor.fileName.Text(), bytes));
    ASSERT_TRUE(ReadModel(out.model, bytes, out.palette));
    if (out.actor.paletteName.Empty()) return;
    ByteBuffer paletteBytes;
    ASSERT_TRUE(store.ReadEntry(out.actor.paletteName.Text(), paletteBytes));
    // Starts from an empty palette so that no material or texture of the model's own palette can
    // remain beside those of the file.
    out.palette = MaterialPalette{};
    ByteCursor reader(paletteBytes);
    ASSERT_TRUE(ReadPalette(out.palette, reader));
}

// Gives the input layout of the first draw style called "normal", with exact case, or null when
// the definition has none.
const InputLayout* NormalLayout(const MaterialDefinition& definition) {
    for (std::uint32_t s = 0; s < definition.drawStyleCount; ++s)
        if (std::string(definition.drawStyles[s].name.Text()) == "normal") return definition.drawStyles[s].inputLayout;
    return nullptr;
}

TEST_F(DemoTitle, EveryActorsModelMaterialsAndSkeletonFit) {
    ASSERT_TRUE(InitGameData(data_, 0, discovery_.installFolders, actors_));
    for (const titlegen::DemoActor& demo : titlegen::DemoActors()) {
        SCOPED_TRACE(demo.name);
        LoadedActor loaded;
        ASSERT_NO_FATAL_FAILURE(LoadActor(data_.store, demo, loaded));
        const ActorRuntime& actor = loaded.actor;
        const Model& model = loaded.model;
        const MaterialPalette& palette = loaded.palette;
        // Mesh m is drawn with material m, so equal counts are what makes the indexing by m below
        // valid.
        ASSERT_EQ(palette.materials.size(), model.meshes.size());

        // Each mesh's streams have the strides its material's "normal" layout gives them.
        for (std::size_t m = 0; m < model.meshes.size(); ++m) {
            const MaterialDefinition* definition =
                FindMaterialDefinition(data_.materials, palette.materials[m].definitionHash);
            ASSERT_NE(definition, nullptr) << m;
            const InputLayout* layout = NormalLayout(*definition);
            ASSERT_NE(layout, nullptr) << m;
            ASSERT_EQ(layout->streamCount, model.meshes[m].streams.size()) << m;
            // The stride is looked up by the stream's own index, not by its place in the mesh's
            // list.
            for (const VertexStream& stream : model.meshes[m].streams)
                EXPECT_EQ(stream.stride, layout->streamStrides[stream.streamIndex]) << m;
        }

        // Counts the fitting skeletons over all rigs together, for the actors that borrow one.
        std::size_t fitting = 0;
        for (std::uint32_t r = 0; r < data_.rigs.Count(); ++r)
            for (const RigSkeleton& skeleton : data_.rigs.ValueAt(r).skeletons)
                fitting += Fits(model, skeleton) ? 1 : 0;
        if (!demo.network.empty()) {
            // Rigs are keyed by the network's file name without folder and extension, so the
            // descriptor's path is cut down to that before the lookup.
            const Rig* rig = FindRig(data_.rigs, BaseName(actor.animationNetworkFileName.Text()).c_str());
            ASSERT_NE(rig, nullptr);
            const RigSkeleton* skeleton = FindSkeleton(*rig, actor.animSetName.Text());
            ASSERT_NE(skeleton, nullptr);
            EXPECT_TRUE(Fits(model, *skeleton));
        } else if (actor.borrowSkeleton) {
            // An actor with no network of its own that borrows a skeleton must fit exactly two of
            // those loaded, so one fewer or one more fails as well.
            EXPECT_EQ(fitting, 2u);
        } else {
            // With neither a network nor a borrowed skeleton the model must have no bones. The
            // fitting count says nothing here, as an empty model fits every skeleton.
            EXPECT_TRUE(model.bones.empty());
        }
    }
}

// What the export makes of each demo actor's meshes, summed over the meshes.
struct DemoShape {
    std::uint32_t vertices = 0;
    std::uint32_t triangles = 0;
    // Starts with all bits set and is narrowed by AND: flags 7 and 5 leave 5. With no mesh built
    // it keeps all bits set.
    std::uint32_t flagsOfAll = ~0u;     // flags every mesh has
    std::set<std::int32_t> bonesUsed;   // resolved bones with a weight
    std::uint32_t blendedVertices = 0;  // vertices with two or more weighted bones
    // Holds until a vertex disproves it, so it also stays true when no mesh has influences.
    bool weightsSumToOne = true;
    bool bonesInsideTheModel = true;
    std::vector<std::string> textures;  // the meshes' diffuse textures
};

// Builds each mesh as the export does and adds it to the totals. A mesh that does not build is
// reported and left out while the others still count, so the totals are then too low.
DemoShape ExportShape(const GameData& data, const LoadedActor& loaded) {
    DemoShape shape;
    for (std::size_t m = 0; m < loaded.model.meshes.size(); ++m) {
        const PaletteMaterial& material = loaded.palette.materials[m];
        const MaterialDefinition* definition = FindMaterialDefinition(data.materials, material.definitionHash);
        ExportMesh mesh;
        // The null test comes first because NormalLayout dereferences the definition.
        if (!definition || !BuildExportMesh(mesh, loaded.model, loaded.model.meshes[m], NormalLayout(*definition),
                                            definition->properties)) {
            ADD_FAILURE() << "mesh " << m << " does not build";
            continue;
        }
        shape.vertices += mesh.vertexCount;
        shape.triangles += mesh.indexCount / 3;
        shape.flagsOfAll &= mesh.flags;
        // Textures are collected mesh by mesh in parameter order, which the tests compare exactly.
        // A texture parameter without a matching palette entry adds nothing.
        for (const MaterialParameter& parameter : material.parameters)
            if (IsTextureParameter(parameter))
                if (const PaletteTexture* texture = FindPaletteTexture(material, TextureParameterHash(parameter)))
                    shape.textures.push_back(texture->name.Text());
        if (!(mesh.flags & kExportInfluences)) continue;
        for (std::uint32_t v = 0; v < mesh.vertexCount; ++v) {
            float sum = 0;
            int weighted = 0;
            const ExportVertex vertex = mesh.VertexAt(v);
            for (const BoneInfluence& influence : vertex.influences) {
                // A slot without weight does not move the vertex, so its bone number is neither
                // recorded nor checked against the model.
                if (influence.weight <= 0) continue;
                sum += influence.weight;
                ++weighted;
                shape.bonesUsed.insert(influence.bone);
                if (influence.bone < 0 || std::size_t(influence.bone) >= loaded.model.bones.size())
                    shape.bonesInsideTheModel = false;
            }
            if (weighted >= 2) ++shape.blendedVertices;
            // Allows 2 percent either way for rounding. A vertex without a single weighted bone
            // has the sum 0 and fails too.
            if (sum < 0.98f || sum > 1.02f) shape.weightsSumToOne = false;
        }
    }
    return shape;
}

// Reads the four-character code of a DDS file: 4 bytes of magic, then 80 bytes into the header,
// give offset 84, and the code ends at 88. An unreadable or shorter file gives an empty string,
// which equals no code.
std::string DdsFourCc(const AssetStore& store, const std::string& name) {
    ByteBuffer bytes;
    if (!store.ReadEntry(name.c_str(), bytes) || bytes.Size() < 88) return "";
    return std::string(reinterpret_cast<const char*>(bytes.Data()) + 84, 4);
}

// The demo shows a skinned character of about twenty bones blended at its joints, a rigid
// prop, a static prop with two UV sets and a block-compressed texture, and a recoloured twin
// that takes its palette from a file of its own.
TEST_F(DemoTitle, ContentIsWhatTheDemoShows) {
    ASSERT_TRUE(InitGameData(data_, 0, discovery_.installFolders, actors_));
    std::map<std::string, DemoShape> shapes;
    std::map<std::string, std::string> paletteFiles;
    for (const titlegen::DemoActor& demo : titlegen::DemoActors()) {
        SCOPED_TRACE(demo.name);
        LoadedActor loaded;
        ASSERT_NO_FATAL_FAILURE(LoadActor(data_.store, demo, loaded));
        shapes[demo.name] = ExportShape(data_, loaded);
        paletteFiles[demo.name] = loaded.actor.paletteName.Text();
        if (demo.name == "Hero.adr") {
            // These bounds are what "about twenty bones" means here; the later check on bonesUsed
            // asks that at least 18 of them also carry weight.
            EXPECT_GE(loaded.model.bones.size(), 18u);
            EXPECT_LE(loaded.model.bones.size(), 24u);
        }
    }

    // References into a std::map stay valid when later lookups insert. A misspelt name would not
    // fail by itself but add an empty shape.
    const DemoShape& hero = shapes["Hero.adr"];
    EXPECT_GE(hero.triangles, 500u);
    EXPECT_TRUE(hero.flagsOfAll & kExportInfluences);
    EXPECT_TRUE(hero.flagsOfAll & kExportNormals);
    EXPECT_GE(hero.bonesUsed.size(), 18u);
    EXPECT_GE(hero.blendedVertices, 50u);
    EXPECT_TRUE(hero.weightsSumToOne);
    EXPECT_TRUE(hero.bonesInsideTheModel);

    const DemoShape& lantern = shapes["Lantern.adr"];
    EXPECT_TRUE(lantern.flagsOfAll & kExportInfluences);
    // No vertex has two weighted bones, which makes the prop rigid: each part follows one bone,
    // and at least three bones are in use.
    EXPECT_EQ(lantern.blendedVertices, 0u);
    EXPECT_GE(lantern.bonesUsed.size(), 3u);
    EXPECT_TRUE(lantern.weightsSumToOne);
    EXPECT_TRUE(lantern.bonesInsideTheModel);

    const DemoShape& crate = shapes["Supply_Crate.adr"];
    // Masking with both UV flags ignores the other flags and demands that both sets are present,
    // where a plain truth test would accept one.
    EXPECT_EQ(crate.flagsOfAll & (ExportUvFlag(0) | ExportUvFlag(1)), ExportUvFlag(0) | ExportUvFlag(1));
    EXPECT_FALSE(crate.flagsOfAll & kExportInfluences);
    ASSERT_EQ(crate.textures.size(), 1u);
    EXPECT_EQ(DdsFourCc(data_.store, crate.textures[0]), "DXT1");

    EXPECT_EQ(paletteFiles["Hero_Crimson.adr"], "Hero_Crimson.dmat");
    // Only the first texture differs from Hero's list below; the metal one is shared, so the
    // twin's palette must name it again.
    EXPECT_EQ(shapes["Hero_Crimson.adr"].textures,
              (std::vector<std::string>{"Hero_Crimson_D.dds", "Hero_Metal_D.dds"}));
    EXPECT_EQ(hero.textures, (std::vector<std::string>{"Hero_D.dds", "Hero_Metal_D.dds"}));
    // A palette can name a texture that no pack holds, so each collected name is read from the
    // store.
    for (const auto& [name, shape] : shapes)
        for (const std::string& texture : shape.textures) {
            ByteBuffer bytes;
            EXPECT_TRUE(data_.store.ReadEntry(texture.c_str(), bytes)) << name << " " << texture;
        }
}

}  // namespace
}  // namespace tarvox
