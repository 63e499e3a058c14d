/*
 * Builds a walled test house in code and steps the engine until a condition holds. buildHouse
 * fills the fixture's pointers to the player, the enemy and the door parts while the scene is
 * being built, and the other helpers and the tests work through them. It must therefore run before
 * placePlayer or any read of those pointers.
 */
#include "support/HouseFixture.h"

#include <cmath>

#include "house/DoorSwing.h"
#include "house/EnemyOpenDoor.h"
#include "house/EnemyPose.h"
#include "house/MinimapCameraScript.h"
#include "platform/core/Layers.h"
#include "platform/physics/CharacterCapsule.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "support/PhysicsScene.h"

namespace hh::test {

AudioClipPtr SilentClip(const std::string& name, float seconds) {
    // The rate only sets how many zeros are stored: 0.4 s gives 3200 samples. lround keeps a float
    // product just under a whole number from losing a sample.
    const int rate = 8000;
    std::vector<float> samples(static_cast<size_t>(std::lround(seconds * rate)), 0.0f);
    return AudioClip::fromFloat(name, 1, rate, samples);
}

// The base class has the engine up by now, but no house is built yet. The call is static, so what
// it resets belongs to no one scene.
HouseFixture::HouseFixture() { MinimapCameraScript::ResetFloors(); }

void HouseFixture::buildHouse(const HouseOptions& o, std::function<void(Scene&)> extra, const std::string& sceneName) {
    // The builder appends to this list, so without the clear a second house would keep pointers to
    // the first one's objects.
    patrolPoints.clear();
    loadScene(
        [&](Scene& s) {
            // Boxes are given by centre and full size: a 1 m thick slab centred at y -0.5 has its
            // top at y 0.
            AddBox(s, "Ground", {0, -0.5f, 0}, {40, 1, 40});
            AddBox(s, "WallNorth", {0, 1.5f, -20}, {40, 3, 0.2f});
            AddBox(s, "WallSouth", {0, 1.5f, 20}, {40, 3, 0.2f});
            AddBox(s, "WallWest", {-20, 1.5f, 0}, {0.2f, 3, 40});
            AddBox(s, "WallEast", {20, 1.5f, 0}, {0.2f, 3, 40});

            if (o.doorWall) {
                // Each piece is 19.25 long and centred 10.375 from the middle, so they span z -20
                // to -0.75 and 0.75 to 20 and leave the 1.5 m gap between them.
                AddBox(s, "DoorWall", {10, 1.5f, -10.375f}, {0.2f, 3, 19.25f});
                AddBox(s, "DoorWall", {10, 1.5f, 10.375f}, {0.2f, 3, 19.25f});
                GameObject& doorway = AddBox(s, "Doorway", {10, 1.25f, 0}, {2.4f, 2.5f, 1.5f}, true);
                doorway.addComponent<EnemyOpenDoor>();
                doorwayObject = &doorway;
                GameObject& d = s.createObject("Door", &doorway);
                // A world position, although the door is a child of the doorway; the padlock below
                // is placed in the door's local space instead.
                d.transform().setPosition({10, 0, -0.75f});
                d.setTag("Door");
                d.setLayer(Layers::nameToLayer("DoorMainLayer"));
                d.addComponent<Animator>();
                d.addComponent<DoorSwing>();
                d.addComponent<RigidBody>().isKinematic = true;
                auto& leaf = d.addComponent<BoxCollider>();
                leaf.setSize({0.1f, 2.2f, 1.5f});
                // The pivot is the hinge, so the box is shifted by half its height and half its
                // width: it covers y 0 to 2.2 and local z 0 to 1.5.
                leaf.setCenter({0, 1.1f, 0.75f});
                door = &d.addComponent<DoorContrScript>();
                door->isUnlocked = o.doorUnlocked;
                doorObject = &d;
                // Looked at only inside the door wall branch: `padlock` without `doorWall` builds
                // nothing.
                if (o.padlock) {
                    GameObject& lock = s.createObject("Padlock", &d);
                    // With the door shut this is world (10.2, 1.0, 0.45). The lock's box begins
                    // 0.125 from the door's plane and the leaf ends at 0.05, so the two do not
                    // overlap.
                    lock.transform().setLocalPosition({0.2f, 1.0f, 1.2f});
                    lock.setTag("Lock");
                    lock.setLayer(Layers::nameToLayer("LockLayer"));
                    lock.addComponent<BoxCollider>().setSize({0.15f, 0.15f, 0.15f});
                    lock.addComponent<RigidBody>().isKinematic = true;
                    padlock = &lock.addComponent<LockControl>();
                    padlockObject = &lock;
                }
            }

            for (size_t i = 0; i < o.patrolPoints.size(); ++i) {
                GameObject& p = s.createObject("PatrolPoint" + std::to_string(i));
                p.transform().setPosition(o.patrolPoints[i]);
                patrolPoints.push_back(&p);
            }

            // The player: pivot at the feet.
            GameObject& pl = s.createObject("Player");
            pl.setTag("Player");
            pl.setLayer(Layers::nameToLayer("Player"));
            pl.transform().setPosition(o.playerAt);
            auto& capsule = pl.addComponent<CharacterCapsule>();
            capsule.setRadius(0.4f);
            capsule.setHeight(1.8f);
            capsule.setCenter({0, 0.92f, 0});
            playerAudio = &pl.addComponent<AudioSource>();
            player = &pl.addComponent<FirstPersonController>();
            player->m_CaughtSound = caughtClip;
            player->m_IsHidden = o.playerHidden;
            playerObject = &pl;
            GameObject& music = s.createObject("Music", &pl);
            musicSource = &music.addComponent<AudioSource>();
            auto& sound = music.addComponent<SoundContr>();
            sound.musicClip = musicClip;
            sound.catchClip = catchClip;

            // The enemy: pivot at the feet, a solid body in front of its eyes (which its own
            // sight must look past) and a trigger volume round it.
            GameObject& e = s.createObject("Enemy");
            e.setTag("Enemy");
            e.setLayer(Layers::nameToLayer("Enemy"));
            e.transform().setPositionAndRotation(o.enemyAt, YawRotation(o.enemyYaw));
            agent = &e.addComponent<NavAgent>();
            enemyAnimator = &e.addComponent<Animator>();
            stepSource = &e.addComponent<AudioSource>();
            auto& volume = e.addComponent<CapsuleCollider>();
            volume.isTrigger = true;
            volume.setRadius(0.7f);
            volume.setHeight(2.0f);
            volume.setCenter({0, 1, 0});
            GameObject& model = s.createObject("model", &e);
            model.setLayer(e.layer());
            model.transform().setLocalPosition({0, 0, 0});
            auto& body = model.addComponent<BoxCollider>();
            body.setSize({0.6f, 1.8f, 0.3f});
            // Yaw 0 faces -z, so the body fills local z -0.65 to -0.35, ahead of the pivot, and y
            // 0 to 1.8, which includes the 1 m height of the sight rays.
            body.setCenter({0, 0.9f, -0.5f});
            model.addComponent<RigidBody>().isKinematic = true;
            e.addComponent<EnemyPose>();
            GameObject& caught = s.createObject("CatchObject", &e);
            catchObject = &caught;
            enemy = &e.addComponent<EnemyControl>();
            // The enemy gets the points in the order of the options, since they were appended in
            // that order above.
            for (GameObject* p : patrolPoints) enemy->patrolPoints.emplace_back(p);
            enemy->catchObject = &caught;
            enemy->stepClip = stepClip;
            enemy->sightIgnoreMaskA = Layers::mask({"Item"});
            enemy->sightIgnoreMaskB = Layers::mask({"Item"});
            enemyObject = &e;

            // Runs last, so `extra` can already use the fixture's pointers, such as `enemy` or
            // `door`, and change what was set.
            if (extra) extra(s);
        },
        sceneName);
}

GameObject& HouseFixture::addItem(Vector3 from, Vector3 velocity, bool gravity, bool withBody) {
    GameObject& item = scene().createObject("Item");
    item.setTag("Pick");
    item.setLayer(Layers::nameToLayer("Item"));
    item.transform().setPosition(from);
    item.addComponent<SphereCollider>().setRadius(0.1f);
    // Without a body the item is a bare collider, and `velocity` and `gravity` go unused.
    if (withBody) {
        auto& body = item.addComponent<RigidBody>();
        body.mass = 0.5f;
        body.useGravity = gravity;
        body.isKinematic = !gravity;
        body.setVelocity(velocity);
    }
    return item;
}

void HouseFixture::placePlayer(Vector3 at) {
    playerObject->transform().setPosition(at);
    // Hands the move to the physics world now, not at some later step.
    scene().system<PhysicsWorld>().syncTransforms();
}

bool HouseFixture::runUntil(const std::function<bool()>& done, double seconds) {
    // Counts engine time, not real time. `done` is first asked after one frame, so a condition
    // that already holds still costs a frame, and with `seconds` at 0 the result is false without
    // asking.
    const double end = now() + seconds;
    while (now() < end) {
        runFrames(1);
        if (done()) return true;
    }
    return false;
}

}  // namespace hh::test
