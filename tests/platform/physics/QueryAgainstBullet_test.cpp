#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/physics/PhysicsInternal.h"

// Our queries against Bullet's own answers on the same world: the sphere cast gives Bullet's
// answer to the bit while leaving most of Bullet's work out; the exact sweeps meet what Bullet's
// cast meets, where Bullet's stops a little short.
namespace hh::test {
namespace {

constexpr float kBulletShortBy = 0.011f;  // metres Bullet's cast may stop before the surface

btTransform At(btVector3 p, btVector3 axis = {0, 1, 0}, float degrees = 0.0f) {
    return btTransform(btQuaternion(axis, degrees * SIMD_PI / 180.0f), p);
}

// A Bullet collision world holding one target.
struct OneTarget {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    std::unique_ptr<btCollisionShape> shape;
    btCollisionObject object;

    OneTarget(std::unique_ptr<btCollisionShape> s, const btTransform& at) : shape(std::move(s)) {
        object.setCollisionShape(shape.get());
        object.setWorldTransform(at);
        world.addCollisionObject(&object);
    }
    ~OneTarget() {
        world.removeCollisionObject(&object);
        if (shape->isCompound()) {
            auto* compound = static_cast<btCompoundShape*>(shape.get());
            for (int i = compound->getNumChildShapes() - 1; i >= 0; --i) {
                btCollisionShape* child = compound->getChildShape(i);
                compound->removeChildShapeByIndex(i);
                delete child;
            }
        }
    }
    OneTarget(const OneTarget&) = delete;
    OneTarget& operator=(const OneTarget&) = delete;
};

// A Bullet collision world holding many things, taken out of it before they go.
struct Yard {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> things;

    Yard() = default;
    Yard(const Yard&) = delete;
    Yard& operator=(const Yard&) = delete;
    ~Yard() {
        for (auto& o : things) world.removeCollisionObject(o.get());
        for (auto& shape : shapes) {
            if (!shape->isCompound()) continue;
            auto* compound = static_cast<btCompoundShape*>(shape.get());
            for (int i = compound->getNumChildShapes() - 1; i >= 0; --i) {
                btCollisionShape* child = compound->getChildShape(i);
                compound->removeChildShapeByIndex(i);
                delete child;
            }
        }
    }

    btCollisionObject* add(std::unique_ptr<btCollisionShape> shape, const btTransform& at) {
        things.push_back(std::make_unique<btCollisionObject>());
        things.back()->setCollisionShape(shape.get());
        things.back()->setWorldTransform(at);
        world.addCollisionObject(things.back().get());
        shapes.push_back(std::move(shape));
        return things.back().get();
    }
};

// Bullet rounds a box's edges and corners by its collision margin (4 cm unless told), where its
// cast then passes closer than the box's sharp edge; ours meets the box as it is, sharp. Without
// the margin the two are the same box (its outer size stays the same).
std::unique_ptr<btCollisionShape> SharpBox(btVector3 half) {
    auto box = std::make_unique<btBoxShape>(half);
    box->setMargin(0.0f);
    return box;
}
std::unique_ptr<btCollisionShape> Box(btVector3 half) { return std::make_unique<btBoxShape>(half); }
// A door's two boxes: its leaf and its handle.
// A ramp, a shape the query leaves wholly to Bullet.
std::unique_ptr<btCollisionShape> Ramp() {
    auto ramp = std::make_unique<btConvexHullShape>();
    for (float x : {-1.0f, 1.0f})
        for (float z : {-1.0f, 1.0f}) ramp->addPoint(btVector3(x, 0, z));
    for (float z : {-1.0f, 1.0f}) ramp->addPoint(btVector3(1, 0.8f, z));
    return ramp;
}
std::unique_ptr<btCollisionShape> Door() {
    auto door = std::make_unique<btCompoundShape>();
    door->addChildShape(At({0, 0, 0}), new btBoxShape({0.45f, 1, 0.025f}));
    door->addChildShape(At({0.35f, 0, 0.06f}), new btBoxShape({0.05f, 0.02f, 0.04f}));
    return door;
}
std::unique_ptr<btCollisionShape> Capsule(float radius, float core) {
    return std::make_unique<btCapsuleShape>(radius, core);
}

struct Answer {
    bool hit = false;
    float distance = 0.0f;  // travelled by the centre (metres)
    btVector3 normal{0, 0, 0}, point{0, 0, 0};
};

Answer Bullets(btCollisionWorld& world, const btConvexShape& shape, const btVector3& from, const btVector3& to) {
    btCollisionWorld::ClosestConvexResultCallback cb(from, to);
    world.convexSweepTest(&shape, At(from), At(to), cb);
    return {cb.hasHit(), cb.m_closestHitFraction * (to - from).length(), cb.m_hitNormalWorld.normalized(),
            cb.m_hitPointWorld};
}

// Whether Bullet's contact test finds the shape touching the target where it starts.
bool BulletTouchesAtStart(OneTarget& t, btCollisionShape& shape, const btVector3& at) {
    struct Any : btCollisionWorld::ContactResultCallback {
        bool touching = false;
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                                 const btCollisionObjectWrapper*, int, int) override {
            touching = touching || cp.getDistance() <= 0.0f;
            return 0;
        }
    } cb;
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(At(at));
    t.world.contactPairTest(&probe, &t.object, cb);
    return cb.touching;
}

// Distance from a point to a box placed at x (0 inside it).
float PointBoxDistance(const btVector3& p, const btTransform& x, const btVector3& half) {
    const btVector3 q = x.invXform(p);
    btVector3 out(0, 0, 0);
    for (int i = 0; i < 3; ++i) out[i] = std::max(0.0f, std::abs(q[i]) - half[i]);
    return out.length();
}

}  // namespace

TEST(QueryAgainstBulletTest, ASphereCastGivesBulletsOwnAnswerLessWhatItStartsIn) {
    const float r = 0.3f;
    struct Case {
        const char* what;
        std::unique_ptr<btCollisionShape> (*shape)();
        btTransform at;
        btVector3 from, to;  // the sphere's centre
        bool hits;
    };
    auto floor = [] { return Box({5, 0.5f, 5}); };
    auto crate = [] { return Box({1, 1, 1}); };
    auto step = [] { return Box({1, 0.1f, 1}); };
    auto wall = [] { return Box({0.1f, 2, 3}); };
    auto pole = [] { return Capsule(0.25f, 1.0f); };
    const Case cases[] = {
        {"onto a floor's top", floor, At({0, -0.5f, 0}), {0.3f, 0.9f, 0.2f}, {0.3f, -0.1f, 0.2f}, true},
        {"at a turned crate's face", crate, At({0, 0, 0}, {0, 1, 0}, 30), {4, 0.2f, 0}, {0, 0.2f, 0}, true},
        {"at a tipped crate's corner",
         crate,
         At({0, 0, 0}, btVector3(1, 0, 1).normalized(), 40),
         {0, 3, 0},
         {0, -1, 0},
         true},
        {"onto a step's rounded edge", step, At({0, 0.1f, 0}), {1.2f, 0.8f, 0}, {1.2f, -0.2f, 0}, true},
        {"grazing a crate's edge", crate, At({0, 0, 0}), {1.27f, 3, 0}, {1.27f, -3, 0}, true},
        {"past the edge's rounding", crate, At({0, 0, 0}), {1.3f, 3, 0}, {1.3f, -3, 0}, false},
        // Half a millimetre from a wall, sliding down it, the sphere never meets it; Bullet's
        // cast, within its millimetre, may say it does (the turned one, at once), and then the
        // query must say so too.
        {"along a wall, half a millimetre off", wall, At({0, 0, 0}), {0.4005f, 0.5f, 0}, {0.4005f, -0.4f, 0}, false},
        {"along a turned wall, half a millimetre off", wall, At({0, 0, 0}, {0, 1, 0}, 10),
         At({0, 0, 0}, {0, 1, 0}, 10) * btVector3(0.4005f, 0.5f, 0),
         At({0, 0, 0}, {0, 1, 0}, 10) * btVector3(0.4005f, -0.4f, 0), true},
        {"beside a crate", crate, At({0, 0, 0}), {3, 0, 0}, {3, 0, -5}, false},
        {"short of a crate", crate, At({0, 0, 0}), {0, 3, 0}, {0, 1.5f, 0}, false},
        {"starting in a crate", crate, At({0, 0, 0}), {0, 0.5f, 0}, {0, -3, 0}, false},
        {"starting touching a crate", crate, At({0, 0, 0}), {0, 1.29f, 0}, {0, -3, 0}, false},
        {"at a pole's side", pole, At({0, 0, 0}), {3, 0.2f, 0}, {-1, 0.2f, 0}, true},
        {"onto a pole's round top", pole, At({0, 0, 0}), {0.1f, 3, 0}, {0.1f, -1, 0}, true},
        {"starting in a pole", pole, At({0, 0, 0}), {0.4f, 0, 0}, {3, 0, 0}, false},
        {"onto a door's top", Door, At({0, 1, 0}, {0, 1, 0}, 20), {0.1f, 3, 0}, {0.1f, 1, 0}, true},
        {"at a door's handle", Door, At({0, 1, 0}), {0.35f, 1, 2}, {0.35f, 1, 0}, true},
        {"starting on a door's handle", Door, At({0, 1, 0}), {0.35f, 1, 0.35f}, {0.35f, -1, 0.35f}, false},
        {"onto a ramp", Ramp, At({0, 0, 0}), {0.2f, 2, 0.1f}, {0.2f, 0, 0.1f}, true},
        {"starting on a ramp", Ramp, At({0, 0, 0}), {0.5f, 0.6f, 0}, {0.5f, -1, 0}, false},
    };
    for (const Case& c : cases) {
        OneTarget t(c.shape(), c.at);
        btSphereShape sphere(r);
        btCollisionWorld::ClosestConvexResultCallback ours(c.from, c.to);
        CastSphere(t.world, c.from, c.to, r, ours);
        if (BulletTouchesAtStart(t, sphere, c.from)) {
            EXPECT_FALSE(ours.hasHit()) << c.what;
            continue;
        }
        btCollisionWorld::ClosestConvexResultCallback bullet(c.from, c.to);
        t.world.convexSweepTest(&sphere, At(c.from), At(c.to), bullet);
        EXPECT_EQ(bullet.hasHit(), c.hits) << c.what << ": Bullet's answer is not the case's";
        ASSERT_EQ(ours.hasHit(), bullet.hasHit()) << c.what;
        if (!bullet.hasHit()) continue;
        EXPECT_EQ(ours.m_closestHitFraction, bullet.m_closestHitFraction) << c.what;
        EXPECT_EQ(ours.m_hitNormalWorld, bullet.m_hitNormalWorld) << c.what;
        EXPECT_EQ(ours.m_hitPointWorld, bullet.m_hitPointWorld) << c.what;
        EXPECT_EQ(ours.m_hitCollisionObject, bullet.m_hitCollisionObject) << c.what;
    }
}

// The exact sweeps against sharp boxes (Bullet's without their margin), where both meet the same
// surface: Bullet's cast stops within a few millimetres short of where ours touches.
TEST(QueryAgainstBulletTest, ASphereSweptAtBoxesExactlyStopsOnTheSurfaceWhereBulletsCastStopsShort) {
    const float r = 0.3f;
    struct Case {
        const char* what;
        btVector3 half;
        btTransform at;
        btVector3 from, to;  // the sphere's centre
    } cases[] = {
        {"onto a floor's top", {5, 0.5f, 5}, At({0, -0.5f, 0}), {0.3f, 0.9f, 0.2f}, {0.3f, -0.1f, 0.2f}},
        {"at a turned box's face", {1, 1, 1}, At({0, 0, 0}, {0, 1, 0}, 30), {4, 0.2f, 0}, {0, 0.2f, 0}},
        {"at a tipped box's corner",
         {0.5f, 0.5f, 0.5f},
         At({0, 0, 0}, btVector3(1, 0, 1).normalized(), 40),
         {0, 3, 0},
         {0, -1, 0}},
        {"onto a step's edge", {1, 0.1f, 1}, At({0, 0.1f, 0}), {1.2f, 0.8f, 0}, {1.2f, -0.2f, 0}},
        {"grazing an edge", {1, 1, 1}, At({0, 0, 0}), {1.29f, 3, 0}, {1.29f, -3, 0}},
    };
    for (const Case& c : cases) {
        OneTarget t(SharpBox(c.half), c.at);
        btSphereShape sphere(r);
        CapsuleBoxHit hit;
        ASSERT_TRUE(SweepCapsuleBox(c.from, btVector3(0, 0, 0), r, c.to - c.from, c.at, c.half, hit)) << c.what;
        const Answer bullet = Bullets(t.world, sphere, c.from, c.to);
        ASSERT_TRUE(bullet.hit) << c.what;
        const float distance = hit.fraction * (c.to - c.from).length();
        EXPECT_GE(distance, bullet.distance - 1e-4f) << c.what;
        EXPECT_LE(distance, bullet.distance + kBulletShortBy) << c.what;
        EXPECT_GT(ToBt(hit.normal).dot(bullet.normal), 0.995f) << c.what;
        // Where it stops the sphere just touches the box, at the point reported.
        const btVector3 centre = c.from + (c.to - c.from) * hit.fraction;
        EXPECT_NEAR(PointBoxDistance(centre, c.at, c.half), r, 1e-4f) << c.what;
        EXPECT_NEAR((centre - ToBt(hit.point)).length(), r, 1e-4f) << c.what;
    }
    // Missing it by a millimetre, as Bullet's cast does.
    OneTarget t(SharpBox({1, 1, 1}), At({0, 0, 0}));
    btSphereShape sphere(r);
    CapsuleBoxHit hit;
    EXPECT_FALSE(SweepCapsuleBox({1.301f, 3, 0}, btVector3(0, 0, 0), r, {0, -6, 0}, At({0, 0, 0}), {1, 1, 1}, hit));
    EXPECT_FALSE(Bullets(t.world, sphere, {1.301f, 3, 0}, {1.301f, -3, 0}).hit);
}

TEST(QueryAgainstBulletTest, ACapsuleSweptAtBoxesStopsWhereBulletsCastDoesButOnTheSurface) {
    const float r = 0.4f, core = 1.0f;
    struct Case {
        const char* what;
        btVector3 half;
        btTransform at;
        btVector3 from, to;
    } cases[] = {
        {"at a wall", {0.1f, 2, 3}, At({0, 0, 0}), {2, 0.3f, 0.5f}, {-1, 0.3f, 0.5f}},
        {"at a turned wall", {0.1f, 2, 3}, At({0, 0, 0}, {0, 1, 0}, 25), {2, 0.3f, 0.5f}, {-1, 0.3f, 0.5f}},
        {"down onto a floor", {5, 0.5f, 5}, At({0, -0.5f, 0}), {0.2f, 1.5f, 0}, {0.2f, 0.2f, 0}},
        {"at a step's edge", {1, 0.1f, 2}, At({0, 0.1f, 0}), {-3, 0.82f, 0}, {-1, 0.82f, 0}},
        {"at a tipped crate's ridge", {0.5f, 0.5f, 0.5f}, At({0, 0, 0}, {0, 0, 1}, 45), {3, 0.1f, 0}, {0, 0.1f, 0}},
    };
    for (const Case& c : cases) {
        OneTarget t(SharpBox(c.half), c.at);
        btCapsuleShape capsule(r, core);
        CapsuleBoxHit hit;
        ASSERT_TRUE(SweepCapsuleBox(c.from, btVector3(0, core / 2, 0), r, c.to - c.from, c.at, c.half, hit)) << c.what;
        const Answer bullet = Bullets(t.world, capsule, c.from, c.to);
        ASSERT_TRUE(bullet.hit) << c.what;
        const float distance = hit.fraction * (c.to - c.from).length();
        EXPECT_GE(distance, bullet.distance - 1e-4f) << c.what;
        EXPECT_LE(distance, bullet.distance + kBulletShortBy) << c.what;
        EXPECT_GT(ToBt(hit.normal).dot(bullet.normal), 0.995f) << c.what;
    }
}

}  // namespace hh::test

namespace hh::test {

// Where a ray a..b enters a box of half extents h placed at x (0..1), found plainly: the last of
// the slabs' entries and the first of their exits. `grazing`: entry and exit nearly meet.
bool Enters(const btVector3& a, const btVector3& b, const btTransform& x, const btVector3& h, float& at,
            bool& grazing) {
    const btVector3 p = x.invXform(a), d = x.invXform(b) - p;
    float in = 0.0f, out = 1.0f;
    for (int i = 0; i < 3; ++i) {
        const float t0 = (-h[i] - p[i]) / d[i], t1 = (h[i] - p[i]) / d[i];
        in = std::max(in, std::min(t0, t1));
        out = std::min(out, std::max(t0, t1));
    }
    grazing = std::abs(out - in) < 1e-3f;
    at = in;
    return in < out && in > 0.0f;
}

// Rays through a yard of crates, some turned, some just moved (in the broad phase's moving set)
// and the rest settled (in its still set): the nearest query finds the nearest crate the ray
// enters, and the all-hits query every one.
TEST(QueryAgainstBulletTest, RaysThroughAYardOfCratesFindTheNearestAndEveryCrateTheyEnter) {
    Yard yard;
    std::vector<btCollisionObject*> crates;
    for (int i = 0; i < 36; ++i) {
        const float x = static_cast<float>(i % 6) * 2.5f - 6.0f, z = static_cast<float>(i / 6) * 2.5f - 6.0f;
        crates.push_back(
            yard.add(std::make_unique<btBoxShape>(btVector3(0.4f + 0.1f * (i % 3), 0.5f, 0.3f + 0.1f * (i % 4))),
                     At({x, 0.3f * (i % 2), z}, {0, 1, 0}, 17.0f * (i % 5))));
    }
    btCollisionWorld& world = yard.world;
    btDbvtBroadphase& broadphase = yard.broadphase;
    for (int i = 0; i < 4; ++i) broadphase.calculateOverlappingPairs(&yard.dispatcher);  // they settle
    for (int i = 0; i < 36; i += 5) {
        btTransform moved = crates[i]->getWorldTransform();
        moved.getOrigin() += btVector3(0.3f, 0, -0.2f);
        crates[i]->setWorldTransform(moved);
        world.updateSingleAabb(crates[i]);
    }
    ASSERT_NE(broadphase.m_sets[0].m_root, nullptr);
    ASSERT_NE(broadphase.m_sets[1].m_root, nullptr);

    int rays = 0;
    for (int k = 0; k < 64; ++k) {
        const float angle = static_cast<float>(k) * 0.37f;
        const btVector3 from(9.0f * std::cos(angle), 0.2f, 9.0f * std::sin(angle));
        const btVector3 to(-7.0f * std::cos(angle * 1.7f), 0.1f, -7.0f * std::sin(angle * 1.3f));
        const btCollisionObject* nearest = nullptr;
        float best = 2.0f;
        int entered = 0;
        bool grazing = false;
        for (const auto& c : crates) {
            float at = 0.0f;
            bool graze = false;
            const bool in =
                Enters(from, to, c->getWorldTransform(),
                       static_cast<const btBoxShape*>(c->getCollisionShape())->getHalfExtentsWithMargin(), at, graze);
            grazing = grazing || graze;
            if (!in) continue;
            ++entered;
            if (at < best) {
                best = at;
                nearest = c;
            }
        }
        if (grazing) continue;  // which side of an edge it passes is for rounding to say
        ++rays;
        btCollisionWorld::ClosestRayResultCallback ours(from, to);
        CastRayNearest(world, from, to, ours);
        ASSERT_EQ(ours.hasHit(), nearest != nullptr) << "ray " << k;
        if (nearest) {
            EXPECT_EQ(ours.m_collisionObject, nearest) << "ray " << k;
            EXPECT_NEAR(ours.m_closestHitFraction, best, 1e-5f) << "ray " << k;
        }
        btCollisionWorld::AllHitsRayResultCallback all(from, to);
        CastRayAll(world, from, to, all);
        EXPECT_EQ(all.m_collisionObjects.size(), entered) << "ray " << k;
    }
    EXPECT_GT(rays, 48) << "few rays are to graze an edge";
}

}  // namespace hh::test

namespace hh::test {

// Several things along the way: a floor, a step on it, a door and a wall the sphere passes a
// millimetre from. The query's answer is Bullet's to the bit (contact test for what the sphere
// starts in, then its cast), whatever it leaves unasked.
TEST(QueryAgainstBulletTest, ASphereCastPastSeveralThingsGivesBulletsOwnAnswer) {
    Yard yard;
    btCollisionWorld& world = yard.world;
    btCollisionObject* floor = yard.add(Box({5, 0.5f, 5}), At({0, -0.5f, 0}));  // floor, top at 0
    yard.add(Box({0.5f, 0.1f, 1}), At({1, 0.1f, 0}, {0, 1, 0}, 15));            // a step on it
    yard.add(Box({0.1f, 1.5f, 3}), At({-1.001f - 0.3f - 0.1f, 1.5f, 0}));       // a wall 1 mm off x = -1
    yard.add(Door(), At({0, 1, 2}, {0, 1, 0}, 30));
    yard.add(Capsule(0.25f, 1.0f), At({-0.3f, 0.75f, -1.5f}));
    yard.add(Box({1, 0.005f, 1}), At({2.5f, 0.005f, -1}));  // a rug, 1 cm over the floor
    // The floor, moved last, is in the broad phase's moving set, which the walk takes first: the
    // rug is asked about after the floor's hit, which it must still beat.
    for (int i = 0; i < 4; ++i) yard.broadphase.calculateOverlappingPairs(&yard.dispatcher);
    world.updateSingleAabb(floor);

    // Bullet's own: what the sphere starts touching is left out of its cast.
    struct Skipping : btCollisionWorld::ClosestConvexResultCallback {
        std::vector<const btCollisionObject*> skip;
        using ClosestConvexResultCallback::ClosestConvexResultCallback;
        bool needsCollision(btBroadphaseProxy* p) const override {
            return std::find(skip.begin(), skip.end(), p->m_clientObject) == skip.end();
        }
    };
    struct Touching : btCollisionWorld::ContactResultCallback {
        std::vector<const btCollisionObject*>& out;
        const btCollisionObject* self;
        Touching(std::vector<const btCollisionObject*>& o, const btCollisionObject* s) : out(o), self(s) {}
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                                 const btCollisionObjectWrapper* b, int, int) override {
            const btCollisionObject* other =
                a->getCollisionObject() == self ? b->getCollisionObject() : a->getCollisionObject();
            if (cp.getDistance() <= 0.0f) out.push_back(other);
            return 0;
        }
    };
    const float r = 0.3f;
    int hits = 0;
    for (int k = 0; k < 48; ++k) {
        const float u = static_cast<float>(k % 8) / 8.0f, v = static_cast<float>(k / 8) / 5.0f;
        btVector3 from(-1.0f + 3.0f * u, 0.35f + 1.2f * v, -2.0f + 4.5f * v);
        btVector3 to = from + btVector3(0.4f * std::sin(3.0f * u), -1.4f, 0.5f * std::cos(5.0f * v));
        if (k >= 40) {  // straight down onto the rug, which is met just before the floor
            from = btVector3(1.8f + 0.2f * static_cast<float>(k - 40), 1.0f, -1.5f + 0.1f * static_cast<float>(k - 40));
            to = from - btVector3(0, 1.4f, 0);
        }
        btSphereShape sphere(r);
        Skipping bullet(from, to);
        btCollisionObject probe;
        probe.setCollisionShape(&sphere);
        probe.setWorldTransform(At(from));
        Touching touching(bullet.skip, &probe);
        world.contactTest(&probe, touching);
        world.convexSweepTest(&sphere, At(from), At(to), bullet);
        btCollisionWorld::ClosestConvexResultCallback ours(from, to);
        CastSphere(world, from, to, r, ours);
        ASSERT_EQ(ours.hasHit(), bullet.hasHit()) << "sweep " << k;
        if (!bullet.hasHit()) continue;
        ++hits;
        EXPECT_EQ(ours.m_closestHitFraction, bullet.m_closestHitFraction) << "sweep " << k;
        EXPECT_EQ(ours.m_hitNormalWorld, bullet.m_hitNormalWorld) << "sweep " << k;
        EXPECT_EQ(ours.m_hitCollisionObject, bullet.m_hitCollisionObject) << "sweep " << k;
    }
    EXPECT_GT(hits, 20);
}

}  // namespace hh::test
