#pragma once
// Position, rotation and scale of a scene object, relative to its parent.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Math.h"

namespace hh {

class GameObject;
class Transform;

// Told that a transform's world pose may have changed: its own pose or scale, an ancestor's, or
// its parent. Told at once, on the frame thread, so it must only take note (no transform changes).
class TransformListener {
public:
    virtual ~TransformListener() = default;
    virtual void transformChanged() = 0;
};

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return owner_; }
    // A transform lives and dies with its object.
    std::weak_ptr<const void> lifeToken() const;

    Transform* parent() const { return parent_; }
    // Re-parents; with worldPositionStays the object keeps its place in the world.
    // A transform cannot become the child of itself or of its own descendant.
    bool setParent(Transform* parent, bool worldPositionStays = true);
    // Moves this to the end of its parent's children: drawn over its siblings in an interface.
    void setAsLastSibling();
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* child(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    Transform& root();
    bool isChildOf(const Transform& ancestor) const;

    Vector3 localPosition() const { return localPosition_; }
    Quaternion localRotation() const { return localRotation_; }
    Vector3 localScale() const { return localScale_; }
    void setLocalPosition(Vector3 p) {
        localPosition_ = p;
        touch();
    }
    void setLocalRotation(Quaternion q) {
        localRotation_ = glm::normalize(q);
        touch();
    }
    void setLocalScale(Vector3 s) {
        localScale_ = s;
        touch();
    }

    // A listener hears of every change to this transform's world pose until it is removed, which
    // it must be before either goes. A change costs nothing more where no listener is below.
    void addListener(TransformListener& listener);
    void removeListener(TransformListener& listener);

    Vector3 position() const;
    Quaternion rotation() const;
    // Product of the scales up the chain (rotation of a scaled parent is not sheared).
    Vector3 lossyScale() const;
    void setPosition(Vector3 worldPosition);
    void setRotation(Quaternion worldRotation);
    void setPositionAndRotation(Vector3 p, Quaternion q) {
        setPosition(p);
        setRotation(q);
    }

    Vector3 forward() const { return rotation() * kWorldForward; }
    Vector3 right() const { return rotation() * kWorldRight; }
    Vector3 up() const { return rotation() * kWorldUp; }

    Matrix4 localToWorld() const;
    Matrix4 worldToLocal() const { return glm::inverse(localToWorld()); }
    Vector3 transformPoint(Vector3 local) const;
    Vector3 inverseTransformPoint(Vector3 world) const;
    Vector3 transformDirection(Vector3 local) const { return rotation() * local; }

    void translate(Vector3 worldOffset) { setPosition(position() + worldOffset); }

private:
    friend class GameObject;
    friend class Scene;
    void detachFromParent();
    void touch() {
        if (listenedBelow_ != 0) tellListeners();
    }
    void tellListeners();
    // Adds `n` to the listener counts of this transform and its ancestors.
    void countListeners(int n);

    GameObject& owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_{0.0f};
    Quaternion localRotation_ = kIdentityRotation;
    Vector3 localScale_{1.0f};
    std::vector<TransformListener*> listeners_;
    int listenedBelow_ = 0;  // listeners on this transform and on its descendants
};

}  // namespace hh
