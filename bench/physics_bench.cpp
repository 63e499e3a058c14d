// Physics, capsule and navigation costs on house-sized scenes.
#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"
#include "platform/nav/Navigation.h"
#include "platform/physics/CharacterCapsule.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"

namespace hh {
namespace {

// Builds a two-floor house out of box colliders and times physics steps, ray casts, capsule moves,
// navigation mesh rebuilds and agent updates in it. Each benchmark constructs a House, which
// registers a scene builder and loads the scene at once, so the boxes and whatever the extra
// callback adds exist before the timed loop. Only the loose items get a rigid body, and the
// capsule and navigation benchmarks leave them out.
GameObject& Box(Scene& s, Vector3 p, Vector3 size, bool trigger = false) {
    GameObject& go = s.createObject("Box");
    go.transform().setPosition(p);
    auto& b = go.addComponent<BoxCollider>();
    b.setSize(size);
    b.isTrigger = trigger;
    return go;
}

// Two floors of 20 x 20 m in a grid of rooms: about 300 static boxes (floors, walls, furniture,
// stairs), 60 items resting on the floors and 20 trigger volumes.
void BuildHouse(Scene& s, bool withItems) {
    for (int floor = 0; floor < 2; ++floor) {
        const float y = 3.0f * static_cast<float>(floor);
        // The slab is 0.2 thick and centred 0.1 below y, so its top lies exactly at y: 0 and 3.
        Box(s, {0, y - 0.1f, 0}, {20, 0.2f, 20});
        for (int i = 0; i < 5; ++i)
            for (int k = 0; k < 5; ++k) {
                const float x = -8.0f + 4.0f * static_cast<float>(i), z = -8.0f + 4.0f * static_cast<float>(k);
                // Rooms repeat every 4 m and this wall is 2.6 m long, which leaves a 1.4 m gap.
                Box(s, {x + 2.0f, y + 1.4f, z}, {0.2f, 2.8f, 2.6f});  // wall with a doorway beside it
                Box(s, {x, y + 1.4f, z + 2.0f}, {2.6f, 2.8f, 0.2f});
                Box(s, {x - 0.8f, y + 0.4f, z - 0.8f}, {1.0f, 0.8f, 0.6f});  // furniture
                Box(s, {x + 0.9f, y + 0.25f, z + 0.9f}, {0.5f, 0.5f, 0.5f});
                Box(s, {x + 0.9f, y + 1.2f, z + 1.5f}, {0.4f, 0.2f, 0.4f});
                Box(s, {x - 1.5f, y + 2.85f, z}, {0.3f, 0.1f, 0.3f});
            }
    }
    // Each step is a solid block from the ground up: step i tops out at 0.2 * (i + 1), so the
    // last, i = 14, reaches 3.0, level with the upper floor.
    for (int i = 0; i < 15; ++i)
        Box(s, {9.0f, 0.1f * static_cast<float>(i + 1), -9.5f + 0.28f * static_cast<float>(i)},
            {1.0f, 0.2f * static_cast<float>(i + 1), 0.28f});
    for (int t = 0; t < 20; ++t)
        Box(s, {-9.0f + static_cast<float>(t % 10) * 2.0f, 1.0f + 3.0f * static_cast<float>(t / 10), 9.0f}, {1, 2, 1},
            true);
    if (!withItems) return;
    for (int n = 0; n < 60; ++n) {
        // Half the item's height is 0.1, so it starts touching its floor; n / 30 puts the first 30
        // downstairs and the rest upstairs.
        GameObject& item = Box(s,
                               {-9.5f + static_cast<float>(n % 10) * 1.9f, 0.1f + 3.0f * static_cast<float>(n / 30),
                                -6.5f + static_cast<float>((n / 10) % 3) * 4.0f},
                               {0.2f, 0.2f, 0.2f});
        item.addComponent<RigidBody>().mass = 0.5f;
    }
}

struct House {
    Engine engine;
    // The builder captures these parameters by reference, so it may run only during the
    // constructor.
    explicit House(bool items = true, std::function<void(Scene&)> extra = nullptr) {
        engine.setSceneBuilder("House", [&](Scene& s) {
            BuildHouse(s, items);
            if (extra) extra(s);
        });
        engine.loadSceneNow("House");
    }
    PhysicsWorld& world() { return engine.activeScene().system<PhysicsWorld>(); }
};

void BM_PhysicsStepOfAHouse(benchmark::State& state) {
    House house;
    for (int i = 0; i < 200; ++i) house.world().physicsStep(Time::kFixedDeltaTime);  // items settle
    for (auto _ : state) house.world().physicsStep(Time::kFixedDeltaTime);
}
BENCHMARK(BM_PhysicsStepOfAHouse)->Unit(benchmark::kMicrosecond);

void BM_ThousandRayCasts(benchmark::State& state) {
    House house;
    house.world().physicsStep(Time::kFixedDeltaTime);
    // The fixed seed gives the same rays on every run. With 1000 rays an iteration, the
    // microseconds reported read as nanoseconds per ray.
    Random random(7);
    std::vector<std::pair<Vector3, Vector3>> rays;
    for (int i = 0; i < 1000; ++i)
        rays.push_back({{random.range(-9.0f, 9.0f), random.range(0.5f, 5.0f), random.range(-9.0f, 9.0f)},
                        {random.range(-1.0f, 1.0f), random.range(-0.3f, 0.3f), random.range(-1.0f, 1.0f)}});
    for (auto _ : state) {
        int hits = 0;
        for (auto& [o, d] : rays) hits += house.world().raycast(o, d, 30.0f).has_value();
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_ThousandRayCasts)->Unit(benchmark::kMicrosecond);

void BM_CapsuleMove(benchmark::State& state) {
    CharacterCapsule* capsule = nullptr;
    House house(false, [&](Scene& s) {
        GameObject& p = s.createObject("Player");
        // 0.92 is half the 1.8 height plus 0.02.
        p.transform().setPosition({-7, 0.92f, -7});
        capsule = &p.addComponent<CharacterCapsule>();
        capsule->setRadius(0.4f);
        capsule->setHeight(1.8f);
    });
    house.world().physicsStep(Time::kFixedDeltaTime);
    float sign = 1.0f;
    int n = 0;
    for (auto _ : state) {
        if (++n % 100 == 0) sign = -sign;  // back and forth along a room, into its walls
        // The downward part keeps its sign, so the capsule is pushed at the floor in both
        // directions; 100 unobstructed moves would cover 8.4 m in x.
        capsule->move({0.084f * sign, -0.04f, 0.03f * sign});
    }
}
BENCHMARK(BM_CapsuleMove)->Unit(benchmark::kMicrosecond);

void BM_NavMeshBuildOfATwoFloorHouse(benchmark::State& state) {
    House house(false);
    NavMesh& mesh = house.engine.activeScene().system<NavMesh>();
    for (auto _ : state) benchmark::DoNotOptimize(mesh.rebuild());
}
BENCHMARK(BM_NavMeshBuildOfATwoFloorHouse)->Unit(benchmark::kMillisecond);

void BM_AgentUpdate(benchmark::State& state) {
    NavAgent* agent = nullptr;
    House house(false, [&](Scene& s) {
        GameObject& e = s.createObject("Enemy");
        e.transform().setPosition({-7, 0, -7});
        agent = &e.addComponent<NavAgent>();
    });
    NavMesh& mesh = house.engine.activeScene().system<NavMesh>();
    int n = 0;
    for (auto _ : state) {
        // n is already incremented in the second test: counts 0 and 480 give 1 and pick (7, 0, 7),
        // count 240 gives 241 and picks the opposite corner. The agent thus turns round every 240
        // updates, 4 s of simulated time.
        if (n++ % 240 == 0) agent->setDestination(n % 480 == 1 ? Vector3(7, 0, 7) : Vector3(-7, 0, -7));
        mesh.afterRoutines(1.0f / 60.0f);
    }
}
BENCHMARK(BM_AgentUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hh

BENCHMARK_MAIN();
