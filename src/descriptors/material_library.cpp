#include "descriptors/material_library.h"

#include <cstdint>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "descriptors/vertex_element_types.h"
#include "descriptors/xml_attributes.h"
#include "foundation/allocation.h"
#include "foundation/memory_stream.h"
#include "foundation/name_hashes.h"
#include "foundation/parallel_runs.h"
#include "foundation/xml.h"

namespace tarvox {

namespace {

// Fewer objects are not worth handing to another lane.
constexpr std::uint32_t kObjectsPerRun = 64;

// The value of the attribute equals `wanted`, ignoring case; false when it is missing.
bool AttributeIs(IXMLData* node, const char* name, const char* wanted) {
    const char* value = FindAttributeValue(node, name);
    return value != nullptr && XMLNamesEqual(value, wanted);
}

bool IsLayoutEntry(IXMLData* node) {
    return XMLNamesEqual(node->GetName(), "object") && AttributeIs(node, "Class", "LayoutEntry");
}

bool IsDrawStyle(IXMLData* node) {
    return XMLNamesEqual(node->GetName(), "object") && AttributeIs(node, "Class", "DrawStyle");
}

bool IsString(IXMLData* node) { return XMLNamesEqual(node->GetName(), "string"); }

// Calls each(child) for the children `accept` takes, in order; returns how many it took. The
// children are walked rather than gathered into a node list: a list counts references on the
// document, which the lanes of a parallel fill must not share.
template <class Accept, class Each>
std::uint32_t ForEachChild(IXMLData* node, Accept accept, Each each) {
    std::uint32_t taken = 0;
    for (IXMLData* child = node->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
        if (!accept(child)) continue;
        each(taken, child);
        ++taken;
    }
    return taken;
}

template <class Accept>
std::uint32_t CountChildren(IXMLData* node, Accept accept) {
    return ForEachChild(node, accept, [](std::uint32_t, IXMLData*) {});
}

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

// A layout without entries is left out, as is one with an entry that lacks its type or usage.
bool ParseLayoutEntries(InputLayout& layout, IXMLData* array) {
    const std::uint32_t count = CountChildren(array, IsLayoutEntry);
    if (count == 0) return false;
    auto* entries = static_cast<LayoutEntry*>(MemAllocate(sizeof(LayoutEntry) * count));
    if (entries == nullptr) return false;
    layout.entries = entries;
    bool complete = true;
    ForEachChild(array, IsLayoutEntry, [&](std::uint32_t i, IXMLData* node) {
        const char* type = complete ? FindAttributeValue(node, "Type") : nullptr;
        const char* usage = type != nullptr ? FindAttributeValue(node, "usage") : nullptr;
        if (usage == nullptr) {
            complete = false;
            return;
        }
        entries[i] = LayoutEntry{UnsignedOrZero(node, "Stream"), ElementTypeFromName(type), ElementUsageFromName(usage),
                                 UnsignedOrZero(node, "UsageIndex"), 0};
    });
    if (!complete) return false;
    layout.entryCount = count;
    return true;
}

bool ParseInputLayout(InputLayout& layout, IXMLData* object) {
    if (!AttributeIs(object, "class", "InputLayout")) return false;
    const char* name = FindAttributeValue(object, "Name");
    if (name == nullptr) return false;
    layout.name.Assign(name);
    layout.nameHash = NoCaseNameHash(name);
    IXMLData* array = object->FindChild("Array", nullptr);
    if (array == nullptr || !AttributeIs(array, "Name", "entries")) return false;
    if (!ParseLayoutEntries(layout, array)) return false;
    return ComputeLayoutOffsets(layout);
}

// A "DrawStyles" array without a draw style, or with one that lacks a text, leaves the
// definition out.
bool ParseDrawStyles(MaterialDefinition& definition, IXMLData* array) {
    const std::uint32_t count = CountChildren(array, IsDrawStyle);
    if (count == 0) return false;
    if (!definition.AllocateDrawStyles(count)) return false;
    bool complete = true;
    ForEachChild(array, IsDrawStyle, [&](std::uint32_t i, IXMLData* node) {
        const char* effect = complete ? FindAttributeValue(node, "Effect") : nullptr;
        const char* layoutName = effect != nullptr ? FindAttributeValue(node, "InputLayout") : nullptr;
        const char* name = layoutName != nullptr ? FindAttributeValue(node, "Name") : nullptr;
        if (name == nullptr) {
            complete = false;
            return;
        }
        DrawStyle& style = definition.drawStyles[i];
        style.effect.Assign(effect);
        style.inputLayoutName.Assign(layoutName);
        style.name.Assign(name);
        style.nameHash = NoCaseNameHash(name);
    });
    return complete;
}

// A "Properties" array without a string leaves the definition out.
bool ParseProperties(MaterialDefinition& definition, IXMLData* array) {
    const std::uint32_t count = ForEachChild(array, IsString, [&](std::uint32_t, IXMLData* node) {
        const char* text = node->GetValue();
        for (std::uint32_t bit = 0; bit < kMaterialPropertyCount; ++bit)
            if (XMLNamesEqual(text, MaterialPropertyName(bit))) definition.properties |= 1u << bit;
    });
    return count != 0;
}

bool ParseMaterialDefinition(MaterialDefinition& definition, IXMLData* object) {
    if (!AttributeIs(object, "class", "MaterialDefinition")) return false;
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

// The objects of a section are independent until they enter the library: they are read side by
// side on the shared pool, then entered in the document's order, so that an object met again
// still replaces the earlier one. What each object reads of the tree, nothing writes.
template <class Record, class Parse>
void ParseSection(TNameHashMap<Record>& map, IXMLData* section, Parse parse) {
    std::vector<IXMLData*> objects;
    for (IXMLData* object = section->FindChild("Object", nullptr); object != nullptr;
         object = section->FindChild("Object", object))
        objects.push_back(object);
    const auto count = static_cast<std::uint32_t>(objects.size());
    std::vector<Record> records(count);
    std::vector<unsigned char> parsed(count, 0);
    ParallelFill(count, kObjectsPerRun, [&](std::uint32_t first, std::uint32_t end) {
        for (std::uint32_t i = first; i < end; ++i) parsed[i] = parse(records[i], objects[i]) ? 1 : 0;
    });
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!parsed[i]) continue;
        if (Record* slot = map.FindOrInsert(records[i].nameHash)) *slot = std::move(records[i]);
    }
}

void ResolveDrawStyles(MaterialLibrary& library) {
    ParallelFill(library.definitions.Count(), kObjectsPerRun, [&](std::uint32_t first, std::uint32_t end) {
        for (std::uint32_t d = first; d < end; ++d) {
            MaterialDefinition& definition = library.definitions.ValueAt(d);
            for (std::uint32_t s = 0; s < definition.drawStyleCount; ++s) {
                DrawStyle& style = definition.drawStyles[s];
                style.inputLayout = FindInputLayout(library, style.inputLayoutName.Text());
            }
        }
    });
}

bool IsMaterialCollection(IXMLData* root) {
    const char* className = FindAttributeValue(root, "class");
    return className != nullptr && XMLNamesEqual(root->GetName(), "Object") &&
           XMLNamesEqual(className, "MaterialDefinitionCollection");
}

}  // namespace

MaterialDocument ParseMaterialDocument(IStream* stream) {
    MaterialDocument parsed;
    parsed.document.Reset(CreateXMLDocument());
    if (!parsed.document) {
        parsed.parsed = ReadResult::OutOfMemory();
    } else if (!parsed.document->LoadStream(stream)) {
        parsed.parsed = parsed.document->GetLastLoadResult();
    }
    return parsed;
}

MaterialDocument ParseMaterialDocument(const ByteBuffer& buffer) {
    CMemoryStream stream(buffer);
    return ParseMaterialDocument(&stream);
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
    try {
        for (IXMLData* section = root->FindChild("array", nullptr); section != nullptr;
             section = root->FindChild("array", section)) {
            const char* name = FindAttributeValue(section, "name");
            if (name == nullptr) continue;
            if (XMLNamesEqual(name, "InputLayouts")) {
                ParseSection(library.inputLayouts, section, ParseInputLayout);
            } else if (XMLNamesEqual(name, "MaterialDefinitions")) {
                ParseSection(library.definitions, section, ParseMaterialDefinition);
            }
        }
    } catch (const std::bad_alloc&) {
        // The sections before stay entered; their draw styles are resolved all the same.
        ResolveDrawStyles(library);
        return ReadResult::OutOfMemory();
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

// Draw styles keep their layout pointers, so these must not be followed until the definitions are
// cleared or a load resolves them again.
void ClearInputLayouts(MaterialLibrary& library) { library.inputLayouts.Clear(); }

void ClearMaterialDefinitions(MaterialLibrary& library) { library.definitions.Clear(); }

}  // namespace tarvox
