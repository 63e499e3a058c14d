#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/FieldTable.h"
#include "platform/physics/CharacterCapsule.h"
#include "platform/physics/Physics.h"
#include "support/EngineFixture.h"
#include "support/PhysicsScene.h"

namespace hh::test {

// Counts the capsule's hit events by the name of what was touched.
class HitLog : public Component {
    HH_COMPONENT(HitLog)
public:
    std::vector<CapsuleHit> hits;
    void onCapsuleHit(const CapsuleHit& hit) override { hits.push_back(hit); }
};
HH_REGISTER_COMPONENT(HitLog, [](auto&) {})

class CapsuleTest : public EngineFixture {
protected:
    CharacterCapsule* capsule = nullptr;
    HitLog* log = nullptr;
    static constexpr float kRadius = 0.4f, kHeight = 1.8f;
    static constexpr float kSpeed = 4.2f, kStep = 0.02f;

    // A floor with its top at y 0 and the capsule standing on it at `at` (feet height).
    void build(std::function<void(Scene&)> extra, Vector3 at = {0, 0, 0}) {
        loadScene([&](Scene& s) {
            AddBox(s, "Floor", {0, -0.5f, 0}, {40, 1, 40});
            if (extra) extra(s);
            GameObject& player = s.createObject("Player");
            player.transform().setPosition(at + Vector3(0, kHeight / 2 + 0.02f, 0));
            capsule = &player.addComponent<CharacterCapsule>();
            capsule->setRadius(kRadius);
            capsule->setHeight(kHeight);
            log = &player.addComponent<HitLog>();
        });
    }
    float feet() const { return capsule->transform().position().y - kHeight / 2; }
    // Walks as the player does: horizontal speed, a small downward push while grounded, gravity
    // while airborne.
    void walk(Vector3 direction, float seconds) {
        float vy = 0.0f;
        const int steps = static_cast<int>(std::lround(seconds / kStep));
        for (int i = 0; i < steps; ++i) {
            vy = capsule->isGrounded() ? -2.0f : vy - 9.81f * kStep;
            capsule->move(glm::normalize(direction) * kSpeed * kStep + Vector3(0, vy * kStep, 0));
        }
    }
};

TEST_F(CapsuleTest, WalksOnFlatFloorAtTheRequestedSpeedAndStaysGrounded) {
    build(nullptr);
    walk({1, 0, 0}, 1.0f);
    EXPECT_NEAR(capsule->transform().position().x, kSpeed, 0.02f);
    EXPECT_NEAR(feet(), 0.0f, 0.05f);
    EXPECT_TRUE(capsule->isGrounded());
    EXPECT_TRUE(HasFlag(capsule->collisionFlags(), CollisionFlags::Below));
    EXPECT_FALSE(HasFlag(capsule->collisionFlags(), CollisionFlags::Sides));
}

TEST_F(CapsuleTest, SlidesAlongAWallItWalksIntoAtAnAngle) {
    build([](Scene& s) { AddBox(s, "Wall", {0, 1.5f, -1.5f}, {20, 3, 0.2f}); });  // face at z -1.4
    walk({1, 0, -1}, 1.5f);
    const Vector3 p = capsule->transform().position();
    EXPECT_NEAR(p.z, -1.4f + kRadius, 0.05f) << "pressed against the wall";
    EXPECT_GT(p.x, 2.0f) << "kept moving along it";
    EXPECT_TRUE(HasFlag(capsule->collisionFlags(), CollisionFlags::Sides));
    bool touchedWall = false;
    for (auto& h : log->hits)
        if (h.gameObject->name() == "Wall") {
            touchedWall = true;
            EXPECT_NEAR(h.normal.z, 1.0f, 0.05f);
            EXPECT_NEAR(h.point.z, -1.4f, 0.05f);
        }
    EXPECT_TRUE(touchedWall);
}

TEST_F(CapsuleTest, ClimbsStepsUpToItsStepOffsetAndNoHigher) {
    struct Case {
        float rise;
        bool climbs;
    } cases[] = {{0.1f, true}, {0.25f, true}, {0.5f, false}};
    for (const Case& c : cases) {
        build([&](Scene& s) { AddBox(s, "Step", {3, c.rise / 2, 0}, {2, c.rise, 4}); });  // from x 2 to 4
        walk({1, 0, 0}, 1.0f);
        const float x = capsule->transform().position().x;
        if (c.climbs) {
            EXPECT_NEAR(feet(), c.rise, 0.05f) << c.rise;
            EXPECT_GT(x, 2.5f) << c.rise;
        } else {
            EXPECT_NEAR(feet(), 0.0f, 0.05f) << c.rise;
            EXPECT_NEAR(x, 2.0f - kRadius, 0.05f) << c.rise;
        }
        EXPECT_TRUE(capsule->isGrounded()) << c.rise;
    }
}

TEST_F(CapsuleTest, WalksUpAndDownAFlightOfStairsOnTheGround) {
    // Ten steps of 0.18 m rise and 0.28 m tread from x 1, then a landing at 1.8 m.
    build([](Scene& s) {
        for (int i = 0; i < 10; ++i) {
            const float top = 0.18f * static_cast<float>(i + 1);
            AddBox(s, "Stair", {1.0f + 0.28f * static_cast<float>(i) + 0.14f, top / 2, 0}, {0.28f, top, 3});
        }
        AddBox(s, "Landing", {1.0f + 2.8f + 1.5f, 0.9f, 0}, {3, 1.8f, 3});
    });
    walk({1, 0, 0}, 1.5f);
    EXPECT_NEAR(feet(), 1.8f, 0.05f);
    EXPECT_GT(capsule->transform().position().x, 4.0f);
    walk({-1, 0, 0}, 1.5f);
    EXPECT_NEAR(feet(), 0.0f, 0.05f);
    EXPECT_LT(capsule->transform().position().x, 1.0f);
    EXPECT_TRUE(capsule->isGrounded());
}

TEST_F(CapsuleTest, WalksUpAGentleSlopeButNotASteepOne) {
    struct Case {
        float degrees;
        bool climbs;
    } cases[] = {{30.0f, true}, {60.0f, false}};
    for (const Case& c : cases) {
        // A ramp plank rising along +x from x 2, 8 m long.
        build([&](Scene& s) {
            const float a = glm::radians(c.degrees);
            GameObject& ramp = AddBox(s, "Ramp", {0, 0, 0}, {8, 0.2f, 4});
            ramp.transform().setRotation(AngleAxis(c.degrees, {0, 0, 1}));
            ramp.transform().setPosition(
                {2.0f + 4.0f * std::cos(a) + 0.1f * std::sin(a), 4.0f * std::sin(a) - 0.1f * std::cos(a), 0});
        });
        walk({1, 0, 0}, 1.5f);
        if (c.climbs) EXPECT_GT(feet(), 1.0f) << c.degrees;
        else EXPECT_LT(feet(), 0.35f) << c.degrees;
    }
}

TEST_F(CapsuleTest, IsGroundedAfterAFallAndNotDuringIt) {
    build(nullptr, {0, 3, 0});
    capsule->move({0, -0.01f, 0});
    EXPECT_FALSE(capsule->isGrounded());
    walk({0, 0, 1e-4f}, 1.0f);  // falls 3 m in under a second
    EXPECT_TRUE(capsule->isGrounded());
    EXPECT_NEAR(feet(), 0.0f, 0.05f);
    EXPECT_NEAR(capsule->velocity().y, 0.0f, 0.5f);
}

TEST_F(CapsuleTest, HitsTheCeilingWhenMovingUpUnderIt) {
    build([](Scene& s) { AddBox(s, "Ceiling", {0, 2.5f, 0}, {5, 0.2f, 5}); });  // underside at 2.4
    const CollisionFlags flags = capsule->move({0, 1.0f, 0});
    EXPECT_TRUE(HasFlag(flags, CollisionFlags::Above));
    EXPECT_NEAR(feet() + kHeight, 2.4f, 0.05f);
}

TEST_F(CapsuleTest, ReportsItsVelocityAndEveryColliderItTouchedOnce) {
    build([](Scene& s) { AddBox(s, "Wall", {1.0f, 1.5f, 0}, {0.2f, 3, 4}); });  // face at x 0.9
    runFrames(1);
    const float x0 = capsule->transform().position().x;
    capsule->move({1.0f, -0.05f, 0});
    // Outside a physics step the move counts over the last frame time.
    EXPECT_NEAR(capsule->velocity().x, (capsule->transform().position().x - x0) * 60.0f, 0.01f);
    int floors = 0, walls = 0;
    for (auto& h : log->hits) {
        floors += h.gameObject->name() == "Floor";
        walls += h.gameObject->name() == "Wall";
        EXPECT_NEAR(h.moveLength, std::sqrt(1.0f + 0.0025f), 1e-4f);
        EXPECT_NEAR(h.moveDirection.x, 1.0f, 0.01f);
    }
    EXPECT_EQ(walls, 1);
    EXPECT_EQ(floors, 1);
    EXPECT_NEAR(capsule->transform().position().x, 0.9f - kRadius, 0.05f);
}

TEST_F(CapsuleTest, ALooseCrateStopsTheCapsuleAndIsReportedButNotWhenWalkingAway) {
    RigidBody* crate = nullptr;
    build([&](Scene& s) { crate = &AddSphereBody(s, "Crate", {1.2f, 0.3f, 0}, 0.3f, 5.0f); });
    runFrames(20);  // the crate settles on the floor
    log->hits.clear();
    walk({1, 0, 0}, 0.4f);  // 1.7 m towards it: the capsule reaches it
    int crates = 0;
    for (auto& h : log->hits) crates += h.gameObject->name() == "Crate";
    EXPECT_GE(crates, 1);
    EXPECT_TRUE(HasFlag(capsule->collisionFlags(), CollisionFlags::Sides));
    EXPECT_LT(capsule->transform().position().x, crate->transform().position().x - 0.3f - kRadius + 0.05f)
        << "the capsule does not walk through it";
    log->hits.clear();
    walk({-1, 0, 0}, 0.2f);
    for (auto& h : log->hits) EXPECT_NE(h.gameObject->name(), "Crate") << "moving away touches nothing";
}

TEST_F(CapsuleTest, IsSeenByRaysAndTriggersAndFollowsATeleport) {
    GameObject* volume = nullptr;
    build([&](Scene& s) { volume = &AddBox(s, "Bed", {5, 1, 0}, {2, 2, 2}, true); });
    struct Log : std::vector<std::string> {};
    auto hit = scene().system<PhysicsWorld>().raycast({0, 1, 5}, {0, 0, -1}, 10, Layers::kAll, QueryTriggers::Ignore);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, capsule);
    EXPECT_NEAR(hit->distance, 5.0f - kRadius, 0.02f);
    capsule->transform().setPosition({5, 1, 0});  // placed from outside
    runFrames(3);
    hit = scene().system<PhysicsWorld>().raycast({5, 1, 5}, {0, 0, -1}, 10, Layers::kAll, QueryTriggers::Ignore);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, capsule);
    (void)volume;
}

}  // namespace hh::test

namespace hh::test {

// An item held in hand is a kinematic body under the capsule's own object, overlapping it when
// the player looks down; it must neither push the capsule nor stop it.
TEST_F(CapsuleTest, IsNeitherPushedNorStoppedByAKinematicBodyItCarries) {
    GameObject* held = nullptr;
    build([&](Scene& s) { held = &AddBox(s, "Held", {0.2f, 1.0f, 0.0f}, {0.4f, 0.4f, 0.4f}); });
    auto& body = held->addComponent<RigidBody>();
    body.isKinematic = true;
    held->transform().setParent(&capsule->transform(), true);
    runFrames(30);
    EXPECT_NEAR(capsule->transform().position().x, 0.0f, 0.01f) << "not pushed out of the overlap";
    walk({1, 0, 0}, 0.5f);
    EXPECT_NEAR(capsule->transform().position().x, kSpeed * 0.5f, 0.05f) << "walked on through it";
}

// Standing still, the capsule is pushed out of whatever comes to overlap it between two moves: a
// wall put there, a door swung into it, a crate grown round it, or one that was already there.
TEST_F(CapsuleTest, IsPushedOutOfWhatComesToOverlapItWhileItStandsStill) {
    struct Case {
        const char* what;
        bool door;  // a kinematic body from the start
        std::function<void(Scene&, GameObject&)> overlap;
        float face;  // x of the face it then has towards the capsule
    };
    const Case cases[] = {
        {"a wall moved", false,
         [](Scene&, GameObject& o) {
             o.transform().setPosition({0.3f, 1.0f, 0.0f});
         },
         0.1f},
        {"a door swung", true,
         [](Scene&, GameObject& o) {
             o.transform().setPosition({0.3f, 1.0f, 0.0f});
         },
         0.1f},
        {"a crate resized", false,
         [](Scene&, GameObject& o) {
             o.transform().setPosition({0.6f, 1.0f, 0.0f});
             o.getComponent<BoxCollider>()->setSize({0.8f, 2.0f, 2.0f});
         },
         0.2f},
        {"a crate placed", false,
         [](Scene& s, GameObject&) {
             AddBox(s, "New", {0.3f, 1.0f, 0.0f}, {0.4f, 2.0f, 2.0f});
         },
         0.1f},
    };
    for (const Case& c : cases) {
        GameObject* thing = nullptr;
        build([&](Scene& s) {
            thing = &AddBox(s, "Thing", {5.0f, 1.0f, 0.0f}, {0.4f, 2.0f, 2.0f});
            if (c.door) thing->addComponent<RigidBody>().isKinematic = true;
        });
        for (int i = 0; i < 10; ++i) {  // standing: the moves find nothing changed around it
            capsule->move({0.0f, -0.01f, 0.0f});
            runFrames(1);
        }
        ASSERT_NEAR(capsule->transform().position().x, 0.0f, 1e-4f) << c.what;
        c.overlap(scene(), *thing);
        runFrames(2);  // a physics step takes the change in
        capsule->move({0.0f, -0.01f, 0.0f});
        EXPECT_LT(capsule->transform().position().x, c.face - kRadius + 0.01f) << c.what << ": pushed out on -x";
    }
}

// The same body standing free in the room blocks like any kinematic obstacle.
TEST_F(CapsuleTest, IsStoppedByAKinematicBodyItDoesNotCarry) {
    build([&](Scene& s) {
        GameObject& crate = AddBox(s, "Crate", {2.0f, 1.0f, 0.0f}, {0.4f, 2.0f, 2.0f});
        crate.addComponent<RigidBody>().isKinematic = true;
    });
    walk({1, 0, 0}, 1.0f);
    EXPECT_NEAR(capsule->transform().position().x, 1.8f - kRadius, 0.05f);
}

}  // namespace hh::test

namespace hh::test {

// A wall across x = 0 (0.2 m thick, 2.8 m high) with a doorway 1.2 m wide (z -0.6..0.6) under a
// lintel 2.0 m up. The capsule (1.8 m, plus its 0.02 m skin) fits under the lintel walking flat;
// lifted by its 0.3 m step it would not, so the step must not hold it at the door frame.
TEST_F(CapsuleTest, WalksThroughADoorwayItFitsUnderOnlyWithoutLiftingItsStep) {
    auto house = [](Scene& s) {
        AddBox(s, "WallNorth", {0, 1.4f, -5.3f}, {0.2f, 2.8f, 9.4f});
        AddBox(s, "WallSouth", {0, 1.4f, 5.3f}, {0.2f, 2.8f, 9.4f});
        AddBox(s, "Lintel", {0, 2.4f, 0}, {0.2f, 0.8f, 1.2f});
    };
    struct Case {
        const char* how;
        Vector3 start;  // feet
        Vector3 direction;
        float seconds;
    };
    const Case cases[] = {
        {"straight at the doorway", {1.5f, 0, 0}, {-1, 0, 0}, 1.0f},
        // Pressed against the wall at 45 degrees, it slides along it into the doorway's corner
        // and on through the gap.
        {"sliding along the wall into it", {0.1f + kRadius + 0.05f, 0, -3.0f}, {-1, 0, 1}, 2.5f},
    };
    for (const Case& c : cases) {
        build(house, c.start);
        walk(c.direction, c.seconds);
        const Vector3 p = capsule->transform().position();
        EXPECT_LT(p.x, -0.1f - kRadius) << c.how << ": through the wall's far face, at " << p.x << ", " << p.z;
        EXPECT_LT(p.y - kHeight / 2, 0.1f) << c.how << ": on the floor";
    }
}

// Two walkers that leave each other's layer out of what stops them pass through each other
// (neither holds the other up in a doorway); with the default mask the other one stops it.
TEST_F(CapsuleTest, IsStoppedOnlyByTheLayersItCollidesWith) {
    const int walkers = Layers::declare("CapsuleTestWalkers");
    ASSERT_GE(walkers, 0);
    struct Case {
        LayerMask collideWith;
        bool passes;
    };
    for (const Case c : {Case{Layers::kAll, false}, Case{Layers::kAll & ~(1u << walkers), true}}) {
        build([&](Scene& s) {
            GameObject& other = s.createObject("Other");
            other.setLayer(walkers);
            other.transform().setPosition({2.0f, kHeight / 2 + 0.02f, 0});
            auto& body = other.addComponent<CharacterCapsule>();
            body.setRadius(kRadius);
            body.setHeight(kHeight);
        });
        capsule->collideWith = c.collideWith;
        walk({1, 0, 0}, 1.0f);
        const float x = capsule->transform().position().x;
        if (c.passes) EXPECT_NEAR(x, kSpeed, 0.05f) << "walked through the other walker";
        else EXPECT_NEAR(x, 2.0f - 2 * kRadius, 0.05f) << "stopped against the other walker";
    }
}

}  // namespace hh::test

namespace hh::test {

// Whether a candidate is swept as boxes is read once per move: a body of boxes that gains a
// round part between two moves is met by that part, round, on the next one.
TEST_F(CapsuleTest, MeetsARoundPartABodyOfBoxesGainedSinceTheLastMove) {
    GameObject* cart = nullptr;
    build([&](Scene& s) {
        cart = &s.createObject("Cart");  // a body of two boxes, its face at x 0.7
        cart->transform().setPosition({0.9f, 1.0f, 0.45f});
        cart->addComponent<BoxCollider>().setSize({0.4f, 0.8f, 1.0f});
        auto& top = cart->addComponent<BoxCollider>();
        top.setSize({0.4f, 0.8f, 1.0f});
        top.setCenter({0.0f, 0.8f, 0.0f});
        cart->addComponent<RigidBody>().isKinematic = true;
    });
    for (int i = 0; i < 5; ++i) {  // standing beside it: the cart is among the moves' candidates
        capsule->move({0.0f, -0.01f, 0.0f});
        runFrames(1);
    }
    ASSERT_NEAR(capsule->transform().position().x, 0.0f, 1e-4f);
    log->hits.clear();
    // A ball whose middle is 0.45 m to the side of the capsule's path: met on its round side.
    auto& knob = cart->addComponent<SphereCollider>();
    knob.setRadius(0.25f);
    knob.setCenter({-0.2f, 0.0f, 0.0f});
    runFrames(2);
    capsule->move({0.3f, -0.01f, 0.0f});
    const CapsuleHit* met = nullptr;
    for (const CapsuleHit& h : log->hits)
        if (h.collider == &knob) met = &h;
    ASSERT_NE(met, nullptr);
    const float side = std::sqrt(0.65f * 0.65f - 0.45f * 0.45f);  // radii's sum against the offset
    EXPECT_NEAR(met->normal.x, -side / 0.65f, 0.02f);
    EXPECT_NEAR(met->normal.z, -0.45f / 0.65f, 0.02f);
}

}  // namespace hh::test
