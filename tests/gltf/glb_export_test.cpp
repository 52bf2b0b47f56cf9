// The .glb the writer makes of hand-built actor scenes, read back field by field.
#include "gltf/glb_export.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>

#include "gltf/glb_test_support.h"

namespace tarvox::gltftest {
namespace {

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
// void. A failed write therefore still goes on to the read and the validator, and each adds its
// own failure.
GlbFile Write(ActorScene& scene, const std::string& name, GlbExportReport* reportOut = nullptr) {
    const std::string path = TestFolder() + "/" + name;
    GlbExportReport report;
    EXPECT_TRUE(WriteActorGlb(scene, path, report)) << report.error;
    if (reportOut != nullptr) *reportOut = report;
    GlbFile file = ReadGlb(path);
    EXPECT_EQ(file.problem, "");
    // Every file written here must also satisfy the format's own validator.
    const ValidatorRun run = RunValidator(path);
    EXPECT_EQ(run.exitCode, 0) << name << ": " << run.output;
    // The colon and space in front of the zero matter: ": 10 errors" does not contain ": 0
    // errors".
    EXPECT_NE(run.output.find(": 0 errors, 0 warnings,"), std::string::npos) << name << ": " << run.output;
    return file;
}

// The result refers into file.doc, so the GlbFile must outlive it.
const json& Primitive(const GlbFile& file, std::size_t mesh = 0) { return file.doc["meshes"][mesh]["primitives"][0]; }

// The attribute holds an accessor's index, which AccessorValues resolves to numbers. Tests for a
// missing attribute ask contains() instead, because this lookup needs the name to be there.
std::vector<double> Attribute(const GlbFile& file, const char* name, std::size_t mesh = 0) {
    return AccessorValues(file, Primitive(file, mesh)["attributes"][name].get<std::size_t>());
}

// A tolerance of 0 demands exact equality. The size check keeps want[i] in range, but its ASSERT
// leaves only this helper and the calling test runs on.
void ExpectNear(const std::vector<double>& got, const std::vector<double>& want, double tolerance) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "component " << i;
}

TEST(GlbExport, NamesTheWriterAndNeedsNoExtension) {
    ActorScene scene = KnightScene();
    const GlbFile file = Write(scene, "Knight.glb");
    EXPECT_EQ(file.doc["asset"]["version"], "2.0");
    // With a start position of 0, rfind can match only at the beginning, so this is a prefix test.
    EXPECT_EQ(file.doc["asset"]["generator"].get<std::string>().rfind("Tarvox ", 0), 0u) << file.doc["asset"];
    EXPECT_FALSE(file.doc.contains("extensionsRequired"));
    EXPECT_FALSE(file.doc.contains("extensionsUsed"));
    EXPECT_EQ(file.doc["buffers"].size(), 1u);
    // In a .glb, a first buffer without a uri means the binary chunk of the same file.
    EXPECT_FALSE(file.doc["buffers"][0].contains("uri"));
    // glTF lets the chunk run up to three padding bytes past byteLength; here the two must be
    // equal, so padding counts as part of the buffer.
    EXPECT_EQ(file.doc["buffers"][0]["byteLength"].get<std::size_t>(), file.bin.size());
}

// Node 0 is the actor and bone b becomes node b + 1, so Root, Spine, Arm and Prop are nodes 1 to
// 4.
TEST(GlbExport, BonesKeepTheRigHierarchyAndBindPose) {
    ActorScene scene = KnightScene();
    const GlbFile file = Write(scene, "Knight.glb");
    const json& nodes = file.doc["nodes"];
    EXPECT_EQ(nodes[0]["name"], "Knight");
    EXPECT_EQ(nodes[0]["children"], json::array({1, 4})) << "the bone roots Root and Prop";
    EXPECT_EQ(nodes[1]["name"], "Root");
    // Root sits at the origin unturned. glTF reads a missing translation or rotation as identity,
    // so both are left out.
    EXPECT_FALSE(nodes[1].contains("translation"));
    EXPECT_FALSE(nodes[1].contains("rotation"));
    EXPECT_EQ(nodes[1]["children"], json::array({2}));
    EXPECT_EQ(nodes[2]["name"], "Spine");
    EXPECT_EQ(nodes[2]["translation"], json::array({0.0, 1.0, 0.0}));
    EXPECT_EQ(nodes[3]["name"], "Arm");
    // glTF orders a quaternion x, y, z, w. A turn of 90 degrees about Z is sin 45 in z and cos 45
    // in w, both about 0.7071.
    ExpectNear(nodes[3]["rotation"].get<std::vector<double>>(), {0, 0, std::sqrt(0.5), std::sqrt(0.5)}, 1e-7);
    for (const json& node : nodes) EXPECT_FALSE(node.contains("scale")) << node;

    const json& skin = file.doc["skins"][0];
    EXPECT_EQ(skin["joints"], json::array({1, 2, 3, 4}));
    // Root and Prop have no common bone above them, so the actor node serves as the common
    // ancestor of all joints.
    EXPECT_EQ(skin["skeleton"], 0);
    // Each inverse bind matrix undoes its bone's global bind matrix.
    const std::vector<double> inverse = AccessorValues(file, skin["inverseBindMatrices"].get<std::size_t>());
    // Four bones of sixteen floats each; stopping here keeps the indexing below in range.
    ASSERT_EQ(inverse.size(), 4u * 16);
    for (std::size_t b = 0; b < 4; ++b) {
        const double* g = scene.bones[b].globalBind;
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) {
                double sum = 0;
                // Both matrices are column-major, so row r of column k is at k * 4 + r. For Spine,
                // moved up by 1, row 1 of column 3 gives 1 * 1 + (-1) * 1 = 0, as the identity
                // needs.
                for (int k = 0; k < 4; ++k) sum += inverse[b * 16 + k * 4 + r] * g[c * 4 + k];
                EXPECT_NEAR(sum, r == c ? 1.0 : 0.0, 1e-6) << "bone " << b << " row " << r << " column " << c;
            }
    }
}

// glTF ignores the node transform of a skinned mesh and places it by its joints alone, so the mesh
// node stands beside the actor node and not below it.
TEST(GlbExport, SkinnedMeshSitsAtTheSceneRoot) {
    ActorScene scene = KnightScene();
    const GlbFile file = Write(scene, "Knight.glb");
    const json& nodes = file.doc["nodes"];
    // The actor, four bones and one mesh make six nodes, which puts the mesh at index 5.
    ASSERT_EQ(nodes.size(), 6u);
    EXPECT_EQ(nodes[5]["name"], "Mesh_0");
    EXPECT_EQ(nodes[5]["mesh"], 0);
    EXPECT_EQ(nodes[5]["skin"], 0);
    EXPECT_EQ(file.doc["scenes"][0]["nodes"], json::array({0, 5}));
    EXPECT_EQ(file.doc["scene"], 0);
}

TEST(GlbExport, PrimitiveCarriesTheVertexData) {
    ActorScene scene = KnightScene();
    const GlbFile file = Write(scene, "Knight.glb");
    const json& primitive = Primitive(file);
    EXPECT_EQ(primitive["mode"], 4);
    const json& position = file.doc["accessors"][primitive["attributes"]["POSITION"].get<std::size_t>()];
    // glTF requires min and max on POSITION. The fixture is a flat unit square, so z is 0 in both.
    EXPECT_EQ(position["min"], json::array({0.0, 0.0, 0.0}));
    EXPECT_EQ(position["max"], json::array({1.0, 1.0, 0.0}));
    ExpectNear(Attribute(file, "POSITION"), {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, 0);
    // The fixture's first normal is (0, 0, 2), so this passes only if the writer scales normals to
    // unit length.
    ExpectNear(Attribute(file, "NORMAL"), {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, 1e-7);
    // V stays as the model stores it: it grows down the image in glTF too.
    ExpectNear(Attribute(file, "TEXCOORD_0"), {0, 1, 1, 1, 1, 0, 0, 0}, 0);
    ExpectNear(Attribute(file, "TEXCOORD_1"), {0.25, 0.25, 0.5, 0.25, 0.5, 0.5, 0.25, 0.5}, 0);
    EXPECT_FALSE(primitive["attributes"].contains("TANGENT")) << "no normal map";
    // The model's clockwise (0, 2, 1) and (0, 3, 2) become counter-clockwise.
    const json& indices = file.doc["accessors"][primitive["indices"].get<std::size_t>()];
    EXPECT_EQ(indices["componentType"], 5123);
    ExpectNear(AccessorValues(file, primitive["indices"].get<std::size_t>()), {0, 1, 2, 0, 2, 3}, 0);
}

// Vertex 1 lists bone 1 at 0.25 before bone 2 at 0.75, so the expected 2, 1 and 0.75, 0.25 show
// the sort. Empty slots, bone -1 in the model, come out as joint 0 with weight 0 because the joint
// type is unsigned.
TEST(GlbExport, JointsAndWeightsStrongestFirstSummingToOne) {
    ActorScene scene = KnightScene();
    const GlbFile file = Write(scene, "Knight.glb");
    const json& joints = file.doc["accessors"][Primitive(file)["attributes"]["JOINTS_0"].get<std::size_t>()];
    EXPECT_EQ(joints["componentType"], 5121);
    ExpectNear(Attribute(file, "JOINTS_0"), {1, 0, 0, 0, 2, 1, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0}, 0);
    ExpectNear(Attribute(file, "WEIGHTS_0"), {1, 0, 0, 0, 0.75, 0.25, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, 1e-7);
}

TEST(GlbExport, UntexturedMaterialIsTheFbxYellow) {
    ActorScene scene = KnightScene();
    const GlbFile file = Write(scene, "Knight.glb");
    ASSERT_EQ(file.doc["materials"].size(), 1u);
    const json& material = file.doc["materials"][0];
    EXPECT_EQ(material["name"], "Mesh_0");
    EXPECT_EQ(material["pbrMetallicRoughness"]["baseColorFactor"], json::array({1.0, 1.0, 0.0, 1.0}));
    // glTF takes a missing metallicFactor as 1, so the 0 has to be written out.
    EXPECT_EQ(material["pbrMetallicRoughness"]["metallicFactor"], 0.0);
    EXPECT_EQ(material["pbrMetallicRoughness"]["roughnessFactor"], 1.0);
    // glTF does not allow empty top-level arrays, so with no picture the key itself must be
    // absent.
    EXPECT_FALSE(file.doc.contains("images"));
    EXPECT_EQ(Primitive(file)["material"], 0);
}

// The diffuse texture on UV set 1 and a normal map on UV set 0, both one shared picture.
void AddTextures(ActorScene& scene, bool pictureReady) {
    SceneImage image;
    image.entryName = "knight_d.dds";
    image.fileName = "knight_d.png";
    if (pictureReady) image.png = TinyPng();
    // The three textures are added either way; only the picture's bytes and this flag tell the two
    // states apart.
    image.failed = !pictureReady;
    scene.images.push_back(image);
    SceneTexture diffuse;
    diffuse.parameterName = "baseDiffuse";
    diffuse.role = TextureRole::kDiffuse;
    diffuse.uvSet = 1;
    // An index into scene.images. It is right only because KnightScene leaves that list empty
    // before the picture is pushed.
    diffuse.image = 0;
    SceneTexture normal = diffuse;
    normal.parameterName = "normalMap";
    normal.role = TextureRole::kNormal;
    normal.uvSet = 0;
    // Copies the diffuse texture's UV set and picture. Its role has no place in the glTF material,
    // so it must leave no trace in the file.
    SceneTexture other = diffuse;
    other.parameterName = "dirtMask";
    other.role = TextureRole::kOther;
    scene.meshes[0].material.textures = {diffuse, normal, other};
}

TEST(GlbExport, TexturedMaterialEmbedsItsPictureOnce) {
    ActorScene scene = KnightScene();
    AddTextures(scene, true);
    const GlbFile file = Write(scene, "Knight.glb");
    const json& material = file.doc["materials"][0];
    // The factor multiplies the texture's colour, so a yellow left in place would tint the
    // picture.
    EXPECT_FALSE(material["pbrMetallicRoughness"].contains("baseColorFactor"));
    EXPECT_EQ(material["pbrMetallicRoughness"]["baseColorTexture"], json({{"index", 0}, {"texCoord", 1}}));
    // Base colour and normal map share texture 0 and differ only in texCoord. Comparing whole
    // objects also rules out extra members.
    EXPECT_EQ(material["normalTexture"], json({{"index", 0}, {"texCoord", 0}}));
    ASSERT_EQ(file.doc["images"].size(), 1u);
    ASSERT_EQ(file.doc["textures"].size(), 1u);
    const json& image = file.doc["images"][0];
    EXPECT_EQ(image["mimeType"], "image/png");
    const json& view = file.doc["bufferViews"][image["bufferView"].get<std::size_t>()];
    const std::vector<std::uint8_t> png = TinyPng();
    // The view's length must be the picture's exact size, without padding, for the bytes to
    // compare equal.
    EXPECT_EQ(file.bin.substr(view["byteOffset"].get<std::size_t>(), view["byteLength"].get<std::size_t>()),
              std::string(png.begin(), png.end()));
}

TEST(GlbExport, NormalMapBringsUnitTangentsWithHandedness) {
    ActorScene scene = KnightScene();
    AddTextures(scene, true);
    const GlbFile file = Write(scene, "Knight.glb");
    // UV set 0 has u growing along +x and V growing down the image along -y: the bitangent
    // (up the image) is +y = cross(+z, +x), so w is +1.
    const std::vector<double> tangents = Attribute(file, "TANGENT");
    // Four vertices of x, y, z, w. The fixture's UV set 1 has V rising with y, which would give w
    // = -1, so tangents built from the diffuse map's set would fail below.
    ASSERT_EQ(tangents.size(), 16u);
    for (int v = 0; v < 4; ++v)
        ExpectNear({tangents.begin() + v * 4, tangents.begin() + v * 4 + 4}, {1, 0, 0, 1}, 1e-6);
}

// Both used textures point at the one failed picture. Base colour falls back to yellow, and the
// normal map goes together with the tangents that only it needs.
TEST(GlbExport, PictureThatFailedLeavesTheMaterialYellow) {
    ActorScene scene = KnightScene();
    AddTextures(scene, false);
    const GlbFile file = Write(scene, "Knight.glb");
    const json& material = file.doc["materials"][0];
    EXPECT_EQ(material["pbrMetallicRoughness"]["baseColorFactor"], json::array({1.0, 1.0, 0.0, 1.0}));
    EXPECT_FALSE(material.contains("normalTexture"));
    EXPECT_FALSE(Primitive(file)["attributes"].contains("TANGENT"));
    EXPECT_FALSE(file.doc.contains("images"));
}

// A scene with no bones and no influences (bone -1) gets no skin, so its meshes are ordinary
// children of node 0 and node 0 is the scene's only root.
TEST(GlbExport, StaticActorIsPlainMeshesUnderTheRoot) {
    ActorScene scene;
    scene.baseName = "Crate";
    scene.meshes.push_back(StripMesh(0, 6, -1));
    scene.meshes.push_back(StripMesh(1, 4, -1));
    const GlbFile file = Write(scene, "Crate.glb");
    EXPECT_FALSE(file.doc.contains("skins"));
    EXPECT_EQ(file.doc["nodes"][0]["children"], json::array({1, 2}));
    EXPECT_EQ(file.doc["scenes"][0]["nodes"], json::array({0}));
    EXPECT_FALSE(file.doc["nodes"][1].contains("skin"));
    EXPECT_FALSE(Primitive(file, 1)["attributes"].contains("JOINTS_0"));
    EXPECT_EQ(file.doc["meshes"][1]["name"], "Mesh_1");
    EXPECT_EQ(file.doc["materials"][1]["name"], "Mesh_1");
}

TEST(GlbExport, MeshWithoutNormalsGetsNone) {
    ActorScene scene = KnightScene();
    // Clears the flag but leaves the normals array filled, so the writer has to go by the flags.
    scene.meshes[0].geometry.flags &= ~kExportNormals;
    AddTextures(scene, true);
    const GlbFile file = Write(scene, "Knight.glb");
    EXPECT_FALSE(Primitive(file)["attributes"].contains("NORMAL"));
    EXPECT_FALSE(Primitive(file)["attributes"].contains("TANGENT"));
    // The picture is ready, yet a tangent frame cannot be built without normals, so the normal map
    // is dropped along with the tangents.
    EXPECT_FALSE(file.doc["materials"][0].contains("normalTexture"));
}

TEST(GlbExport, IndicesAreShortOnlyWhileTheyFit) {
    struct Case {
        std::uint32_t vertices;
        int componentType;
    };
    // With 65535 vertices the highest index is 65534. With 65536 it would be 65535, which fits 16
    // bits but is the restart value that glTF forbids as an index, so the wider type starts there.
    for (const Case c : {Case{65535, 5123}, Case{65536, 5125}, Case{70000, 5125}}) {
        ActorScene scene;
        scene.baseName = "Strip";
        scene.meshes.push_back(StripMesh(0, c.vertices, -1));
        const GlbFile file = Write(scene, "Strip.glb");
        const std::size_t accessor = Primitive(file)["indices"].get<std::size_t>();
        EXPECT_EQ(file.doc["accessors"][accessor]["componentType"], c.componentType) << c.vertices << " vertices";
        const std::vector<double> indices = AccessorValues(file, accessor);
        ASSERT_FALSE(indices.empty());
        // The strip uses its last vertex, so a cut-off index would show: 69999 stored in 16 bits
        // would read back as 4463.
        EXPECT_EQ(*std::max_element(indices.begin(), indices.end()), c.vertices - 1);
    }
}

TEST(GlbExport, UnweightedVerticesFollowTheRoot) {
    ActorScene scene = KnightScene();
    // Slots 12 to 15 belong to vertex 3, at four slots a vertex.
    for (int k = 0; k < 4; ++k) scene.meshes[0].geometry.influences[12 + k] = {-1, 0.0f};
    scene.meshes[0].geometry.influences[13] = {7, 1.0f};  // a bone the skeleton does not have
    const GlbFile file = Write(scene, "Knight.glb");
    // The actor node is appended as a fifth joint, so joint numbers 0 to 3 still match the bones.
    EXPECT_EQ(file.doc["skins"][0]["joints"], json::array({1, 2, 3, 4, 0}));
    const std::vector<double> joints = Attribute(file, "JOINTS_0");
    const std::vector<double> weights = Attribute(file, "WEIGHTS_0");
    // Values from 12 on are vertex 3's. Joint 4 is a position in the joints list, where it names
    // node 0; it is not node 4.
    ExpectNear({joints.begin() + 12, joints.end()}, {4, 0, 0, 0}, 0);
    ExpectNear({weights.begin() + 12, weights.end()}, {1, 0, 0, 0}, 0);
    const std::vector<double> inverse =
        AccessorValues(file, file.doc["skins"][0]["inverseBindMatrices"].get<std::size_t>());
    // Four bone matrices take 64 values. The fifth is the identity, so the vertex stays where the
    // model puts it relative to the actor.
    ExpectNear({inverse.begin() + 64, inverse.end()}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 0);
}

TEST(GlbExport, MeshWithoutTrianglesIsAnEmptyNode) {
    ActorScene scene = KnightScene();
    // Two indices make no triangle. The array still holds six, so the count has to decide.
    scene.meshes[0].geometry.indexCount = 2;
    const GlbFile file = Write(scene, "Knight.glb");
    EXPECT_FALSE(file.doc.contains("meshes"));
    const json& node = file.doc["nodes"].back();
    EXPECT_EQ(node["name"], "Mesh_0");
    EXPECT_FALSE(node.contains("mesh"));
    // With nothing to skin, the node hangs below the actor as its last child, node 5 of 6, and not
    // at the scene root.
    EXPECT_EQ(file.doc["nodes"][0]["children"].back(), file.doc["nodes"].size() - 1);
}

TEST(GlbExport, RefusesTriangleNamingAMissingVertexAndLeavesNoFile) {
    ActorScene scene = KnightScene();
    // Index 4 is the second corner of triangle 1, since 4 / 3 = 1, and the mesh has only vertices
    // 0 to 3.
    scene.meshes[0].geometry.indices[4] = 9;
    const std::string path = TestFolder() + "/Knight.glb";
    GlbExportReport report;
    // Calls the writer directly because Write expects success.
    EXPECT_FALSE(WriteActorGlb(scene, path, report));
    EXPECT_EQ(report.error, "Mesh_0: triangle 1 names vertex 9 of 4");
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(GlbExport, UnwritablePathSaysWhere) {
    ActorScene scene = KnightScene();
    // TestFolder creates only its own folder, so "missing" does not exist and the file cannot be
    // opened.
    const std::string path = TestFolder() + "/missing/Knight.glb";
    GlbExportReport report;
    EXPECT_FALSE(WriteActorGlb(scene, path, report));
    EXPECT_NE(report.error.find(path), std::string::npos) << report.error;
}

TEST(GlbExport, EveryViewIsAlignedInTheChunk) {
    ActorScene scene = KnightScene();
    AddTextures(scene, true);
    // Five vertices give three triangles, nine 16-bit indices and so 18 bytes. A view placed after
    // them needs two bytes of padding to start on a multiple of four.
    scene.meshes.push_back(StripMesh(1, 5, 3));
    const GlbFile file = Write(scene, "Knight.glb");
    for (const json& view : file.doc["bufferViews"]) {
        EXPECT_EQ(view["byteOffset"].get<std::size_t>() % 4, 0u) << view;
        EXPECT_LE(view["byteOffset"].get<std::size_t>() + view["byteLength"].get<std::size_t>(), file.bin.size());
    }
    // The values are dropped; the calls are made for the alignment and range checks inside
    // AccessorValues.
    for (std::size_t a = 0; a < file.doc["accessors"].size(); ++a) AccessorValues(file, a);
}

}  // namespace
}  // namespace tarvox::gltftest
