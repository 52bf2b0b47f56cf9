#include "titlegen/demo_descriptors.h"

#include <array>

#include "titlegen/actor_writer.h"
#include "titlegen/materials_writer.h"
#include "titlegen/model_writer.h"

namespace tarvox::titlegen {

namespace {

struct DemoLayout {
    const char* name;
    VertexLayout elements;
};

struct DemoDefinition {
    const char* name;
    // Draw styles: name, effect, layout.
    std::vector<std::array<const char*, 3>> drawStyles;
    std::vector<const char*> properties;
};

std::vector<DemoLayout> Layouts() {
    using T = VertexType;
    using U = VertexUsage;
    return {
        {"Skinned_Vertex",
         {{0, T::Float3, U::Position, 0},
          {0, T::Ubyte4n, U::Normal, 0},
          {0, T::Ubyte4n, U::Tangent, 0},
          {0, T::Float16_2, U::Texcoord, 0},
          {0, T::Ubyte4, U::BlendIndices, 0},
          {0, T::Ubyte4n, U::BlendWeight, 0}}},
        {"Rigid_Vertex",
         {{0, T::Float3, U::Position, 0},
          {0, T::Ubyte4n, U::Normal, 0},
          {0, T::Ubyte4n, U::Binormal, 0},
          {0, T::Float2, U::Texcoord, 0}}},
        {"Static_Vertex",
         {{0, T::Float3, U::Position, 0},
          {1, T::Ubyte4n, U::Normal, 0},
          {1, T::Ubyte4n, U::Tangent, 0},
          {1, T::Float2, U::Texcoord, 0},
          {1, T::Float16_2, U::Texcoord, 1}}},
        // A smaller layout that the shadow draw styles name; the exporter prefers "normal".
        {"Shadow_Vertex", {{0, T::Float3, U::Position, 0}}},
    };
}

// The third string of a draw style must equal a name in Layouts(), as nothing here checks the
// link. Skinned_Character lists its shadow style first, so taking the first style instead of
// "normal" would give the position-only layout.
std::vector<DemoDefinition> Definitions() {
    return {
        {"Skinned_Character",
         {{"shadow", "shadow.fx", "Shadow_Vertex"}, {"normal", "skinned_character.fx", "Skinned_Vertex"}},
         {"ArtistSelectable", "Skinned"}},
        {"Rigid_Prop", {{"normal", "rigid_prop.fx", "Rigid_Vertex"}}, {"ArtistSelectable", "RigidSkinned"}},
        {"Static_Prop",
         {{"normal", "static_prop.fx", "Static_Vertex"}, {"shadow", "shadow.fx", "Shadow_Vertex"}},
         {"ArtistSelectable", "ArtistModelMaterialSelectable"}},
    };
}

}  // namespace

std::vector<DemoActor> DemoActors() {
    return {
        {"Hero.adr", "Hero.dmod", "", "Networks\\Hero_Rig.mrn", "Hero", false},
        {"Hero_Crimson.adr", "Hero.dmod", "Hero_Crimson.dmat", "Networks\\Hero_Rig.mrn", "hero", false},
        {"Lantern.adr", "Lantern.dmod", "", "Networks\\Lantern_Rig.mrn", "Lantern", false},
        {"Supply_Crate.adr", "Supply_Crate.dmod", "", "", "", false},
        {"Guard.adr", "Guard.dmod", "", "", "", true},
    };
}

bool DemoMaterialsXml(std::string& xml, std::string&) {
    MaterialFile file;
    for (const DemoLayout& layout : Layouts()) {
        MaterialInputLayout out;
        out.name = layout.name;
        for (const VertexElement& e : layout.elements) {
            MaterialLayoutEntry entry;
            entry.type = VertexTypeName(e.type);
            entry.usage = VertexUsageName(e.usage);
            entry.stream = std::to_string(e.stream);
            entry.usageIndex = std::to_string(e.usageIndex);
            out.entries.push_back(entry);
        }
        file.inputLayouts.push_back(out);
    }
    for (const DemoDefinition& definition : Definitions()) {
        MaterialDefinitionData out;
        out.name = definition.name;
        std::vector<MaterialDrawStyle> styles;
        for (const auto& style : definition.drawStyles) styles.push_back({style[0], style[1], style[2]});
        out.drawStyles = styles;
        out.properties = std::vector<std::string>(definition.properties.begin(), definition.properties.end());
        file.definitions.push_back(out);
    }
    xml = WriteMaterialsXml(file);
    return true;
}

bool DemoActorXml(const DemoActor& actor, std::string& xml, std::string&) {
    ActorDescriptorData out;
    out.fileName = actor.model;
    if (!actor.palette.empty()) out.paletteName = actor.palette;
    if (!actor.network.empty()) {
        out.animationNetwork = true;
        out.networkFileName = actor.network;
        out.animSetName = actor.animSet;
    }
    out.usage = true;
    out.boneAttachmentName = "";
    out.borrowSkeleton = actor.borrowSkeleton ? "true" : "false";
    // The characters carry the alias tables the game uses to swap textures and tints.
    if (actor.model == "Hero.dmod") {
        out.textureAliases = std::vector<TextureAliasData>{{"Body", "Hero_D.dds", "-1207305131", "0", "true"},
                                                           {"Body", "Hero_Crimson_D.dds", "-1207305131", "0", "false"}};
        out.tintAliases = std::vector<TintAliasData>{{"Cloth", "0.8", "0.1", "0.1", "1", "118277", "0", "true"}};
    }
    xml = WriteActorDescriptor(out);
    return true;
}

}  // namespace tarvox::titlegen
