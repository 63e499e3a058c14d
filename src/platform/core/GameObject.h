#pragma once
// A scene object: name, tag, layer, active flag, a transform and components.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

namespace hh {

class Scene;

// `c` as a T, or null. Whether a dynamic type is a T is worked out once per type and then
// looked up: dynamic_cast walks the class hierarchy comparing type names, and the frame's
// lookups (every canvas, every widget of an interface) paid that again and again.
template <class T>
T* ComponentAs(Component* c) {
    if constexpr (!std::is_base_of_v<Component, T>) {
        return dynamic_cast<T*>(c);
    } else {
        static thread_local std::unordered_map<const std::type_info*, bool> known;
        const std::type_info* type = &typeid(*c);
        auto it = known.find(type);
        if (it == known.end()) it = known.emplace(type, dynamic_cast<T*>(c) != nullptr).first;
        return it->second ? static_cast<T*>(c) : nullptr;
    }
}

class GameObject final : public Object {
public:
    GameObject(Scene& scene, std::string name);
    ~GameObject() override;

    Scene& scene() const { return *scene_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    const std::string& tag() const { return tag_; }
    void setTag(std::string tag);
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer) { layer_ = layer; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    // Shows or hides the object and its descendants; components get onEnable / onDisable, and
    // hiding stops their timed sequences.
    void setActive(bool active);
    // Place in the scene's creation order (a later object has a larger one).
    std::uint64_t creationOrder() const { return creationOrder_; }
    // Set once destruction is requested; the object goes between frames.
    bool destroyRequested() const { return destroyRequested_; }

    template <class T>
    T& addComponent() {
        auto owned = std::make_unique<T>();
        T& c = *owned;
        attach(std::move(owned));
        return c;
    }
    // A component by its registered type (for builders and copies).
    Component& addComponent(const ComponentType& type);

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    Component* getComponent(std::string_view typeName) const;

    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = ComponentAs<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = ComponentAs<T>(c.get())) out.push_back(t);
        return out;
    }
    // On this object or the nearest ancestor that has one.
    template <class T>
    T* getComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->parent())
            if (auto* c = t->gameObject().getComponent<T>()) return c;
        return nullptr;
    }
    // On this object or its descendants, depth first; hidden ones only when asked.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* c = getComponent<T>()) return c;
        for (Transform* child : transform_.children())
            if (auto* c = child->gameObject().getComponentInChildren<T>(includeInactive)) return c;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }

    // Child found by name among the direct children, or by a "a/b/c" path below this object.
    GameObject* findChild(std::string_view path) const;

private:
    friend class Scene;
    friend class Engine;
    friend class Transform;
    friend class Component;

    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto* c : getComponents<T>()) out.push_back(c);
        for (Transform* child : transform_.children()) child->gameObject().collectInChildren<T>(out, includeInactive);
    }
    void attach(std::unique_ptr<Component> component);
    // Brings the components' lifecycle in line with the object's current activity; the subtree
    // form does the same for every descendant.
    void refreshLiveness();
    void refreshSubtree();

    Scene* scene_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    std::uint64_t creationOrder_ = 0;
    bool activeSelf_ = true;
    bool destroyRequested_ = false;
};

// Shows or hides an object that a scene may lack: a missing one is left alone.
inline void SetShown(const Ref<GameObject>& object, bool shown) {
    if (GameObject* o = object.get()) o->setActive(shown);
}

}  // namespace hh
