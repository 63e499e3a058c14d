#include <gtest/gtest.h>

#include "platform/nav/Navigation.h"
#include "platform/physics/RigidBody.h"
#include "support/EngineFixture.h"
#include "support/HouseScene.h"

namespace hh::test {

class NavigationTest : public EngineFixture {
protected:
    NavAgent* agent = nullptr;

    void build(Vector3 start, std::function<void(Scene&)> extra = nullptr) {
        loadScene([&](Scene& s) {
            BuildTwoFloorHouse(s);
            if (extra) extra(s);
            GameObject& enemy = s.createObject("Enemy");
            enemy.transform().setPosition(start);
            agent = &enemy.addComponent<NavAgent>();
        });
    }
    NavMesh& mesh() { return scene().system<NavMesh>(); }
    Vector3 at() const { return agent->transform().position(); }
};

TEST_F(NavigationTest, AnAgentWalksRoundAWallToItsDestination) {
    build({-8, 0, 0});
    ASSERT_TRUE(mesh().built());
    const Vector3 goal{-1, 0, 0};
    auto corners = mesh().findPath(at(), goal);
    ASSERT_GE(corners.size(), 3u);
    bool roundTheEnd = false;
    for (Vector3 c : corners) roundTheEnd |= c.z > 6.0f;
    EXPECT_TRUE(roundTheEnd) << "the straight way is walled";
    ASSERT_TRUE(agent->setDestination(goal));
    agent->speed = 3.5f;
    float closest = 1e9f;
    for (int i = 0; i < 60 * 12; ++i) {
        runFrames(1);
        EXPECT_GT(std::abs(at().x + 4.0f) + (at().z > 5.5f ? 1.0f : 0.0f), 0.35f) << "walked through the wall";
        closest = std::min(closest, glm::length(at() - goal));
        ASSERT_LE(glm::length(agent->velocity()), 3.5f + 1e-3f);
    }
    EXPECT_LT(glm::length(at() - goal), 0.3f);
    EXPECT_LT(agent->remainingDistance(), 0.3f);
    // It faces the way it last walked (towards -z on the final stretch).
    EXPECT_LT(agent->transform().forward().z, 0.0f);
}

TEST_F(NavigationTest, StairsJoinTheTwoFloors) {
    build({-1, 0, 0});
    const Vector3 upstairs{6, 3, 0};
    EXPECT_TRUE(mesh().isReachable(at(), upstairs));
    ASSERT_TRUE(agent->setDestination(upstairs));
    runSeconds(15.0);
    EXPECT_LT(glm::length(at() - upstairs), 0.3f);
    EXPECT_NEAR(at().y, 3.0f, 0.15f);
}

TEST_F(NavigationTest, AnAgentStopsAtItsStoppingDistance) {
    build({-1, 0, 0});
    agent->stoppingDistance = 3.2f;
    agent->speed = 5.0f;
    const Vector3 goal{8, 0, 0};
    agent->setDestination(goal);
    runSeconds(6.0);
    EXPECT_NEAR(glm::length(at() - goal), 3.2f, 0.3f);
    EXPECT_LT(glm::length(agent->velocity()), 0.05f);
}

TEST_F(NavigationTest, SpeedZeroStandsAndTimeScaleZeroFreezes) {
    build({-1, 0, 0});
    agent->speed = 0.0f;
    agent->setDestination({8, 0, 0});
    runSeconds(2.0);
    EXPECT_NEAR(at().x, -1.0f, 0.01f);
    agent->speed = 3.5f;
    runSeconds(1.0);
    const Vector3 moving = at();
    EXPECT_GT(moving.x, 0.0f);
    engine->time().setTimeScale(0.0f);
    runSeconds(2.0);
    EXPECT_EQ(at(), moving);
    engine->time().setTimeScale(1.0f);
    agent->speed = 0.0f;  // a stun: stands at once
    runFrames(1);
    const Vector3 stunned = at();
    runSeconds(1.0);
    EXPECT_EQ(at(), stunned);
    EXPECT_EQ(agent->velocity(), Vector3(0.0f));
}

TEST_F(NavigationTest, ADestinationOffTheMeshGoesToTheNearestPointOnIt) {
    build({-1, 0, 0});
    ASSERT_TRUE(agent->setDestination({1, 0, 12}));  // 2 m beyond the edge of the ground floor
    EXPECT_NEAR(agent->destination().z, 10.0f - NavMesh::kAgentRadius, 0.2f);
    runSeconds(8.0);
    EXPECT_NEAR(at().z, agent->destination().z, 0.3f);
}

TEST_F(NavigationTest, EachSearchForTheNearestPointIsAnsweredForItsOwnReachAndMesh) {
    build({-1, 0, 0});
    const Vector3 beyond{1, 0, 12};  // 2 m beyond the edge of the ground floor
    struct Case {
        float reach;
        bool found;
    };
    // The same point asked again and again, the reach changing back and forth.
    for (const Case c : {Case{1.0f, false}, Case{3.0f, true}, Case{1.0f, false}, Case{3.0f, true}})
        EXPECT_EQ(mesh().nearestPoint(beyond, c.reach).has_value(), c.found) << "reach " << c.reach;

    // An agent sent there before the ground is laid walks to the old floor's edge; it is
    // stopped, so the new build does not send it anywhere itself.
    ASSERT_TRUE(agent->setDestination(beyond));
    EXPECT_NEAR(agent->destination().z, 10.0f - NavMesh::kAgentRadius, 0.2f);
    agent->resetPath();

    // Ground laid under the point: the mesh built again answers from the new floor.
    AddBox(scene(), "More ground", {0, -0.5f, 13}, {20, 1, 6});
    ASSERT_TRUE(mesh().rebuild());
    const auto near = mesh().nearestPoint(beyond, 1.0f);
    ASSERT_TRUE(near.has_value());
    EXPECT_NEAR(near->z, 12.0f, 0.05f);
    ASSERT_TRUE(agent->setDestination(beyond));
    EXPECT_NEAR(agent->destination().z, 12.0f, 0.05f);
}

// An agent alone looks for no one to keep apart from; a second one in the crowd must still be
// kept apart from, whichever of the two came first and however many come and go.
TEST_F(NavigationTest, TwoAgentsSentToOnePointStandApart) {
    build({-1, 0, 0});
    const Vector3 goal{8, 0, 0};
    agent->setDestination(goal);
    runSeconds(1.0);  // the first walks alone a while
    GameObject& other = scene().createObject("Other");
    other.transform().setPosition({-1, 0, 3});
    auto& second = other.addComponent<NavAgent>();
    second.setDestination(goal);
    runSeconds(8.0);
    const Vector3 a = at(), b = other.transform().position();
    EXPECT_GT(glm::length(Vector3(a.x - b.x, 0.0f, a.z - b.z)), NavMesh::kAgentRadius) << "they stand in one place";

    // The second goes: the first walks on alone to where it is sent.
    other.setActive(false);
    agent->setDestination({8, 0, 5});
    runSeconds(4.0);
    EXPECT_LT(glm::length(at() - Vector3(8, 0, 5)), 0.3f);
}

// A crowd holds a few agents; one more stands where it is put, and the others walk on.
TEST_F(NavigationTest, AnAgentPastTheCrowdsRoomStandsAndTheOthersWalk) {
    build({-1, 0, 0});
    std::vector<NavAgent*> more;
    for (int i = 0; i < 16; ++i) {
        GameObject& o = scene().createObject("More");
        o.transform().setPosition({-2.0f + 0.3f * static_cast<float>(i % 4), 0, 2.0f + static_cast<float>(i / 4)});
        more.push_back(&o.addComponent<NavAgent>());
    }
    const Vector3 lastStart = more.back()->transform().position();
    for (NavAgent* a : more) a->setDestination({8, 0, 5});
    agent->setDestination({8, 0, 0});
    runSeconds(2.0);
    EXPECT_GT(at().x, 2.0f) << "the first agent walks";
    EXPECT_EQ(more.back()->transform().position(), lastStart) << "the agent past the room stands";
    EXPECT_EQ(more.back()->velocity(), Vector3(0.0f));
}

TEST_F(NavigationTest, AClosedKinematicDoorDoesNotCutTheMeshButAWallDoes) {
    struct Case {
        const char* what;
        bool kinematicBody;
        bool reachable;
    } cases[] = {{"closed door", true, true}, {"solid wall", false, false}};
    for (const Case& c : cases) {
        build({-8, 0, 0}, [&](Scene& s) {
            // Closes the way round the wall but for a 1.4 m doorway at z 8.3 to 9.7, shut by the door.
            AddBox(s, "Close", {-4, 1.5f, 7.15f}, {0.2f, 3, 2.3f});
            AddBox(s, "Close", {-4, 1.5f, 9.85f}, {0.2f, 3, 0.3f});
            GameObject& door = AddBox(s, "Door", {-4, 1.5f, 9.0f}, {0.1f, 3, 1.4f});
            if (c.kinematicBody) door.addComponent<RigidBody>().isKinematic = true;
        });
        EXPECT_EQ(mesh().isReachable(at(), {-1, 0, 0}), c.reachable) << c.what;
    }
}

TEST_F(NavigationTest, AnAgentPlacedFromOutsideContinuesFromThere) {
    build({-1, 0, 0});
    agent->setDestination({8, 0, 5});
    runSeconds(0.5);
    agent->transform().setPosition({5, 0, 5});
    runSeconds(3.0);
    EXPECT_LT(glm::length(at() - Vector3(8, 0, 5)), 0.3f);
}

}  // namespace hh::test

namespace hh::test {

TEST_F(NavigationTest, AWorldPastTheVoxelBudgetIsRefusedWithAClearError) {
    struct Case {
        const char* name;
        Vector3 size;  // of one floor box, metres
        bool builds;
    };
    const Case cases[] = {
        {"a house", {40, 1, 40}, true},
        {"just inside", {190, 1, 190}, true},
        {"a plan of 100 m cells", {2000, 1, 2000}, false},
        {"a tower", {20, 150, 20}, false},
    };
    for (const Case& c : cases) {
        loadScene([&](Scene& s) { AddBox(s, "Floor", {0, -c.size.y / 2, 0}, c.size); });
        EXPECT_EQ(mesh().rebuild(), c.builds) << c.name;
        if (c.builds) continue;
        EXPECT_NE(mesh().buildError().find("voxel columns"), std::string::npos)
            << c.name << ": " << mesh().buildError();
        EXPECT_FALSE(mesh().nearestPoint({0, 0, 0}));
    }
}

}  // namespace hh::test
