/*
 * Turns a JSON description of an actor into its XML descriptor. The description is first parsed
 * into ActorDescriptorData, where optional fields and flags record what was present, and the XML
 * is then built from that structure alone. Callers can therefore fill the structure themselves and
 * skip the JSON, or go from file to file, which chains both steps. Failures in parsing come back
 * as false with an error text, while building the XML reports no errors.
 */
#include "titlegen/actor_writer.h"

#include <nlohmann/json.hpp>

#include "titlegen/file_io.h"
#include "titlegen/json_text.h"
#include "titlegen/xml_text.h"

namespace tarvox::titlegen {

namespace {

// JSON exceptions can leave this function, so it is called through ParseActorDescriptorJson, which
// catches them.
bool ReadActorDescriptorJson(const std::string& jsonText, ActorDescriptorData& actor, std::string& error) {
    // With exceptions switched off, bad syntax gives a discarded value that is not an object, so
    // the check below refuses "{" and "[1, 2]" alike.
    const nlohmann::json root = nlohmann::json::parse(jsonText, nullptr, false);
    if (!root.is_object()) {
        error = "the actor description is not a JSON object";
        return false;
    }
    // Clears what an earlier use left behind and restores the defaults of rootName and base, which
    // the JSON does not set. Text that is not an object leaves the caller's data untouched.
    actor = ActorDescriptorData{};
    actor.fileName = JsonText(root, "fileName");
    actor.paletteName = JsonText(root, "paletteName");
    // The flag records that the object was there, so an empty {} still yields an element, without
    // attributes. A value of another type is passed over as if missing.
    if (const auto network = root.find("animationNetwork"); network != root.end() && network->is_object()) {
        actor.animationNetwork = true;
        actor.networkFileName = JsonText(*network, "fileName");
        actor.animSetName = JsonText(*network, "animSetName");
    }
    actor.invisible = JsonText(root, "invisible");
    if (const auto usage = root.find("usage"); usage != root.end() && usage->is_object()) {
        actor.usage = true;
        actor.boneAttachmentName = JsonText(*usage, "boneAttachmentName");
        actor.borrowSkeleton = JsonText(*usage, "borrowSkeleton");
    }
    // The key must be checked first, because indexing a const JSON object with a missing key is
    // undefined. An empty list still sets the optional.
    if (root.contains("textureAliases")) {
        std::vector<TextureAliasData> aliases;
        for (const nlohmann::json& a : root["textureAliases"]) {
            // The values are matched to the fields by position. All of them are optional strings,
            // so a changed order in the struct would still compile but mix them up.
            aliases.push_back(TextureAliasData{JsonText(a, "aliasName"), JsonText(a, "textureName"),
                                               JsonText(a, "semanticHash"), JsonText(a, "materialIndex"),
                                               JsonText(a, "isDefault")});
        }
        // Set only after the whole list has been read, so an exception midway leaves the table
        // unset.
        actor.textureAliases = std::move(aliases);
    }
    if (root.contains("tintAliases")) {
        std::vector<TintAliasData> aliases;
        for (const nlohmann::json& a : root["tintAliases"]) {
            aliases.push_back(TintAliasData{JsonText(a, "aliasName"), JsonText(a, "red"), JsonText(a, "green"),
                                            JsonText(a, "blue"), JsonText(a, "alpha"), JsonText(a, "semanticHash"),
                                            JsonText(a, "materialIndex"), JsonText(a, "isDefault")});
        }
        actor.tintAliases = std::move(aliases);
    }
    return true;
}

}  // namespace

// The JSON library reports wrong types by exceptions; they stay inside the generator.
bool ParseActorDescriptorJson(const std::string& jsonText, ActorDescriptorData& actor, std::string& error) {
    try {
        return ReadActorDescriptorJson(jsonText, actor, error);
    } catch (const nlohmann::json::exception& e) {
        // The fields read before the exception stay in the actor, so its contents should not be
        // used after a failure.
        error = std::string("bad description: ") + e.what();
        return false;
    }
}

bool WriteActorFromJsonFile(const std::string& jsonPath, const std::string& outPath, std::string& error) {
    return WriteFromDescription(
        jsonPath, outPath,
        [](const std::string& jsonText, std::string& bytes, std::string& failure) {
            // A fresh actor is parsed and rendered to bytes; on failure the parser's text is
            // handed on through the last parameter.
            ActorDescriptorData actor;
            if (!ParseActorDescriptorJson(jsonText, actor, failure)) return false;
            bytes = WriteActorDescriptor(actor);
            return true;
        },
        error);
}

std::string WriteActorDescriptor(const ActorDescriptorData& actor) {
    // The root name goes into the opening and closing tags as it stands, so it must be a valid XML
    // element name.
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<" + actor.rootName + ">\n";
    // True by default and not changed by the parser, so a descriptor made from JSON has this
    // element even without a file name.
    if (actor.base) {
        out += "  <Base";
        AppendAttribute(out, "fileName", actor.fileName);
        AppendAttribute(out, "paletteName", actor.paletteName);
        out += "/>\n";
    }
    if (actor.animationNetwork) {
        out += "  <AnimationNetwork";
        AppendAttribute(out, "fileName", actor.networkFileName);
        AppendAttribute(out, "animSetName", actor.animSetName);
        out += "/>\n";
    }
    // Tests whether a value is present, not what it says: the text "false" still writes the
    // element, with Value="false".
    if (actor.invisible) {
        out += "  <Invisible";
        AppendAttribute(out, "Value", actor.invisible);
        out += "/>\n";
    }
    if (actor.usage) {
        out += "  <Usage";
        AppendAttribute(out, "boneAttachmentName", actor.boneAttachmentName);
        AppendAttribute(out, "borrowSkeleton", actor.borrowSkeleton);
        out += "/>\n";
    }
    // A table that is set but empty still writes its opening and closing tags; an unset one writes
    // nothing.
    if (actor.textureAliases) {
        out += "  <TextureAliases>\n";
        for (const TextureAliasData& alias : *actor.textureAliases) {
            out += "    <Alias";
            AppendAttribute(out, "aliasName", alias.aliasName);
            AppendAttribute(out, "textureName", alias.textureName);
            AppendAttribute(out, "semanticHash", alias.semanticHash);
            AppendAttribute(out, "materialIndex", alias.materialIndex);
            // The attribute name differs from the field's and between the tables: here
            // defaultTextureAlias, for tints defaultTintAlias.
            AppendAttribute(out, "defaultTextureAlias", alias.isDefault);
            out += "/>\n";
        }
        out += "  </TextureAliases>\n";
    }
    if (actor.tintAliases) {
        out += "  <TintAliases>\n";
        for (const TintAliasData& alias : *actor.tintAliases) {
            out += "    <Alias";
            AppendAttribute(out, "aliasName", alias.aliasName);
            AppendAttribute(out, "red", alias.red);
            AppendAttribute(out, "green", alias.green);
            AppendAttribute(out, "blue", alias.blue);
            AppendAttribute(out, "alpha", alias.alpha);
            AppendAttribute(out, "semanticHash", alias.semanticHash);
            AppendAttribute(out, "materialIndex", alias.materialIndex);
            AppendAttribute(out, "defaultTintAlias", alias.isDefault);
            out += "/>\n";
        }
        out += "  </TintAliases>\n";
    }
    out += "</" + actor.rootName + ">\n";
    return out;
}

}  // namespace tarvox::titlegen
