#include "titlegen/demo_descriptors.h"

#include <array>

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
         {{0, T::Float3, U::Position, 0}, {0, T::Ubyte4n, U::Normal, 0}, {0, T::Ubyte4n, U::Tangent, 0},
          {0, T::Float16_2, U::Texcoord, 0}, {0, T::Ubyte4, U::BlendIndices, 0}, {0, T::Ubyte4n, U::BlendWeight, 0}}},
        {"Rigid_Vertex",
         {{0, T::Float3, U::Position, 0}, {0, T::Ubyte4n, U::Normal, 0}, {0, T::Ubyte4n, U::Binormal, 0},
          {0, T::Float2, U::Texcoord, 0}}},
        {"Static_Vertex",
         {{0, T::Float3, U::Position, 0}, {1, T::Ubyte4n, U::Normal, 0}, {1, T::Ubyte4n, U::Tangent, 0},
          {1, T::Float2, U::Texcoord, 0}, {1, T::Float16_2, U::Texcoord, 1}}},
        // A smaller layout that the shadow draw styles name; the exporter prefers "normal".
        {"Shadow_Vertex", {{0, T::Float3, U::Position, 0}}},
    };
}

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

std::string Attribute(const char* name, const std::string& value) { return std::string(" ") + name + "=\"" + value + "\""; }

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
    xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Object class=\"MaterialDefinitionCollection\">\n";
    xml += "  <array name=\"InputLayouts\">\n";
    for (const DemoLayout& layout : Layouts()) {
        xml += "    <Object class=\"InputLayout\"" + Attribute("Name", layout.name) + ">\n      <Array Name=\"entries\">\n";
        for (const VertexElement& e : layout.elements)
            xml += "        <object Class=\"LayoutEntry\"" + Attribute("Type", VertexTypeName(e.type)) +
                   Attribute("usage", VertexUsageName(e.usage)) + Attribute("Stream", std::to_string(e.stream)) +
                   Attribute("UsageIndex", std::to_string(e.usageIndex)) + "/>\n";
        xml += "      </Array>\n    </Object>\n";
    }
    xml += "  </array>\n  <array name=\"ParameterGroups\"/>\n  <array name=\"MaterialDefinitions\">\n";
    for (const DemoDefinition& definition : Definitions()) {
        xml += "    <Object class=\"MaterialDefinition\"" + Attribute("Name", definition.name) + " type=\"Standard\">\n";
        xml += "      <array Name=\"DrawStyles\">\n";
        for (const auto& style : definition.drawStyles)
            xml += "        <object Class=\"DrawStyle\"" + Attribute("Effect", style[1]) + Attribute("InputLayout", style[2]) +
                   Attribute("Name", style[0]) + "/>\n";
        xml += "      </array>\n      <array Name=\"Properties\">\n";
        for (const char* property : definition.properties) xml += std::string("        <string>") + property + "</string>\n";
        xml += "      </array>\n    </Object>\n";
    }
    xml += "  </array>\n</Object>\n";
    return true;
}

bool DemoActorXml(const DemoActor& actor, std::string& xml, std::string&) {
    xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ActorRuntime>\n  <Base" + Attribute("fileName", actor.model);
    if (!actor.palette.empty()) xml += Attribute("paletteName", actor.palette);
    xml += "/>\n";
    if (!actor.network.empty())
        xml += "  <AnimationNetwork" + Attribute("fileName", actor.network) + Attribute("animSetName", actor.animSet) + "/>\n";
    xml += std::string("  <Usage boneAttachmentName=\"\"") + Attribute("borrowSkeleton", actor.borrowSkeleton ? "true" : "false") +
           "/>\n";
    xml += "</ActorRuntime>\n";
    return true;
}

}  // namespace tarvox::titlegen
