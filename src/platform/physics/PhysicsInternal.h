#pragma once
// Bullet-side records of the physics world. Only the platform's physics sources include this.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/Object.h"
#include "platform/physics/CapsuleCast.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Overlap.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"

namespace hh {

inline btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(Vector3 p, Quaternion q) { return btTransform(ToBt(q), ToBt(p)); }

// Broadphase groups: who may collide with whom in the simulation. Queries filter on their own.
namespace groups {
constexpr int kStatic = 1, kDynamic = 2, kKinematic = 4, kTrigger = 8, kCapsule = 16;
}

// What a Bullet object's user index says its user pointer is.
enum class OwnerKind : int { Collider = 1, Body = 2 };

struct BodyHandle;

// A collider's and a body's records hear of their transform's changes and are listed for the next
// step then (and a collider's of a change of its shape), so that what kept still costs nothing.
struct ColliderHandle final : TransformListener {
    ColliderHandle(PhysicsWorld::Impl& w, Collider& c, std::uint64_t n) : world(w), collider(&c), order(n) {}
    ColliderHandle(const ColliderHandle&) = delete;
    ColliderHandle& operator=(const ColliderHandle&) = delete;
    ~ColliderHandle() override = default;

    PhysicsWorld::Impl& world;
    Collider* collider = nullptr;
    // When it joined the world: the lists of changed ones are taken in this order, the order of
    // the world's own list, so that Bullet sees the same sequence of moves whatever moved first.
    std::uint64_t order = 0;
    // Listening to its transform: while it has a Bullet object of its own.
    bool listening = false;
    bool poseChanged = false, shapeChanged = false;
    bool listed = false;           // in the world's list of changed colliders
    bool unsettledListed = false;  // in the world's list of colliders that moved this step
    std::unique_ptr<btTriangleIndexVertexArray> meshData;
    std::vector<int> meshIndices;
    std::vector<btScalar> meshVertices;  // scaled into the object's frame
    std::unique_ptr<btCollisionShape> shape;
    // Where the shape sits in the object's frame (the scaled center offset).
    btTransform offset = btTransform::getIdentity();
    // Its own Bullet object; null while it is part of a body's compound.
    std::unique_ptr<btCollisionObject> object;
    BodyHandle* body = nullptr;
    int group = groups::kStatic;
    // A static collider that has followed its transform somewhere (an object walked by an agent):
    // from then on trigger volumes report it. Scenery that never moves is not reported.
    bool moved = false;
    // Kept its pose (and shape) since the last step's trigger overlaps were taken.
    bool settled = false;
    // The object's pose and scale that the Bullet object was last put at.
    Vector3 position{0.0f};
    Quaternion rotation = kIdentityRotation;
    Vector3 scale{1.0f};

    void transformChanged() override {
        poseChanged = true;
        list();
    }
    void list();
    // Moved: its trigger overlaps are taken again at the end of the step.
    void unsettle();
};

struct BodyHandle final : TransformListener {
    BodyHandle(PhysicsWorld::Impl& w, RigidBody& b, std::uint64_t n) : world(w), body(&b), order(n) {}
    BodyHandle(const BodyHandle&) = delete;
    BodyHandle& operator=(const BodyHandle&) = delete;
    ~BodyHandle() override = default;

    PhysicsWorld::Impl& world;
    RigidBody* body = nullptr;
    std::uint64_t order = 0;  // as a collider's
    bool listening = false;
    bool poseChanged = false;
    bool listed = false;
    // Writing the step's pose to its own transform: not a move from outside.
    bool writing = false;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> rigid;
    std::vector<ColliderHandle*> parts;
    // Settings as last given to Bullet.
    bool dynamic = false;
    float mass = -1.0f, drag = -1.0f, angularDrag = -1.0f;
    float friction = -1.0f, rollingFriction = -1.0f;
    bool useGravity = true;
    bool inWorld = false;
    // The body's fields as they were when last applied, bit for bit: while none differs, applying
    // them again would change nothing, so every step's check is a few loads and no branch each.
    struct Fields {
        std::uint32_t mass = 0, drag = 0, angularDrag = 0, friction = 0, rollingFriction = 0;
        bool useGravity = false, isKinematic = false;
    } applied;
    // Kept its pose (and shape) since the last step's trigger overlaps were taken; while not, it
    // is in the world's list of unsettled bodies.
    bool settled = false;
    bool unsettledListed = false;
    // Awake as the step began (then in the world's list of the step's awake bodies).
    bool wasAwake = false;
    // RigidBody::sleep() asked for, done at the next step.
    bool sleepWanted = false;
    // Steps since a kinematic body was last moved: one that kept still for a whole step sleeps.
    int stillSteps = 0;
    // Object pose last read from or written to the transform.
    Vector3 position{0.0f};
    Quaternion rotation = kIdentityRotation;
    // Pose before the current step (for sweeping fast bodies through thin triggers). A body that
    // is asleep as a step begins is where this says: it is kept so whenever one falls asleep or
    // is set down asleep, so that the step copies it only for the bodies that are awake.
    btTransform previous = btTransform::getIdentity();

    void transformChanged() override {
        if (writing) return;
        poseChanged = true;
        list();
    }
    void list();
    void unsettle();
};

// Bullet's world, but a sleeping body is neither damped nor predicted each step (its velocity
// is zero and it stays where it is until something wakes it), and the per-step loops over every
// object go over the bodies only: still scenery, volumes and capsules have their bounds set by
// hand where they are moved.
class HouseDynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    // Only the simulation islands read the world's list of objects, every object every step, and
    // still scenery, volumes and capsules are never part of an island: they are left out of it
    // (taken off its end as they join, so the others keep their order). Their proxies stay in
    // the broad phase, which every query and the pairs go through.
    void addCollisionObject(btCollisionObject* object, int group, int mask) override {
        btDiscreteDynamicsWorld::addCollisionObject(object, group, mask);
        ++islands_.layout;
        if (btRigidBody::upcast(object) || !object->isStaticOrKinematicObject()) return;
        m_collisionObjects.pop_back();
        object->setWorldArrayIndex(-1);
    }

    // Kinematic bodies (mass 0) are not among Bullet's non-static ones: they are kept apart.
    void addRigidBody(btRigidBody* body, int group, int mask) override {
        btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
        if (body->isKinematicObject()) kinematic_.push_back(body);
        ++islands_.layout;
    }
    void removeRigidBody(btRigidBody* body) override {
        kinematic_.remove(body);
        btDiscreteDynamicsWorld::removeRigidBody(body);
        ++islands_.layout;
    }

    // The bodies of the islands that the last step looked at, whether solved or not.
    int islandBodiesVisited() const { return islands_.visited; }
    // Set while a step runs whose bodies have been told whether they were awake as it began.
    bool awakeKnown = false;
    bool bulletIslands = false;  // Bullet's own islands instead

protected:
    void updateAabbs() override {
        for (auto* list : {&m_nonStaticRigidBodies, &kinematic_})
            for (int i = 0; i < list->size(); ++i)
                if ((*list)[i]->isActive()) updateSingleAabb((*list)[i]);
    }
    void saveKinematicState(btScalar step) override {
        for (int i = 0; i < kinematic_.size(); ++i)
            if (kinematic_[i]->getActivationState() != ISLAND_SLEEPING) kinematic_[i]->saveKinematicState(step);
    }
    // Bullet's islands go over every body each step (a union, a sort and three passes); these go
    // over the islands that hold something awake or touched by something awake, with the same
    // island numbers, the same contacts in the same order, so that the solver's results are the
    // same to the last bit. Constraints between bodies (none today) fall back to Bullet's.
    void calculateSimulationIslands() override;
    void solveConstraints(btContactSolverInfo& info) override;

    // Bullet's pass over every body's sleep, less the bodies asleep since before the step: for
    // them it would set again what is set (a dynamic body's velocity was zeroed as it fell asleep
    // or was set down, and nothing gives a sleeping body speed without waking it).
    void updateActivationState(btScalar step) override;

    void predictUnconstraintMotion(btScalar step) override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (body->isStaticOrKinematicObject() || !body->isActive()) continue;
            body->applyDamping(step);
            body->predictIntegratedTransform(step, body->getInterpolationWorldTransform());
        }
    }

private:
    btAlignedObjectArray<btRigidBody*> kinematic_;

    struct Islands {
        int layout = 0, rankedLayout = -1;  // the world's list of objects changed / last ranked
        // The body's number in Bullet's union-find (its place among the non-static objects of
        // the world's list), by place in that list, and the body by number.
        std::vector<int> rankOf;
        std::vector<btCollisionObject*> byRank;
        // A union-find over the numbers, reset in no time: an element is its own root unless
        // its stamp is this step's.
        std::vector<int> parent;
        std::vector<unsigned> stamp, seedStamp, rootStamp;
        unsigned step = 0;
        std::vector<int> live, seeds;
        std::vector<std::pair<int, int>> members;  // (island, body number), islands ascending
        btAlignedObjectArray<btPersistentManifold*> manifolds;
        btAlignedObjectArray<btCollisionObject*> bodies, batchBodies;
        btAlignedObjectArray<btPersistentManifold*> batchManifolds;
        bool own = false;  // this step's islands are these, not Bullet's
        int visited = 0;
    } islands_;

    void rankBodies();
    int findIsland(int x);
    void uniteIslands(int p, int q);
    void solveIsland(btContactSolverInfo& info, btCollisionObject** bodies, int numBodies,
                     btPersistentManifold** manifolds, int numManifolds);
    void solveBatch(btContactSolverInfo& info);
};

// Bullet's dispatcher, but a pair whose two sides are both asleep or still is passed over where
// it lies in the pair cache: Bullet's walk makes two virtual calls and its near test for every
// pair every step to learn that (each sleeping item on its shelf is one such pair). The pairs
// left are handed to Bullet's near callback in the cache's order, as before.
class HouseDispatcher : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;

    void dispatchAllCollisionPairs(btOverlappingPairCache* cache, const btDispatcherInfo& info,
                                   btDispatcher* dispatcher) override {
        if (info.m_deterministicOverlappingPairs || dispatcher != this ||
            getNearCallback() != &btCollisionDispatcher::defaultNearCallback) {
            btCollisionDispatcher::dispatchAllCollisionPairs(cache, info, dispatcher);
            return;
        }
        btBroadphasePairArray& pairs = cache->getOverlappingPairArray();
        for (int i = 0; i < pairs.size(); ++i) {
            btBroadphasePair& pair = pairs[i];
            const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
            const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
            // The first thing Bullet's near test turns a pair away for.
            if (!a->isActive() && !b->isActive()) continue;
            defaultNearCallback(pair, *this, info);
        }
    }
};

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config;
    HouseDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    HouseDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    std::vector<std::unique_ptr<ColliderHandle>> colliders;
    std::vector<std::unique_ptr<BodyHandle>> bodies;
    std::uint64_t joined = 0;  // handles made so far
    // Some body has asked to be set down asleep since the last step.
    bool sleepWanted = false;
    // Counts the objects' comings and goings and the shapes built: a capsule that rests where
    // nothing changed knows it still overlaps nothing.
    std::uint64_t layout = 0;
    // The trigger volumes standing alone, as of the layout they were listed at: the movers'
    // overlap tests look only at these instead of walking the whole broad phase.
    std::vector<ColliderHandle*> volumes;
    std::uint64_t volumesLayout = ~std::uint64_t{0};
    // Whose transform or shape changed since the world last looked, and the colliders that
    // moved since the last step's trigger overlaps (each in the order of its list's changes).
    std::vector<ColliderHandle*> changedColliders;
    std::vector<BodyHandle*> changedBodies;
    // The bodies not settled, and those awake at the start or the end of this step: the step's
    // passes over bodies go over these, since a body asleep throughout has nothing to do there.
    std::vector<BodyHandle*> unsettledBodies, awake, movers;
    std::vector<ColliderHandle*> unsettled;
    std::vector<ColliderHandle*> takenColliders;  // the room syncTransforms works in
    std::vector<BodyHandle*> takenBodies;

    // Trigger overlaps of the last step: (trigger, other), the pair ordered when both are triggers.
    using PairKey = std::pair<const Collider*, const Collider*>;
    struct Pair {
        Ref<Collider> trigger, other;
        bool seen = false;     // overlapping in this step
        bool entered = false;  // new in this step
    };
    // Kept from step to step and marked in place; a pair is added or removed only when it
    // begins or ends.
    std::map<PairKey, Pair> pairs;
    std::vector<Pair> left, entered;  // this step's events, their room kept

    static const ColliderHandle* handleOf(const Collider& c) { return c.handle_; }
};

inline void ColliderHandle::list() {
    if (listed) return;
    listed = true;
    world.changedColliders.push_back(this);
}

inline void ColliderHandle::unsettle() {
    settled = false;
    if (unsettledListed) return;
    unsettledListed = true;
    world.unsettled.push_back(this);
}

inline void BodyHandle::list() {
    if (listed) return;
    listed = true;
    world.changedBodies.push_back(this);
}

inline void BodyHandle::unsettle() {
    settled = false;
    if (unsettledListed) return;
    unsettledListed = true;
    world.unsettledBodies.push_back(this);
}

// Rays through the broad phase's trees: boxes (and bodies made of boxes) by an exact slab test,
// other shapes through Bullet. Every hit with the callback's filter, or only the nearest, whose
// walk leaves out whatever lies beyond the best hit so far.
void CastRayAll(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                btCollisionWorld::RayResultCallback& cb);
void CastRayNearest(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                    btCollisionWorld::RayResultCallback& cb);

// Bullet's convex sweep of a sphere from `from` to `to`, less what the sphere overlaps (or
// touches) where it starts and what the callback's filter turns away: the same answer as
// Bullet's contact test followed by its sweep, but boxes (and bodies made of boxes), capsules
// and spheres the sphere starts in, never comes near, or comes near only after the best hit so
// far are told by an exact test, so that only what may be the answer is cast against.
void CastSphere(btCollisionWorld& world, const btVector3& from, const btVector3& to, float radius,
                btCollisionWorld::ConvexResultCallback& cb);

// Exact test of the segment a..b against a capsule placed at x (its core along the axis `up`,
// half as long as `half`): where along the segment (0..1) and the outward normal in world axes.
// A segment that starts inside it (or on it) does not hit it.
bool RayHitsCapsule(const btVector3& a, const btVector3& b, const btTransform& x, int up, float half, float r,
                    float& fraction, btVector3& normal);

// A compound made only of boxes (every item and door).
bool AllBoxes(const btCompoundShape& c);

// SweepCapsuleBox (CapsuleCast.h) in Bullet's types.
bool SweepCapsuleBox(const btVector3& center, const btVector3& halfAxis, float radius, const btVector3& motion,
                     const btTransform& box, const btVector3& halfExtents, CapsuleBoxHit& hit);

// Whether two shapes touch, exactly, when one is a box and the other a box, a capsule or a
// sphere; nothing for other shapes, which Bullet's contact test is left to.
std::optional<bool> ShapesTouch(const btCollisionShape* a, const btTransform& xa, const btCollisionShape* b,
                                const btTransform& xb);

// The collider that a Bullet object (and compound child index) stands for.
Collider* ColliderOf(const btCollisionObject* object, int childIndex = -1);

}  // namespace hh
