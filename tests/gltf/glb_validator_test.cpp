// The Khronos glTF Validator over the files the writer makes of hand-built scenes: no error and no
// warning in any; its infos are printed.
#include <functional>
#include <gtest/gtest.h>
#include <iostream>

#include "gltf/glb_export.h"
#include "gltf/glb_test_support.h"

namespace tarvox::gltftest {
namespace {

// The first call adds the picture and later calls share it as image 0. Textures are appended, so
// one mesh can take a diffuse and a normal map from two calls. The mesh must already be in the
// scene.
void AddPicture(ActorScene& scene, std::int32_t mesh, TextureRole role, std::uint32_t uvSet) {
    if (scene.images.empty()) {
        SceneImage image;
        image.entryName = "picture.dds";
        image.fileName = "picture.png";
        image.png = TinyPng();
        image.width = image.height = 1;
        scene.images.push_back(image);
    }
    SceneTexture texture;
    texture.parameterName = role == TextureRole::kNormal ? "normalMap" : "baseDiffuse";
    texture.role = role;
    texture.uvSet = uvSet;
    texture.image = 0;
    scene.meshes[static_cast<std::size_t>(mesh)].material.textures.push_back(texture);
}

// Holds a function and not a scene, so each scene is built only when its case runs.
struct Case {
    const char* name;
    std::function<ActorScene()> make;
};

const Case kCases[] = {
    {"skinned", [] { return KnightScene(); }},
    {"textured",
     [] {
         ActorScene s = KnightScene();
         // The two maps use different UV sets, so both sets have to reach the file.
         AddPicture(s, 0, TextureRole::kDiffuse, 1);
         AddPicture(s, 0, TextureRole::kNormal, 0);
         return s;
     }},
    {"static",
     [] {
         ActorScene s;
         s.baseName = "Crate";
         s.meshes.push_back(StripMesh(0, 8, -1));
         s.meshes.push_back(StripMesh(1, 5, -1));
         // Only the second mesh gets the picture, which puts a textured and an untextured material
         // in one file.
         AddPicture(s, 1, TextureRole::kDiffuse, 0);
         return s;
     }},
    {"unweighted vertex",
     [] {
         ActorScene s = KnightScene();
         // Slots 8 to 11 are all of vertex 2's.
         for (int k = 0; k < 4; ++k) s.meshes[0].geometry.influences[8 + k] = {-1, 0.0f};
         return s;
     }},
    {"without normals",
     [] {
         ActorScene s = KnightScene();
         // The normal map added next then has no normals to work with.
         s.meshes[0].geometry.flags &= ~kExportNormals;
         AddPicture(s, 0, TextureRole::kNormal, 0);
         return s;
     }},
    {"skinned and static meshes",
     [] {
         ActorScene s = KnightScene();
         s.meshes.push_back(StripMesh(1, 6, -1));
         // Bound to bone 3, Prop, while mesh 1 has no influences, so skinned and unskinned meshes
         // share one skeleton's scene.
         s.meshes.push_back(StripMesh(2, 6, 3));
         return s;
     }},
    {"mesh without triangles",
     [] {
         ActorScene s = KnightScene();
         // Two vertices are too few for a triangle, though they do carry influences.
         s.meshes.push_back(StripMesh(1, 2, 2));
         return s;
     }},
    {"unsigned int indices",
     [] {
         ActorScene s = KnightScene();
         // The highest index is 69999, beyond what 16 bits hold.
         s.meshes.push_back(StripMesh(1, 70000, 1));
         return s;
     }},
};

TEST(GlbValidator, ReportsNoErrorOrWarning) {
    for (const Case& c : kCases) {
        // Adds the case's name to any failure inside the loop, which would otherwise not say which
        // scene was at fault.
        SCOPED_TRACE(c.name);
        ActorScene scene = c.make();
        // Cases built on KnightScene share this path and overwrite each other's file, so each must
        // be validated before the next is written.
        const std::string path = TestFolder() + "/" + scene.baseName + ".glb";
        GlbExportReport report;
        // A failed write ends the whole test, while a validator complaint below lets the remaining
        // cases run.
        ASSERT_TRUE(WriteActorGlb(scene, path, report)) << report.error;
        const ValidatorRun run = RunValidator(path);
        // Printed on success too, since infos do not fail the test and would otherwise go unseen.
        std::cout << "[" << c.name << "]\n" << run.output;
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find(": 0 errors, 0 warnings,"), std::string::npos) << run.output;
    }
}

}  // namespace
}  // namespace tarvox::gltftest
