#pragma once
// Collision shapes on scene objects: boxes, spheres, capsules and static triangle meshes.
//
// A collider joins its scene's PhysicsWorld while it is enabled on an active object. On an object
// with a RigidBody it moves with the body; otherwise it is static and follows its transform (the
// world picks up a moved transform before each physics step). A collider marked as trigger does
// not block anything: it reports objects entering and leaving it (Component::onTriggerEnter /
// onTriggerExit on the components of both objects).
#include <memory>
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
    Vector3 center{0.0f};  // offset of the shape from the object's pivot, local units

    // The live RigidBody on the same object that carries this collider, if any (a trigger
    // never joins a body: it follows the object's transform).
    RigidBody* attachedRigidBody() const;
    // The world this collider is part of; null while it is switched off.
    PhysicsWorld* world() const { return world_; }
    bool inWorld() const { return world_ != nullptr; }

    virtual ColliderShape shape() const = 0;
    // shape() == s, without building the shape (the world asks every step).
    virtual bool hasShape(const ColliderShape& s) const { return shape() == s; }
    // The shape's surface in world space, three vertices a triangle (spheres and capsules as
    // boxes around them): what the navigation mesh is built from.
    void appendWorldTriangles(std::vector<Vector3>& out) const;

    void onEnable() override;
    void onDisable() override;

protected:
    friend class PhysicsWorld;
    friend class CharacterCapsule;
    PhysicsWorld* world_ = nullptr;
    ColliderHandle* handle_ = nullptr;
};

class BoxCollider : public Collider {
    HH_COMPONENT(BoxCollider)
public:
    Vector3 size{1.0f};  // edge lengths, local units
    ColliderShape shape() const override;
    bool hasShape(const ColliderShape& s) const override {
        return s.kind == ColliderShape::Kind::Box && s.center == center && s.size == size;
    }
};

class SphereCollider : public Collider {
    HH_COMPONENT(SphereCollider)
public:
    float radius = 0.5f;
    ColliderShape shape() const override;
};

class CapsuleCollider : public Collider {
    HH_COMPONENT(CapsuleCollider)
public:
    float radius = 0.5f;
    float height = 2.0f;   // full height, both round ends included
    bool vertical = true;  // along the object's y axis, else along its z axis
    ColliderShape shape() const override;
};

// A static triangle mesh (walls, floors, stairs of any shape). On an object with a RigidBody it
// only makes sense kinematic; Bullet cannot simulate a moving concave mesh.
class MeshCollider : public Collider {
    HH_COMPONENT(MeshCollider)
public:
    std::shared_ptr<TriangleMesh> mesh;
    ColliderShape shape() const override;
    bool hasShape(const ColliderShape& s) const override {
        return s.kind == ColliderShape::Kind::Mesh && s.center == center && s.mesh == mesh;
    }
};

}  // namespace hh
