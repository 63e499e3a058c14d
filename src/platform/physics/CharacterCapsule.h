#pragma once
// The player's body: an upright capsule moved only by move(), with collide-and-slide against
// static and kinematic colliders (triggers and dynamic bodies do not block it; it pushes the
// latter). It climbs steps up to stepOffset and slopes up to slopeLimit, and stays on the ground
// when walking down stairs. Ray casts and trigger volumes see it like any collider.
//
// The pivot is the object's position; the capsule's middle sits at position + center. A
// transform set from outside (placing the player) moves the capsule there.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Layers.h"
#include "platform/physics/Collider.h"

namespace hh {

enum class CollisionFlags : std::uint8_t { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<std::uint8_t>(a) & static_cast<std::uint8_t>(b));
}
constexpr bool HasFlag(CollisionFlags flags, CollisionFlags which) { return (flags & which) != CollisionFlags::None; }

// A collider the capsule touched while moving, given to onCapsuleHit of the components on the
// capsule's object after the move.
struct CapsuleHit {
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;
    Vector3 point{0.0f};
    Vector3 normal{0.0f};         // surface normal at the point, towards the capsule
    Vector3 moveDirection{0.0f};  // unit direction of the requested move
    float moveLength = 0.0f;      // length of the requested move (metres)
};

class CharacterCapsule : public Collider {
    HH_COMPONENT(CharacterCapsule)
public:
    CharacterCapsule();
    ~CharacterCapsule() override;
    CharacterCapsule(const CharacterCapsule&) = delete;
    CharacterCapsule& operator=(const CharacterCapsule&) = delete;

    // Scene-set (metres and degrees).
    float radius() const { return radius_; }
    void setRadius(float r) {
        radius_ = r;
        shapeChanged();
    }
    // Full height, ends included.
    float height() const { return height_; }
    void setHeight(float h) {
        height_ = h;
        shapeChanged();
    }
    float stepOffset = 0.3f;
    float slopeLimit = 45.0f;
    float skinWidth = 0.02f;  // gap kept to surfaces
    // Layers whose colliders stop the capsule (two walkers that must not hold each other up in
    // a doorway leave each other's layer out). Ray casts and triggers see it regardless.
    LayerMask collideWith = Layers::kAll;

    // Moves by `displacement` (world metres) as far as the house allows and says what it touched.
    CollisionFlags move(Vector3 displacement);
    // Touched the ground during the last move.
    bool isGrounded() const { return grounded_; }
    CollisionFlags collisionFlags() const { return flags_; }
    // Distance actually moved by the last move over the frame (or step) time it was made in.
    Vector3 velocity() const { return velocity_; }

    ColliderShape shape() const override;

private:
    struct Sweep;
    struct Plan;
    struct Attempt;
    struct Near;
    Vector3 base() const;
    bool sweep(Vector3 from, Vector3 delta, Sweep& hit) const;
    Vector3 slide(Vector3 pos, Vector3 delta, bool horizontalWalls, CollisionFlags& flags, int iterations);
    Vector3 depenetrate(Vector3 pos) const;
    void place(Vector3 pos);
    void recordHit(const Sweep& s);
    void gatherNear(const Plan& plan);
    bool around(Vector3 at, bool ending);
    bool restsClear(Vector3 start);
    void rest(Vector3 at, bool startedClear);
    // The steps of a move: one walk with a step-up of `stepUp`, its rise, its drop to the ground,
    // the choice between a stepped and a flat walk, and the hit events once it is over.
    Attempt attempt(const Plan& plan, float stepUp);
    void rise(const Plan& plan, float stepUp, Vector3& p, CollisionFlags& flags);
    void drop(const Plan& plan, float stepped, Vector3& p, Attempt& r);
    bool walkable(const Plan& plan, const Sweep& s, Vector3 capsuleAt) const;
    bool surfaceIsWalkable(const Plan& plan, Vector3 at) const;
    Attempt walk(const Plan& plan);
    void sendHits(const std::vector<CapsuleHit>& hits);

    float radius_ = 0.5f;
    float height_ = 2.0f;
    bool grounded_ = false;
    CollisionFlags flags_ = CollisionFlags::None;
    Vector3 velocity_{0.0f};
    Vector3 moveDir_{0.0f};
    float moveLen_ = 0.0f;
    std::vector<CapsuleHit> hits_;
    std::unique_ptr<Near> near_;
};

}  // namespace hh
