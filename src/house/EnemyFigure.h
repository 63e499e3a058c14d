#pragma once
// The enemy's body: an articulated figure of 18 bones, each a rigid mesh made by code. Legs are
// tapered tubes, the arms tubes shaped over their bones (knuckled elbows, thin wrists); the head,
// the jaw, the neck, the rib cage and the long-fingered hands are distance fields turned into
// meshes once, at the first load. The teeth are meshes of their own, yellowed, uneven by a seed.
// Every bone is a direct child of the enemy's "model" object, placed by EnemyPose in the model's
// space, so that the pose needs no chain of parents to undo.
//
// The model's space: the floor at y 0 under the enemy's pivot, forward -z, right +x.
#include <array>
#include <cstdint>
#include <memory>

#include "platform/core/Math.h"

namespace hh {

class GameObject;
class Material;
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

// Places on the head, in its bone's space (the origin at the top of the neck, the face -z).
struct FigureFace {
    static constexpr Vector3 kEye{0.036f, 0.128f, -0.125f};  // the left socket's middle; the right mirrors x
    static constexpr Vector3 kMiddle{0.0f, 0.085f, -0.12f};  // between the sockets and the open mouth
};

// Creates the bones under `model` (named by BoneName) with their meshes and the skin, and under
// the head and the jaw their teeth ("TeethUpper", "TeethLower"), the dark of the sockets and the
// throat, and a wet glint in each socket.
void BuildEnemyFigure(Scene& scene, GameObject& model);

inline constexpr std::uint32_t kFigureSeed = 20;

struct FigureMeshes {
    std::array<std::shared_ptr<Mesh>, kBoneCount> bones;  // each in its bone's space
    std::shared_ptr<Mesh> upperTeeth;                     // the head's space
    std::shared_ptr<Mesh> lowerTeeth;                     // the jaw's space
};
// The meshes, made once (kFigureSeed) and shared by every level.
std::shared_ptr<Mesh> BoneMesh(Bone bone);
const FigureMeshes& TheFigureMeshes();
// Every mesh made afresh from its recipe; the seed shapes the teeth.
FigureMeshes MakeFigureMeshes(std::uint32_t seed = kFigureSeed);
// The skin from the medium quality up: mottled grey-green, bruised, veined and grimy, wet in
// places (its roughness), with its relief in the surface map.
std::shared_ptr<Material> MakeFigureSkin(std::uint32_t seed = kFigureSeed);

}  // namespace hh
