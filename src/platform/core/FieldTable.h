/*
 * Turns a class's list of members and methods into type-erased functions that work on a Component
 * by name. HH_REGISTER_COMPONENT calls MakeComponentType inside a function-local static, so the
 * table is built once per class; that function fills in the basic facts and passes a TypeBuilder
 * to the class's own description, which appends a FieldInfo or HandlerInfo per call. A static
 * initialiser then adds the result to ComponentRegistry. The stored lambdas downcast with an
 * unchecked static_cast, so a table may only be used with a component of its own class or a
 * subclass.
 */
#pragma once
// The builder with which a component's .cpp file describes its fields and handlers:
//
//   HH_REGISTER_COMPONENT(DoorContrScript, [](auto& t) {
//       t.field("isOpen", &DoorContrScript::isOpen);
//       t.handler("OpenDoor", &DoorContrScript::OpenDoor);
//   });
#include <concepts>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace hh {

namespace fields_detail {

// Compile-time tests by which TypeBuilder::field picks a binding; the specialisation also exposes
// the type held, which the binding needs for its casts.
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};
template <class T>
struct IsShared : std::false_type {};
template <class T>
struct IsShared<std::shared_ptr<T>> : std::true_type {
    using Element = T;
};

// A list of references, and a list of assets.
template <class T>
struct IsRefList : std::false_type {};
template <class T, class A>
struct IsRefList<std::vector<Ref<T>, A>> : std::true_type {
    using Target = T;
};
template <class T>
struct IsAssetList : std::false_type {};
template <class T, class A>
struct IsAssetList<std::vector<std::shared_ptr<T>, A>> : std::true_type {
    using Element = T;
};

// Another T must provide a static kTypeName that converts to std::string, so a reference to a
// class without one fails to compile.
template <class T>
std::string targetName() {
    if constexpr (std::is_same_v<T, GameObject>) return "GameObject";
    else if constexpr (std::is_same_v<T, Transform>) return "Transform";
    else if constexpr (std::is_same_v<T, Component>) return "Component";
    else return T::kTypeName;
}

// Stored form of a reference: transforms are kept as their scene object.
template <class T>
ObjectRef toStored(const Ref<T>& r) {
    if constexpr (std::is_same_v<T, Transform>) return r ? ObjectRef(&r->gameObject()) : ObjectRef();
    else return ObjectRef(r.get());
}

// Inverse of toStored, with the type checked at run time. An empty stored reference clears the
// field and counts as success; an object of the wrong type gives false and leaves out untouched,
// so the old value survives.
template <class T>
bool fromStored(const ObjectRef& stored, Ref<T>& out) {
    Object* o = stored.get();
    if (!o) {
        out = nullptr;
        return true;
    }
    if constexpr (std::is_same_v<T, Transform>) {
        auto* go = dynamic_cast<GameObject*>(o);
        if (!go) return false;
        out = &go->transform();
    } else {
        auto* t = dynamic_cast<T*>(o);
        if (!t) return false;
        out = t;
    }
    return true;
}

// A Transform field resolves to the scene object itself, the form fromStored expects, not to the
// transform. With T as Component, the result is the object's first component.
template <class T>
Object* resolveFor(GameObject& go) {
    if constexpr (std::is_same_v<T, GameObject> || std::is_same_v<T, Transform>) return &go;
    else return go.getComponent<T>();
}

}  // namespace fields_detail

template <class C>
class TypeBuilder {
public:
    explicit TypeBuilder(ComponentType& type) : type_(type) {}

    // A field stored in a member (of the component or of one of its bases).
    template <class M, class B>
    requires std::is_base_of_v<B, C> TypeBuilder& field(std::string name, M B::*member) {
        // The spelled-out M& return type is needed: a lambda returns by value by default, and a
        // copy could not serve as the storage that set writes.
        return field(std::move(name), [member](C& c) -> M& { return c.*member; });
    }

    // A field reached through an accessor (for a member of a nested record).
    template <class Access>
    requires std::invocable<Access, C&> TypeBuilder& field(std::string name, Access access) {
        using M = std::remove_reference_t<std::invoke_result_t<Access, C&>>;
        namespace d = fields_detail;
        FieldInfo f;
        f.name = std::move(name);
        auto ref = [access](Component& c) -> M& { return access(static_cast<C&>(c)); };
        // The accessor takes a mutable C&, so const is cast away for the call and put back on the
        // result. Reads stay free of side effects only while the accessor changes nothing.
        auto cref = [access](const Component& c) -> const M& {
            return access(const_cast<C&>(static_cast<const C&>(c)));
        };
        // The first test that holds picks the binding at compile time. std::uint32_t goes with the
        // enums because FieldValue has no unsigned alternative.
        if constexpr (std::is_enum_v<M> || std::is_same_v<M, std::uint32_t>) bindAsInt<M>(f, ref, cref);
        else if constexpr (d::IsRef<M>::value) bindRef<M>(f, ref, cref);
        else if constexpr (d::IsRefList<M>::value) bindRefList<M>(f, ref, cref);
        else if constexpr (d::IsShared<M>::value) bindAsset<M>(f, ref, cref);
        else if constexpr (d::IsAssetList<M>::value) bindAssetList<M>(f, ref, cref);
        else bindValue<M>(f, ref, cref);
        type_.fields.push_back(std::move(f));
        return *this;
    }

    TypeBuilder& handler(std::string name, void (C::*fn)()) {
        // Both overloads store the same call signature; this one drops the int. If C has both
        // forms under one name, the member pointer must be cast to choose.
        type_.handlers.push_back({std::move(name), false, [fn](Component& c, int) { (static_cast<C&>(c).*fn)(); }});
        return *this;
    }
    TypeBuilder& handler(std::string name, void (C::*fn)(int)) {
        type_.handlers.push_back({std::move(name), true, [fn](Component& c, int v) { (static_cast<C&>(c).*fn)(v); }});
        return *this;
    }

private:
    // Enums, and bit masks (layer masks) with all 32 bits, through an int (two's complement
    // both ways).
    template <class M, class Ref, class CRef>
    static void bindAsInt(FieldInfo& f, Ref ref, CRef cref) {
        f.kind = FieldKind::Int;
        f.get = [cref](const Component& c) { return FieldValue(static_cast<int>(cref(c))); };
        f.set = [ref](Component& c, const FieldValue& v) {
            // The comma expression assigns, then returns true. The int is not checked against the
            // enumerators. For a mask with all 32 bits set, get gives -1, and setting -1 brings
            // back 0xFFFFFFFF.
            if (auto* i = std::get_if<int>(&v)) return ref(c) = static_cast<M>(*i), true;
            return false;
        };
    }

    template <class M, class Ref, class CRef>
    static void bindRef(FieldInfo& f, Ref ref, CRef cref) {
        namespace d = fields_detail;
        using T = typename d::IsRef<M>::Target;
        f.kind = FieldKind::Object;
        f.targetType = d::targetName<T>();
        f.get = [cref](const Component& c) { return FieldValue(d::toStored(cref(c))); };
        f.set = [ref](Component& c, const FieldValue& v) {
            auto* r = std::get_if<ObjectRef>(&v);
            return r && d::fromStored(*r, ref(c));
        };
        f.resolve = &d::resolveFor<T>;
    }

    template <class M, class Ref, class CRef>
    static void bindRefList(FieldInfo& f, Ref ref, CRef cref) {
        namespace d = fields_detail;
        using T = typename d::IsRefList<M>::Target;
        f.kind = FieldKind::ObjectList;
        f.targetType = d::targetName<T>();
        f.get = [cref](const Component& c) {
            ObjectList out;
            for (auto& r : cref(c)) out.push_back(d::toStored(r));
            return FieldValue(std::move(out));
        };
        f.set = [ref](Component& c, const FieldValue& v) {
            auto* list = std::get_if<ObjectList>(&v);
            if (!list) return false;
            // The new list is built aside and moved in only when each entry has passed: if the
            // second of three objects has the wrong type, set returns false and the component
            // keeps its old list. Empty references pass and keep their position.
            M out(list->size());
            for (size_t i = 0; i < list->size(); ++i)
                if (!d::fromStored((*list)[i], out[i])) return false;
            ref(c) = std::move(out);
            return true;
        };
        f.resolve = &d::resolveFor<T>;
    }

    template <class M, class Ref, class CRef>
    static void bindAsset(FieldInfo& f, Ref ref, CRef cref) {
        using A = typename fields_detail::IsShared<M>::Element;
        static_assert(std::is_base_of_v<Asset, A>, "shared fields must hold assets");
        f.kind = FieldKind::Asset;
        f.get = [cref](const Component& c) { return FieldValue(AssetPtr(cref(c))); };
        f.set = [ref](Component& c, const FieldValue& v) {
            auto* a = std::get_if<AssetPtr>(&v);
            if (!a) return false;
            auto typed = std::dynamic_pointer_cast<A>(*a);
            // The cast gives null both for a null asset and for one of the wrong class. Only the
            // second is an error; a null asset clears the field.
            if (*a && !typed) return false;
            ref(c) = std::move(typed);
            return true;
        };
    }

    template <class M, class Ref, class CRef>
    static void bindAssetList(FieldInfo& f, Ref ref, CRef cref) {
        using A = typename fields_detail::IsAssetList<M>::Element;
        f.kind = FieldKind::AssetList;
        f.get = [cref](const Component& c) {
            AssetList out(cref(c).begin(), cref(c).end());
            return FieldValue(std::move(out));
        };
        f.set = [ref](Component& c, const FieldValue& v) {
            auto* list = std::get_if<AssetList>(&v);
            if (!list) return false;
            // As in bindRefList, a wrong entry leaves the old list in place, and null entries are
            // kept.
            M out;
            for (auto& a : *list) {
                auto typed = std::dynamic_pointer_cast<A>(a);
                if (a && !typed) return false;
                out.push_back(std::move(typed));
            }
            ref(c) = std::move(out);
            return true;
        };
    }

    // Plain values: bool, int, float, string, vectors, rotations, colours.
    template <class M, class Ref, class CRef>
    static void bindValue(FieldInfo& f, Ref ref, CRef cref) {
        static_assert(std::is_constructible_v<FieldValue, M>, "this member type cannot be a field");
        // The kind is read off the variant index of a default value, which works only while
        // FieldKind and FieldValue list their entries in the same order: for float,
        // FieldValue(0.0f) has index 2, which is FieldKind::Float.
        f.kind = static_cast<FieldKind>(FieldValue(M{}).index());
        f.get = [cref](const Component& c) { return FieldValue(cref(c)); };
        f.set = [ref](Component& c, const FieldValue& v) {
            if (auto* m = std::get_if<M>(&v)) return ref(c) = *m, true;
            // Whole numbers are accepted where a float is wanted.
            if constexpr (std::is_same_v<M, float>)
                if (auto* i = std::get_if<int>(&v)) return ref(c) = static_cast<float>(*i), true;
            // No other conversion is made: an int field refuses 2.0f and a bool field refuses 1.
            return false;
        };
    }

    ComponentType& type_;
};

// A member named through C that is still Component's own was not written by C or a base between.
template <class C>
constexpr FrameHandlers FrameHandlersOf() {
    using Handler = void (Component::*)();
    // For a class that writes only update, &C::update has type void (C::*)() while the other two
    // keep Component's, giving false, true, false. Each name must be accessible and not overloaded
    // in C, or the class does not compile.
    return {.fixedUpdate = !std::is_same_v<decltype(&C::fixedUpdate), Handler>,
            .update = !std::is_same_v<decltype(&C::update), Handler>,
            .lateUpdate = !std::is_same_v<decltype(&C::lateUpdate), Handler>};
}

template <class C, class Describe>
ComponentType MakeComponentType(std::string name, Describe describe) {
    ComponentType type;
    type.name = std::move(name);
    type.cppType = &typeid(C);
    type.frameHandlers = FrameHandlersOf<C>();
    // The branch must be if constexpr, since new C() does not compile for an abstract class. Such
    // a type keeps an empty create, and calling an empty std::function throws
    // std::bad_function_call.
    if constexpr (std::is_abstract_v<C>) type.create = nullptr;
    else type.create = [] { return std::unique_ptr<Component>(new C()); };
    TypeBuilder<C> builder(type);
    describe(builder);
    return type;
}

}  // namespace hh

// Defines Type::staticType() and registers the type by name. Use inside namespace hh.
#define HH_REGISTER_COMPONENT(Type, ...)                                                                 \
    const ::hh::ComponentType& Type::staticType() {                                                      \
        static const ::hh::ComponentType type = ::hh::MakeComponentType<Type>(#Type, __VA_ARGS__);       \
        return type;                                                                                     \
    }                                                                                                    \
    namespace {                                                                                          \
    [[maybe_unused]] const bool hh_registered_##Type = ::hh::ComponentRegistry::add(Type::staticType()); \
    }
