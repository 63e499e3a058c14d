#pragma once
// The enemy's body language from its Animator, put on the bones of its figure (EnemyFigure.h)
// under the child "model": a walk and a run cycle driven by the distance the enemy travels, with
// the stride growing with "WalkSpeed" (m/s), the feet planted on the floor and the arms swinging
// against the legs; breathing while it stands; a dizzy stagger while "Dizzy"; the head turned
// towards what it looks at; the lunge of the catch. Only the model and its bones move; the
// enemy object (agent, colliders) is left alone.
#include "house/EnemyFigure.h"
#include "platform/core/Math.h"
#include "platform/render/Animator.h"
#include "player/PlayerTargets.h"

namespace hh {

class EnemyPose : public PlayerCatcher {
    HH_COMPONENT(EnemyPose)
public:
    // Scene-set.
    Ref<Transform> model;     // the visible body; the child named "model" when not set
    float blendTime = 0.25f;  // seconds to go into or out of the dizzy pose

    void awake() override;
    void animate(float frameTime) override;

    // The head turns towards `target` (world space) and keeps to it for the next half second.
    void LookAt(Vector3 target);
    // The catch: the figure lunges at `target` (world space, the player's eye), arms out and
    // jaw wide, strikes kLungeStrike seconds later with its face just short of the eye, and
    // holds there. Called again while it lunges, it follows the new target.
    void Lunge(Vector3 target) override;

    // Gait, from the rules of the cycle: a stride (one foot's landing to the other's) of
    // 0.6 m + 0.2 s × speed, so a run covers more ground a step and takes more steps a second.
    static float StrideLength(float speed) { return 0.6f + 0.2f * speed; }

    float walkPhase() const { return walkPhase_; }  // 0..1 a cycle: the left foot lands at 0, the right at 0.5
    int footfalls() const { return footfalls_; }    // feet landed since the scene started
    // Footfalls since the last call: the step sound plays one a footfall.
    int TakeFootfalls();
    float dizzyWeight() const { return dizzyWeight_; }  // 0 walking … 1 fully dizzy
    bool hasFigure() const { return hasFigure_; }
    // The middle of the face in world space (the catch turns the view to it).
    Vector3 facePosition() const override;
    const FigurePose& pose() const { return pose_; }

private:
    struct Gait {
        float stride, duty, lift, weight;  // metres, stance share of a cycle, metres, 0..1
    };
    void advanceGait(float frameTime, float walkSpeed);
    Gait gait() const;
    BonePose footTarget(int side, const Gait& g) const;
    void poseTorso(const Gait& g);
    void poseLeg(int side, const Gait& g);
    void poseArm(int side, const Gait& g);
    void poseHead(float frameTime);
    void poseLunge();
    void poseLungeHead(Vector3 eye, float aim, float grab);
    void poseReach(int side, Vector3 eye, float grab);
    Vector3 faceInModel() const;  // the middle of the face in the model's space
    void apply();

    // Working state.
    bool hasFigure_ = false;
    Ref<Transform> bones_[kBoneCount];
    FigurePose pose_{};
    Vector3 restPosition_{0.0f};
    Vector3 lastPosition_{0.0f};
    bool hasLastPosition_ = false;
    float gaitSpeed_ = 0.0f;  // m/s, smoothed
    float walkPhase_ = 0.0f;
    int footfalls_ = 0;
    int footfallsTaken_ = 0;
    float dizzyWeight_ = 0.0f;
    float dizzyTime_ = 0.0f;
    float time_ = 0.0f;                        // game seconds of this pose
    Vector3 lookTarget_{0.0f};                 // model space
    float lookHold_ = 0.0f;                    // seconds the look target still holds
    float headYaw_ = 0.0f, headPitch_ = 0.0f;  // degrees, + right and + down
    bool lunging_ = false;
    float lungeTime_ = 0.0f;
    Vector3 lungeTarget_{0.0f};  // world space
    float lungeFrom_ = -1.0f;    // metres, level, from the eye to the face as the lunge began
};

}  // namespace hh
