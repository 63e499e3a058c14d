/*
 * Ties collision shapes on scene objects to the physics world and describes them to it. Enabling a
 * collider hands it to the scene's PhysicsWorld, which sets world_ and handle_; disabling goes
 * back through world_, so it does nothing for a collider that never joined. The world reads
 * dimensions through shape(), while appendWorldTriangles turns the same description into
 * world-space triangles. The registrations at the end expose the fields by name, marking the shape
 * as changed on access.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <array>

#include "platform/core/FieldTable.h"
#include "platform/core/Scene.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"

namespace hh {

Collider::~Collider() = default;

RigidBody* Collider::attachedRigidBody() const {
    if (isTrigger) return nullptr;
    RigidBody* b = gameObject().getComponent<RigidBody>();
    return b && b->isActiveAndEnabled() ? b : nullptr;
}

void Collider::onEnable() { scene().system<PhysicsWorld>().addCollider(*this); }

void Collider::onDisable() {
    if (world_) world_->removeCollider(*this);
}

void Collider::shapeChanged() {
    // Only queues a rebuild for the next sync. Before the collider joins nothing is lost, because
    // addCollider builds from the current fields.
    if (world_) world_->colliderChanged(*this);
}

namespace {

// The eight corners of a box of half extents `h` about `c`, in the order the faces below use.
void AppendBox(std::vector<Vector3>& out, const Matrix4& m, Vector3 c, Vector3 h) {
    std::array<Vector3, 8> p;
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i pick the sign on x, y and z: corner 5 (binary 101) is +x, -y, +z.
        const Vector3 local = c + Vector3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
        p[static_cast<size_t>(i)] = Vector3(m * Vector4(local, 1.0f));
    }
    // Counter-clockwise seen from outside.
    static constexpr int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                        {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (auto& f : faces) {
        // Splits the quad along its first diagonal into two triangles, so a box adds 36 vertices.
        for (int k : {f[0], f[1], f[2], f[0], f[2], f[3]}) out.push_back(p[static_cast<size_t>(k)]);
    }
}

}  // namespace

void Collider::appendWorldTriangles(std::vector<Vector3>& out) const {
    const ColliderShape s = shape();
    const Matrix4 m = transform().localToWorld();
    switch (s.kind) {
        // A negative edge length would mirror the corners and turn the faces inside out, hence the
        // abs.
        case ColliderShape::Kind::Box: AppendBox(out, m, s.center, glm::abs(s.size) * 0.5f); break;
        case ColliderShape::Kind::Sphere: AppendBox(out, m, s.center, Vector3(s.radius)); break;
        case ColliderShape::Kind::Capsule: {
            // The height includes the round ends, so it cannot be less than the diameter: height
            // 0.6 with radius 0.5 gives 0.5 here, not 0.3.
            const float half = std::max(s.height * 0.5f, s.radius);
            AppendBox(out, m, s.center,
                      s.vertical ? Vector3(s.radius, half, s.radius) : Vector3(s.radius, s.radius, half));
            break;
        }
        case ColliderShape::Kind::Mesh:
            if (!s.mesh) break;
            // Leaves out an incomplete last triangle: 7 indices give two triangles.
            for (size_t i = 0; i + 2 < s.mesh->indices.size(); i += 3)
                for (size_t k = 0; k < 3; ++k) {
                    const int index = s.mesh->indices[i + k];
                    if (index < 0 || index >= static_cast<int>(s.mesh->vertices.size())) {
                        // Takes back the k corners already added for this triangle, keeping the
                        // output in whole triples. The break leaves just the inner loop, so later
                        // triangles still follow.
                        out.resize(out.size() - k);
                        break;
                    }
                    out.push_back(Vector3(m * Vector4(s.mesh->vertices[static_cast<size_t>(index)], 1.0f)));
                }
            break;
    }
}

ColliderShape BoxCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.center = center_;
    s.size = size_;
    return s;
}

ColliderShape SphereCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    s.center = center_;
    s.radius = radius_;
    return s;
}

ColliderShape CapsuleCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.center = center_;
    s.radius = radius_;
    s.height = height_;
    s.vertical = vertical_;
    return s;
}

ColliderShape MeshCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Mesh;
    s.center = center_;
    s.mesh = mesh_;
    return s;
}

HH_REGISTER_COMPONENT(BoxCollider, [](auto& t) {
    // The accessor marks the shape before the new value is written, which works because the
    // rebuild waits for the next sync.
    colliderFields<BoxCollider>(t);
    shapeField<BoxCollider>(t, "size", [](BoxCollider& c) -> Vector3& { return c.size_; });
})
HH_REGISTER_COMPONENT(SphereCollider, [](auto& t) {
    colliderFields<SphereCollider>(t);
    shapeField<SphereCollider>(t, "radius", [](SphereCollider& c) -> float& { return c.radius_; });
})
HH_REGISTER_COMPONENT(CapsuleCollider, [](auto& t) {
    colliderFields<CapsuleCollider>(t);
    shapeField<CapsuleCollider>(t, "radius", [](CapsuleCollider& c) -> float& { return c.radius_; });
    shapeField<CapsuleCollider>(t, "height", [](CapsuleCollider& c) -> float& { return c.height_; });
    shapeField<CapsuleCollider>(t, "vertical", [](CapsuleCollider& c) -> bool& { return c.vertical_; });
})
HH_REGISTER_COMPONENT(MeshCollider, [](auto& t) {
    colliderFields<MeshCollider>(t);
    shapeField<MeshCollider>(t, "mesh", [](MeshCollider& c) -> std::shared_ptr<TriangleMesh>& { return c.mesh_; });
})

}  // namespace hh
