/*
 * Owns the objects of one scene and drives their components through waking, starting, the
 * per-frame handlers and destruction. New and arriving components are entered in several parallel
 * lists (all, per frame handler, by dynamic type), and objects in an index by tag; whatever
 * removes one has to clear these before the memory goes. A component gets its frame handlers once
 * it is live and startPending has started it, so that pass belongs before them. Destruction is
 * asked for at any time, queued with a due time, and carried out by collectDestroyed. Changes to
 * the structure raise a version number, by which cached searches notice that they are stale.
 */
#include "platform/core/Scene.h"

#include <algorithm>
#include <atomic>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace hh {

Scene::Scene(Engine& engine, std::string name, int buildIndex)
    : engine_(engine), name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() {
    // Set before the first handler, so that code reached from onDisable or onDestroy can tell a
    // teardown from a single object's end.
    unloading_ = true;
    // Components let go of their handles while the systems they hold them from still exist.
    for (Component* c : components_)
        if (c->live_) {
            c->live_ = false;
            c->onDisable();
        }
    // A second pass, so that each live component has been switched off before the first onDestroy
    // runs.
    for (Component* c : components_) {
        c->destroyed_ = true;
        c->onDestroy();
        engine_.scheduler().forget(*c);
    }
    for (auto& o : objects_)
        for (auto& s : systems_) s->objectDestroyed(*o);
    components_.clear();
    byTag_.clear();
    fixedUpdaters_.clear();
    updaters_.clear();
    lateUpdaters_.clear();
    byType_.clear();
    // The lists above hold plain pointers into the objects, so they are emptied first; the systems
    // go last because component destructors run here.
    objects_.clear();
    systems_.clear();
}

GameObject& Scene::createObject(std::string name, GameObject* parent) {
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject& go = *objects_.back();
    // Must come before indexTag, which places the object by this number.
    go.creationOrder_ = nextObjectOrder_++;
    indexTag(go);
    structureChanged();
    if (parent) go.transform().setParent(&parent->transform(), false);
    return go;
}

// Works in two passes: copyTree makes the objects and components and notes which copy belongs to
// which original, then the field values are carried over. The building flag is up meanwhile, so
// that no copy wakes before its fields are set.
GameObject& Scene::instantiate(const GameObject& original, Transform* parent) {
    const bool wasBuilding = building_;
    building_ = true;
    std::unordered_map<const Object*, Object*> copies;
    std::vector<std::pair<const Component*, Component*>> componentPairs;
    std::vector<GameObject*> made;

    std::function<GameObject&(const GameObject&, Transform*)> copyTree = [&](const GameObject& from,
                                                                             Transform* under) -> GameObject& {
        GameObject& to = createObject(from.name());
        made.push_back(&to);
        copies[&from] = &to;
        to.setTag(from.tag());
        to.setLayer(from.layer());
        to.activeSelf_ = from.activeSelf();
        if (under) to.transform().setParent(under, false);
        to.transform().setLocalPosition(from.transform().localPosition());
        to.transform().setLocalRotation(from.transform().localRotation());
        to.transform().setLocalScale(from.transform().localScale());
        for (auto& c : from.components()) {
            // A type without a factory cannot be made anew, so its component is left out of the
            // copy; references to it keep pointing at the original.
            if (!c->type().create) continue;
            Component& copy = to.addComponent(c->type());
            copy.enabled_ = c->enabled_;
            copies[c.get()] = &copy;
            componentPairs.emplace_back(c.get(), &copy);
        }
        for (Transform* child : from.transform().children()) copyTree(child->gameObject(), &to.transform());
        return to;
    };
    GameObject& root = copyTree(original, parent);
    // Local values mean something else once the parent is gone, so the world place is taken over
    // too. With an original at local x 1 under an unrotated, unscaled parent at x 10, the copy
    // first lands at 1 and is then moved to 11. Scale stays the local one.
    if (!parent) {
        root.transform().setPosition(original.transform().position());
        root.transform().setRotation(original.transform().rotation());
    }

    // References to something outside the copied tree, and empty ones, are not in the map and come
    // back unchanged.
    auto remap = [&](const ObjectRef& r) {
        auto it = copies.find(r.get());
        return it == copies.end() ? r : ObjectRef(it->second);
    };
    // Waits until the whole tree exists, since a field of the root may refer to a component of its
    // last descendant.
    for (auto [from, to] : componentPairs) {
        for (const FieldInfo& f : from->type().fields) {
            FieldValue v = f.get(*from);
            if (auto* r = std::get_if<ObjectRef>(&v)) *r = remap(*r);
            if (auto* list = std::get_if<ObjectList>(&v))
                for (auto& r : *list) r = remap(r);
            f.set(*to, v);
        }
    }
    // Inside an outer build or an outer instantiate the flag stays up, and waking is left to
    // whoever set it first.
    building_ = wasBuilding;
    if (!building_)
        for (GameObject* go : made) go->refreshLiveness();
    return root;
}

void Scene::destroy(GameObject& object, float delay) {
    // The object is marked at once when there is no delay, though it stays in the scene until
    // collectDestroyed comes round. A negative delay counts as zero; at time 12 a delay of 4.5
    // falls due at 16.5.
    if (delay <= 0.0f) object.destroyRequested_ = true;
    pendingDestroys_.push_back({Ref<Object>(&object), engine_.time().time() + std::max(0.0f, delay)});
}

void Scene::destroy(Component& component, float delay) {
    pendingDestroys_.push_back({Ref<Object>(&component), engine_.time().time() + std::max(0.0f, delay)});
}

void Destroy(GameObject& object, float delay) { object.scene().destroy(object, delay); }
void Destroy(Component& component, float delay) { component.scene().destroy(component, delay); }

GameObject* Scene::find(std::string_view name) const {
    const auto slash = name.find('/');
    if (slash != std::string_view::npos) {
        // For "house/hall/door" the head is "house" and findChild gets "hall/door". A root of the
        // right name without an active match below it does not end the search, as a later root may
        // share its name. Objects whose own name contains a slash cannot be found here.
        const auto head = name.substr(0, slash);
        for (auto& o : objects_)
            if (!o->transform().parent() && o->name() == head && o->activeInHierarchy())
                if (auto* found = o->findChild(name.substr(slash + 1)); found && found->activeInHierarchy())
                    return found;
        return nullptr;
    }
    for (auto& o : objects_)
        if (o->name() == name && o->activeInHierarchy()) return o.get();
    return nullptr;
}

GameObject* Scene::findWithTag(std::string_view tag) const {
    auto it = byTag_.find(tag);
    if (it == byTag_.end()) return nullptr;
    // Inactive objects stay in the index, so activity is checked at each lookup; the first hit is
    // the oldest active object, as the list is in creation order.
    for (GameObject* o : it->second)
        if (o->activeInHierarchy()) return o;
    return nullptr;
}

std::vector<GameObject*> Scene::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    auto it = byTag_.find(tag);
    if (it == byTag_.end()) return out;
    for (GameObject* o : it->second)
        if (o->activeInHierarchy()) out.push_back(o);
    return out;
}

void Scene::indexTag(GameObject& object) {
    auto it = byTag_.find(object.tag());
    if (it == byTag_.end()) it = byTag_.emplace(object.tag(), std::vector<GameObject*>{}).first;
    std::vector<GameObject*>& list = it->second;
    // A new object has the highest number and goes to the end, but a retagged one may be older
    // than those listed: number 7 joining 2, 5, 9 goes between 5 and 9.
    const auto at = std::upper_bound(list.begin(), list.end(), &object, [](const GameObject* a, const GameObject* b) {
        return a->creationOrder() < b->creationOrder();
    });
    list.insert(at, &object);
}

// The tag is passed separately because a retagged object already carries its new one.
void Scene::unindexTag(const GameObject& object, const std::string& tag) {
    auto it = byTag_.find(tag);
    if (it != byTag_.end()) std::erase(it->second, &object);
}

// Call this after the object's tag has changed, since indexTag reads the new tag from the object
// itself.
void Scene::retagged(GameObject& object, const std::string& oldTag) {
    unindexTag(object, oldTag);
    indexTag(object);
}

std::vector<GameObject*> Scene::rootObjects() const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->transform().parent()) out.push_back(o.get());
    return out;
}

void Scene::registerComponent(Component& c) {
    components_.push_back(&c);
    addToFrameLists(c);
    c.sceneOrder_ = nextComponentOrder_++;
    // typeid gives the most derived class only once construction is complete, so a component must
    // not be registered from a base constructor.
    byType_[typeid(c)].push_back(&c);
    structureChanged();
}

void Scene::addToFrameLists(Component& c) {
    const ComponentType& type = c.type();
    // A subclass that shares its base's type may write handlers the type does not know of.
    const bool known = type.cppType && *type.cppType == typeid(c);
    // A component of a known type that writes only update enters updaters_ alone; one whose class
    // differs from its type's enters all three.
    if (!known || type.frameHandlers.fixedUpdate) fixedUpdaters_.push_back(&c);
    if (!known || type.frameHandlers.update) updaters_.push_back(&c);
    if (!known || type.frameHandlers.lateUpdate) lateUpdaters_.push_back(&c);
}

// Matches the exact dynamic type. The result is the live register, not a copy, so it changes as
// components come and go; copy it before doing anything that adds or removes some.
const std::vector<Component*>& Scene::allOfType(const std::type_info& type) const {
    static const std::vector<Component*> kNone;
    auto it = byType_.find(type);
    return it == byType_.end() ? kNone : it->second;
}

// Numbers are handed out per searched type for the whole process, so one type has the same slot in
// every scene's found_. The counter is atomic because two types may be asked for first on
// different threads.
std::size_t Scene::nextFoundSlot() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

// Object age decides first, then the order of adding: component 8 on object 3 comes before
// component 5 on object 4. The component numbers are unique within the scene, so an unstable sort
// still gives one fixed result.
void Scene::putInSceneOrder(std::vector<Component*>& components) {
    auto before = [](const Component* a, const Component* b) {
        const std::uint64_t ao = a->gameObject().creationOrder(), bo = b->gameObject().creationOrder();
        return ao != bo ? ao < bo : a->sceneOrder_ < b->sceneOrder_;
    };
    if (!std::is_sorted(components.begin(), components.end(), before))
        std::sort(components.begin(), components.end(), before);
}

// The components must still be alive here, since typeid reads their dynamic type to find the right
// list. The order of those that remain is kept.
void Scene::forgetComponents(const std::unordered_set<const Component*>& going) {
    if (going.empty()) return;
    auto isGoing = [&](Component* c) { return going.count(c) > 0; };
    std::erase_if(components_, isGoing);
    std::erase_if(fixedUpdaters_, isGoing);
    std::erase_if(updaters_, isGoing);
    std::erase_if(lateUpdaters_, isGoing);
    for (const Component* c : going) {
        auto it = byType_.find(typeid(*c));
        if (it != byType_.end()) std::erase(it->second, c);
    }
    structureChanged();
}

void Scene::addSystem(std::type_index type, std::unique_ptr<SceneSystem> system) {
    systemIndex_[type] = system.get();
    systems_.push_back(std::move(system));
    // Stable, so systems of equal order run in the order they were added. The sort moves the
    // owning pointers, not the systems, so the addresses in systemIndex_ stay valid.
    std::stable_sort(systems_.begin(), systems_.end(),
                     [](const auto& a, const auto& b) { return a->order() < b->order(); });
}

void Scene::finishBuilding() {
    building_ = false;
    // Awake for every component first, then onEnable, as a scene opened in one piece wakes.
    for (size_t i = 0; i < objects_.size(); ++i) {
        GameObject& go = *objects_[i];
        if (!go.activeInHierarchy()) continue;
        for (size_t k = 0; k < go.components_.size(); ++k) {
            Component& c = *go.components_[k];
            if (!c.awoken_) {
                // Marked before the call, so that waking reached again from inside awake does not
                // run it twice.
                c.awoken_ = true;
                c.awake();
            }
        }
    }
    for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->refreshLiveness();
    for (auto& s : systems_) s->sceneBuilt();
}

void Scene::startPending() {
    // Nothing went live unstarted since the last pass: nothing to look for. A start handler
    // that wakes another component asks again, as the pass below may be past it.
    if (!startWanted_) return;
    startWanted_ = false;
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (c->live_ && !c->started_ && !c->destroyed_) {
            c->started_ = true;
            const size_t before = components_.size();
            c->start();
            // A start that carried objects to another scene or destroyed them shifted the list
            // under this pass: look again from the top (what started is marked) so that the
            // component now at this place is not passed over.
            if (components_.size() < before || i >= components_.size() || components_[i] != c) i = size_t(-1);
        }
    }
}

void Scene::runFixedUpdate() {
    // Components added meanwhile wait for the next frame; one carried away meanwhile shortens it.
    const size_t count = fixedUpdaters_.size();
    for (size_t i = 0; i < count && i < fixedUpdaters_.size(); ++i) {
        Component* c = fixedUpdaters_[i];
        // Checked at the moment of the call, so a component switched off by an earlier handler in
        // this pass is left out at once.
        if (c->live_ && c->started_) c->fixedUpdate();
    }
}

void Scene::runUpdate() {
    // Components added meanwhile wait for the next frame; one carried away meanwhile shortens it.
    const size_t count = updaters_.size();
    for (size_t i = 0; i < count && i < updaters_.size(); ++i) {
        Component* c = updaters_[i];
        if (c->live_ && c->started_) c->update();
    }
}

void Scene::runLateUpdate() {
    // Components added meanwhile wait for the next frame; one carried away meanwhile shortens it.
    const size_t count = lateUpdaters_.size();
    for (size_t i = 0; i < count && i < lateUpdaters_.size(); ++i) {
        Component* c = lateUpdaters_[i];
        if (c->live_ && c->started_) c->lateUpdate();
    }
}

void Scene::runSystemsPhysicsStep(float step) {
    // Goes by index because a system may be made on first use during a step, which can reallocate
    // the vector.
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->physicsStep(step);
}

void Scene::runSystemsAfterRoutines(float frameTime) {
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->afterRoutines(frameTime);
}

bool Scene::collectDestroyed(double now) {
    if (pendingDestroys_.empty()) return false;
    // What is due is moved out of the queue before any handler runs, since onDisable and onDestroy
    // may ask for further destructions. Those join pendingDestroys_ and wait for the next call,
    // even with no delay.
    std::vector<Ref<Object>> due;
    std::erase_if(pendingDestroys_, [&](const PendingDestroy& p) {
        if (!p.target) return true;
        // The small margin absorbs rounding: due at 16.5, a target already goes at 16.4999999995.
        if (p.dueAt > now + 1e-9) return false;
        due.push_back(p.target);
        return true;
    });
    bool any = false;
    for (auto& target : due) {
        Object* o = target.get();
        // An earlier target of this pass may have taken this one along, as when a parent and its
        // child were both due or one object was asked for twice.
        if (!o) continue;
        any = true;
        if (auto* go = dynamic_cast<GameObject*>(o)) {
            destroyNow(*go);
        } else if (auto* c = dynamic_cast<Component*>(o)) {
            GameObject& owner = c->gameObject();
            if (c->live_) {
                c->live_ = false;
                c->onDisable();
            }
            c->destroyed_ = true;
            c->onDestroy();
            engine_.scheduler().forget(*c);
            // Has to come before the erase below, which frees the component.
            forgetComponents({c});
            std::erase_if(owner.components_, [c](const auto& p) { return p.get() == c; });
        }
    }
    return any;
}

// Takes the object with all its descendants. Each step is finished for the whole tree before the
// next begins, so a handler can still reach its relatives: none of them is freed until the last
// line.
void Scene::destroyNow(GameObject& object) {
    std::vector<GameObject*> tree;
    std::function<void(GameObject&)> collect = [&](GameObject& go) {
        tree.push_back(&go);
        for (Transform* child : go.transform().children()) collect(child->gameObject());
    };
    collect(object);
    for (GameObject* go : tree)
        for (auto& c : go->components_)
            if (c->live_) {
                c->live_ = false;
                c->onDisable();
            }
    std::unordered_set<const Component*> goingComponents;
    for (GameObject* go : tree)
        for (auto& c : go->components_) {
            c->destroyed_ = true;
            c->onDestroy();
            engine_.scheduler().forget(*c);
            goingComponents.insert(c.get());
        }
    for (GameObject* go : tree)
        for (auto& s : systems_) s->objectDestroyed(*go);
    // Only the top needs detaching, as its descendants go with it; otherwise the surviving parent
    // would keep a child that no longer exists.
    object.transform().detachFromParent();
    forgetComponents(goingComponents);
    for (GameObject* go : tree) unindexTag(*go, go->tag());
    std::unordered_set<const GameObject*> going(tree.begin(), tree.end());
    std::erase_if(objects_, [&](const auto& o) { return going.count(o.get()) > 0; });
}

// Takes in a single object, without its children, and gives it and its components new numbers, so
// they rank after what is already here. Neither awake nor onEnable is called.
void Scene::takeObject(std::unique_ptr<GameObject> object) {
    object->scene_ = this;
    object->creationOrder_ = nextObjectOrder_++;
    for (auto& owned : object->components_) {
        Component& c = *owned;
        components_.push_back(&c);
        addToFrameLists(c);
        c.sceneOrder_ = nextComponentOrder_++;
        byType_[typeid(c)].push_back(&c);
        // The wish for a start is kept per scene, so a component that arrives live but unstarted
        // has to ask again here.
        if (c.live_ && !c.started_) startWanted();
    }
    indexTag(*object);
    objects_.push_back(std::move(object));
    structureChanged();
}

// Hands over ownership without calling onDisable or onDestroy, as the object lives on. The result
// is empty if the object is not in this scene.
std::unique_ptr<GameObject> Scene::releaseObject(GameObject& object) {
    std::unique_ptr<GameObject> owned;
    for (auto& o : objects_)
        if (o.get() == &object) owned = std::move(o);
    std::erase(objects_, nullptr);
    unindexTag(object, object.tag());
    std::unordered_set<const Component*> going;
    for (auto& c : object.components_) going.insert(c.get());
    forgetComponents(going);
    // Needed for an object without components, for which forgetComponents returns before raising
    // the version. Raising it twice does no harm, since the cache compares only for equality.
    structureChanged();
    return owned;
}

}  // namespace hh
