#pragma once
// The player: movement, look, stamina, aiming, the held item, actions on objects, hiding and
// the two endings of a day. One component on the object tagged "Player", which also carries a
// CharacterCapsule and an AudioSource; its first child holds the main camera and the hand
// anchor.
//
// The class is split by facility: FirstPersonController.cpp (start-up, physics step, frame,
// stamina, footsteps, head bob), PlayerAiming.cpp (aim passes, pick up, held item, throw),
// PlayerActions.cpp (triggers, doors, padlocks, food, activation, hiding), PlayerOutcome.cpp
// (caught, win, "Home").
#include <optional>
#include <vector>

#include "game/PlayerState.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Routine.h"
#include "platform/physics/CharacterCapsule.h"
#include "platform/physics/Physics.h"
#include "player/HeadBob.h"
#include "player/MouseLook.h"
#include "player/PlayerTargets.h"

namespace hh {

class Button;
class Camera;
class HidingCam;
class Slider;
class SoundContr;
class UIController;
struct RaycastHit;

class FirstPersonController : public PlayerState {
    HH_COMPONENT(FirstPersonController)
public:
    static constexpr float kWalkSpeed = 4.2f;  // m/s
    static constexpr float kRunSpeed = 7.0f;   // m/s
    // The top of the throw's power meter, which sweeps 0..kThrowPowerMax and back.
    static constexpr float kThrowPowerMax = 2.3f;

    // --- scene-set ---
    bool m_IsWalking = true;  // false: the step cycle runs m_RunstepLenghten times faster
    float m_RunstepLenghten = 0.8f;
    float m_JumpSpeed = 5.5f;           // upward speed at take-off (m/s)
    float m_StickToGroundForce = 8.0f;  // downward speed while grounded (m/s)
    float m_GravityMultiplier = 2.0f;   // on the physics gravity while airborne
    MouseLook m_MouseLook;
    bool m_UseHeadBob = true;
    HeadBob m_HeadBob;
    LandingDip m_JumpBob;
    float m_StepInterval = 4.0f;  // step-cycle distance between footsteps
    std::vector<AudioClipPtr> m_FootstepSounds;
    AudioClipPtr m_JumpSound;
    AudioClipPtr m_LandSound;
    Ref<Transform> m_HandAnchor;  // where a held object sits
    AudioClipPtr m_ThrowSound;
    Ref<GameObject> m_ActivationObject;  // shown while the activation sequence runs
    Ref<GameObject> m_ObjectToDisActivate;
    Ref<GameObject> m_FinalSceneObject;  // shown by the last level's deactivation
    AudioClipPtr m_EatSound;
    AudioClipPtr m_UnlockSound;
    AudioClipPtr m_DoorSound;
    AudioClipPtr m_CaughtSound;

    // --- read by others ---
    float m_CurrentSpeed = 3.0f;  // horizontal speed of the current physics step (m/s)
    float m_Stamina = 100.0f;
    float m_MaxStamina = 100.0f;
    float m_StaminaRegenRate = 9.0f;   // per second, every frame
    float m_StaminaDrainRate = 25.0f;  // per second while running
    // m_IsHidden, m_IsCaught, m_HasWon, m_LevelNumber, m_FoodCount: game/PlayerState.h
    bool m_IsHolding = false;
    Ref<GameObject> m_HeldItem;  // the pick candidate, and once picked up the held object
    bool m_IsChargingThrow = false;
    float m_ThrowPower = 1.0f;

    // Task state of the day, readable for scripts and the interface.
    bool m_HasKey = false;
    bool m_HasLoot = false;
    bool m_CanActivate = false;
    bool m_CanDisActivate = false;
    bool m_ObjectActivated = false;
    bool m_ObjectDisActivated = false;
    bool m_IsRunning = false;
    bool m_JumpPressed = false;
    bool m_InJump = false;

    // --- engine hooks ---
    void start() override;
    void update() override;
    void fixedUpdate() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;
    void onCapsuleHit(const CapsuleHit& hit) override;
    void onTeleported() override;

    // --- handlers (buttons and other components) ---
    void RunButtonDown();
    void RunButtonUp();
    void UpdateSensitOptions() override;
    void CheckStartSettings();
    void PickUpItem();
    void DropButtonDown();
    void DropButtonUp();
    void ControlDoor();
    void OpenLock();
    void EatFood();
    void ActivateObject();
    void DisActivateObject();
    void Hide();
    void UnHide();
    void GameOver();
    void WinGame();

    // For tests and tools.
    Vector2 moveInput() const { return m_MoveInput; }
    Vector3 moveVelocity() const { return m_MoveVelocity; }
    PlayerDoor* targetDoor() const { return m_TargetDoor.get(); }
    PlayerLock* targetLock() const { return m_TargetLock.get(); }
    HidingCam* hidingCam() const { return m_HidingCam.get(); }
    float stepProgress() const { return m_StepProgress; }
    float nextStepAt() const { return m_NextStepAt; }

private:
    // Movement and look (FirstPersonController.cpp).
    void ApplyStoredVolumes();
    // The comfort options from the store: inverted look, field of view, head bob.
    void ApplyComfortSettings();
    void ReadMoveInput();
    void UpdateStamina();
    void AdvanceStepCycle(float speed);
    void PlayFootstepClip();
    void PlayJumpClip();
    void PlayLandClip();
    void ApplyHeadBob(float speed);
    float capsuleSpeed() const;
    float stepLengthFactor() const { return m_IsWalking ? 1.0f : m_RunstepLenghten; }

    // Aiming and the held item (PlayerAiming.cpp).
    void BuildAimRay();
    // Returns how far the aim meets anything (infinity when nothing within reach): the door's and
    // the lock's layers are among those it sees, so nothing nearer is left for their rays.
    float AimAtPickable();
    void AimAtDoorsAndLocks(float nearestAim);
    void AimAtDoor(const std::optional<RaycastHit>& hit);
    void AimAtLock(const std::optional<RaycastHit>& hit);
    void FollowHeldItem();
    Routine ChargeThrow();
    void CancelThrowCharge();
    void ThrowItem();
    bool holdingActivationItem() const;

    // Outcome (PlayerOutcome.cpp).
    Routine CaughtSequence();
    Routine WinSequence();
    Routine FinalWinSequence();
    void CheckHome();

    // Actions (PlayerActions.cpp).
    Routine ActivationSequence();
    Routine DisActivationSequence();
    void ShowFoodCount();
    void EnterBed(GameObject& bed);
    void LeaveBed();

    // Working state.
    Vector2 m_MoveInput{0.0f};     // x strafe, y forward; length at most 1
    Vector3 m_MoveVelocity{0.0f};  // handed to the capsule; its vertical part persists (m/s)
    CollisionFlags m_LastCollision = CollisionFlags::None;
    bool m_WasGrounded = false;
    float m_StepProgress = 0.0f;
    float m_NextStepAt = 0.0f;
    Vector3 m_CameraRestPosition{0.0f};
    bool m_HeadBobAllowed = true;  // the player's head bob option (the store's, not the scene's)
    Vector3 m_AimOrigin{0.0f};
    Vector3 m_AimDirection{0.0f, 0.0f, -1.0f};
    bool m_PickListenerSet = false;
    bool m_DoorListenerSet = false;
    bool m_LockListenerSet = false;
    RoutineHandle m_ThrowChargeRoutine = 0;
    float m_ThrowMeter = 0.0f;  // the power meter's value, 0..2.3

    // References, found at start-up.
    Ref<Camera> m_ViewCamera;
    Ref<AudioSource> m_Audio;
    Ref<CharacterCapsule> m_Capsule;
    Ref<UIController> m_Interface;
    Ref<SoundContr> m_SoundController;
    Ref<Slider> m_SensitivitySlider;
    Ref<Slider> m_SoundVolumeSlider;
    Ref<Slider> m_MusicVolumeSlider;
    Ref<Slider> m_StaminaSlider;
    Ref<GameObject> m_StaminaPanel;
    Ref<Slider> m_ThrowPowerSlider;
    Ref<Button> m_DoorButton;
    Ref<Button> m_LockButton;
    Ref<PlayerDoor> m_TargetDoor;
    Ref<PlayerLock> m_TargetLock;
    Ref<HidingCam> m_HidingCam;
};

}  // namespace hh
