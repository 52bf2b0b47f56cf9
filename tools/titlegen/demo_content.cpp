#include "titlegen/demo_content.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <system_error>

#include "titlegen/dds_writer.h"
#include "titlegen/demo_descriptors.h"
#include "titlegen/palette_writer.h"
#include "titlegen/shapes.h"

namespace tarvox::titlegen {

namespace {

PackEntryData Entry(const std::string& name, std::string data) {
    PackEntryData entry;
    entry.name = name;
    entry.data = std::move(data);
    return entry;
}

VertexLayout SkinnedLayout() {
    return {
        {0, VertexType::Float3, VertexUsage::Position, 0},     {0, VertexType::Ubyte4n, VertexUsage::Normal, 0},
        {0, VertexType::Ubyte4n, VertexUsage::Tangent, 0},     {0, VertexType::Float16_2, VertexUsage::Texcoord, 0},
        {0, VertexType::Ubyte4, VertexUsage::BlendIndices, 0}, {0, VertexType::Ubyte4n, VertexUsage::BlendWeight, 0}};
}

// The palette slot sits in the binormal's fourth byte.
VertexLayout RigidLayout() {
    // There are no blend rows here: each vertex follows one bone, whose slot LanternModel puts
    // into rigidSlots.
    return {{0, VertexType::Float3, VertexUsage::Position, 0},
            {0, VertexType::Ubyte4n, VertexUsage::Normal, 0},
            {0, VertexType::Ubyte4n, VertexUsage::Binormal, 0},
            {0, VertexType::Float2, VertexUsage::Texcoord, 0}};
}

// Positions in a stream of their own, the rest in a second one.
VertexLayout StaticLayout() {
    // Usage indices 0 and 1 give two sets of texture coordinates, stored in different types.
    return {{0, VertexType::Float3, VertexUsage::Position, 0},
            {1, VertexType::Ubyte4n, VertexUsage::Normal, 0},
            {1, VertexType::Ubyte4n, VertexUsage::Tangent, 0},
            {1, VertexType::Float2, VertexUsage::Texcoord, 0},
            {1, VertexType::Float16_2, VertexUsage::Texcoord, 1}};
}

// Vertices name palette slots, not bones: the slots run in reverse bone order, so the bone
// palette must be resolved to find the bones.
MeshData SkinnedMesh(const ShapeMesh& shape, std::size_t boneCount) {
    MeshData mesh;
    mesh.layout = SkinnedLayout();
    mesh.vertices = ToMeshVertices(shape, 1);
    const std::uint8_t last = static_cast<std::uint8_t>(boneCount - 1);
    for (auto& influences : mesh.vertices.blendIndices)
        for (std::uint8_t& bone : influences) bone = static_cast<std::uint8_t>(last - bone);
    mesh.indices = shape.indices;
    std::vector<std::uint16_t> palette(boneCount);
    for (std::size_t slot = 0; slot < boneCount; ++slot)
        palette[slot] = static_cast<std::uint16_t>(boneCount - 1 - slot);
    // Two draw calls split the vertices; both use the whole palette.
    const std::uint32_t n = shape.VertexCount();
    DrawCallData first = DrawAll(n / 2, palette);
    DrawCallData second = DrawAll(n - n / 2, palette);
    second.firstVertex = n / 2;
    mesh.drawCalls = {first, second};
    return mesh;
}

// Both boxes are placed relative to joint 4 and bound to that same bone, so the three uses of 4
// must stay equal. The list needs at least five bones.
ShapeMesh Helmet(const std::vector<ShapeBone>& bones) {
    ShapeMesh helmet;
    const Vec3f head = bones[4].joint;
    AddBox(helmet, {head.x, head.y + 0.19f, head.z}, {0.105f, 0.04f, 0.115f}, 4);
    AddBox(helmet, {head.x, head.y + 0.245f, head.z - 0.02f}, {0.02f, 0.03f, 0.09f}, 4);
    return helmet;
}

std::string Palette(const std::vector<std::pair<std::string, std::string>>& materials) {
    PaletteData palette;
    for (const auto& [definition, texture] : materials) {
        if (!texture.empty() &&
            std::find(palette.textures.begin(), palette.textures.end(), texture) == palette.textures.end())
            palette.textures.push_back(texture);
        palette.materials.push_back(MaterialNamed(definition, texture));
    }
    return WritePalette(palette);
}

// The geometry and bones are the same on each call, so the hero and the guard differ just in the
// palette passed in.
bool HeroModel(const std::string& palette, std::string& bytes, std::string& error) {
    const std::vector<ShapeBone> bones = HumanoidBones();
    ModelData model;
    model.palette = palette;
    model.meshes.push_back(SkinnedMesh(HumanoidMesh(bones), bones.size()));
    // The helmet follows a single bone but still gets the full bone count, because the slot
    // reversal and the palette are both computed from it.
    model.meshes.push_back(SkinnedMesh(Helmet(bones), bones.size()));
    model.bones = ToModelBones(bones);
    return WriteModel(model, bytes, error);
}

// Shared by the model and its network so both use the same names in the same order; position in
// this list is the bone number used for the shape parts.
const char* const kLanternBones[] = {"Lantern_Base", "Lantern_Arm", "Lantern_Lamp"};

bool LanternModel(std::string& bytes, std::string& error) {
    ShapeMesh shape;
    AddBox(shape, {0, 0.03f, 0}, {0.15f, 0.03f, 0.15f}, 0);
    AddTube(shape, {0, 0.06f, 0}, {0, 1.2f, 0}, 0.025f, 8, 3, 1, -1);
    AddTube(shape, {0, 1.2f, 0}, {0.35f, 1.2f, 0}, 0.02f, 8, 2, 1, -1);
    AddBox(shape, {0.35f, 1.05f, 0}, {0.07f, 0.1f, 0.07f}, 2);
    MeshData mesh;
    mesh.layout = RigidLayout();
    mesh.vertices = ToMeshVertices(shape, 1);
    // Takes the first influence of each vertex, since a rigid vertex has room for one bone.
    for (const auto& influences : shape.bones) mesh.vertices.rigidSlots.push_back(influences[0]);
    mesh.indices = shape.indices;
    // Slots and bones have the same numbers here, unlike in SkinnedMesh, so the bone numbers
    // copied above serve as slots unchanged.
    mesh.drawCalls = {DrawAll(shape.VertexCount(), {0, 1, 2})};
    ModelData model;
    model.palette = Palette({{"Rigid_Prop", "Lantern_D.dds"}});
    model.meshes.push_back(std::move(mesh));
    // These positions are measured from the model's origin, while LanternNetwork gives them
    // relative to the parent bone.
    model.bones = {BoneAt(kLanternBones[0], 0, 0, 0), BoneAt(kLanternBones[1], 0, 0.06f, 0),
                   BoneAt(kLanternBones[2], 0.35f, 1.2f, 0)};
    return WriteModel(model, bytes, error);
}

// A model without bones: its draw call names no palette and the bone list stays empty.
bool CrateModel(std::string& bytes, std::string& error) {
    const ShapeMesh shape = CrateMesh(0.8f);
    MeshData mesh;
    mesh.layout = StaticLayout();
    mesh.vertices = ToMeshVertices(shape, 2);
    mesh.indices = shape.indices;
    mesh.drawCalls = {DrawAll(shape.VertexCount())};
    ModelData model;
    model.palette = Palette({{"Static_Prop", "Supply_Crate_D.dds"}});
    model.meshes.push_back(std::move(mesh));
    return WriteModel(model, bytes, error);
}

// The translation is relative to the parent bone, and a parent of -1 marks a root. The rotation is
// the identity quaternion, with its 1 in the last place.
NetworkBone RigBone(const std::string& name, int parent, Vec3f local) {
    NetworkBone bone;
    bone.name = name;
    bone.parent = parent;
    bone.translation = {local.x, local.y, local.z, 0};
    bone.rotation = {0, 0, 0, 1};
    return bone;
}

NetworkSkeleton CapeSkeleton(std::uint32_t id) {
    NetworkSkeleton cape;
    cape.id = id;
    cape.bones = {RigBone("Cape_Root", -1, {0, 1.45f, -0.12f}), RigBone("Cape_Mid", 0, {0, -0.3f, -0.04f}),
                  RigBone("Cape_Tip", 1, {0, -0.3f, -0.03f})};
    return cape;
}

NetworkData SoldierNetwork() {
    NetworkSkeleton soldier;
    soldier.id = 7;
    soldier.bones = DemoHumanoidRigBones();
    // Appended last so the humanoid bones keep their numbers. The parent, 12, is an index into
    // that list, which must therefore hold at least 13 bones.
    soldier.bones.push_back(RigBone("Weapon", 12, {-0.08f, 0, 0.05f}));
    return {{soldier}, {{"Soldier", 7}}};
}

NetworkData LanternNetwork() {
    NetworkSkeleton lantern;
    lantern.id = 2;
    // The offsets add up along the chain: 0.06 + 1.14 = 1.2, the lamp height LanternModel uses.
    // Moving a joint means changing both.
    lantern.bones = {RigBone(kLanternBones[0], -1, {0, 0, 0}), RigBone(kLanternBones[1], 0, {0, 0.06f, 0}),
                     RigBone(kLanternBones[2], 1, {0.35f, 1.14f, 0})};
    return {{lantern}, {{"Lantern", 2}}};
}

// Replaces an existing file. A stream that failed to open ignores the write and stays in its
// failed state, so the one check covers that case too.
bool WriteFile(const std::filesystem::path& path, const std::string& bytes, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (out.good()) return true;
    error = "cannot write " + path.string();
    return false;
}

}  // namespace

std::vector<VertexLayout> DemoVertexLayouts() { return {SkinnedLayout(), RigidLayout(), StaticLayout()}; }

std::vector<NetworkBone> DemoHumanoidRigBones() {
    std::vector<NetworkBone> out;
    for (const ShapeBone& bone : HumanoidBones()) {
        Vec3f local = bone.joint;
        if (bone.parent >= 0) {
            const Vec3f parent = HumanoidBones()[static_cast<std::size_t>(bone.parent)].joint;
            local = {local.x - parent.x, local.y - parent.y, local.z - parent.z};
        }
        out.push_back(RigBone(bone.name, bone.parent, local));
    }
    return out;
}

NetworkData DemoHeroNetwork() {
    NetworkSkeleton hero;
    // This id is what the name table points at; two names, "Hero" and "Hero_LOD", share the one
    // skeleton.
    hero.id = 1;
    hero.bones = DemoHumanoidRigBones();
    // The cape's skeleton comes first, so the hero's is found by its name, not by position.
    return {{CapeSkeleton(4), hero}, {{"Cape", 4}, {"Hero", 1}, {"Hero_LOD", 1}}};
}

bool BuildDemoPacks(PackSet& set, std::string& error) {
    std::string hero, lantern, crate, guard;
    const std::string heroPalette =
        Palette({{"Skinned_Character", "Hero_D.dds"}, {"Skinned_Character", "Hero_Metal_D.dds"}});
    if (!HeroModel(heroPalette, hero, error) || !LanternModel(lantern, error) || !CrateModel(crate, error))
        return false;
    const std::string guardPalette =
        Palette({{"Skinned_Character", "Guard_D.dds"}, {"Skinned_Character", "Hero_Metal_D.dds"}});
    if (!HeroModel(guardPalette, guard, error)) return false;
    std::string materials;
    if (!DemoMaterialsXml(materials, error)) return false;

    // Pack 0: the material definitions and the textures.
    PackLayout textures;
    textures.entries.push_back(Entry("materials_3.xml", materials));
    textures.entries.push_back(
        Entry("Hero_D.dds", WriteDdsBgra(GradientImage(64, 64, {170, 120, 80, 255}, {60, 70, 120, 255}))));
    textures.entries.push_back(
        Entry("Hero_Crimson_D.dds", WriteDdsBgra(GradientImage(64, 64, {190, 30, 40, 255}, {90, 10, 20, 255}))));
    textures.entries.push_back(
        Entry("Hero_Metal_D.dds", WriteDdsBgra(CheckerImage(32, 32, 4, {150, 150, 160, 255}, {110, 110, 120, 255}))));
    textures.entries.push_back(
        Entry("Guard_D.dds", WriteDdsBgra(GradientImage(64, 64, {60, 90, 50, 255}, {30, 40, 30, 255}))));
    textures.entries.push_back(Entry("Lantern_D.dds", WriteDdsBgra(SolidImage(16, 16, {40, 40, 45, 255}))));
    textures.entries.push_back(
        Entry("Supply_Crate_D.dds", WriteDdsDxt1(CheckerImage(64, 64, 8, {200, 60, 40, 255}, {240, 220, 180, 255}))));
    textures.entries.push_back(Entry("readme.txt", "The demo title: five actors, three animation networks.\n"));
    textures.entries.push_back(Entry("version.txt", "1\n"));
    set.packs.push_back(std::move(textures));

    // Pack 1: models, the separate palette and the actors, over chained directory blocks.
    PackLayout models;
    models.blockSizes = {4, 3};
    models.entries.push_back(Entry("Hero.dmod", hero));
    models.entries.push_back(Entry("Hero_Crimson.dmat", Palette({{"Skinned_Character", "Hero_Crimson_D.dds"},
                                                                 {"Skinned_Character", "Hero_Metal_D.dds"}})));
    models.entries.push_back(Entry("Lantern.dmod", lantern));
    models.entries.push_back(Entry("Supply_Crate.dmod", crate));
    models.entries.push_back(Entry("Guard.dmod", guard));
    for (const DemoActor& actor : DemoActors()) {
        std::string xml;
        if (!DemoActorXml(actor, xml, error)) return false;
        models.entries.push_back(Entry(actor.name, xml));
    }
    set.packs.push_back(std::move(models));

    // Pack 2: the animation networks, and a newer readme replacing the first.
    PackLayout networks;
    networks.interleaveData = true;
    networks.blockSizes = {2};
    networks.entries.push_back(Entry("Hero_Rig.mrn", WriteNetwork(DemoHeroNetwork())));
    networks.entries.push_back(Entry("Soldier_Rig.mrn", WriteNetwork(SoldierNetwork())));
    networks.entries.push_back(Entry("Lantern_Rig.mrn", WriteNetwork(LanternNetwork())));
    networks.entries.push_back(
        Entry("readme.txt", "The demo title: five actors, three animation networks, three packs.\n"));
    networks.entries.push_back(Entry("version.txt", "2\n"));
    set.packs.push_back(std::move(networks));
    return true;
}

bool WriteDemoInstall(const std::string& outdir, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path root = fs::absolute(outdir, ec);
    if (ec) {
        error = "cannot resolve " + outdir;
        return false;
    }
    const fs::path install = root / "install" / kDemoTitle;
    const fs::path assets = install / "Resources" / "Assets";
    const fs::path brannoch = root / "userdata" / "Brannoch" / "Digests";
    const fs::path keldor = root / "userdata" / "Keldor" / "Digests";
    for (const fs::path& folder : {assets, brannoch, keldor}) {
        fs::create_directories(folder, ec);
        if (ec) {
            error = "cannot create " + folder.string();
            return false;
        }
    }
    PackSet set;
    if (!BuildDemoPacks(set, error) || !WritePackSet(set, assets.string(), error)) return false;
    // The digest holds the install folder byte for byte, without a line end.
    if (!WriteFile(brannoch / (std::string(kDemoTitle) + ".loc"), install.string(), error)) return false;
    // The first maker folder's digest of the same title is never read: the second one wins.
    if (!WriteFile(keldor / (std::string(kDemoTitle) + ".loc"), (root / "install" / "Old").string(), error))
        return false;
    if (!WriteFile(keldor / "Skarn Test.loc", (root / "install" / "Skarn Test").string(), error)) return false;
    const fs::path link = root / "assets";
    fs::remove(link, ec);
    // Relative, so the demo folder can be moved.
    fs::create_directory_symlink(fs::path("install") / kDemoTitle / "Resources" / "Assets", link, ec);
    if (ec) {
        error = "cannot link " + link.string();
        return false;
    }
    return true;
}

}  // namespace tarvox::titlegen
