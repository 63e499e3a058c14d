#pragma once
// The physics of one scene: colliders, rigid bodies and character capsules in a Bullet world,
// stepped at the fixed physics step, with trigger enter/leave events and queries.
//
// What queries see: the world as of the last physics step, plus every character capsule's
// latest move. A transform moved since the last step (a door swung by its animation, an object
// placed by a test) is picked up at the next step; call syncTransforms() to make queries see it
// at once.
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Layers.h"
#include "platform/core/Math.h"
#include "platform/core/Scene.h"

namespace hh {

class CharacterCapsule;
class Collider;
class RigidBody;
struct BodyHandle;

// Whether a query reports trigger volumes.
enum class QueryTriggers { UseGlobal, Ignore, Collide };

struct RaycastHit {
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;
    Vector3 point{0.0f};
    Vector3 normal{0.0f};
    float distance = 0.0f;  // from the query's origin along its direction (metres)
};

class PhysicsWorld final : public SceneSystem {
public:
    static constexpr Vector3 kDefaultGravity{0.0f, -9.81f, 0.0f};

    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;

    Scene& scene() const { return scene_; }

    Vector3 gravity() const { return gravity_; }
    void setGravity(Vector3 g);
    // What QueryTriggers::UseGlobal means (true: triggers are hit).
    bool queriesHitTriggers = true;

    // Nearest hit of a ray from `origin` along `direction` (any length) within `maxDistance`
    // metres, on the layers of `mask`. A ray does not hit a collider it starts inside.
    std::optional<RaycastHit> raycast(Vector3 origin, Vector3 direction, float maxDistance,
                                      LayerMask mask = Layers::kDefaultRaycast,
                                      QueryTriggers triggers = QueryTriggers::UseGlobal);
    // Every hit along the ray, nearest first.
    std::vector<RaycastHit> raycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                       LayerMask mask = Layers::kDefaultRaycast,
                                       QueryTriggers triggers = QueryTriggers::UseGlobal);
    // First collider that a sphere of `radius` meets when swept from `origin` along `direction`
    // for `maxDistance`. Colliders the sphere overlaps where it starts are not reported; the hit's
    // distance is how far the sphere's centre travelled.
    std::optional<RaycastHit> sphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance,
                                         LayerMask mask = Layers::kDefaultRaycast,
                                         QueryTriggers triggers = QueryTriggers::UseGlobal);

    // Moves every collider and kinematic body to where its transform now is.
    void syncTransforms();

    // Colliders in the world (the navigation builder's input).
    std::vector<Collider*> colliders() const;

    // One fixed step: transforms in, Bullet step, poses out, trigger events.
    void physicsStep(float step) override;
    void objectDestroyed(GameObject&) override {}

    // Membership, called by the components as they switch on and off.
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void addBody(RigidBody& b);
    void removeBody(RigidBody& b);
    // Gives a body's fields to Bullet and picks up a move of its transform (before a call on it).
    void syncBody(BodyHandle& b);
    // Colliders tell their world when a shape field changed.
    void colliderChanged(Collider& c);

    // What the last step went over (for tests): the bodies of the simulation islands it looked
    // at, those with something awake or touched by something awake.
    int islandBodiesVisited() const;
    // Bullet's own islands, over every body (for tests that compare the two).
    void useBulletIslands(bool on);

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    void syncPose(BodyHandle& b);

    Scene& scene_;
    Vector3 gravity_ = kDefaultGravity;
    std::unique_ptr<Impl> impl_;
};

// The same queries on a scene's physics world (made on first use).
std::optional<RaycastHit> Raycast(Scene& scene, Vector3 origin, Vector3 direction, float maxDistance,
                                  LayerMask mask = Layers::kDefaultRaycast,
                                  QueryTriggers triggers = QueryTriggers::UseGlobal);
std::optional<RaycastHit> SphereCast(Scene& scene, Vector3 origin, float radius, Vector3 direction, float maxDistance,
                                     LayerMask mask = Layers::kDefaultRaycast,
                                     QueryTriggers triggers = QueryTriggers::UseGlobal);

}  // namespace hh
