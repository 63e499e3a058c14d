/*
 * Gives readable text for field values and finds fields, handlers and component types by name.
 * Fields and handlers are searched in their type's vectors, while component types sit in one
 * process-wide map filled by static initialisers. The map keeps bare pointers, so a registered
 * ComponentType must outlive its use there; the registration macro holds each in a function-local
 * static.
 */
#include "platform/core/Fields.h"

#include <fmt/format.h>

#include <map>

namespace hh {

// With no default case, a compiler can warn about a kind left out. The "?" is for a value outside
// the enumeration, as KindOf yields for a valueless variant.
const char* FieldKindName(FieldKind kind) {
    switch (kind) {
        case FieldKind::Bool: return "bool";
        case FieldKind::Int: return "int";
        case FieldKind::Float: return "float";
        case FieldKind::String: return "text";
        case FieldKind::Vector2: return "vector2";
        case FieldKind::Vector3: return "vector3";
        case FieldKind::Quaternion: return "rotation";
        case FieldKind::Color: return "colour";
        case FieldKind::Object: return "object";
        case FieldKind::ObjectList: return "object list";
        case FieldKind::Asset: return "asset";
        case FieldKind::AssetList: return "asset list";
    }
    return "?";
}

namespace {

std::string objectName(const ObjectRef& r) { return r ? r->name() : std::string("none"); }

}  // namespace

std::string FormatFieldValue(const FieldValue& v) {
    return std::visit(
        [](const auto& x) -> std::string {
            using T = std::decay_t<decltype(x)>;
            // The g format keeps six significant digits, so 4.2f prints as 4.2 but 1234567.0f as
            // 1.23457e+06: fit for reading, not for restoring a value.
            if constexpr (std::is_same_v<T, bool>) return x ? "true" : "false";
            else if constexpr (std::is_same_v<T, int>) return std::to_string(x);
            else if constexpr (std::is_same_v<T, float>) return fmt::format("{:g}", x);
            else if constexpr (std::is_same_v<T, std::string>) return x;
            else if constexpr (std::is_same_v<T, Vector2>) return fmt::format("({:g}, {:g})", x.x, x.y);
            else if constexpr (std::is_same_v<T, Vector3>) return fmt::format("({:g}, {:g}, {:g})", x.x, x.y, x.z);
            else if constexpr (std::is_same_v<T, Quaternion>)
                return fmt::format("({:g}, {:g}, {:g}, {:g})", x.x, x.y, x.z, x.w);
            else if constexpr (std::is_same_v<T, Color>)
                return fmt::format("rgba({:g}, {:g}, {:g}, {:g})", x.r, x.g, x.b, x.a);
            else if constexpr (std::is_same_v<T, ObjectRef>) return objectName(x);
            else if constexpr (std::is_same_v<T, ObjectList>) {
                std::string s = "[";
                for (size_t i = 0; i < x.size(); ++i) s += (i ? ", " : "") + objectName(x[i]);
                return s + "]";
            } else if constexpr (std::is_same_v<T, AssetPtr>) return x ? x->assetName() : "none";
            else {
                std::string s = "[";
                for (size_t i = 0; i < x.size(); ++i) s += (i ? ", " : "") + (x[i] ? x[i]->assetName() : "none");
                return s + "]";
            }
        },
        v);
}

const FieldInfo* ComponentType::field(std::string_view fieldName) const {
    // The first match wins. The pointer aims into the vector, so it holds only while fields is
    // unchanged.
    for (auto& f : fields)
        if (f.name == fieldName) return &f;
    return nullptr;
}

const HandlerInfo* ComponentType::handler(std::string_view handlerName) const {
    for (auto& h : handlers)
        if (h.name == handlerName) return &h;
    return nullptr;
}

namespace {

std::map<std::string, const ComponentType*, std::less<>>& registry() {
    // Built on first use, because static initialisers in different .cpp files run in no fixed
    // order and the first add may come before this file's own statics.
    static std::map<std::string, const ComponentType*, std::less<>> types;
    return types;
}

}  // namespace

bool ComponentRegistry::add(const ComponentType& type) {
    // A second type of the same name replaces the first. The constant true gives the macro a value
    // to initialise its static with.
    registry()[type.name] = &type;
    return true;
}

const ComponentType* ComponentRegistry::find(std::string_view name) {
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : it->second;
}

std::vector<const ComponentType*> ComponentRegistry::all() {
    std::vector<const ComponentType*> out;
    // Map order, so the list is sorted by name whatever the registration order.
    for (auto& [name, type] : registry()) out.push_back(type);
    return out;
}

}  // namespace hh
