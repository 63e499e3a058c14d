#include "house/EnemyPose.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/FieldTable.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace hh {

HH_REGISTER_COMPONENT(EnemyPose, [](auto& t) {
    t.field("model", &EnemyPose::model);
    t.field("blendTime", &EnemyPose::blendTime);
})

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kFootHalfWidth = 0.16f;  // feet either side of the middle (m)
constexpr float kFullWalk = 0.6f;        // m/s from which the legs take full strides
constexpr float kLookTurnRate = 6.0f;    // share of the way to the look target a second
constexpr float kLungeReach = 2.1f;      // metres the figure throws itself forward (or back) at most
constexpr float kLungeStop = 0.55f;      // metres, level, from the eye to the face where the lunge ends
constexpr float kWindUp = 0.08f;         // seconds it rears back before it throws itself forward
constexpr float kRearBack = 0.12f;       // metres it rears back
constexpr float kBreathRate = 0.28f;     // breaths a second while standing
constexpr float kSettingOff = 0.05f;     // m/s below which the enemy stands
constexpr float kFaceAboveEye = 0.04f;   // metres the face's middle stops above the eye at the catch
constexpr float kLungeRise = 0.8f;       // metres it rises or crouches at most to meet the eye
constexpr float kReachShort = 0.52f;     // metres short of the eye, towards the figure, the wrists stop
constexpr float kReachWide = 0.15f;      // metres either side of the eye the wrists stop

float SmoothStep(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}
Quaternion Roll(float degrees) { return AngleAxis(degrees, {0.0f, 0.0f, 1.0f}); }
// The rotation that turns a limb's -y (its length) onto `direction`.
Quaternion Hang(Vector3 direction) { return glm::rotation(Vector3{0.0f, -1.0f, 0.0f}, glm::normalize(direction)); }
Bone LimbBone(Bone left, int side) { return static_cast<Bone>(static_cast<int>(left) + (side > 0 ? 3 : 0)); }

// Two bones of lengths `first` and `second` from `root` reaching for `target`, the joint bent
// towards `bend` (or `fallback` where that lies along the reach); out of reach, all but
// `slack` of the chain straightens. The first bone's way, the joint and the second's way.
struct TwoBones {
    Vector3 firstDir, joint, secondDir;
};
TwoBones Reach(Vector3 root, Vector3 target, float first, float second, Vector3 bend, Vector3 fallback, float slack) {
    const Vector3 to = target - root;
    const float d = std::clamp(glm::length(to), 0.1f, first + second - slack);
    const Vector3 along = glm::normalize(to);
    bend = bend - along * glm::dot(bend, along);
    bend = glm::length(bend) > 1e-5f ? glm::normalize(bend) : fallback;
    const float cosRoot = std::clamp((first * first + d * d - second * second) / (2.0f * first * d), -1.0f, 1.0f);
    const float angle = std::acos(cosRoot);
    const Vector3 firstDir = along * std::cos(angle) + bend * std::sin(angle);
    const Vector3 joint = root + firstDir * first;
    return {firstDir, joint, glm::normalize(root + along * d - joint)};
}

}  // namespace

void EnemyPose::awake() {
    if (!model)
        if (GameObject* child = gameObject().findChild("model")) model = &child->transform();
    if (!model) {
        LogWarningOnce("enemypose-model:" + gameObject().name(),
                       "ANIMATOR: {}: EnemyPose has no child \"model\" to move", gameObject().name());
    } else {
        restPosition_ = model->localPosition();
        hasFigure_ = true;
        for (int i = 0; i < kBoneCount; ++i) {
            GameObject* bone = model->gameObject().findChild(BoneName(static_cast<Bone>(i)));
            bones_[i] = bone ? &bone->transform() : nullptr;
            hasFigure_ = hasFigure_ && bone;
        }
    }
    if (auto* a = animator()) {
        a->declareFloat("WalkSpeed");
        a->declareBool("Dizzy");
    }
}

void EnemyPose::LookAt(Vector3 target) {
    lookTarget_ = transform().inverseTransformPoint(target);
    lookHold_ = 0.5f;
}

void EnemyPose::Lunge(Vector3 target) {
    if (lunging_) {
        lungeTarget_ = target;  // followed, not begun again
        return;
    }
    lunging_ = true;
    lungeTime_ = 0.0f;
    lungeTarget_ = target;
    lungeFrom_ = -1.0f;
    LookAt(target);
}

int EnemyPose::TakeFootfalls() {
    const int fresh = footfalls_ - footfallsTaken_;
    footfallsTaken_ = footfalls_;
    return fresh;
}

Vector3 EnemyPose::faceInModel() const {
    const BonePose& head = pose_[static_cast<int>(Bone::Head)];
    return head.position + head.rotation * FigureFace::kMiddle;
}

Vector3 EnemyPose::facePosition() const {
    return model ? model->transformPoint(faceInModel()) : transform().position() + kWorldUp * 2.0f;
}

void EnemyPose::animate(float frameTime) {
    Animator* a = animator();
    if (!a || !model) return;
    time_ += frameTime;
    const bool dizzy = a->getBool("Dizzy");
    const float blend = blendTime > 0.0f ? frameTime / blendTime : 1.0f;
    dizzyWeight_ = std::clamp(dizzyWeight_ + (dizzy ? blend : -blend), 0.0f, 1.0f);
    dizzyTime_ = dizzyWeight_ > 0.0f ? dizzyTime_ + frameTime : 0.0f;
    advanceGait(frameTime, std::max(0.0f, a->getFloat("WalkSpeed")));
    if (!hasFigure_) return;

    const Gait g = gait();
    poseTorso(g);
    for (int side : {-1, 1}) {
        poseLeg(side, g);
        poseArm(side, g);
    }
    poseHead(frameTime);
    if (lunging_) {
        lungeTime_ += frameTime;
        lookHold_ = 0.5f;
        poseLunge();
    }
    apply();
}

// The cycle moves on by the ground the enemy covered this frame (level distance, so the feet
// that stand keep their place), a cycle being two strides.
void EnemyPose::advanceGait(float frameTime, float walkSpeed) {
    const Vector3 here = transform().position();
    Vector3 moved = hasLastPosition_ ? here - lastPosition_ : Vector3{0.0f};
    lastPosition_ = here;
    hasLastPosition_ = true;
    moved.y = 0.0f;
    float distance = glm::length(moved);
    if (distance > 1.0f) distance = 0.0f;  // placed, not walked
    const float measured = frameTime > 0.0f ? distance / frameTime : 0.0f;
    const float follow = std::min(1.0f, frameTime / 0.2f);
    gaitSpeed_ += (std::max(walkSpeed, measured) - gaitSpeed_) * follow;

    // Setting off from a stand, the first foot comes down at once: a step is heard as it moves.
    if (gaitSpeed_ < kSettingOff && measured > 4.0f * kSettingOff) walkPhase_ = walkPhase_ < 0.5f ? 0.499f : 0.999f;
    const float before = walkPhase_ * 2.0f;
    const float after = before + distance / StrideLength(gaitSpeed_);
    footfalls_ += static_cast<int>(std::floor(after) - std::floor(before));
    walkPhase_ = std::fmod(after * 0.5f, 1.0f);
}

EnemyPose::Gait EnemyPose::gait() const {
    const float run = std::clamp((gaitSpeed_ - 2.0f) / 3.0f, 0.0f, 1.0f);
    const float weight = std::clamp(gaitSpeed_ / kFullWalk, 0.0f, 1.0f) * (1.0f - dizzyWeight_);
    return {StrideLength(gaitSpeed_), 0.62f - 0.2f * run, std::min(0.08f + 0.03f * gaitSpeed_, 0.22f), weight};
}

// Where a foot's ankle goes in the model's space: in its stance it slides back under the body
// exactly as fast as the body moves on, so it stands still on the floor; in its swing it lifts
// and comes forward again.
BonePose EnemyPose::footTarget(int side, const Gait& g) const {
    const float cycle = 2.0f * g.stride;
    const float p = std::fmod(walkPhase_ + (side > 0 ? 0.5f : 0.0f), 1.0f);
    const float reach = 0.5f * g.duty * cycle;  // the foot's furthest place before or behind the hip
    float ahead = 0.0f, lift = 0.0f, toe = 0.0f;
    if (p < g.duty) {
        ahead = reach - p * cycle;
    } else {
        const float t = (p - g.duty) / (1.0f - g.duty);
        ahead = -reach + 2.0f * reach * SmoothStep(t);
        lift = g.lift * std::sin(0.5f * kTwoPi * t);
        toe = 25.0f * std::sin(0.5f * kTwoPi * t);
    }
    BonePose foot;
    foot.position = {static_cast<float>(side) * kFootHalfWidth, FigureBody::kAnkleHeight + g.weight * lift,
                     -g.weight * ahead};
    foot.rotation = PitchRotation(g.weight * toe);
    return foot;
}

void EnemyPose::poseTorso(const Gait& g) {
    using B = FigureBody;
    // The hips as high as they stand, and no higher than the legs reach at a stride's ends.
    const float reach = 0.5f * g.duty * 2.0f * g.stride * g.weight;
    const float legs = 0.97f * (B::kThigh + B::kShin);
    const float side = kFootHalfWidth - B::kHipHalfWidth;
    const float reachHeight = B::kAnkleHeight + std::sqrt(std::max(0.0f, legs * legs - reach * reach - side * side));
    const float bob = -0.035f * g.weight * (0.5f + 0.5f * std::cos(2.0f * kTwoPi * walkPhase_));
    const float breath = std::sin(kTwoPi * kBreathRate * time_) * (1.0f - g.weight) * (1.0f - dizzyWeight_);
    const float sway = kTwoPi * 0.6f * dizzyTime_;
    const float w = dizzyWeight_;
    const Vector3 dizzyShift{0.09f * std::sin(sway), -0.1f, 0.04f * std::sin(0.5f * sway + 1.0f)};
    const float hipHeight = std::min(B::kPelvisHeight, reachHeight) + bob;

    const float twist = 7.0f * g.weight * std::sin(kTwoPi * walkPhase_);
    const float lean = std::min(3.0f * gaitSpeed_, 15.0f) * (1.0f - w);
    auto& pelvis = pose_[static_cast<int>(Bone::Pelvis)];
    pelvis.position = Vector3{0.0f, hipHeight + 0.08f, 0.0f} + w * dizzyShift;
    pelvis.rotation = YawRotation(twist) * Roll(w * 9.0f * std::sin(sway + 0.6f));
    auto& spine = pose_[static_cast<int>(Bone::Spine)];
    spine.position = pelvis.position;
    spine.rotation = pelvis.rotation * YawRotation(-1.6f * twist) * PitchRotation(18.0f + lean) *
                     Roll(w * 8.0f * std::sin(sway + 1.4f));
    auto& chest = pose_[static_cast<int>(Bone::Chest)];
    chest.position = spine.position + spine.rotation * Vector3{0.0f, B::kSpine, 0.0f};
    chest.rotation = spine.rotation * PitchRotation(24.0f - 3.0f * breath + 10.0f * w);
    auto& neck = pose_[static_cast<int>(Bone::Neck)];
    neck.position = chest.position + chest.rotation * Vector3{0.0f, B::kChest, 0.0f};
    neck.rotation = chest.rotation * PitchRotation(8.0f);
}

void EnemyPose::poseLeg(int side, const Gait& g) {
    using B = FigureBody;
    const BonePose& pelvis = pose_[static_cast<int>(Bone::Pelvis)];
    const Vector3 hip =
        pelvis.position + pelvis.rotation * Vector3{static_cast<float>(side) * B::kHipHalfWidth, -0.08f, 0.0f};
    const BonePose target = footTarget(side, g);
    // Two bones reaching for the ankle, the knee bent forward.
    const auto [thighDir, knee, shinDir] =
        Reach(hip, target.position, B::kThigh, B::kShin, kWorldForward, kWorldForward, 1e-4f);

    pose_[static_cast<int>(LimbBone(Bone::ThighL, side))] = {hip, Hang(thighDir)};
    pose_[static_cast<int>(LimbBone(Bone::ShinL, side))] = {knee, Hang(shinDir)};
    pose_[static_cast<int>(LimbBone(Bone::FootL, side))] = {knee + shinDir * B::kShin, target.rotation};
}

void EnemyPose::poseArm(int side, const Gait& g) {
    using B = FigureBody;
    const BonePose& chest = pose_[static_cast<int>(Bone::Chest)];
    const Vector3 shoulder = chest.position + chest.rotation * Vector3{static_cast<float>(side) * B::kShoulderHalfWidth,
                                                                       0.9f * B::kChest, 0.03f};
    // Each arm swings forward with the other side's leg.
    const float swingSize = g.weight * std::min(12.0f + 5.0f * gaitSpeed_, 40.0f);
    const float swing = -swingSize * std::cos(kTwoPi * walkPhase_) * static_cast<float>(side > 0 ? -1 : 1);
    const float sway = kTwoPi * 0.6f * dizzyTime_;
    const float dangle = dizzyWeight_ * 14.0f * std::sin(sway - 0.8f);
    const Quaternion upper = PitchRotation(-(12.0f + swing)) * Roll(static_cast<float>(side) * 7.0f + dangle);
    const Quaternion fore = upper * PitchRotation(-(14.0f + std::max(0.0f, swing) * 0.6f));
    const Vector3 elbow = shoulder + upper * Vector3{0.0f, -B::kUpperArm, 0.0f};
    const Vector3 wrist = elbow + fore * Vector3{0.0f, -B::kForearm, 0.0f};
    pose_[static_cast<int>(LimbBone(Bone::UpperArmL, side))] = {shoulder, upper};
    pose_[static_cast<int>(LimbBone(Bone::ForearmL, side))] = {elbow, fore};
    pose_[static_cast<int>(LimbBone(Bone::HandL, side))] = {wrist, fore * PitchRotation(-12.0f)};
}

void EnemyPose::poseHead(float frameTime) {
    using B = FigureBody;
    float yaw = 0.0f, pitch = 12.0f;  // a little down, ahead
    if (lookHold_ > 0.0f) {
        lookHold_ -= frameTime;
        const BonePose& neck = pose_[static_cast<int>(Bone::Neck)];
        const Vector3 to = lookTarget_ - (neck.position + neck.rotation * Vector3{0.0f, B::kNeck, 0.0f});
        yaw = std::clamp(glm::degrees(std::atan2(to.x, -to.z)), -75.0f, 75.0f);
        pitch = std::clamp(-glm::degrees(std::atan2(to.y, std::hypot(to.x, to.z))), -35.0f, 35.0f);
    } else if (gaitSpeed_ < 0.2f) {
        yaw = 35.0f * std::sin(kTwoPi * 0.11f * time_);  // standing, it listens round the room
    }
    const float follow = std::min(1.0f, kLookTurnRate * frameTime);
    headYaw_ += (yaw - headYaw_) * follow;
    headPitch_ += (pitch - headPitch_) * follow;
    const float w = dizzyWeight_;
    const float sway = kTwoPi * 0.6f * dizzyTime_;
    const float breath = std::sin(kTwoPi * kBreathRate * time_);

    const BonePose& neck = pose_[static_cast<int>(Bone::Neck)];
    auto& head = pose_[static_cast<int>(Bone::Head)];
    head.position = neck.position + neck.rotation * Vector3{0.0f, B::kNeck, 0.0f};
    head.rotation = YawRotation((1.0f - w) * headYaw_ + w * 20.0f * std::sin(0.5f * sway)) *
                    PitchRotation((1.0f - w) * headPitch_ + w * 30.0f) * Roll(w * 22.0f * std::sin(sway + 2.0f));
    auto& jaw = pose_[static_cast<int>(Bone::Jaw)];
    jaw.position = head.position + head.rotation * B::kJawHinge;
    jaw.rotation = head.rotation * PitchRotation(14.0f + 4.0f * breath + w * 16.0f);
}

// The catch: it rears back, then throws itself at the player's eye, the head thrust at it with
// the jaw hanging wide, the arms reaching past either side of the view with the fingers spread
// towards it, shaking; it stops with its face just short of the eye as the lunge strikes. The
// face's distance follows that course whatever the enemy's own walk does meanwhile, so the head
// and the body stay in front of the view and the torch.
void EnemyPose::poseLunge() {
    // Thrown, not eased: most of the way comes in the first half of the thrust.
    const float thrown = std::clamp((lungeTime_ - kWindUp) / (kLungeStrike - kWindUp), 0.0f, 1.0f);
    const float thrust = 1.0f - (1.0f - thrown) * (1.0f - thrown) * (1.0f - thrown);
    const float rear = SmoothStep(lungeTime_ / kWindUp) * (1.0f - thrust);
    const Vector3 eye = transform().inverseTransformPoint(lungeTarget_);
    Vector3 ahead = eye - restPosition_;
    ahead.y = 0.0f;
    const Quaternion turn =
        YawRotation(glm::length(ahead) > 1e-4f ? glm::degrees(std::atan2(ahead.x, -ahead.z)) : 0.0f);
    // The eye in the model's space as the model stood last frame: the head and the hands aim at it.
    const Vector3 eyeInModel = glm::inverse(turn) * (eye - model->localPosition());
    const float grab = SmoothStep(lungeTime_ / kLungeStrike);
    poseLungeHead(eyeInModel, SmoothStep(lungeTime_ / 0.12f), grab);

    Vector3 gap = eye - (restPosition_ + turn * faceInModel());
    gap.y = 0.0f;
    const float distance = glm::length(gap);
    const Vector3 along = distance > 1e-4f ? gap / distance : turn * kWorldForward;
    if (lungeFrom_ < 0.0f) lungeFrom_ = distance;
    const float wanted = lungeFrom_ + kRearBack * rear - (lungeFrom_ - kLungeStop) * thrust;
    const float reach = std::clamp(distance - wanted, -kLungeReach, kLungeReach);
    // It rises or crouches to meet the eye, its face a little above it (a step above or below
    // on the stairs, or a short player): the face is seen square, lit from the torch below it.
    const float rise = std::clamp(eye.y + kFaceAboveEye - (restPosition_.y + faceInModel().y), -kLungeRise, kLungeRise);
    const Vector3 shake = 0.015f * Vector3{std::sin(time_ * 71.0f), std::sin(time_ * 53.0f), 0.0f};
    model->setLocalPosition(restPosition_ + along * reach + kWorldUp * (rise * grab) + shake);
    model->setLocalRotation(turn);
    // The claws come first: they are at the view before the face strikes. They reach from where
    // the model stands now, so that its thrust does not carry them past their mark.
    const float claw = SmoothStep(lungeTime_ / (0.65f * kLungeStrike));
    const Vector3 eyeNow = glm::inverse(turn) * (eye - model->localPosition());
    for (int side : {-1, 1}) poseReach(side, eyeNow, claw);
}

// The head turns square onto the eye (no tilt of the walk's look, whose target was in the
// enemy's space), a little shaking, and the jaw drops as far as it goes.
void EnemyPose::poseLungeHead(Vector3 eye, float aim, float grab) {
    auto& head = pose_[static_cast<int>(Bone::Head)];
    const Vector3 to = eye - (head.position + head.rotation * FigureFace::kMiddle);
    const float yaw = glm::degrees(std::atan2(to.x, -to.z));
    const float pitch = -glm::degrees(std::atan2(to.y, std::hypot(to.x, to.z)));
    const Quaternion onto = YawRotation(yaw + 2.0f * std::sin(time_ * 37.0f)) *
                            PitchRotation(std::clamp(pitch, -40.0f, 50.0f)) * Roll(3.0f * std::sin(time_ * 29.0f));
    head.rotation = glm::slerp(head.rotation, onto, aim);
    auto& jaw = pose_[static_cast<int>(Bone::Jaw)];
    jaw.position = head.position + head.rotation * FigureBody::kJawHinge;
    jaw.rotation = glm::slerp(jaw.rotation, head.rotation * PitchRotation(48.0f), grab);
}

// One arm reaching for the player: the wrist goes to a point beside and a little below the view,
// short of the eye, the elbow bent out and up like a spider's, and the fingers point in at the eye.
void EnemyPose::poseReach(int side, Vector3 eye, float grab) {
    using B = FigureBody;
    const BonePose& chest = pose_[static_cast<int>(Bone::Chest)];
    const Vector3 shoulder = chest.position + chest.rotation * Vector3{static_cast<float>(side) * B::kShoulderHalfWidth,
                                                                       0.9f * B::kChest, 0.03f};
    const BonePose& head = pose_[static_cast<int>(Bone::Head)];
    Vector3 toward = head.position - eye;  // from the eye back to the figure, level
    toward.y = 0.0f;
    toward = glm::length(toward) > 1e-4f ? glm::normalize(toward) : -kWorldForward;
    const Vector3 across = glm::normalize(glm::cross(kWorldUp, toward)) * static_cast<float>(side);
    const Vector3 wrist = eye + toward * kReachShort + across * kReachWide - kWorldUp * 0.06f;
    const Vector3 aimAt = eye + across * 0.2f + toward * 0.1f;  // by the eye, the tips kept off it

    const auto [upperDir, elbow, foreDir] =
        Reach(shoulder, wrist, B::kUpperArm, B::kForearm, across + 0.8f * kWorldUp, kWorldUp, 1e-3f);
    const Vector3 handDir = glm::normalize(aimAt - (elbow + foreDir * B::kForearm));

    auto& upper = pose_[static_cast<int>(LimbBone(Bone::UpperArmL, side))];
    auto& fore = pose_[static_cast<int>(LimbBone(Bone::ForearmL, side))];
    auto& hand = pose_[static_cast<int>(LimbBone(Bone::HandL, side))];
    // The palm (the hand's -z) in towards the middle of the view: the fingers curl round it.
    const auto hang = [](Vector3 down, Vector3 front) {
        const Vector3 y = -down, z = glm::normalize(-(front - down * glm::dot(front, down)));
        return glm::quat_cast(glm::mat3(glm::cross(y, z), y, z));
    };
    upper.position = shoulder;
    upper.rotation = glm::slerp(upper.rotation, Hang(upperDir), grab);
    fore.position = upper.position + upper.rotation * Vector3{0.0f, -B::kUpperArm, 0.0f};
    fore.rotation = glm::slerp(fore.rotation, Hang(foreDir), grab);
    hand.position = fore.position + fore.rotation * Vector3{0.0f, -B::kForearm, 0.0f};
    hand.rotation = glm::slerp(hand.rotation, hang(handDir, -across - 0.5f * kWorldUp), grab);
}

void EnemyPose::apply() {
    for (int i = 0; i < kBoneCount; ++i) {
        if (!bones_[i]) continue;
        bones_[i]->setLocalPosition(pose_[static_cast<size_t>(i)].position);
        bones_[i]->setLocalRotation(pose_[static_cast<size_t>(i)].rotation);
    }
}

}  // namespace hh
