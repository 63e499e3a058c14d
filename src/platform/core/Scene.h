#pragma once
// One loaded scene: its objects, in creation order, and the per-scene systems (physics,
// navigation, animation) that its components use.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/GameObject.h"

namespace hh {

class Engine;
class Scene;

// A facility that lives with a scene and takes part in the frame at fixed points.
class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    // Lower runs first at every frame point.
    virtual int order() const { return 0; }
    // The scene's builder has run and every object is awake (build the navigation mesh here).
    virtual void sceneBuilt() {}
    // After the per-step handlers and the sequences that waited for this step.
    virtual void physicsStep(float /*step*/) {}
    // After the sequences and delayed calls of the frame (agents, animation drivers).
    virtual void afterRoutines(float /*frameTime*/) {}
    // An object is going; drop every handle tied to it.
    virtual void objectDestroyed(GameObject&) {}
    // After the 3D pass of a windowed frame: draw on top of the view (the interface), in
    // pixels of the window's drawable area.
    virtual void drawOverlay(int /*width*/, int /*height*/) {}
};

class Scene {
public:
    Scene(Engine& engine, std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Engine& engine() const { return engine_; }
    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }

    // A new object at the scene root or under `parent`. While the scene is being built its
    // components wake when the builder is done, so that they see the fields it set.
    GameObject& createObject(std::string name, GameObject* parent = nullptr);
    // A copy of `original` and its descendants, with every component and field value;
    // references inside the copied tree point into the copy.
    GameObject& instantiate(const GameObject& original, Transform* parent = nullptr);
    // Destruction happens between frames (after `delay` game seconds).
    void destroy(GameObject& object, float delay = 0.0f);
    void destroy(Component& component, float delay = 0.0f);

    // First active object with that name in creation order; "a/b" names a path from a root.
    GameObject* find(std::string_view name) const;
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    // In the order of their objects' creation, and of the components on one object. Found
    // through the register of components by type, not by a walk over every object.
    template <class T>
    T* findComponent(bool includeInactive = false) const {
        std::vector<T*> all = findComponents<T>(includeInactive);
        return all.empty() ? nullptr : all.front();
    }
    template <class T>
    std::vector<T*> findComponents(bool includeInactive = false) const {
        const std::vector<Component*>& found = everyComponentAs<T>();
        std::vector<T*> out;
        out.reserve(found.size());
        for (Component* c : found)
            if (includeInactive || c->gameObject().activeInHierarchy()) out.push_back(ComponentAs<T>(c));
        return out;
    }
    // Every component of exactly type T (not of types derived from it), in the order they were
    // added; switched-off ones only when asked. Kept up to date as components come and go, so
    // finding them costs nothing like a walk over every object.
    template <class T>
    std::vector<T*> componentsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        auto it = byType_.find(typeid(T));
        if (it == byType_.end()) return out;
        for (Component* c : it->second)
            if (includeInactive || c->gameObject().activeInHierarchy()) out.push_back(static_cast<T*>(c));
        return out;
    }
    const std::vector<Component*>& allOfType(const std::type_info& type) const;
    // Goes up whenever an object or component is made, destroyed, moved between scenes or
    // re-parented, or children are reordered: what was found in the tree may be stale.
    std::uint64_t structureVersion() const { return structureVersion_; }
    void structureChanged() { ++structureVersion_; }
    std::vector<GameObject*> rootObjects() const;
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

    // The scene's system of type T, made on first use (T is built from Scene&).
    template <class T>
    T& system() {
        if (auto* s = findSystem<T>()) return *s;
        auto owned = std::make_unique<T>(*this);
        T& s = *owned;
        addSystem(typeid(T), std::move(owned));
        return s;
    }
    template <class T>
    T* findSystem() const {
        auto it = systemIndex_.find(typeid(T));
        return it == systemIndex_.end() ? nullptr : static_cast<T*>(it->second);
    }
    const std::vector<std::unique_ptr<SceneSystem>>& systems() const { return systems_; }

    bool building() const { return building_; }
    // True while the scene is being torn down (its objects leave without trigger-leave events).
    bool unloading() const { return unloading_; }

    // Frame points, run by the engine.
    void startPending();
    void runFixedUpdate();
    void runUpdate();
    void runLateUpdate();
    void runSystemsPhysicsStep(float step);
    void runSystemsAfterRoutines(float frameTime);
    // Removes objects whose destruction is due; true when any went.
    bool collectDestroyed(double now);
    // Wakes everything the builder made (awake, then onEnable, in creation order).
    void finishBuilding();
    void beginBuilding() { building_ = true; }

private:
    friend class GameObject;
    friend class Engine;

    void addSystem(std::type_index type, std::unique_ptr<SceneSystem> system);
    // The register of objects by tag follows an object that came, went or took another tag.
    void indexTag(GameObject& object);
    void unindexTag(const GameObject& object, const std::string& tag);
    void retagged(GameObject& object, const std::string& oldTag);
    void registerComponent(Component& c);
    void addToFrameLists(Component& c);
    // A component went live before its first frame: the next startPending looks for it.
    void startWanted() { startWanted_ = true; }
    void forgetComponents(const std::unordered_set<const Component*>& going);
    static void putInSceneOrder(std::vector<Component*>& components);
    // Every component that is a T, switched off or not, in scene order: gathered again only
    // after the structure changed, since the frame's lookups (sounds, cameras) ask every frame.
    template <class T>
    const std::vector<Component*>& everyComponentAs() const {
        static const std::size_t slot = nextFoundSlot();
        if (slot >= found_.size()) found_.resize(slot + 1);
        Found& f = found_[slot];
        if (f.known && f.structure == structureVersion_) return f.components;
        f.components.clear();
        for (const auto& [type, list] : byType_)
            // Every component of one list has the same dynamic type: one asks for all.
            if (!list.empty() && ComponentAs<T>(list.front()))
                f.components.insert(f.components.end(), list.begin(), list.end());
        putInSceneOrder(f.components);
        f.structure = structureVersion_;
        f.known = true;
        return f.components;
    }
    static std::size_t nextFoundSlot();
    void destroyNow(GameObject& object);
    void takeObject(std::unique_ptr<GameObject> object);
    std::unique_ptr<GameObject> releaseObject(GameObject& object);

    Engine& engine_;
    std::string name_;
    int buildIndex_;
    bool building_ = false;
    bool unloading_ = false;
    std::vector<std::unique_ptr<GameObject>> objects_;
    struct TagHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    // By tag, each list in creation order: the frame's lookups (the listener's camera) ask for
    // a tag among every object of the house.
    std::unordered_map<std::string, std::vector<GameObject*>, TagHash, std::equal_to<>> byTag_;
    std::vector<Component*> components_;  // creation order; the frame's handlers run in it
    // The components whose class writes that handler, in the order of components_.
    std::vector<Component*> fixedUpdaters_, updaters_, lateUpdaters_;
    bool startWanted_ = false;
    // By dynamic type, each list in the order its components were added.
    std::unordered_map<std::type_index, std::vector<Component*>> byType_;
    struct Found {
        bool known = false;
        std::uint64_t structure = 0;
        std::vector<Component*> components;
    };
    mutable std::vector<Found> found_;  // by the slot of the type asked for
    std::uint64_t nextComponentOrder_ = 0;
    std::uint64_t structureVersion_ = 0;
    std::uint64_t nextObjectOrder_ = 0;
    struct PendingDestroy {
        Ref<Object> target;
        double dueAt;
    };
    std::vector<PendingDestroy> pendingDestroys_;
    std::vector<std::unique_ptr<SceneSystem>> systems_;
    std::unordered_map<std::type_index, SceneSystem*> systemIndex_;
};

// Convenience for components: destroy through the object's own scene.
void Destroy(GameObject& object, float delay = 0.0f);
void Destroy(Component& component, float delay = 0.0f);

}  // namespace hh
