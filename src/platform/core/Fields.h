#pragma once
// Fields and handlers by name.
//
// Each component class describes its scene-set and readable fields, and its public handlers,
// in one small table. Scene builders set fields from data files through it, buttons are bound
// to handlers through it, and scripts, tests and tools read any field by name. Reading a field
// has no side effects.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <variant>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace hh {

class Component;
class GameObject;

using ObjectRef = Ref<Object>;
using ObjectList = std::vector<ObjectRef>;
using AssetPtr = std::shared_ptr<Asset>;
using AssetList = std::vector<AssetPtr>;

// The order of the alternatives is the order of FieldKind.
using FieldValue = std::variant<bool, int, float, std::string, Vector2, Vector3, Quaternion, Color, ObjectRef,
                                ObjectList, AssetPtr, AssetList>;

enum class FieldKind {
    Bool,
    Int,
    Float,
    String,
    Vector2,
    Vector3,
    Quaternion,
    Color,
    Object,
    ObjectList,
    Asset,
    AssetList
};

const char* FieldKindName(FieldKind kind);
inline FieldKind KindOf(const FieldValue& v) { return static_cast<FieldKind>(v.index()); }
// A readable form of a value, for scripts and reports ("true", "4.2", "(1, 2, 3)", an object's name).
std::string FormatFieldValue(const FieldValue& v);

struct FieldInfo {
    std::string name;
    FieldKind kind = FieldKind::Bool;
    // For object and object-list fields: "GameObject", "Transform" or the component type held.
    std::string targetType;
    std::function<FieldValue(const Component&)> get;
    // False when the value has the wrong kind or names an object of the wrong type.
    std::function<bool(Component&, const FieldValue&)> set;
    // For object fields: what the field holds for a scene object (the object itself or its
    // component of the field's type); null when the object has no such component.
    std::function<Object*(GameObject&)> resolve;
};

struct HandlerInfo {
    std::string name;
    bool takesInt = false;
    std::function<void(Component&, int)> call;
};

// Which of the per-frame handlers a component class writes itself: the scene runs only those,
// so the many components that have none (colliders, lights, renderers) cost a frame nothing.
struct FrameHandlers {
    bool fixedUpdate = true;
    bool update = true;
    bool lateUpdate = true;
};

struct ComponentType {
    std::string name;
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<HandlerInfo> handlers;
    // The class the handlers below were read from; a subclass without a type of its own is
    // given every handler.
    const std::type_info* cppType = nullptr;
    FrameHandlers frameHandlers;

    const FieldInfo* field(std::string_view fieldName) const;
    const HandlerInfo* handler(std::string_view handlerName) const;
};

// Every component type by name, filled by HH_REGISTER_COMPONENT at start-up.
class ComponentRegistry {
public:
    static bool add(const ComponentType& type);
    static const ComponentType* find(std::string_view name);
    static std::vector<const ComponentType*> all();
};

}  // namespace hh
