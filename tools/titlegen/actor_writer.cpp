#include "titlegen/actor_writer.h"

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

}  // namespace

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
