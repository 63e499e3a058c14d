#include <gtest/gtest.h>

#include <vector>

#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "support/EngineFixture.h"
#include "support/PhysicsScene.h"

namespace hh::test {

// Stacks of crates that settle and fall asleep, a row of crates put to sleep on a shelf, a ball
// thrown into one stack and a door leaf that later swings through another.
class IslandsTest : public EngineFixture {
protected:
    std::vector<RigidBody*> bodies;
    RigidBody* ball = nullptr;
    RigidBody* door = nullptr;
    Vector3 middleStackBefore{0.0f};  // the middle stack's top crate before the leaf swings
    float middleStackMoved = 0.0f;    // and how far the swing moved it

    PhysicsWorld& world() { return scene().system<PhysicsWorld>(); }

    RigidBody& addCrate(Scene& s, Vector3 at, float yaw) {
        GameObject& c = AddBox(s, "Crate" + std::to_string(bodies.size()), at, {0.4f, 0.4f, 0.4f});
        c.transform().setRotation(YawRotation(yaw));
        auto& body = c.addComponent<RigidBody>();
        bodies.push_back(&body);
        return body;
    }

    void build(bool bulletIslands) {
        bodies.clear();
        loadScene([&](Scene& s) {
            AddBox(s, "Floor", {0, -0.5f, 0}, {20, 1, 20});
            AddBox(s, "Shelf", {0, 0.9f, 4}, {6, 0.2f, 1});
            for (int stack = 0; stack < 3; ++stack)
                for (int level = 0; level < 4; ++level)
                    addCrate(s, {-3.0f + 3.0f * stack + 0.03f * level, 0.21f + 0.41f * level, 0.02f * level},
                             7.0f * level);
            for (int i = 0; i < 6; ++i) addCrate(s, {-2.5f + i, 1.21f, 4}, 0).sleep();
            ball = &AddSphereBody(s, "Ball", {-6, 0.6f, 0}, 0.15f, 2.0f);
            bodies.push_back(ball);
            GameObject& d = AddBox(s, "Door", {1.5f, 1.0f, 0}, {0.1f, 2.0f, 1.2f});
            door = &d.addComponent<RigidBody>();
            door->isKinematic = true;
        });
        world().useBulletIslands(bulletIslands);
    }

    // Every body's pose, every few frames, over the whole story.
    std::vector<float> run(bool bulletIslands, int* visitedWhileStill = nullptr) {
        build(bulletIslands);
        std::vector<float> poses;
        auto snapshot = [&] {
            for (RigidBody* b : bodies) {
                const Vector3 p = b->transform().position();
                const Quaternion q = b->transform().rotation();
                poses.insert(poses.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
            }
        };
        for (int frame = 0; frame < 600; ++frame) {
            if (frame == 30) ball->addImpulse({3.0f, 1.0f, 0});
            if (frame >= 400 && frame < 440) door->transform().translate({-0.05f, 0, 0});
            runFrames(1);
            if (frame % 10 == 0) snapshot();
            if (frame == 399) {
                for (RigidBody* b : bodies) EXPECT_TRUE(b->isSleeping()) << b->gameObject().name();
                if (visitedWhileStill) *visitedWhileStill = world().islandBodiesVisited();
                middleStackBefore = bodies[7]->transform().position();
            }
        }
        middleStackMoved = glm::distance(bodies[7]->transform().position(), middleStackBefore);
        return poses;
    }
};

TEST_F(IslandsTest, TheStepSolvesTheSameContactsInTheSameOrderAsBulletsOwnIslands) {
    const std::vector<float> bullets = run(true);
    int visited = -1;
    const std::vector<float> ours = run(false, &visited);
    ASSERT_EQ(ours.size(), bullets.size());
    std::size_t firstDifference = ours.size();
    for (std::size_t i = 0; i < ours.size() && firstDifference == ours.size(); ++i)
        if (ours[i] != bullets[i]) firstDifference = i;
    EXPECT_EQ(firstDifference, ours.size()) << "poses differ from snapshot value " << firstDifference;
    EXPECT_EQ(visited, 0) << "a still, sleeping world's step looks at no body";
    // The leaf swept through the sleeping middle stack and knocked its top crate away.
    EXPECT_GT(middleStackMoved, 0.2f);
}

}  // namespace hh::test
