// The actor scene: one plain description of an actor that every output writer reads (the FBX
// file, the glTF binary). The conversion builds it once per actor from the descriptor, the model,
// its palette, the material library and the rig catalog; it holds no FBX, OpenGL or Qt types.
//
// Coordinates are the model's own: metres, +Y up, positions and bone transforms as the model and
// the rig store them (the FBX file takes them unchanged). Triangles are in the model's own index
// order, whose front faces wind clockwise; each writer applies its own winding (the FBX writer
// writes every triangle (i0, i1, i2) as the polygon i0, i2, i1). UV coordinates are as the model
// stores them: V grows downwards from the texture's top row (the FBX writer writes 1 - V).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/export_mesh.h"

namespace tarvox {

struct RigSkeleton;

// One rig bone in the bind pose.
struct SceneBone {
    std::string name;
    // The parent bone's index in ActorScene::bones, or -1 for a root. Never the bone itself and
    // always below the bone count; the rig reader refuses parent chains that loop.
    std::int32_t parent = -1;
    float translation[3] = {0, 0, 0};  // relative to the parent
    float rotation[4] = {0, 0, 0, 1};  // relative to the parent: unit quaternion x, y, z, w
    // The bone's bind transform in model space: parent's global x translation x rotation, as a
    // 4x4 matrix in column-major order for column vectors (elements 12, 13, 14 are the
    // translation), the layout glTF stores. Writers invert it for inverse bind matrices.
    double globalBind[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

// What a texture parameter does in the material, by its parameter name.
enum class TextureRole {
    kDiffuse,   // "baseDiffuse", else "BaseDiffuse": the base colour
    kNormal,    // the name says normal or bump
    kSpecular,  // the name says specular
    kEmissive,  // the name says emissive
    kOther,     // exported as a file, connected to nothing
};

// One texture parameter of a mesh's palette material, in parameter order.
struct SceneTexture {
    // The parameter's name when it is one of the names the system knows (see
    // KnownTextureParameterName), else "0x" and its eight hex digits of the name hash.
    std::string parameterName;
    std::uint32_t parameterHash = 0;  // ParameterNameHash of the name, as the palette stores it
    TextureRole role = TextureRole::kOther;
    // The palette texture name the parameter resolves to: the pack entry of the texture file,
    // spelled as the palette has it.
    std::string entryName;
    // The UV channel the texture uses: channel k is the mesh's UV set "UVChannel_<k+1>" and
    // geometry.uvs[k]. The mesh's first UV channel (0, "UVChannel_1", on every mesh that has it).
    std::uint32_t uvSet = 0;
    // The texture's picture in ActorScene::images, or -1 when none was prepared (textures off).
    std::int32_t image = -1;
};

// A mesh's palette material.
struct SceneMaterial {
    std::string name;            // the material's name in the output files: the mesh's name
    std::string definitionName;  // the material definition it draws with, as the library names it
    std::vector<SceneTexture> textures;

    // The first texture of that role, or null.
    const SceneTexture* FirstOfRole(TextureRole role) const {
        for (const SceneTexture& t : textures)
            if (t.role == role) return &t;
        return nullptr;
    }
};

// One model mesh, decoded for export.
struct SceneMesh {
    std::uint32_t index = 0;  // the model's mesh index; mesh i goes with palette material i
    std::string name;         // "Mesh_<index>"
    // Positions, normals (when flags has kExportNormals), the UV sets (ExportUvFlag(k) for UV set
    // k), indices and influences. Each influence's bone is a RIG bone: an index into
    // ActorScene::bones, or -1 with weight 0 for none (also when the actor has no skeleton or the
    // model bone has no rig bone). kExportInfluencesPerVertex influences per vertex. A writer
    // may release the arrays as it copies them (the FBX writer does); only one writer reads a
    // scene.
    ExportMesh geometry;
    SceneMaterial material;
};

// One texture picture of the actor, shared by every material that names its entry.
struct SceneImage {
    std::string entryName;  // the pack entry, as the first material naming it spells it
    // The PNG's file name, without folder: the entry's base name with ".png", or NAME_2.png and
    // so on when a shared folder holds another picture of that name. Empty until written.
    std::string fileName;
    std::vector<std::uint8_t> png;  // the encoded PNG, once encoded; the glTF writer embeds it
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool failed = false;  // could not be read or decoded: materials naming it stay untextured
    std::string problem;  // why, when failed
};

struct ActorScene {
    std::string actorName;  // the actor's entry name, Actors\Knight_Heavy.adr
    std::string baseName;   // its file base name, Knight_Heavy: the root node's name

    // The rig bones in rig order; empty when the actor has no skeleton (a static actor, or no
    // skeleton was found or chosen).
    std::vector<SceneBone> bones;
    const RigSkeleton* skeleton = nullptr;  // the rig's skeleton the bones come from; not owned
    std::vector<std::int32_t> modelToRig;   // per model bone, its rig bone or -1

    std::vector<SceneMesh> meshes;  // in the model's mesh order
    std::vector<SceneImage> images;
};

}  // namespace tarvox
