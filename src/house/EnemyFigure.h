#pragma once
// The enemy's body: an articulated figure of 18 bones, each a rigid mesh made by code. Limbs are
// tapered tubes; the head and the jaw are distance fields turned into meshes once, at the first
// load. Every bone is a direct child of the enemy's "model" object, placed by EnemyPose in the
// model's space, so that the pose needs no chain of parents to undo.
//
// The model's space: the floor at y 0 under the enemy's pivot, forward -z, right +x.
#include <array>
#include <memory>

#include "platform/core/Math.h"

namespace hh {

class GameObject;
class Mesh;
class Scene;

enum class Bone {
    Pelvis,
    Spine,
    Chest,
    Neck,
    Head,
    Jaw,
    UpperArmL,
    ForearmL,
    HandL,
    UpperArmR,
    ForearmR,
    HandR,
    ThighL,
    ShinL,
    FootL,
    ThighR,
    ShinR,
    FootR,
    Count
};
inline constexpr int kBoneCount = static_cast<int>(Bone::Count);

const char* BoneName(Bone bone);

// Proportions (metres). Limb bones hang along their local -y from the joint at their origin;
// the spine's bones and the neck rise along +y. About 2.3 m tall when it stands up straight.
struct FigureBody {
    static constexpr float kThigh = 0.56f, kShin = 0.56f;
    static constexpr float kAnkleHeight = 0.07f;   // the ankle above the sole
    static constexpr float kHipHalfWidth = 0.13f;  // hip joints either side of the pelvis
    static constexpr float kPelvisHeight = 1.08f;  // the hips' height standing
    static constexpr float kSpine = 0.36f, kChest = 0.42f, kNeck = 0.16f;
    static constexpr float kShoulderHalfWidth = 0.24f;
    static constexpr float kUpperArm = 0.5f, kForearm = 0.48f, kHand = 0.22f;
    static constexpr float kFootLength = 0.26f;
    // The jaw's hinge below and in front of the head's origin (at the top of the neck).
    static constexpr Vector3 kJawHinge{0.0f, 0.02f, -0.05f};
};

// One bone's place in the model's space.
struct BonePose {
    Vector3 position{0.0f};
    Quaternion rotation = kIdentityRotation;
};
using FigurePose = std::array<BonePose, kBoneCount>;

// Creates the bones under `model` (named by BoneName) with their meshes and the skin's colour,
// and the two glints in the eye sockets under the head.
void BuildEnemyFigure(Scene& scene, GameObject& model);

// The meshes, made once and shared by every level; each in its bone's space.
std::shared_ptr<Mesh> BoneMesh(Bone bone);
// Every bone's mesh made afresh from its recipe (what BoneMesh keeps from its first call).
std::array<std::shared_ptr<Mesh>, kBoneCount> MakeFigureMeshes();

}  // namespace hh
