#include "titlegen/actor_writer.h"

#include <nlohmann/json.hpp>

#include "titlegen/materials_writer.h"

namespace tarvox::titlegen {

namespace {

void Attribute(std::string& out, const char* name, const std::optional<std::string>& value) {
  if (!value) return;
  out += ' ';
  out += name;
  out += "=\"";
  out += EscapeXml(*value);
  out += '"';
}

std::optional<std::string> TextOf(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

}  // namespace

static bool ReadActorDescriptorJson(const std::string& jsonText, ActorDescriptorData& actor, std::string& error) {
  const nlohmann::json root = nlohmann::json::parse(jsonText, nullptr, false);
  if (!root.is_object()) {
    error = "the actor description is not a JSON object";
    return false;
  }
  actor = ActorDescriptorData{};
  actor.fileName = TextOf(root, "fileName");
  actor.paletteName = TextOf(root, "paletteName");
  if (const auto network = root.find("animationNetwork"); network != root.end() && network->is_object()) {
    actor.animationNetwork = true;
    actor.networkFileName = TextOf(*network, "fileName");
    actor.animSetName = TextOf(*network, "animSetName");
  }
  actor.invisible = TextOf(root, "invisible");
  if (const auto usage = root.find("usage"); usage != root.end() && usage->is_object()) {
    actor.usage = true;
    actor.boneAttachmentName = TextOf(*usage, "boneAttachmentName");
    actor.borrowSkeleton = TextOf(*usage, "borrowSkeleton");
  }
  if (root.contains("textureAliases")) {
    std::vector<TextureAliasData> aliases;
    for (const nlohmann::json& a : root["textureAliases"]) {
      aliases.push_back(TextureAliasData{TextOf(a, "aliasName"), TextOf(a, "textureName"), TextOf(a, "semanticHash"),
                                         TextOf(a, "materialIndex"), TextOf(a, "isDefault")});
    }
    actor.textureAliases = std::move(aliases);
  }
  if (root.contains("tintAliases")) {
    std::vector<TintAliasData> aliases;
    for (const nlohmann::json& a : root["tintAliases"]) {
      aliases.push_back(TintAliasData{TextOf(a, "aliasName"), TextOf(a, "red"), TextOf(a, "green"), TextOf(a, "blue"),
                                      TextOf(a, "alpha"), TextOf(a, "semanticHash"), TextOf(a, "materialIndex"),
                                      TextOf(a, "isDefault")});
    }
    actor.tintAliases = std::move(aliases);
  }
  return true;
}

// The JSON library reports wrong types by exceptions; they stay inside the generator.
bool ParseActorDescriptorJson(const std::string& jsonText, ActorDescriptorData& actor, std::string& error) {
  try {
    return ReadActorDescriptorJson(jsonText, actor, error);
  } catch (const nlohmann::json::exception& e) {
    error = std::string("bad description: ") + e.what();
    return false;
  }
}

std::string WriteActorDescriptor(const ActorDescriptorData& actor) {
  std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<" + actor.rootName + ">\n";
  if (actor.base) {
    out += "  <Base";
    Attribute(out, "fileName", actor.fileName);
    Attribute(out, "paletteName", actor.paletteName);
    out += "/>\n";
  }
  if (actor.animationNetwork) {
    out += "  <AnimationNetwork";
    Attribute(out, "fileName", actor.networkFileName);
    Attribute(out, "animSetName", actor.animSetName);
    out += "/>\n";
  }
  if (actor.invisible) {
    out += "  <Invisible";
    Attribute(out, "Value", actor.invisible);
    out += "/>\n";
  }
  if (actor.usage) {
    out += "  <Usage";
    Attribute(out, "boneAttachmentName", actor.boneAttachmentName);
    Attribute(out, "borrowSkeleton", actor.borrowSkeleton);
    out += "/>\n";
  }
  if (actor.textureAliases) {
    out += "  <TextureAliases>\n";
    for (const TextureAliasData& alias : *actor.textureAliases) {
      out += "    <Alias";
      Attribute(out, "aliasName", alias.aliasName);
      Attribute(out, "textureName", alias.textureName);
      Attribute(out, "semanticHash", alias.semanticHash);
      Attribute(out, "materialIndex", alias.materialIndex);
      Attribute(out, "defaultTextureAlias", alias.isDefault);
      out += "/>\n";
    }
    out += "  </TextureAliases>\n";
  }
  if (actor.tintAliases) {
    out += "  <TintAliases>\n";
    for (const TintAliasData& alias : *actor.tintAliases) {
      out += "    <Alias";
      Attribute(out, "aliasName", alias.aliasName);
      Attribute(out, "red", alias.red);
      Attribute(out, "green", alias.green);
      Attribute(out, "blue", alias.blue);
      Attribute(out, "alpha", alias.alpha);
      Attribute(out, "semanticHash", alias.semanticHash);
      Attribute(out, "materialIndex", alias.materialIndex);
      Attribute(out, "defaultTintAlias", alias.isDefault);
      out += "/>\n";
    }
    out += "  </TintAliases>\n";
  }
  out += "</" + actor.rootName + ">\n";
  return out;
}

}  // namespace tarvox::titlegen
