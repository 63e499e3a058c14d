/*
 * Keeps components' lifecycle calls in step with the activity of their object and its ancestors.
 * setActive and attach lead to refreshLiveness, which calls awake, onEnable or onDisable only
 * where a component's flags differ from the wanted state. While the scene is building, refreshes
 * do nothing. Handlers run in mid-walk and may change the object again.
 */
#include "platform/core/GameObject.h"

#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace hh {

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), transform_(*this) { setName(std::move(name)); }

GameObject::~GameObject() = default;

void GameObject::setTag(std::string tag) {
    if (tag == tag_) return;
    // The scene is told after the change, so the old tag has to be passed along.
    std::string old = std::exchange(tag_, std::move(tag));
    scene_->retagged(*this, old);
}

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (!t->gameObject().activeSelf_) return false;
    return true;
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    refreshSubtree();
}

void GameObject::refreshSubtree() {
    if (scene_->building()) return;
    refreshLiveness();
    // Children may be re-parented by their own handlers: walk a copy.
    auto children = transform_.children();
    for (Transform* child : children) child->gameObject().refreshSubtree();
}

void GameObject::refreshLiveness() {
    if (scene_->building()) return;
    const bool active = activeInHierarchy() && !destroyRequested_;
    // Handlers may add components: index, do not iterate.
    for (size_t i = 0; i < components_.size(); ++i) {
        // Components are held by pointer, so c stays valid if a handler grows the vector.
        Component& c = *components_[i];
        if (c.destroyed_) continue;
        // awake ignores enabled_ and runs once; the flag is set first so that a refresh started
        // from inside awake cannot repeat it.
        if (active && !c.awoken_) {
            c.awoken_ = true;
            c.awake();
        }
        // Activity is read again because awake may have hidden the object; onEnable must then not
        // run.
        const bool want = active && c.enabled_ && activeInHierarchy();
        if (want && !c.live_) {
            c.live_ = true;
            if (!c.started_) scene_->startWanted();
            c.onEnable();
        } else if (!want && c.live_) {
            c.live_ = false;
            c.onDisable();
        }
        // Hiding stops routines here; merely disabling a component does not.
        if (!activeInHierarchy()) scene_->engine().scheduler().stopAll(c);
    }
}

void GameObject::attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.gameObject_ = this;
    components_.push_back(std::move(component));
    scene_->registerComponent(c);
    // awake can run before addComponent returns, so values set afterwards may come too late for
    // it.
    if (!scene_->building()) refreshLiveness();
}

Component& GameObject::addComponent(const ComponentType& type) {
    auto c = type.create();
    Component& ref = *c;
    attach(std::move(c));
    return ref;
}

Component* GameObject::getComponent(std::string_view typeName) const {
    for (auto& c : components_)
        if (c->type().name == typeName) return c.get();
    return nullptr;
}

GameObject* GameObject::findChild(std::string_view path) const {
    const auto slash = path.find('/');
    const auto head = path.substr(0, slash);
    for (Transform* child : transform_.children()) {
        GameObject& go = child->gameObject();
        if (go.name() != head) continue;
        if (slash == std::string_view::npos) return &go;
        // Siblings may share a name: for "a/b", if the first a has no b, the next a is tried.
        if (auto* found = go.findChild(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

}  // namespace hh
