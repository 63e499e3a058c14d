/*
 * Drives the player's body and view at two rates. start() finds the camera, capsule, audio and
 * interface, then loads the stored options into the sliders before saving them back. update() runs
 * per frame: it aims, settles stamina, turns the look, latches a jump press and detects landings
 * by comparing the ground contact with that of the frame before. fixedUpdate() turns input, run
 * state and stamina into a velocity, moves the capsule by it, then derives footsteps and head bob
 * from the capsule's speed. Both write m_MoveVelocity, m_JumpPressed and m_InJump, so a change in
 * one alters the other's next run.
 */
#include "player/FirstPersonController.h"

#include <charconv>
#include <cmath>
#include <string>

#include "flow/SoundContr.h"
#include "flow/UIController.h"
#include "game/SettingsKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldTable.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Ui.h"
#include "player/HidingCam.h"

namespace hh {

namespace {

constexpr float kSensitivityMax = 40.0f;
constexpr float kStartSensitivity = 5.0f;
// Applied to the one sensitivity value the player sets: a slider at 5 gives 5 across and 3 up and
// down.
constexpr float kVerticalSensitivityFactor = 0.6f;
constexpr float kLandingStepGap = 0.5f;  // step-cycle units after a landing before a footstep
constexpr float kPushFactor = 0.1f;      // impulse per m/s of capsule velocity when pushing a body

// A level scene is named by its number; anything else plays as level 0.
int ParseLevelNumber(const std::string& name) {
    // "12" gives 12, while "12b" and an empty name give 0. from_chars stores the 12 of "12b" and
    // stops at the b without an error, so the end pointer has to be checked as well.
    int level = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), level);
    if (error != std::errc() || end != name.data() + name.size()) {
        LogWarningOnce("FirstPersonController:level:" + name,
                       "FirstPersonController: scene \"{}\" is not named by a level number; playing it as level 0",
                       name);
        return 0;
    }
    return level;
}

// The cutoff avoids dividing by a length of almost nothing. fixedUpdate() relies on it when a
// wanted move runs straight along the ground's normal and its projection vanishes.
Vector3 NormalisedOrZero(Vector3 v) {
    const float length = glm::length(v);
    return length > 1e-6f ? v / length : Vector3(0.0f);
}

}  // namespace

HH_REGISTER_COMPONENT(FirstPersonController, [](auto& t) {
    using C = FirstPersonController;
    t.field("m_IsWalking", &C::m_IsWalking);
    t.field("m_RunstepLenghten", &C::m_RunstepLenghten);
    t.field("m_JumpSpeed", &C::m_JumpSpeed);
    t.field("m_StickToGroundForce", &C::m_StickToGroundForce);
    t.field("m_GravityMultiplier", &C::m_GravityMultiplier);
    // A member pointer cannot name a member of a nested record, so these entries use a function
    // returning a reference into it.
    t.field("m_MouseLook.XSensitivity", [](C& c) -> float& { return c.m_MouseLook.XSensitivity; });
    t.field("m_MouseLook.YSensitivity", [](C& c) -> float& { return c.m_MouseLook.YSensitivity; });
    t.field("m_MouseLook.clampVerticalRotation", [](C& c) -> bool& { return c.m_MouseLook.clampVerticalRotation; });
    t.field("m_MouseLook.MinimumX", [](C& c) -> float& { return c.m_MouseLook.MinimumX; });
    t.field("m_MouseLook.MaximumX", [](C& c) -> float& { return c.m_MouseLook.MaximumX; });
    t.field("m_MouseLook.smooth", [](C& c) -> bool& { return c.m_MouseLook.smooth; });
    t.field("m_MouseLook.smoothTime", [](C& c) -> float& { return c.m_MouseLook.smoothTime; });
    t.field("m_UseHeadBob", &C::m_UseHeadBob);
    t.field("m_HeadBob.horizontalRange", [](C& c) -> float& { return c.m_HeadBob.horizontalRange; });
    t.field("m_HeadBob.verticalRange", [](C& c) -> float& { return c.m_HeadBob.verticalRange; });
    t.field("m_HeadBob.verticalToHorizontalRatio",
            [](C& c) -> float& { return c.m_HeadBob.verticalToHorizontalRatio; });
    t.field("m_JumpBob.duration", [](C& c) -> float& { return c.m_JumpBob.duration; });
    t.field("m_JumpBob.amount", [](C& c) -> float& { return c.m_JumpBob.amount; });
    t.field("m_StepInterval", &C::m_StepInterval);
    t.field("m_FootstepSounds", &C::m_FootstepSounds);
    t.field("m_JumpSound", &C::m_JumpSound);
    t.field("m_LandSound", &C::m_LandSound);
    t.field("m_HandAnchor", &C::m_HandAnchor);
    t.field("m_ThrowSound", &C::m_ThrowSound);
    t.field("m_ActivationObject", &C::m_ActivationObject);
    t.field("m_ObjectToDisActivate", &C::m_ObjectToDisActivate);
    t.field("m_FinalSceneObject", &C::m_FinalSceneObject);
    t.field("m_EatSound", &C::m_EatSound);
    t.field("m_UnlockSound", &C::m_UnlockSound);
    t.field("m_DoorSound", &C::m_DoorSound);
    t.field("m_CaughtSound", &C::m_CaughtSound);

    t.field("m_CurrentSpeed", &C::m_CurrentSpeed);
    t.field("m_Stamina", &C::m_Stamina);
    t.field("m_MaxStamina", &C::m_MaxStamina);
    t.field("m_StaminaRegenRate", &C::m_StaminaRegenRate);
    t.field("m_StaminaDrainRate", &C::m_StaminaDrainRate);
    t.field("m_IsHidden", &C::m_IsHidden);
    t.field("m_IsCaught", &C::m_IsCaught);
    t.field("m_HasWon", &C::m_HasWon);
    t.field("m_LevelNumber", &C::m_LevelNumber);
    t.field("m_FoodCount", &C::m_FoodCount);
    t.field("m_IsHolding", &C::m_IsHolding);
    t.field("m_HeldItem", &C::m_HeldItem);
    t.field("m_IsChargingThrow", &C::m_IsChargingThrow);
    t.field("m_ThrowPower", &C::m_ThrowPower);
    t.field("m_HasKey", &C::m_HasKey);
    t.field("m_HasLoot", &C::m_HasLoot);
    t.field("m_CanActivate", &C::m_CanActivate);
    t.field("m_CanDisActivate", &C::m_CanDisActivate);
    t.field("m_ObjectActivated", &C::m_ObjectActivated);
    t.field("m_ObjectDisActivated", &C::m_ObjectDisActivated);
    t.field("m_IsRunning", &C::m_IsRunning);
    t.field("m_JumpPressed", &C::m_JumpPressed);
    t.field("m_InJump", &C::m_InJump);

    t.handler("RunButtonDown", &C::RunButtonDown);
    t.handler("RunButtonUp", &C::RunButtonUp);
    t.handler("UpdateSensitOptions", &C::UpdateSensitOptions);
    t.handler("CheckStartSettings", &C::CheckStartSettings);
    t.handler("PickUpItem", &C::PickUpItem);
    t.handler("DropButtonDown", &C::DropButtonDown);
    t.handler("DropButtonUp", &C::DropButtonUp);
    t.handler("ControlDoor", &C::ControlDoor);
    t.handler("OpenLock", &C::OpenLock);
    t.handler("EatFood", &C::EatFood);
    t.handler("ActivateObject", &C::ActivateObject);
    t.handler("DisActivateObject", &C::DisActivateObject);
    t.handler("Hide", &C::Hide);
    t.handler("UnHide", &C::UnHide);
    t.handler("GameOver", &C::GameOver);
    t.handler("WinGame", &C::WinGame);
})

// ---------------------------------------------------------------------------------------------
// Start-up

void FirstPersonController::start() {
    m_FoodCount = 0;
    m_LevelNumber = ParseLevelNumber(scene().name());

    if (GameObject* canvas = scene().find("Canvas")) m_Interface = canvas->getComponent<UIController>();
    UIController* ui = m_Interface.get();
    if (!ui)
        LogWarningOnce("FirstPersonController:Canvas",
                       "FirstPersonController: no UIController on a scene object named \"Canvas\"; the player "
                       "plays without its interface");
    // Without an interface these references stay empty, which is why each slider is tested before
    // use below.
    if (ui) {
        m_StaminaSlider = ui->staminaSlider;
        m_StaminaPanel = ui->staminaPanel;
        m_SensitivitySlider = ui->sensitivitySlider;
        m_SoundVolumeSlider = ui->soundVolumeSlider;
        m_MusicVolumeSlider = ui->musicVolumeSlider;
        m_ThrowPowerSlider = ui->throwPowerSlider;
        if (m_ThrowPowerSlider) m_ThrowPowerSlider->setMaxValue(kThrowPowerMax);
    }

    m_SoundController = gameObject().getComponentInChildren<SoundContr>(true);
    if (ui && ui->doorButtonObject) m_DoorButton = ui->doorButtonObject->getComponent<Button>();
    SetShown(m_StaminaPanel, false);

    // Needs the slider references copied above; run earlier, it would find none and set nothing.
    CheckStartSettings();

    // UpdateStamina() feeds this slider a fraction of m_MaxStamina, hence a top of 1 and not 100.
    if (m_StaminaSlider) m_StaminaSlider->setMaxValue(1.0f);
    m_Stamina = m_MaxStamina;

    if (ui && ui->lockButtonObject) m_LockButton = ui->lockButtonObject->getComponent<Button>();
    m_IsCaught = false;
    m_HasLoot = false;
    m_CanActivate = false;
    m_CanDisActivate = false;
    m_ObjectActivated = false;
    m_ObjectDisActivated = false;
    SetShown(m_ActivationObject, false);
    if (ui && ui->dropButton) ui->dropButton->gameObject().setActive(false);
    m_IsHolding = false;

    m_Capsule = gameObject().getComponent<CharacterCapsule>();
    m_ViewCamera = Camera::main(scene());
    if (!m_Capsule)
        LogWarningOnce("FirstPersonController:capsule", "FirstPersonController: the player has no CharacterCapsule");
    if (!m_ViewCamera)
        LogWarningOnce("FirstPersonController:camera",
                       "FirstPersonController: no live camera tagged \"MainCamera\" in scene \"{}\"", scene().name());
    // Taken before any bob has moved the camera, because the head bob and the landing dip are both
    // measured from this position.
    if (m_ViewCamera) m_CameraRestPosition = m_ViewCamera->transform().localPosition();

    m_HeadBob.setup(m_StepInterval, m_CameraRestPosition);

    // With both marks at 0, the first moving step already passes m_NextStepAt, so a grounded
    // player is heard at once and not after a full interval.
    m_StepProgress = 0.0f;
    m_NextStepAt = 0.0f;
    m_InJump = false;
    m_Audio = gameObject().getComponent<AudioSource>();

    if (m_ViewCamera) m_MouseLook.Attach(transform(), m_ViewCamera->transform());

    // The order matters: this copies the stored volumes into the sliders, and
    // UpdateSensitOptions() then writes slider values to the store. Swapped, the sliders' initial
    // values would replace the saved volumes. m_Audio must also have been found by now.
    ApplyStoredVolumes();
    UpdateSensitOptions();
}

void FirstPersonController::onTeleported() {
    // Repeats the attachment made in start(), since the body and camera may now face another way.
    if (m_ViewCamera) m_MouseLook.Attach(transform(), m_ViewCamera->transform());
}

void FirstPersonController::CheckStartSettings() {
    // The ranges come before the values, so that a slider which limits its value to its range does
    // not cut a stored sensitivity short.
    if (m_SensitivitySlider) m_SensitivitySlider->setMaxValue(kSensitivityMax);
    if (m_SoundVolumeSlider) m_SoundVolumeSlider->setMaxValue(1.0f);
    if (m_MusicVolumeSlider) m_MusicVolumeSlider->setMaxValue(1.0f);
    if (!m_SensitivitySlider) return;
    m_SensitivitySlider->setValue(kStartSensitivity);
    m_SensitivitySlider->setValue(engine().service<SettingsStore>().getFloat(SettingsKeys::Sensitivity));
}

void FirstPersonController::ApplyStoredVolumes() {
    const SettingsStore& store = engine().service<SettingsStore>();
    if (m_Audio) m_Audio->volume = store.getFloat(SettingsKeys::Volume);
    if (m_SoundVolumeSlider) m_SoundVolumeSlider->setValue(store.getFloat(SettingsKeys::Volume));
    if (m_MusicVolumeSlider) m_MusicVolumeSlider->setValue(store.getFloat(SettingsKeys::MusicVolume));
    if (m_SoundController && m_SoundController->musicSource)
        m_SoundController->musicSource->volume = store.getFloat(SettingsKeys::MusicVolume);
}

// Carries values from the sliders to the store and the live objects, the opposite direction to
// ApplyStoredVolumes(). The volumes are read back from the store at the end, so a missing slider
// still leaves the stored volume in force.
void FirstPersonController::UpdateSensitOptions() {
    SettingsStore& store = engine().service<SettingsStore>();
    // Without a slider the stored value stands: nothing is written that the player did not set.
    if (m_SensitivitySlider) {
        const float sensitivity = m_SensitivitySlider->value();
        store.setFloat(SettingsKeys::Sensitivity, sensitivity);
        m_MouseLook.XSensitivity = sensitivity;
        m_MouseLook.YSensitivity = sensitivity * kVerticalSensitivityFactor;
    }
    if (m_SoundVolumeSlider) store.setFloat(SettingsKeys::Volume, m_SoundVolumeSlider->value());
    if (m_MusicVolumeSlider) store.setFloat(SettingsKeys::MusicVolume, m_MusicVolumeSlider->value());
    if (m_SoundController && m_SoundController->musicSource)
        m_SoundController->musicSource->volume = store.getFloat(SettingsKeys::MusicVolume);
    if (m_Audio) m_Audio->volume = store.getFloat(SettingsKeys::Volume);
    ApplyComfortSettings();
}

void FirstPersonController::ApplyComfortSettings() {
    const ComfortSettings comfort = ReadComfortSettings(engine().service<SettingsStore>());
    // The field of view is also refreshed by update() each frame, but inverted look and head bob
    // wait for the next call of this method.
    m_MouseLook.invertVertical = comfort.invertLook;
    if (m_ViewCamera) m_ViewCamera->fieldOfView = comfort.fieldOfView;
    m_HeadBobAllowed = comfort.headBob;
}

// Only the flag changes here. The next physics step reads it for the speed and the automatic
// forward walk, and UpdateStamina() reads it for the drain.
void FirstPersonController::RunButtonDown() { m_IsRunning = true; }
void FirstPersonController::RunButtonUp() { m_IsRunning = false; }

// ---------------------------------------------------------------------------------------------
// Each physics step

void FirstPersonController::fixedUpdate() {
    if (!m_Capsule) return;
    const float step = time().fixedDeltaTime();

    // A hidden body stays where it lies: no input, no gravity, nothing the enemy can push.
    if (m_IsHidden) {
        // Clearing the velocity as well means that a player who leaves the hiding place starts
        // from rest, not with the speed held on entering.
        m_CurrentSpeed = 0.0f;
        m_MoveInput = Vector2(0.0f);
        m_MoveVelocity = Vector3(0.0f);
        return;
    }
    if (m_IsCaught) {
        // m_MoveInput keeps its last value here; the zero speed is what stops the horizontal
        // motion. Gravity and the capsule's move still run, so a player caught in the air comes
        // down.
        m_CurrentSpeed = 0.0f;
    } else {
        // Stamina dips below zero only when a runner is exhausted, so the test admits exactly 0
        // and refuses the slightest negative value.
        m_CurrentSpeed = m_IsRunning && m_Stamina >= 0.0f ? kRunSpeed : kWalkSpeed;
        ReadMoveInput();
    }

    Vector3 desired = transform().forward() * m_MoveInput.y + transform().right() * m_MoveInput.x;
    const float radius = m_Capsule->radius();
    const float halfHeight = m_Capsule->height() * 0.5f;
    // The ground's slope only turns a wanted move along it: standing still, it is not probed.
    if (desired != Vector3(0.0f)) {
        Vector3 normal(0.0f);
        // If the sphere meets nothing, the normal stays zero and the projection below leaves the
        // wanted move unchanged.
        if (auto hit = SphereCast(scene(), transform().position(), radius, -kWorldUp, halfHeight, Layers::kAll,
                                  QueryTriggers::Ignore))
            normal = hit->normal;
        // Removes the part of the move that points into or out of the ground, then restores length
        // 1. A half-pressed axis therefore gives full speed: only the direction of the input
        // survives.
        desired = NormalisedOrZero(desired - normal * glm::dot(desired, normal));
    } else {
        desired = Vector3(0.0f);  // no zero of the other sign
    }

    // Only the horizontal parts are taken, so slopes slow the player. Straight up a 30 degree
    // slope the direction is 0.87 across and 0.5 up, which makes 4.2 m/s about 3.6 m/s across the
    // ground.
    m_MoveVelocity.x = desired.x * m_CurrentSpeed;
    m_MoveVelocity.z = desired.z * m_CurrentSpeed;

    if (m_Capsule->isGrounded()) {
        // Replaces any speed gathered while falling with a steady push downwards that holds the
        // capsule to the ground; a jump overrides it in the same step.
        m_MoveVelocity.y = -m_StickToGroundForce;
        if (m_JumpPressed) {
            m_MoveVelocity.y = m_JumpSpeed;
            PlayJumpClip();
            // Cleared only on the ground, so a press made in mid-air stays pending and fires at
            // the first grounded step.
            m_JumpPressed = false;
            m_InJump = true;
        }
    } else {
        const PhysicsWorld& world = scene().system<PhysicsWorld>();
        // Adds to the vertical speed of the previous step, which is how a fall gathers pace; x and
        // z were set afresh above.
        m_MoveVelocity += world.gravity() * m_GravityMultiplier * step;
    }

    // move() takes a distance, hence the multiplication by the step. The step cycle and head bob
    // follow it because they read the capsule's velocity.
    m_LastCollision = m_Capsule->move(m_MoveVelocity * step);

    AdvanceStepCycle(m_CurrentSpeed);
    ApplyHeadBob(m_CurrentSpeed);
}

void FirstPersonController::ReadMoveInput() {
    const Input& input = engine().service<Input>();
    const float x = input.axis("Horizontal");
    // Holding the run button walks forward on its own.
    const float y = m_IsRunning ? 1.0f : input.axis("Vertical");
    m_MoveInput = {x, y};
    // Keeps diagonals no faster than straight moves: (1, 1) has length 1.41 and becomes (0.71,
    // 0.71). Shorter inputs pass unchanged.
    if (glm::dot(m_MoveInput, m_MoveInput) > 1.0f) m_MoveInput = glm::normalize(m_MoveInput);
}

float FirstPersonController::capsuleSpeed() const { return m_Capsule ? glm::length(m_Capsule->velocity()) : 0.0f; }

void FirstPersonController::AdvanceStepCycle(float speed) {
    const float step = time().fixedDeltaTime();
    // Both the measured and the intended speed count. With the capsule at 4.2 m/s and a walking
    // speed of 4.2, progress grows by 8.4 per second, so an interval of 4 gives a footstep about
    // every 0.48 seconds.
    if (capsuleSpeed() > 0.0f && m_MoveInput != Vector2(0.0f))
        m_StepProgress += (capsuleSpeed() + speed * stepLengthFactor()) * step;
    if (m_StepProgress > m_NextStepAt) {
        // The mark moves on even if PlayFootstepClip() then stays silent, so a footstep that falls
        // due in the air is dropped, not saved for the landing.
        m_NextStepAt = m_StepProgress + m_StepInterval;
        PlayFootstepClip();
    }
}

void FirstPersonController::PlayFootstepClip() {
    if (!m_Capsule || !m_Capsule->isGrounded() || !m_Audio) return;
    const int count = static_cast<int>(m_FootstepSounds.size());
    if (count == 0) return;
    if (count == 1) {
        // One clip cannot avoid repeating itself: it simply plays every step.
        m_Audio->setClip(m_FootstepSounds[0]);
        m_Audio->playOneShot(m_FootstepSounds[0]);
        return;
    }
    // Index 0 holds the clip played last, so it is never drawn twice in a row.
    const int n = random().range(1, count);
    m_Audio->setClip(m_FootstepSounds[static_cast<size_t>(n)]);
    m_Audio->playOneShot(m_FootstepSounds[static_cast<size_t>(n)]);
    // The clip just played moves to slot 0, out of reach of the next draw. If [A, B, C] plays C,
    // the list becomes [C, B, A] and B or A comes next. The list's original order is lost.
    std::swap(m_FootstepSounds[static_cast<size_t>(n)], m_FootstepSounds[0]);
}

void FirstPersonController::PlayJumpClip() {
    if (!m_Audio || !m_JumpSound) return;
    m_Audio->setClip(m_JumpSound);
    m_Audio->play();
}

void FirstPersonController::PlayLandClip() {
    if (m_Audio && m_LandSound) {
        m_Audio->setClip(m_LandSound);
        m_Audio->play();
    }
    // Replaces whatever mark was pending, with or without a landing clip. At 8.4 units per second
    // the gap of 0.5 lasts about 0.06 seconds, so a moving player's footstep follows closely.
    m_NextStepAt = m_StepProgress + kLandingStepGap;
}

void FirstPersonController::ApplyHeadBob(float speed) {
    // Leaves the camera untouched, so switching this off in the scene removes the landing dip too.
    if (!m_UseHeadBob || !m_ViewCamera) return;
    Transform& camera = m_ViewCamera->transform();
    if (!m_HeadBobAllowed) {
        // Set on every step, so turning the option off mid-stride brings the camera back from
        // wherever the bob had left it.
        camera.setLocalPosition(m_CameraRestPosition);
        return;
    }
    const float step = time().fixedDeltaTime();
    // capsuleSpeed() is 0 without a capsule, so the first test also guards the pointer used in the
    // second.
    if (capsuleSpeed() > 0.0f && m_Capsule->isGrounded()) {
        // The same speed sum and interval as the step cycle. One bob cycle is 2 units, or two step
        // intervals, and so spans two footsteps.
        Vector3 p = m_HeadBob.doHeadBob(capsuleSpeed() + speed * stepLengthFactor(), step);
        p.y -= m_JumpBob.offset();
        camera.setLocalPosition(p);
    } else {
        // In the air or at rest only the height is reset; the sideways offset stays where the last
        // bob put it.
        Vector3 p = camera.localPosition();
        p.y = m_CameraRestPosition.y - m_JumpBob.offset();
        camera.setLocalPosition(p);
    }
}

void FirstPersonController::onCapsuleHit(const CapsuleHit& hit) {
    if (!hit.collider || !m_Capsule) return;
    // Touching only the ground pushes nothing. The capsule reports hits from inside move(), so
    // the flags of this very move are the capsule's, not yet m_LastCollision.
    if (m_Capsule->collisionFlags() == CollisionFlags::Below) return;
    // Scenery without a body, and kinematic bodies, are left alone.
    RigidBody* body = hit.collider->attachedRigidBody();
    if (!body || body->isKinematic) return;
    // The push grows with the capsule's speed: at 4.2 m/s the impulse is 0.42. Applying it at the
    // contact point lets an off-centre touch turn the body.
    body->addImpulseAtPoint(m_Capsule->velocity() * kPushFactor, hit.point);
}

// ---------------------------------------------------------------------------------------------
// Each frame

void FirstPersonController::update() {
    BuildAimRay();
    // The distance found here is handed to the door and lock pass, so BuildAimRay() and the two
    // aim calls must stay in this order.
    const float nearestAim = AimAtPickable();
    AimAtDoorsAndLocks(nearestAim);

    UpdateStamina();

    if (m_ViewCamera) {
        // Followed every frame, so the options slider shows its effect while the window is open.
        m_ViewCamera->fieldOfView = ReadFieldOfView(engine().service<SettingsStore>());
        // Under a bed only the hiding view turns; the body keeps the heading it hid with.
        if (!m_IsHidden)
            m_MouseLook.Turn(transform(), m_ViewCamera->transform(), engine().service<Input>(), time().deltaTime());
    }

    // A press is reported per frame but used in a physics step, and a frame may contain none.
    // Holding the flag until it is used keeps the press from being lost.
    if (!m_JumpPressed && !m_IsHidden) m_JumpPressed = engine().service<Input>().buttonDown("Jump");

    if (m_Capsule) {
        const bool grounded = m_Capsule->isGrounded();
        if (!m_WasGrounded && grounded) {
            // m_WasGrounded starts false, so the first frame that finds the player on the ground
            // counts as a landing too.
            startRoutine(m_JumpBob.dip());
            PlayLandClip();
            m_MoveVelocity.y = 0.0f;
            m_InJump = false;
        }
        // Walking off an edge: the fall starts from rest.
        if (!grounded && !m_InJump && m_WasGrounded) m_MoveVelocity.y = 0.0f;
        // Must come after both comparisons, which need the previous frame's value. The reset above
        // stops a walk off an edge from starting with the downward m_StickToGroundForce, 8 m/s by
        // default.
        m_WasGrounded = grounded;
    }

    FollowHeldItem();
}

// Recovery runs every frame, even while running, so the net loss is 25 - 9 = 16 per second and a
// full 100 lasts about 6 seconds. The drain follows the run button, not actual movement.
void FirstPersonController::UpdateStamina() {
    const float dt = time().deltaTime();
    // The test on m_MaxStamina prevents a division by zero.
    if (m_StaminaSlider && m_MaxStamina > 0.0f) m_StaminaSlider->setValue(m_Stamina / m_MaxStamina);
    m_Stamina += dt * m_StaminaRegenRate;
    // Lifts an exhausted player back to 0. With the button released that is enough to allow
    // running again; with it held, the drain below takes the value under zero once more.
    if (m_Stamina <= 0.0f) m_Stamina = 0.0f;
    if (m_Stamina >= m_MaxStamina) {
        m_Stamina = m_MaxStamina;
        SetShown(m_StaminaPanel, false);
    } else {
        SetShown(m_StaminaPanel, true);
    }
    // Spent after the cap, so an exhausted runner ends the frame just below zero and walks.
    if (m_IsRunning) m_Stamina -= dt * m_StaminaDrainRate;
}

}  // namespace hh
