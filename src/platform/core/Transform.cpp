/*
 * Links transforms into trees and works out world poses by walking up the parent chain at each
 * call; no world value is stored. Setters change the local values and then call touch(), which
 * tells the listeners on this transform and below it. Each transform counts the listeners in its
 * own subtree, so a change can skip branches without any. Parent pointer, child list and these
 * counts must change together, which is what setParent and detachFromParent see to.
 */
#include "platform/core/Transform.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace hh {

std::weak_ptr<const void> Transform::lifeToken() const { return owner_.lifeToken(); }

Transform* Transform::child(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

bool Transform::isChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

void Transform::addListener(TransformListener& listener) {
    listeners_.push_back(&listener);
    countListeners(1);
}

// Erases one entry per call, so a listener added twice must be removed twice. An unknown listener
// leaves the counts alone.
void Transform::removeListener(TransformListener& listener) {
    const auto it = std::find(listeners_.begin(), listeners_.end(), &listener);
    if (it == listeners_.end()) return;
    listeners_.erase(it);
    countListeners(-1);
}

void Transform::countListeners(int n) {
    for (Transform* t = this; t; t = t->parent_) t->listenedBelow_ += n;
}

// Walks the live listener and child lists, so a listener must not add or remove entries while it
// is being told.
void Transform::tellListeners() {
    for (TransformListener* l : listeners_) l->transformChanged();
    for (Transform* child : children_)
        if (child->listenedBelow_ != 0) child->tellListeners();
}

void Transform::detachFromParent() {
    if (!parent_) return;
    // The old ancestors lose the count of the whole subtree; this transform keeps its own, which
    // setParent adds to the new ancestors.
    if (listenedBelow_ != 0) parent_->countListeners(-listenedBelow_);
    owner_.scene().structureChanged();
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
}

bool Transform::setParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return true;
    // isChildOf also answers true for the transform itself, so this refuses both self-parenting
    // and cycles.
    if (parent && parent->isChildOf(*this)) return false;
    if (parent && &parent->gameObject().scene() != &owner_.scene()) return false;
    // The world pose depends on the old parent, so it must be read before the links change.
    const Vector3 worldPos = position();
    const Quaternion worldRot = rotation();
    const Vector3 worldScale = lossyScale();
    const bool wasActive = owner_.activeInHierarchy();
    detachFromParent();
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (parent_ && listenedBelow_ != 0) parent_->countListeners(listenedBelow_);
    owner_.scene().structureChanged();
    touch();
    if (worldPositionStays) {
        setPosition(worldPos);
        setRotation(worldRot);
        const Vector3 parentScale = parent_ ? parent_->lossyScale() : Vector3(1.0f);
        // Divides per axis: world scale 2 under a parent of scale 4 becomes local scale 0.5.
        localScale_ = worldScale / parentScale;
        touch();
    }
    if (wasActive != owner_.activeInHierarchy()) owner_.refreshSubtree();
    return true;
}

void Transform::setAsLastSibling() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    // Moves this one to the end and keeps the others in order: A B C D with B chosen becomes A C D
    // B.
    if (it != siblings.end()) std::rotate(it, it + 1, siblings.end());
    owner_.scene().structureChanged();
}

Matrix4 Transform::localToWorld() const {
    Matrix4 local = glm::translate(Matrix4(1.0f), localPosition_) * glm::toMat4(localRotation_) *
                    glm::scale(Matrix4(1.0f), localScale_);
    return parent_ ? parent_->localToWorld() * local : local;
}

Vector3 Transform::position() const {
    if (!parent_) return localPosition_;
    return Vector3(parent_->localToWorld() * Vector4(localPosition_, 1.0f));
}

Quaternion Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

Vector3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

void Transform::setPosition(Vector3 worldPosition) {
    localPosition_ = parent_ ? Vector3(parent_->worldToLocal() * Vector4(worldPosition, 1.0f)) : worldPosition;
    touch();
}

void Transform::setRotation(Quaternion worldRotation) {
    // Normalized so that rounding errors do not build up over repeated sets.
    localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * worldRotation : worldRotation);
    touch();
}

Vector3 Transform::transformPoint(Vector3 local) const { return Vector3(localToWorld() * Vector4(local, 1.0f)); }

Vector3 Transform::inverseTransformPoint(Vector3 world) const { return Vector3(worldToLocal() * Vector4(world, 1.0f)); }

}  // namespace hh
