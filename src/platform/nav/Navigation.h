#pragma once
// Walkable areas of a scene and the agents that walk them (Recast builds the mesh, Detour's
// crowd moves the agents).
//
// The mesh is built when the scene is built (and by rebuild()) from its static, solid colliders:
// triggers, colliders on an object with a RigidBody (kinematic doors, items) or under a kinematic
// one, and character capsules are left out, so a closed door does not cut the mesh. Walkable for
// an agent 1.9 m tall and 0.4 m in radius that climbs 0.35 m (stairs) and slopes up to 45 degrees.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Scene.h"

namespace hh {

class NavAgent;

class NavMesh final : public SceneSystem {
public:
    static constexpr float kAgentHeight = 1.9f, kAgentRadius = 0.4f, kAgentClimb = 0.35f, kAgentSlope = 45.0f;
    // Most voxel columns (10 cm square) and voxels of height (5 cm) a build may take: a world
    // up to 200 m square and 100 m high, which bounds the build's memory. A larger world is
    // refused with buildError(), never half built.
    static constexpr long kVoxelBudget = 2001L * 2001L;
    static constexpr long kMaxVoxelHeight = 2000;

    explicit NavMesh(Scene& scene);
    ~NavMesh() override;

    // Builds the mesh again from the scene as it is now; false when nothing walkable was found
    // or the build failed (then buildError() says why).
    bool rebuild();
    bool built() const;
    const std::string& buildError() const { return buildError_; }

    // Nearest point of the mesh within `searchRadius` metres (vertically twice that).
    std::optional<Vector3> nearestPoint(Vector3 p, float searchRadius = 2.0f);
    // Corners of the shortest path over the mesh, start and end included; empty when either end
    // is off the mesh. When the end cannot be reached the path ends as near to it as it can.
    std::vector<Vector3> findPath(Vector3 from, Vector3 to);
    // Whether an agent standing at `from` can walk to `to`.
    bool isReachable(Vector3 from, Vector3 to);

    void sceneBuilt() override;
    void afterRoutines(float frameTime) override;
    int order() const override { return 10; }

    void addAgent(NavAgent& agent);
    void removeAgent(NavAgent& agent);

    struct Impl;

private:
    friend class NavAgent;
    bool startDetour(unsigned char* data, int dataSize);

    Scene& scene_;
    std::unique_ptr<Impl> impl_;
    std::string buildError_;
};

// Walks its scene object along the navigation mesh to a destination, each frame after the
// timed sequences. Speed 0 stands; a time scale of 0 freezes it.
class NavAgent : public Component {
    HH_COMPONENT(NavAgent)
public:
    // Scene-set.
    float speed = 3.5f;             // m/s
    float acceleration = 8.0f;      // m/s^2
    float angularSpeed = 120.0f;    // degrees per second of turning towards the way it walks
    float stoppingDistance = 0.0f;  // stops this far from the destination along the path (m)
    float baseOffset = 0.0f;        // height of the object's pivot above the mesh (m)
    bool isStopped = false;         // holds the agent where it is, destination kept

    // Walks to the point of the mesh nearest `target`; false when no mesh is near it.
    bool setDestination(Vector3 target);
    Vector3 destination() const { return destination_; }
    bool hasPath() const { return hasDestination_; }
    void resetPath();
    // Current velocity (m/s) and the distance left along the path (m); 0 without a destination.
    Vector3 velocity() const { return velocity_; }
    float remainingDistance() const { return remaining_; }
    // Jumps to `position` (the nearest point of the mesh); false when no mesh is near it.
    bool warp(Vector3 position);

    void onEnable() override;
    void onDisable() override;

private:
    friend class NavMesh;
    NavMesh* mesh_ = nullptr;
    int crowdIndex_ = -1;
    Vector3 destination_{0.0f};
    bool hasDestination_ = false;
    bool destinationSent_ = false;
    Vector3 velocity_{0.0f};
    float remaining_ = 0.0f;
    Vector3 lastWritten_{0.0f};  // position given to the transform by the last update
    // The last target given to setDestination and the mesh's answer for it, good while the mesh
    // it was found on stands: a patrolling agent is sent to the same point every frame, and the
    // mesh's few shared answers may meanwhile be taken by other questions.
    struct Lookup {
        Vector3 target{0.0f};
        std::uint64_t mesh = 0;  // the mesh's build; 0 for none
        std::uint64_t ref = 0;
        Vector3 on{0.0f};
        bool found = false;
    };
    Lookup lookup_;
};

}  // namespace hh
