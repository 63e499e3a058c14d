#pragma once
// Collision shapes on scene objects: boxes, spheres, capsules and static triangle meshes.
//
// A collider joins its scene's PhysicsWorld while it is enabled on an active object. On an object
// with a RigidBody it moves with the body; otherwise it is static and follows its transform (the
// world picks up a moved transform before each physics step). The shape's fields are set through
// setters, so that the world rebuilds a shape only when one changed. A collider marked as trigger does
// not block anything: it reports objects entering and leaving it (Component::onTriggerEnter /
// onTriggerExit on the components of both objects).
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace hh {

class PhysicsWorld;
class RigidBody;
struct ColliderHandle;

// Triangles for a MeshCollider, in the object's local space; three indices a triangle.
class TriangleMesh : public Asset {
public:
    std::vector<Vector3> vertices;
    std::vector<int> indices;
};

// What the physics world and the navigation builder need to know of a collider's shape, in the
// object's local space before its scale.
struct ColliderShape {
    enum class Kind { Box, Sphere, Capsule, Mesh };
    Kind kind = Kind::Box;
    Vector3 center{0.0f};
    Vector3 size{1.0f};    // box: full edge lengths
    float radius = 0.5f;   // sphere, capsule
    float height = 2.0f;   // capsule: full height, ends included
    bool vertical = true;  // capsule: along y, else along the object's z
    std::shared_ptr<const TriangleMesh> mesh;
    bool operator==(const ColliderShape&) const = default;
};

class Collider : public Component {
public:
    ~Collider() override;

    // Scene-set.
    bool isTrigger = false;
    // Offset of the shape from the object's pivot, local units.
    Vector3 center() const { return center_; }
    void setCenter(Vector3 c) {
        center_ = c;
        shapeChanged();
    }

    // The live RigidBody on the same object that carries this collider, if any (a trigger
    // never joins a body: it follows the object's transform).
    RigidBody* attachedRigidBody() const;
    // The world this collider is part of; null while it is switched off.
    PhysicsWorld* world() const { return world_; }
    bool inWorld() const { return world_ != nullptr; }

    virtual ColliderShape shape() const = 0;
    // The shape's surface in world space, three vertices a triangle (spheres and capsules as
    // boxes around them): what the navigation mesh is built from.
    void appendWorldTriangles(std::vector<Vector3>& out) const;

    void onEnable() override;
    void onDisable() override;

protected:
    friend class PhysicsWorld;
    friend class CharacterCapsule;
    // A shape field changed: the world builds the shape again before its next step.
    void shapeChanged();
    // A field of the component's table that is part of the shape.
    template <class T, class Builder, class Access>
    static void shapeField(Builder& t, const char* name, Access access);
    // The fields every collider's table has: isTrigger and center.
    template <class T, class Builder>
    static void colliderFields(Builder& t);

    Vector3 center_{0.0f};
    PhysicsWorld* world_ = nullptr;
    ColliderHandle* handle_ = nullptr;
};

// The field table writes through the reference it is handed: handing one out counts as a change
// of the shape.
template <class T, class Builder, class Access>
void Collider::shapeField(Builder& t, const char* name, Access access) {
    t.field(
        name, [access](T & c) -> auto& {
            c.shapeChanged();
            return access(c);
        });
}

template <class T, class Builder>
void Collider::colliderFields(Builder& t) {
    t.field("isTrigger", [](T& c) -> bool& { return c.isTrigger; });
    shapeField<T>(t, "center", [](T& c) -> Vector3& { return c.center_; });
}

class BoxCollider : public Collider {
    HH_COMPONENT(BoxCollider)
public:
    // Edge lengths, local units.
    Vector3 size() const { return size_; }
    void setSize(Vector3 s) {
        size_ = s;
        shapeChanged();
    }
    ColliderShape shape() const override;

private:
    Vector3 size_{1.0f};
};

class SphereCollider : public Collider {
    HH_COMPONENT(SphereCollider)
public:
    float radius() const { return radius_; }
    void setRadius(float r) {
        radius_ = r;
        shapeChanged();
    }
    ColliderShape shape() const override;

private:
    float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
    HH_COMPONENT(CapsuleCollider)
public:
    float radius() const { return radius_; }
    void setRadius(float r) {
        radius_ = r;
        shapeChanged();
    }
    // Full height, both round ends included.
    float height() const { return height_; }
    void setHeight(float h) {
        height_ = h;
        shapeChanged();
    }
    // Along the object's y axis, else along its z axis.
    bool vertical() const { return vertical_; }
    void setVertical(bool v) {
        vertical_ = v;
        shapeChanged();
    }
    ColliderShape shape() const override;

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    bool vertical_ = true;
};

// A static triangle mesh (walls, floors, stairs of any shape). On an object with a RigidBody it
// only makes sense kinematic; Bullet cannot simulate a moving concave mesh.
class MeshCollider : public Collider {
    HH_COMPONENT(MeshCollider)
public:
    // The triangles are read when the mesh is set: one edited in place is not seen.
    const std::shared_ptr<TriangleMesh>& mesh() const { return mesh_; }
    void setMesh(std::shared_ptr<TriangleMesh> m) {
        mesh_ = std::move(m);
        shapeChanged();
    }
    ColliderShape shape() const override;

private:
    std::shared_ptr<TriangleMesh> mesh_;
};

}  // namespace hh
