/*
 * Builds small scenes of boxes, spheres and capsules, runs frames, and checks what ray and sphere
 * casts hit, which trigger events arrive, how bodies move and when they sleep. The scene function
 * stores pointers to the objects it makes, and the test then moves them, writes their fields or
 * pushes them. Moved transforms reach the physics world at a step or an explicit sync, so most
 * checks run frames first. Frames are shorter than the 0.02 s step: two frames after loading hold
 * one step, three hold two.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/core/FieldTable.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "support/EngineFixture.h"
#include "support/PhysicsScene.h"

namespace hh::test {

// Writes down every trigger event its object receives, as "enter:Other" / "exit:Other".
class TriggerLog : public Component {
    HH_COMPONENT(TriggerLog)
public:
    // Nothing clears this list, so comparing it checks the number and order of events since the
    // scene was built, not just the latest one.
    std::vector<std::string> events;
    // The name is copied into the entry at once, so the log stays readable after the other object
    // is destroyed.
    void onTriggerEnter(Collider& other) override { events.push_back("enter:" + other.gameObject().name()); }
    void onTriggerExit(Collider& other) override { events.push_back("exit:" + other.gameObject().name()); }
};
HH_REGISTER_COMPONENT(TriggerLog, [](auto&) {})

using Events = std::vector<std::string>;

class PhysicsTest : public EngineFixture {
protected:
    // Looked up on each call because the world belongs to the current scene, and some tests load a
    // new scene for each case.
    PhysicsWorld& world() { return scene().system<PhysicsWorld>(); }
};

// ---- ray casts ----------------------------------------------------------------------------------

TEST_F(PhysicsTest, RaysSeeOnlyTheLayersOfTheirMaskAndTriggersOnlyWhenAsked) {
    const int doorLayer = Layers::nameToLayer("DoorMainLayer");
    // The four boxes stand one behind another along -z, so whatever a mask or trigger setting
    // leaves out uncovers the next one. A face lies half a thickness before its centre: the volume
    // at z -3, 1 m deep, begins at -2.5.
    loadScene([&](Scene& s) {
        AddBox(s, "Volume", {0, 0, -3}, {1, 1, 1}, true);                              // faces at z -2.5
        AddBox(s, "Door", {0, 0, -4}, {1, 1, 0.2f}, false, doorLayer);                 // face at z -3.9
        AddBox(s, "Hidden", {0, 0, -5}, {1, 1, 0.2f}, false, Layers::kIgnoreRaycast);  // -4.9
        AddBox(s, "Wall", {0, 0, -6}, {1, 1, 0.2f});                                   // -5.9
    });
    struct Case {
        LayerMask mask;
        // UseGlobal is expected to meet the volume just as Collide does, so the global setting in
        // force here includes triggers.
        QueryTriggers triggers;
        float maxDistance;
        const char* expected;  // nullptr: nothing hit
        // Not read when nothing is expected to be hit.
        float distance;
    } cases[] = {
        {Layers::kDefaultRaycast, QueryTriggers::Collide, 100, "Volume", 2.5f},
        {Layers::kDefaultRaycast, QueryTriggers::Ignore, 100, "Door", 3.9f},
        {Layers::kDefaultRaycast, QueryTriggers::UseGlobal, 100, "Volume", 2.5f},
        {Layers::mask({"DoorMainLayer"}), QueryTriggers::Collide, 100, "Door", 3.9f},
        {Layers::mask({"LockLayer"}), QueryTriggers::Collide, 100, nullptr, 0},
        {Layers::mask({"Default"}), QueryTriggers::Ignore, 100, "Wall", 5.9f},
        {Layers::kAll, QueryTriggers::Ignore, 100, "Door", 3.9f},
        {Layers::kAll & ~(1u << doorLayer), QueryTriggers::Ignore, 100, "Hidden", 4.9f},
        {Layers::mask({"Default"}), QueryTriggers::Ignore, 5.8f, nullptr, 0},
    };
    for (const Case& c : cases) {
        // The direction is 2 long while the expected distances are in metres. A query that
        // measured in lengths of the direction would report 1.25 for the face at 2.5 and would
        // still reach the wall with the 5.8 limit.
        auto hit = world().raycast({0, 0, 0}, {0, 0, -2}, c.maxDistance, c.mask, c.triggers);
        if (!c.expected) {
            EXPECT_FALSE(hit) << "mask " << c.mask << " hit " << (hit ? hit->gameObject->name() : "");
            // There is no hit to look into, so the checks below are left out for this row.
            continue;
        }
        // Stops the test here on a miss, because the next lines read through the hit.
        ASSERT_TRUE(hit) << c.expected;
        EXPECT_EQ(hit->gameObject->name(), c.expected);
        EXPECT_NEAR(hit->distance, c.distance, 0.01f) << c.expected;
        EXPECT_NEAR(hit->point.z, -c.distance, 0.01f);
        // The normal points back towards the ray's start, which is +z for a ray going along -z.
        EXPECT_NEAR(hit->normal.z, 1.0f, 1e-3f);
        EXPECT_EQ(hit->collider->gameObject().name(), c.expected);
    }
}

TEST_F(PhysicsTest, RaysMeetTheExactSurfacesOfTurnedBoxesCapsulesAndEachPartOfABody) {
    BoxCollider *upper = nullptr, *lower = nullptr;
    loadScene([&](Scene& s) {
        // Turned 45 degrees: its bounds begin at z -1.59, but along x = 0 its face is at z -2.79.
        AddBox(s, "Diamond", {1.2f, 0, -3}, {2, 2, 2}).transform().setRotation(YawRotation(45));
        // It reaches from y -0.2 to 0.2, so the ray at y 0.3 passes over it and the one at y 0
        // meets it. Its face at -2.1 lies between the start of the diamond's bounds and the
        // diamond's real face, so ordering hits by bounds would put the wrong object first.
        AddBox(s, "Post", {0, 0, -2.2f}, {0.4f, 0.4f, 0.2f});  // face at z -2.1
        GameObject& cart = s.createObject("Cart");             // one body of two boxes
        cart.transform().setPosition({5, 0, -4});
        // Both parts keep the default 1 m size. With centres at y 1 and -1 they leave a gap
        // between y -0.5 and 0.5, and their front faces are at z -3.5.
        upper = &cart.addComponent<BoxCollider>();
        upper->setCenter({0, 1, 0});
        lower = &cart.addComponent<BoxCollider>();
        lower->setCenter({0, -1, 0});
        cart.addComponent<RigidBody>().isKinematic = true;
        GameObject& pole = s.createObject("Pole");  // round ends from y 1 to 1.5 and -1 to -1.5
        pole.transform().setPosition({-5, 0, -4});
        auto& capsule = pole.addComponent<CapsuleCollider>();
        // The height includes the round ends: 3 m with radius 0.5 leaves a straight part from y -1
        // to 1.
        capsule.setRadius(0.5f);
        capsule.setHeight(3.0f);
    });
    struct Case {
        Vector3 from, direction;
        // Both boxes of the cart belong to one object, so its name alone cannot tell which part
        // was hit.
        const Collider* collider;  // null: the named object's only collider
        const char* object;
        // The pole's row at y 1.3 is 0.3 above the centre of its round end. The surface there is
        // sqrt(0.25 - 0.09) = 0.4 in front of the axis, giving 4 - 0.4 = 3.6 and the normal (0,
        // 0.3, 0.4) / 0.5 = (0, 0.6, 0.8).
        float distance;
        Vector3 normal;
    } cases[] = {
        {{0, 0, 0}, {0, 0, -1}, nullptr, "Post", 2.1f, {0, 0, 1}},
        {{0.1f, 0.3f, 0}, {0, 0, -1}, nullptr, "Diamond", 3.0f - (std::sqrt(2.0f) - 1.1f), {-0.7071f, 0, 0.7071f}},
        {{5, 1, 0}, {0, 0, -1}, upper, "Cart", 3.5f, {0, 0, 1}},
        {{5, -1, 0}, {0, 0, -1}, lower, "Cart", 3.5f, {0, 0, 1}},
        {{5, 5, -4}, {0, -1, 0}, upper, "Cart", 3.5f, {0, 1, 0}},
        {{-5, 0, 0}, {0, 0, -1}, nullptr, "Pole", 3.5f, {0, 0, 1}},
        {{-5, 1.3f, 0}, {0, 0, -1}, nullptr, "Pole", 3.6f, {0, 0.6f, 0.8f}},
        {{-5, 5, -4}, {0, -1, 0}, nullptr, "Pole", 3.5f, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        // Every hit along the ray, nearest first, exact for boxes.
        auto all = world().raycastAll(c.from, c.direction, 20);
        // front() may not be called on an empty list, so a miss has to end the test here.
        ASSERT_FALSE(all.empty()) << c.object;
        const RaycastHit& first = all.front();
        EXPECT_EQ(first.gameObject->name(), c.object);
        if (c.collider) {
            EXPECT_EQ(first.collider, c.collider) << c.object;
        }
        EXPECT_NEAR(first.distance, c.distance, 1e-4f) << c.object;
        EXPECT_NEAR(glm::distance(first.normal, c.normal), 0.0f, 1e-4f) << c.object;
        // Checks the whole list for order, equal distances allowed, since the first element alone
        // would not show a wrong order further on.
        for (std::size_t i = 1; i < all.size(); ++i) EXPECT_LE(all[i - 1].distance, all[i].distance);
        // The nearest-hit query gives the same exact hit.
        auto hit = world().raycast(c.from, c.direction, 20);
        ASSERT_TRUE(hit) << c.object;
        EXPECT_EQ(hit->collider, first.collider) << c.object;
        EXPECT_NEAR(hit->distance, c.distance, 1e-4f) << c.object;
        EXPECT_NEAR(glm::distance(hit->normal, c.normal), 0.0f, 1e-4f) << c.object;
        // The hit point must agree with the distance measured along the normalised direction.
        EXPECT_NEAR(glm::distance(hit->point, c.from + glm::normalize(c.direction) * c.distance), 0.0f, 1e-4f);
    }
    // The diamond counts once although the ray both enters and leaves it.
    EXPECT_EQ(world().raycastAll({0.1f, 0.3f, 0}, {0, 0, -1}, 20).size(), 1u) << "the post is beside this ray";
    EXPECT_EQ(world().raycastAll({0, 0, 0}, {0, 0, -1}, 20).size(), 2u) << "the post, then the diamond";
}

TEST_F(PhysicsTest, ARayDoesNotHitTheColliderItStartsInside) {
    loadScene([&](Scene& s) {
        AddBox(s, "Around", {0, 0, 0}, {2, 2, 2}, true);
        AddBox(s, "Wall", {0, 0, -5}, {4, 4, 0.2f});
    });
    // Triggers are asked for, so the surrounding volume is left out because the ray starts inside
    // it and not because it is a trigger.
    auto hit = world().raycast({0, 0, 0}, {0, 0, -1}, 10, Layers::kAll, QueryTriggers::Collide);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject->name(), "Wall");
    // From outside, the same volume is hit: its near face is at z 1, 2 m from the start at z 3.
    auto all = world().raycastAll({0, 0, 3}, {0, 0, -1}, 10, Layers::kAll, QueryTriggers::Collide);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].gameObject->name(), "Around");
    EXPECT_NEAR(all[0].distance, 2.0f, 0.01f);
    EXPECT_EQ(all[1].gameObject->name(), "Wall");
}

TEST_F(PhysicsTest, ADownwardSphereCastReportsHowFarTheSphereFellAndSkipsWhatItStartsIn) {
    loadScene([&](Scene& s) {
        AddBox(s, "Floor", {0, -0.5f, 0}, {10, 1, 10});  // top at y 0
        AddBox(s, "Body", {0, 1, 0}, {1, 1, 1});         // around the start
    });
    // The distance is how far the sphere's centre travels. Its lowest point starts at 1 - 0.3 =
    // 0.7 and the floor is at 0, so it moves 0.7 m.
    auto hit = world().sphereCast({0, 1, 0}, 0.3f, {0, -1, 0}, 2.0f, Layers::kAll, QueryTriggers::Ignore);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject->name(), "Floor");
    EXPECT_NEAR(hit->distance, 0.7f, 0.02f);
    EXPECT_NEAR(hit->normal.y, 1.0f, 1e-3f);
    // The limit of 0.6 m ends the cast 0.1 m before the sphere would touch the floor.
    EXPECT_FALSE(world().sphereCast({0, 1, 0}, 0.3f, {0, -1, 0}, 0.6f, Layers::kAll, QueryTriggers::Ignore));
}

TEST_F(PhysicsTest, QueriesSeeAMovedColliderAfterTheNextStepOrAnExplicitSync) {
    GameObject* door = nullptr;
    loadScene([&](Scene& s) {
        door = &AddBox(s, "Door", {0, 0, -3}, {1, 2, 0.1f});
        door->addComponent<RigidBody>().isKinematic = true;
    });
    // No frame has run yet, so colliders made while the scene loads must already be visible to
    // queries.
    ASSERT_TRUE(world().raycast({0, 0, 0}, {0, 0, -1}, 10));
    door->transform().setPosition({5, 0, -3});
    // The query still finds the door at its old place, because writing a transform does not by
    // itself move the collider in the physics world.
    EXPECT_TRUE(world().raycast({0, 0, 0}, {0, 0, -1}, 10)) << "not yet synced";
    // Brings the moved transforms over at once, without advancing the simulation.
    world().syncTransforms();
    EXPECT_FALSE(world().raycast({0, 0, 0}, {0, 0, -1}, 10));
    door->transform().setPosition({0, 0, -3});
    runFrames(2);  // one physics step
    EXPECT_TRUE(world().raycast({0, 0, 0}, {0, 0, -1}, 10));
}

TEST_F(PhysicsTest, CollidersFollowAnAncestorThatMovesTurnsOrScalesOrANewParent) {
    GameObject *room = nullptr, *shelf = nullptr, *cart = nullptr;
    loadScene([&](Scene& s) {
        room = &s.createObject("Room");
        shelf = &AddBox(s, "Shelf", {0, 0, -3}, {1, 1, 0.2f});
        shelf->transform().setParent(&room->transform());
        cart = &s.createObject("Cart");
        cart->transform().setPosition({20, 0, 0});
    });
    // Each call advances the world by a step before casting, so a change made just before it has
    // been taken in. The ray starts at the given point, looks along -z and must meet the shelf
    // itself, not just anything.
    const auto seen = [&](Vector3 from) {
        runFrames(2);  // one physics step
        auto hit = world().raycast(from, {0, 0, -1}, 10);
        return hit && hit->gameObject == shelf;
    };
    ASSERT_TRUE(seen({0, 0, 0}));
    // The shelf's own transform is never written here; its place at (5, 0, -3) comes from the
    // parent alone.
    room->transform().setPosition({5, 0, 0});
    EXPECT_FALSE(seen({0, 0, 0})) << "moved with the room";
    EXPECT_TRUE(seen({5, 0, 0}));
    room->transform().setRotation(YawRotation(180));  // the shelf swings to z = +3
    EXPECT_TRUE(seen({5, 0, 6}));
    // The shelf is now 4 m wide and covers x 3 to 7, so the ray at 6.5 would miss it at its former
    // width of 1 m.
    room->transform().setLocalScale({4, 1, 1});  // four metres wide about x = 5
    EXPECT_TRUE(seen({6.5f, 0, 6}));
    shelf->transform().setParent(&cart->transform(), false);  // keeps its local place: x = 20
    EXPECT_TRUE(seen({20, 0, 0}));
    cart->transform().setPosition({30, 0, 0});
    EXPECT_TRUE(seen({30, 0, 0})) << "follows its new parent";
    room->transform().setPosition({-30, 0, 0});  // the old parent leaves it where it is
    EXPECT_TRUE(seen({30, 0, 0}));
}

// ---- triggers -----------------------------------------------------------------------------------

class TriggerTest : public PhysicsTest {
protected:
    TriggerLog* volumeLog = nullptr;
    TriggerLog* visitorLog = nullptr;
    GameObject* visitor = nullptr;

    // The visitor starts at x 5, well clear of the volume, which ends at x 1. Calling this again
    // loads a new scene and replaces the three pointers, so each case begins with empty logs.
    void build() {
        loadScene([&](Scene& s) {
            volumeLog = &AddBox(s, "Volume", {0, 0, 0}, {2, 2, 2}, true).addComponent<TriggerLog>();
            visitor = &AddBox(s, "Visitor", {5, 0, 0}, {0.5f, 0.5f, 0.5f});
            visitorLog = &visitor->addComponent<TriggerLog>();
        });
        // Lets the world run with the two apart, so the events that follow come from what the test
        // does and not from loading.
        runFrames(3);
    }
};

TEST_F(TriggerTest, EnteringAndLeavingAVolumeTellsBothObjectsOnce) {
    build();
    visitor->transform().setPosition({0.5f, 0, 0});
    // More frames than the entry needs: staying inside over further steps must not send a second
    // enter event.
    runFrames(6);
    EXPECT_EQ(volumeLog->events, Events{"enter:Visitor"});
    EXPECT_EQ(visitorLog->events, Events{"enter:Volume"});
    visitor->transform().setPosition({5, 0, 0});
    runFrames(3);
    EXPECT_EQ(volumeLog->events, (Events{"enter:Visitor", "exit:Visitor"}));
    EXPECT_EQ(visitorLog->events, (Events{"enter:Volume", "exit:Volume"}));
}

TEST_F(TriggerTest, AColliderThatGoesInsideAVolumeCountsAsLeavingIt) {
    struct Case {
        const char* how;
        std::function<void(GameObject&)> leave;
    } cases[] = {
        {"switched off", [](GameObject& go) { go.setActive(false); }},
        {"collider disabled", [](GameObject& go) { go.getComponent<BoxCollider>()->setEnabled(false); }},
        {"destroyed", [](GameObject& go) { Destroy(go); }},
    };
    for (const Case& c : cases) {
        // The scene is rebuilt for each case, since the last one destroys the visitor.
        build();
        visitor->transform().setPosition({0, 0, 0});
        runFrames(3);
        ASSERT_EQ(volumeLog->events, Events{"enter:Visitor"}) << c.how;
        c.leave(*visitor);
        runFrames(3);
        // Only the volume's log is read, because in the destroyed case the visitor's log goes with
        // it.
        EXPECT_EQ(volumeLog->events, (Events{"enter:Visitor", "exit:Visitor"})) << c.how;
    }
}

TEST_F(TriggerTest, AVolumeSwitchedOffAroundAColliderTellsTheColliderItLeft) {
    build();
    visitor->transform().setPosition({0, 0, 0});
    runFrames(3);
    volumeLog->gameObject().setActive(false);
    // No frame runs in between, so switching the volume off has to tell the visitor straight away.
    EXPECT_EQ(visitorLog->events, (Events{"enter:Volume", "exit:Volume"}));
    volumeLog->gameObject().setActive(true);
    runFrames(3);
    // The visitor never moved, yet the volume coming back round it counts as a new entry.
    EXPECT_EQ(visitorLog->events, (Events{"enter:Volume", "exit:Volume", "enter:Volume"}));
}

// The volumes a mover is tested against are listed again when volumes come and go: one that
// joins after the world has run is entered, one destroyed is no longer looked at.
TEST_F(TriggerTest, AVolumeMadeOrDestroyedAfterTheWorldHasRunIsSeenByMovers) {
    TriggerLog* late = nullptr;
    loadScene([&](Scene& s) {
        volumeLog = &AddBox(s, "Volume", {0, 0, 0}, {2, 2, 2}, true).addComponent<TriggerLog>();
        GameObject& l = AddBox(s, "Late", {10, 0, 0}, {2, 2, 2}, true);
        late = &l.addComponent<TriggerLog>();
        // Switched off while the scene loads, so this volume first takes part after the world has
        // run.
        l.setActive(false);
        visitor = &AddBox(s, "Visitor", {5, 0, 0}, {0.5f, 0.5f, 0.5f});
        visitorLog = &visitor->addComponent<TriggerLog>();
    });
    runFrames(3);
    visitor->transform().setPosition({0.5f, 0, 0});
    runFrames(3);
    ASSERT_EQ(visitorLog->events, Events{"enter:Volume"});
    late->gameObject().setActive(true);
    // One volume leaves as the other joins, so a list of volumes kept from the earlier steps would
    // be wrong in both ways. The destroyed volume's log must not be read after this.
    Destroy(volumeLog->gameObject());
    runFrames(3);  // both settle before the visitor comes
    EXPECT_EQ(visitorLog->events, (Events{"enter:Volume", "exit:Volume"}));
    // This puts the visitor inside the late volume, which covers x 9 to 11.
    visitor->transform().setPosition({10.5f, 0, 0});
    runFrames(3);
    EXPECT_EQ(late->events, Events{"enter:Visitor"});
    // This is where the destroyed volume stood, so the visitor leaves the late one and must enter
    // nothing.
    visitor->transform().setPosition({0, 0, 0});
    runFrames(3);
    EXPECT_EQ(late->events, (Events{"enter:Visitor", "exit:Visitor"}));
    EXPECT_EQ(visitorLog->events, (Events{"enter:Volume", "exit:Volume", "enter:Late", "exit:Late"}));
}

// A character's volume moves with it (a kinematic body with a solid box and a wide capsule
// volume on one object): it tells what it passes, by an exact test for a box and Bullet's for a
// sphere, a sleeping body too, but not its own object nor scenery that never moved.
TEST_F(PhysicsTest, AVolumeMovedWithItsObjectTellsWhatItPassesButNotItsOwnObject) {
    GameObject* walker = nullptr;
    GameObject* cart = nullptr;
    TriggerLog *walkerLog = nullptr, *crateLog = nullptr, *cartLog = nullptr, *postLog = nullptr;
    loadScene([&](Scene& s) {
        walker = &AddBox(s, "Walker", {-3, 1, 0}, {0.4f, 0.4f, 0.4f});
        auto& reach = walker->addComponent<CapsuleCollider>();
        // With a radius of 1 and a height of 2 the capsule has no straight part and reaches 1 m
        // round the walker, while the solid box reaches only 0.2.
        reach.setRadius(1.0f);
        reach.setHeight(2.0f);
        reach.isTrigger = true;
        walker->addComponent<RigidBody>().isKinematic = true;
        walkerLog = &walker->addComponent<TriggerLog>();
        GameObject& crate = AddBox(s, "Crate", {0, 1, 0.8f}, {0.4f, 0.4f, 0.4f});  // beside the solid box
        crate.addComponent<RigidBody>().isKinematic = true;
        crateLog = &crate.addComponent<TriggerLog>();
        cart = &s.createObject("Cart");
        cart->addComponent<SphereCollider>().setRadius(0.2f);
        cartLog = &cart->addComponent<TriggerLog>();
        // It stands as far to the side as the crate, so the walker's volume does pass through it;
        // its log stays empty because it never moved.
        postLog = &AddBox(s, "Post", {4, 1, 0.8f}, {0.4f, 0.4f, 0.4f}).addComponent<TriggerLog>();
    });
    runFrames(3);
    cart->transform().setPosition({2, 1, -0.8f});  // scenery that moved is reported from then on
    runFrames(3);
    // The walker goes 10 m, from x -3 to 7, and ends clear of everything. Its volume touches the
    // crate while its x is between -1 and 1 and the cart from about 1.1 to 2.9, which is why one
    // pair of events ends before the next begins.
    for (int i = 0; i < 100; ++i) {
        walker->transform().translate({0.1f, 0, 0});
        runFrames(1);
    }
    EXPECT_EQ(walkerLog->events, (Events{"enter:Crate", "exit:Crate", "enter:Cart", "exit:Cart"}));
    EXPECT_EQ(crateLog->events, (Events{"enter:Walker", "exit:Walker"}));
    EXPECT_EQ(cartLog->events, (Events{"enter:Walker", "exit:Walker"}));
    EXPECT_TRUE(postLog->events.empty());
}

TEST_F(PhysicsTest, AFastSmallItemThroughAThinPaneEntersIt) {
    TriggerLog* paneLog = nullptr;
    TriggerLog* itemLog = nullptr;
    RigidBody* item = nullptr;
    loadScene([&](Scene& s) {
        paneLog = &AddBox(s, "Pane", {0, 1, 0}, {2, 2, 0.05f}, true).addComponent<TriggerLog>();
        item = &AddSphereBody(s, "Item", {0, 1, 2}, 0.05f, 0.3f);
        // Without gravity the item keeps the pane's height and its speed towards it.
        item->useGravity = false;
        itemLog = &item->gameObject().addComponent<TriggerLog>();
    });
    item->setVelocity({0, 0, -25});  // 0.5 m a step: never inside the 5 cm pane at a step's end
    // Twelve frames are 0.2 s, enough for about 5 m at this speed, so the item ends well behind
    // the pane.
    runFrames(12);
    EXPECT_LT(item->transform().position().z, -2.0f);
    // Both events are due even though the whole passage takes a moment: a test of the end
    // positions alone could miss it.
    EXPECT_EQ(paneLog->events, (Events{"enter:Item", "exit:Item"}));
    EXPECT_EQ(itemLog->events, (Events{"enter:Pane", "exit:Pane"}));
}

TEST_F(PhysicsTest, AFallingItemEntersAVolumeBelowIt) {
    TriggerLog* log = nullptr;
    loadScene([&](Scene& s) {
        AddBox(s, "Floor", {0, -0.5f, 0}, {10, 1, 10});
        log = &AddBox(s, "Enemy", {0, 0.5f, 0}, {1, 1, 1}, true).addComponent<TriggerLog>();
        AddSphereBody(s, "Item", {0, 3, 0}, 0.1f);
    });
    // The drop takes about 0.8 s, which leaves time for the item to come to rest; an item that
    // bounced out of the volume or was reported twice would add events.
    runSeconds(1.5);
    EXPECT_EQ(log->events, Events{"enter:Item"});  // it lies inside the volume on the floor
}

// ---- rigid bodies -------------------------------------------------------------------------------

TEST_F(PhysicsTest, ABodyFallsUnderGravity) {
    RigidBody* body = nullptr;
    loadScene([&](Scene& s) { body = &AddSphereBody(s, "Ball", {0, 10, 0}, 0.2f); });
    // If velocity is advanced before position, 50 steps fall 9.81 * 0.0004 * 1275 = 5.00 m against
    // the exact 4.905, which the tolerance of 0.15 allows.
    runSeconds(1.0);  // 50 physics steps of 0.02 s
    // y = 10 - g t^2 / 2 = 5.095 (the step-wise integration lands within a few cm of it).
    EXPECT_NEAR(body->transform().position().y, 10.0f - 0.5f * 9.81f, 0.15f);
    EXPECT_NEAR(body->velocity().y, -9.81f, 0.05f);
    EXPECT_NEAR(body->velocity().x, 0.0f, 1e-4f);
}

TEST_F(PhysicsTest, AnImpulseChangesVelocityByImpulseOverMass) {
    RigidBody* body = nullptr;
    loadScene([&](Scene& s) {
        body = &AddSphereBody(s, "Ball", {0, 0, 0}, 0.2f, 2.0f);
        body->useGravity = false;
    });
    // With a mass of 2 the impulse (4, 0, -1) gives the velocity (2, 0, -0.5). It is read back
    // before any frame runs, so it must apply at once.
    body->addImpulse({4, 0, -1});
    EXPECT_NEAR(body->velocity().x, 2.0f, 1e-4f);
    EXPECT_NEAR(body->velocity().z, -0.5f, 1e-4f);
    runSeconds(1.0);
    EXPECT_NEAR(body->transform().position().x, 2.0f, 0.05f);
    EXPECT_NEAR(body->transform().position().y, 0.0f, 1e-3f);
}

TEST_F(PhysicsTest, DragSlowsABody) {
    RigidBody* body = nullptr;
    loadScene([&](Scene& s) {
        body = &AddSphereBody(s, "Ball", {0, 0, 0}, 0.2f);
        body->useGravity = false;
        body->drag = 10.0f;
    });
    body->setVelocity({5, 0, 0});
    runFrames(3);  // two steps: 5 / 1.2^2
    // Each step divides the speed by 1 + drag * step = 1 + 10 * 0.02 = 1.2, so two steps bring 5
    // down to about 3.47.
    EXPECT_NEAR(body->velocity().x, 5.0f / (1.2f * 1.2f), 0.05f);
}

// Game code assigns a body's fields at any time, and scene files and scripts write them through
// the field table; each write counts from the next step, a write back to an earlier value too.
TEST_F(PhysicsTest, ABodysFieldsWrittenDirectlyOrThroughItsFieldTableCountFromTheNextStep) {
    RigidBody* body = nullptr;
    loadScene([&](Scene& s) {
        body = &AddSphereBody(s, "Ball", {0, 5, 0}, 0.2f);
        body->useGravity = false;
    });
    // An ASSERT inside this function leaves only the function, so after a failed write the test
    // goes on and reports the wrong velocity as well.
    const auto set = [&](const char* field, FieldValue v) { ASSERT_TRUE(body->type().field(field)->set(*body, v)); };
    const float dv = 9.81f * Time::kFixedDeltaTime;  // what gravity adds in a step
    body->setVelocity({5, 0, 0});
    struct Case {
        const char* what;
        std::function<void()> write;
        Vector3 velocityAfterAStep;
    };
    // The rows build on one another: each starts with the velocity and fields the row before it
    // left. Turning gravity off therefore keeps the -dv already gained, and the order of the rows
    // must not change.
    const Case cases[] = {
        {"no gravity", [] {}, {5, 0, 0}},
        {"gravity on", [&] { body->useGravity = true; }, {5, -dv, 0}},
        {"gravity off again", [&] { body->useGravity = false; }, {5, -dv, 0}},
        {"gravity on by the table", [&] { set("useGravity", FieldValue(true)); }, {5, -2 * dv, 0}},
        {"gravity off by the table", [&] { set("useGravity", FieldValue(false)); }, {5, -2 * dv, 0}},
        {"drag", [&] { body->drag = 10.0f; }, {5 / 1.2f, -2 * dv / 1.2f, 0}},
        {"drag back to none", [&] { body->drag = 0.0f; }, {5 / 1.2f, -2 * dv / 1.2f, 0}},
        {"drag by the table", [&] { set("drag", FieldValue(10.0f)); }, {5 / 1.44f, -2 * dv / 1.44f, 0}},
    };
    for (const Case& c : cases) {
        c.write();
        runFrames(1);
        EXPECT_NEAR(body->velocity().x, c.velocityAfterAStep.x, 0.02f) << c.what;
        EXPECT_NEAR(body->velocity().y, c.velocityAfterAStep.y, 0.02f) << c.what;
    }
    // Kinematic: it stays where it is put.
    body->isKinematic = true;
    // The body is still moving when it becomes kinematic, so a leftover velocity that was still
    // applied would show as a change from this place.
    const Vector3 at = body->transform().position();
    runFrames(3);
    EXPECT_NEAR(glm::length(body->transform().position() - at), 0.0f, 1e-5f);
    set("isKinematic", FieldValue(false));
    set("useGravity", FieldValue(true));
    // Both writes before this are needed for a fall, because the last row left gravity off and the
    // body was kinematic.
    runFrames(3);
    EXPECT_LT(body->transform().position().y, at.y - 1e-3f) << "dynamic again, it falls";
}

TEST_F(PhysicsTest, AnItemComesToRestOnTheFloor) {
    RigidBody* body = nullptr;
    loadScene([&](Scene& s) {
        AddBox(s, "Floor", {0, -0.5f, 0}, {10, 1, 10});
        GameObject& go = AddBox(s, "Crate", {0, 2, 0}, {0.4f, 0.4f, 0.4f});
        body = &go.addComponent<RigidBody>();
    });
    runSeconds(3.0);
    // At rest the centre is half the crate's size above the floor: 0.4 / 2 = 0.2.
    EXPECT_NEAR(body->transform().position().y, 0.2f, 0.03f);
    EXPECT_LT(glm::length(body->velocity()), 0.05f);
}

TEST_F(PhysicsTest, AHeldItemFollowsTheHandAndFallsWhenThrown) {
    GameObject* hand = nullptr;
    RigidBody* item = nullptr;
    loadScene([&](Scene& s) {
        hand = &s.createObject("Hand");
        hand->transform().setPosition({0, 1.5f, 0});
        item = &AddSphereBody(s, "Item", {0, 0.2f, 3}, 0.1f);
    });
    // Picked up: no gravity, no mass, under the hand.
    item->useGravity = false;
    // Bullet does not move a body of no mass by forces, so the item can follow its parent.
    item->mass = 0.0f;
    item->transform().setParent(&hand->transform(), false);
    // The parent was set without keeping the world place, so this offset puts the item half a
    // metre in front of the hand.
    item->transform().setLocalPosition({0, 0, -0.5f});
    for (int i = 0; i < 30; ++i) {
        // Only the hand is moved: 30 times 0.05 m brings the item to x 1.5 with it.
        hand->transform().translate({0.05f, 0, 0});
        runFrames(1);
    }
    const Vector3 held = item->transform().position();
    EXPECT_NEAR(held.x, 1.5f, 1e-3f);
    EXPECT_NEAR(held.y, 1.5f, 1e-3f);
    // A ray reads the physics world, so this shows that the collider followed the hand and not
    // just the transform.
    auto seen = world().raycast({held.x, 3, held.z}, {0, -1, 0}, 5);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->gameObject, &item->gameObject());
    // Thrown.
    item->useGravity = true;
    // The mass must be back before the impulse, since the speed gained is impulse over mass: 3 / 1
    // = 3.
    item->mass = 1.0f;
    item->transform().setParent(nullptr);
    item->addImpulse({0, 0, -3});
    EXPECT_NEAR(item->velocity().z, -3.0f, 1e-3f);
    runSeconds(0.5);
    // Half a second of falling is about 1.23 m, which clears the 0.9 m asked for here.
    EXPECT_LT(item->transform().position().y, 1.5f - 0.9f);
    // It leaves the hand at z -0.5 and flies 3 * 0.5 = 1.5 m further.
    EXPECT_NEAR(item->transform().position().z, -0.5f - 1.5f, 0.1f);
}

TEST_F(PhysicsTest, ADynamicBodyUnderAParentWritesItsWorldPose) {
    RigidBody* body = nullptr;
    loadScene([&](Scene& s) {
        GameObject& room = s.createObject("Room");
        room.transform().setPosition({10, 0, 0});
        room.transform().setRotation(YawRotation(90));
        body = &AddSphereBody(s, "Ball", {10, 5, 0}, 0.2f);
        body->transform().setParent(&room.transform());
    });
    // The ball falls about 1.23 m in this time, from y 5 to about 3.77. The physics pose is in
    // world space, so the room's offset and turn must not be added to it again.
    runSeconds(0.5);
    EXPECT_NEAR(body->transform().position().x, 10.0f, 1e-3f);
    EXPECT_LT(body->transform().position().y, 4.0f);
}

}  // namespace hh::test

namespace hh::test {

TEST_F(PhysicsTest, AColliderResizedAfterJoiningTheWorldTakesItsNewShape) {
    // The scene starts empty and the objects are added afterwards, so their colliders join a world
    // that is already there.
    Scene& s = loadScene([](Scene&) {});
    GameObject& box = s.createObject("Crate");
    auto& collider = box.addComponent<BoxCollider>();  // joins the world at its default 1 m size
    auto& body = s.createObject("Plank");
    auto& bodyCollider = body.addComponent<BoxCollider>();
    // This box is a part of a kinematic body while the crate has no body, so the resize is tried
    // on both kinds of collider.
    body.addComponent<RigidBody>().isKinematic = true;
    body.transform().setPosition({0, 0, 10});
    runFrames(2);
    const auto down = [&](Vector3 from) { return Raycast(s, from, {0, -1, 0}, 20.0f); };
    // At x 1.8 the ray is outside the 1 m box, which ends at 0.5, but inside the 4 m one, which
    // ends at 2, so this one ray tells the sizes apart.
    ASSERT_FALSE(down({1.8f, 5, 0})) << "beyond the 1 m box";
    collider.setSize({4, 1, 1});
    bodyCollider.setSize({4, 1, 1});
    runFrames(2);
    auto hit = down({1.8f, 5, 0});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 0.5f, 1e-3f);
    auto bodyHit = down({1.8f, 5, 10});
    ASSERT_TRUE(bodyHit) << "a body's part is rebuilt too";
    EXPECT_NEAR(bodyHit->point.y, 0.5f, 1e-3f);
    // Through the component's field table, as a scene file or a script writes it.
    ASSERT_TRUE(collider.type().field("size")->set(collider, FieldValue(Vector3(1, 3, 1))));
    // The write through the table also takes effect at a step: the box is now 3 m high, with its
    // top at 1.5.
    runFrames(2);
    ASSERT_TRUE((hit = down({0, 5, 0})));
    EXPECT_NEAR(hit->point.y, 1.5f, 1e-3f);
    EXPECT_FALSE(down({1.8f, 5, 0})) << "narrow again";
}

}  // namespace hh::test

namespace hh::test {

// ---- sleep ------------------------------------------------------------------------------------

class SleepTest : public PhysicsTest {
protected:
    RigidBody* crate = nullptr;
    RigidBody* door = nullptr;
    // A crate on a floor beside a still door leaf (kinematic, as a level's doors are).
    void buildRoom(float crateHeight, bool askToSleep) {
        // The leaf's near face is at x 1.45 and the crate's at 0.2, so the two begin 1.25 m apart
        // and touch only once a test moves the door.
        loadScene([&](Scene& s) {
            AddBox(s, "Floor", {0, -0.5f, 0}, {10, 1, 10});
            GameObject& c = AddBox(s, "Crate", {0, crateHeight, 0}, {0.4f, 0.4f, 0.4f});
            crate = &c.addComponent<RigidBody>();
            // Asked while the scene is still loading, before any step has run.
            if (askToSleep) crate->sleep();
            GameObject& d = AddBox(s, "Door", {1.5f, 1.0f, 0}, {0.1f, 2.0f, 1.0f});
            door = &d.addComponent<RigidBody>();
            door->isKinematic = true;
        });
    }
};

TEST_F(SleepTest, AnItemAtRestAndAStillDoorFallAsleepAndTheDoorWakesTheItemWhenItSwings) {
    buildRoom(1.0f, false);
    runSeconds(4.0);
    ASSERT_TRUE(crate->isSleeping()) << "came to rest on the floor";
    ASSERT_TRUE(door->isSleeping()) << "kept still for seconds";
    // The leaf swings through where the crate stands: asleep or not, it must push it.
    for (int i = 0; i < 20; ++i) {
        // The leaf's face needs 1.25 / 0.1 = 12.5 moves to reach the crate, so the rest of the 20
        // push against it. The body is moved through its transform, as a kinematic body is not
        // driven by forces.
        door->transform().translate({-0.1f, 0, 0});
        runFrames(1);
    }
    // A sleeping body that was not woken by the leaf would stay where it is and let the door pass
    // through.
    EXPECT_FALSE(crate->isSleeping());
    EXPECT_LT(crate->transform().position().x, -0.05f) << "pushed ahead of the leaf";
}

TEST_F(SleepTest, AnItemAskedToSleepIsSetDownOnItsSupportAndStaysThere) {
    struct Case {
        float height;  // crate centre; its bottom is 0.2 below
        bool sleeps;
        float expectedY;  // after a second
    } cases[] = {
        {0.2f, true, 0.2f},   // standing on the floor
        {0.23f, true, 0.2f},  // 3 cm above it: set down
        {1.0f, false, 0.2f},  // in the air: falls and lands
    };
    for (const Case& c : cases) {
        buildRoom(c.height, true);
        // One step is enough to decide: a crate near its support is set down and asleep, while the
        // one at 1 m is still falling.
        runFrames(2);
        EXPECT_EQ(crate->isSleeping(), c.sleeps) << c.height;
        // The close check of 2 mm holds only for the crates that were set down; the falling one
        // has not arrived yet.
        if (c.sleeps) {
            EXPECT_NEAR(crate->transform().position().y, c.expectedY, 2e-3f) << c.height;
        }
        // The fall of 0.8 m takes about 0.4 s, so a second is enough for the dropped crate to land
        // too.
        runSeconds(1.0);
        EXPECT_NEAR(crate->transform().position().y, c.expectedY, 0.03f) << c.height;
    }
}

// Asked after it joined the world and has run awake: set down at the next step, as one asked
// before it joined.
TEST_F(SleepTest, AnItemAskedToSleepWhileAwakeIsSetDownAtTheNextStep) {
    buildRoom(0.23f, false);
    // Keeps the crate hanging at 0.23, so its later move down to 0.2 comes from the request to
    // sleep and not from falling.
    crate->useGravity = false;
    runFrames(3);
    // The crate has to be awake here, otherwise the request below would change nothing and the
    // test would prove nothing.
    ASSERT_FALSE(crate->isSleeping());
    ASSERT_NEAR(crate->transform().position().y, 0.23f, 1e-4f);
    crate->sleep();
    runFrames(1);
    EXPECT_TRUE(crate->isSleeping());
    EXPECT_NEAR(crate->transform().position().y, 0.2f, 5e-3f) << "set down on the floor";
}

TEST_F(SleepTest, ASleepingItemWakesWhenPushedOrThrown) {
    buildRoom(0.2f, true);
    runFrames(2);
    ASSERT_TRUE(crate->isSleeping());
    crate->addImpulse({0, 3, 0});
    // The impulse wakes the body at once, before another step runs.
    EXPECT_FALSE(crate->isSleeping());
    runSeconds(0.2);
    EXPECT_GT(crate->transform().position().y, 0.4f);
}

}  // namespace hh::test

namespace hh::test {

TEST_F(SleepTest, ADoorSleepsOnceStillAndStillPushesWhenItSwingsAgain) {
    buildRoom(0.2f, true);
    // A positive step moves the leaf towards the crate, along -x, with one frame after each move,
    // so the leaf advances gradually and does not jump.
    auto swing = [&](int frames, float step) {
        for (int i = 0; i < frames; ++i) {
            door->transform().translate({-step, 0, 0});
            runFrames(1);
        }
    };
    swing(15, 0.05f);  // its face from x 1.45 to 0.70, short of the crate's at 0.2
    EXPECT_FALSE(door->isSleeping()) << "awake while it swings";
    runFrames(2);
    EXPECT_TRUE(door->isSleeping()) << "asleep after a still step";
    // The leaf stopped 0.5 m short, so its swing must not have woken a crate it never touched.
    EXPECT_TRUE(crate->isSleeping());
    EXPECT_EQ(world().islandBodiesVisited(), 0) << "nothing awake: the step looks at no body";
    // Asleep, it still pushes the sleeping crate ahead of it as it swings on (to x 0.1).
    swing(120, 0.005f);
    // The leaf went on 120 * 0.005 = 0.6 m, taking its face from 0.70 to 0.10. The crate's face
    // was at 0.2, so its centre has to give way to about -0.1.
    EXPECT_FALSE(crate->isSleeping());
    EXPECT_LT(crate->transform().position().x, -0.05f) << "pushed ahead of the leaf";
    // Left against the still leaf, the crate settles and sleeps with it.
    runSeconds(4.0);
    EXPECT_TRUE(door->isSleeping());
    EXPECT_TRUE(crate->isSleeping()) << "a still door does not keep what touches it awake";
    // Taken after both have settled, because the push made the crate's resting place differ from
    // where it was built.
    const Vector3 rest = crate->transform().position();
    swing(6, 0.005f);
    EXPECT_FALSE(crate->isSleeping()) << "woken by the leaf it rests against";
    // The leaf moves 6 * 0.005 = 0.03 m against the crate, and a third of that is enough to show
    // it was pushed.
    EXPECT_LT(crate->transform().position().x, rest.x - 0.01f);
}

}  // namespace hh::test
