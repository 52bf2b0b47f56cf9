#include "descriptors/material_library.h"

#include <cstdint>
#include <string>
#include <utility>

#include "descriptors/vertex_element_types.h"
#include "descriptors/xml_attributes.h"
#include "foundation/allocation.h"
#include "foundation/memory_stream.h"
#include "foundation/name_hashes.h"
#include "foundation/xml.h"

namespace tarvox {

namespace {

// The value of the attribute equals `wanted`, ignoring case; false when it is missing.
bool AttributeIs(IXMLData* node, const char* name, const char* wanted) {
    const char* value = FindAttributeValue(node, name);
    return value != nullptr && XMLNamesEqual(value, wanted);
}

bool IsLayoutEntry(IXMLData* node, std::uintptr_t) {
    return XMLNamesEqual(node->GetName(), "object") && AttributeIs(node, "Class", "LayoutEntry");
}

bool IsDrawStyle(IXMLData* node, std::uintptr_t) {
    return XMLNamesEqual(node->GetName(), "object") && AttributeIs(node, "Class", "DrawStyle");
}

bool IsString(IXMLData* node, std::uintptr_t) { return XMLNamesEqual(node->GetName(), "string"); }

// A "%u" scan that gives 0 for a missing attribute or a failed scan.
std::uint32_t UnsignedOrZero(IXMLData* node, const char* name) {
    std::uint32_t value = 0;
    return ScanUnsigned(FindAttributeValue(node, name), value) ? value : 0;
}

// The first "array" child whose "Name" is `wanted`.
IXMLData* FindNamedArray(IXMLData* node, const char* wanted) {
    for (IXMLData* array = node->FindChild("array", nullptr); array != nullptr; array = node->FindChild("array", array))
        if (AttributeIs(array, "Name", wanted)) return array;
    return nullptr;
}

bool ParseLayoutEntries(InputLayout& layout, IXMLResultSet* set) {
    const std::int32_t count = set->GetCount();
    auto* entries = static_cast<LayoutEntry*>(MemAllocate(sizeof(LayoutEntry) * static_cast<std::size_t>(count)));
    if (entries == nullptr) return false;
    layout.entries = entries;
    for (std::int32_t i = 0; i < count; ++i) {
        IXMLData* node = set->GetAt(i);
        const char* type = FindAttributeValue(node, "Type");
        const char* usage = FindAttributeValue(node, "usage");
        if (type == nullptr || usage == nullptr) return false;
        entries[i] = LayoutEntry{UnsignedOrZero(node, "Stream"), ElementTypeFromName(type), ElementUsageFromName(usage),
                                 UnsignedOrZero(node, "UsageIndex"), 0};
    }
    layout.entryCount = static_cast<std::uint32_t>(count);
    return true;
}

bool ParseInputLayout(InputLayout& layout, IXMLData* object) {
    const char* name = FindAttributeValue(object, "Name");
    if (name == nullptr) return false;
    layout.name.Assign(name);
    layout.nameHash = NoCaseNameHash(name);
    IXMLData* array = object->FindChild("Array", nullptr);
    if (array == nullptr || !AttributeIs(array, "Name", "entries")) return false;
    TXMLRef<IXMLResultSet> set(array->FilterChildren(IsLayoutEntry, 0));
    if (!set || !ParseLayoutEntries(layout, set.Get())) return false;
    return ComputeLayoutOffsets(layout);
}

void ParseInputLayouts(MaterialLibrary& library, IXMLData* section) {
    for (IXMLData* object = section->FindChild("Object", nullptr); object != nullptr;
         object = section->FindChild("Object", object)) {
        if (!AttributeIs(object, "class", "InputLayout")) continue;
        InputLayout layout;
        if (!ParseInputLayout(layout, object)) continue;
        if (InputLayout* slot = library.inputLayouts.FindOrInsert(layout.nameHash)) *slot = std::move(layout);
    }
}

bool ParseDrawStyles(MaterialDefinition& definition, IXMLData* array) {
    TXMLRef<IXMLResultSet> set(array->FilterChildren(IsDrawStyle, 0));
    if (!set) return false;
    const std::int32_t count = set->GetCount();
    if (!definition.AllocateDrawStyles(static_cast<std::uint32_t>(count))) return false;
    for (std::int32_t i = 0; i < count; ++i) {
        IXMLData* node = set->GetAt(i);
        const char* effect = FindAttributeValue(node, "Effect");
        const char* layoutName = FindAttributeValue(node, "InputLayout");
        const char* name = FindAttributeValue(node, "Name");
        if (effect == nullptr || layoutName == nullptr || name == nullptr) return false;
        DrawStyle& style = definition.drawStyles[i];
        style.effect.Assign(effect);
        style.inputLayoutName.Assign(layoutName);
        style.name.Assign(name);
        style.nameHash = NoCaseNameHash(name);
    }
    return true;
}

bool SetPropertyBit(IXMLData* node, std::uintptr_t context) {
    auto* properties = reinterpret_cast<std::uint32_t*>(context);
    const char* text = node->GetValue();
    for (std::uint32_t bit = 0; bit < kMaterialPropertyCount; ++bit)
        if (XMLNamesEqual(text, MaterialPropertyName(bit))) *properties |= 1u << bit;
    return true;
}

bool ParseProperties(MaterialDefinition& definition, IXMLData* array) {
    TXMLRef<IXMLResultSet> set(array->FilterChildren(IsString, 0));
    if (!set) return false;
    set->ForEach(SetPropertyBit, reinterpret_cast<std::uintptr_t>(&definition.properties));
    return true;
}

bool ParseMaterialDefinition(MaterialDefinition& definition, IXMLData* object) {
    definition.DestroyDrawStyles();
    const char* name = FindAttributeValue(object, "Name");
    if (name == nullptr) return false;
    definition.name.Assign(name);
    definition.nameHash = ExactNameHash(name);
    if (IXMLData* styles = FindNamedArray(object, "DrawStyles")) {
        if (!ParseDrawStyles(definition, styles)) return false;
    }
    if (IXMLData* properties = FindNamedArray(object, "Properties")) {
        if (!ParseProperties(definition, properties)) return false;
    }
    return true;
}

void ParseMaterialDefinitions(MaterialLibrary& library, IXMLData* section) {
    for (IXMLData* object = section->FindChild("Object", nullptr); object != nullptr;
         object = section->FindChild("Object", object)) {
        if (!AttributeIs(object, "class", "MaterialDefinition")) continue;
        MaterialDefinition definition;
        if (!ParseMaterialDefinition(definition, object)) continue;
        if (MaterialDefinition* slot = library.definitions.FindOrInsert(definition.nameHash))
            *slot = std::move(definition);
    }
}

void ResolveDrawStyles(MaterialLibrary& library) {
    for (std::uint32_t d = 0; d < library.definitions.Count(); ++d) {
        MaterialDefinition& definition = library.definitions.ValueAt(d);
        for (std::uint32_t s = 0; s < definition.drawStyleCount; ++s) {
            DrawStyle& style = definition.drawStyles[s];
            style.inputLayout = FindInputLayout(library, style.inputLayoutName.Text());
        }
    }
}

bool IsMaterialCollection(IXMLData* root) {
    const char* className = FindAttributeValue(root, "class");
    return className != nullptr && XMLNamesEqual(root->GetName(), "Object") &&
           XMLNamesEqual(className, "MaterialDefinitionCollection");
}

}  // namespace

MaterialDocument ParseMaterialDocument(const ByteBuffer& buffer) {
    MaterialDocument parsed;
    CMemoryStream stream(buffer);
    parsed.document.Reset(CreateXMLDocument());
    if (!parsed.document) {
        parsed.parsed = ReadResult::OutOfMemory();
    } else if (!parsed.document->LoadStream(&stream)) {
        parsed.parsed = parsed.document->GetLastLoadResult();
    }
    return parsed;
}

ReadResult LoadMaterialLibrary(MaterialLibrary& library, const ByteBuffer& buffer) {
    return FillMaterialLibrary(library, ParseMaterialDocument(buffer));
}

ReadResult FillMaterialLibrary(MaterialLibrary& library, const MaterialDocument& parsed) {
    if (!parsed.parsed) return parsed.parsed;
    IXMLData* root = parsed.document->GetRoot();
    if (!XMLNamesEqual(root->GetName(), "Object"))
        return ReadResult::AtLine(root->GetLine(),
                                  std::string("the root element is \"") + root->GetName() + "\", not \"Object\"");
    if (!IsMaterialCollection(root)) {
        const char* className = FindAttributeValue(root, "class");
        return ReadResult::AtLine(root->GetLine(), std::string("the root \"Object\" is of class \"") +
                                                       (className ? className : "") +
                                                       "\", not \"MaterialDefinitionCollection\"");
    }
    for (IXMLData* section = root->FindChild("array", nullptr); section != nullptr;
         section = root->FindChild("array", section)) {
        const char* name = FindAttributeValue(section, "name");
        if (name == nullptr) continue;
        if (XMLNamesEqual(name, "InputLayouts")) {
            ParseInputLayouts(library, section);
        } else if (XMLNamesEqual(name, "MaterialDefinitions")) {
            ParseMaterialDefinitions(library, section);
        }
    }
    ResolveDrawStyles(library);
    return ReadResult::Success();
}

const InputLayout* FindInputLayout(const MaterialLibrary& library, const char* name) {
    return library.inputLayouts.Find(NoCaseNameHash(name));
}

const MaterialDefinition* FindMaterialDefinition(const MaterialLibrary& library, std::uint32_t hash) {
    return library.definitions.Find(hash);
}

void ClearInputLayouts(MaterialLibrary& library) { library.inputLayouts.Clear(); }

void ClearMaterialDefinitions(MaterialLibrary& library) { library.definitions.Clear(); }

}  // namespace tarvox
