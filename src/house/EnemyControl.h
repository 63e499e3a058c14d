#pragma once
// The pursuing enemy: patrols between points on the navigation mesh, looks for the player with
// two sight rays, pursues for a fixed 13.5 s after each sighting, catches the player at close
// range, and is stunned by a thrown item. Switches the level's music between the background and
// the chase clip.
//
// Its scene object carries a NavAgent, an Animator ("WalkSpeed", "Dizzy"), an AudioSource for the
// footsteps and a trigger volume around the body, and is tagged "Enemy".
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Layers.h"
#include "platform/core/Routine.h"
#include "platform/nav/Navigation.h"
#include "platform/render/Animator.h"

namespace hh {

class EnemyPose;
class FirstPersonController;
class SoundContr;

class EnemyControl : public Component {
    HH_COMPONENT(EnemyControl)
public:
    // Agent speeds (m/s).
    static constexpr float kPatrolSpeed = 2.0f;
    static constexpr float kPursuitSpeed = 5.0f;
    // Footsteps sound while the agent moves faster than this (m/s).
    static constexpr float kFootstepSpeed = 0.21f;
    // A patrol point is reached closer than this (m).
    static constexpr float kArrivalDistance = 0.51f;
    // Wait at a patrol point (s), uniform.
    static constexpr float kWaitMin = 1.1f, kWaitMax = 5.2f;
    // Height of the sight rays' origin above the enemy's pivot (m).
    static constexpr float kEyeHeight = 1.0f;
    // The player is in view when the angle from the enemy's forward is below this (degrees).
    static constexpr float kFieldOfView = 161.0f;
    // Length of a pursuit after a sighting (s); a sighting during it does not extend it.
    static constexpr float kPursuitTime = 13.5f;
    static constexpr float kCatchDistance = 3.05f;
    // The agent stands this far from the player once it has reached them (m).
    static constexpr float kCatchStoppingDistance = 3.2f;
    // A pursuit of a hidden player ends this far from their body, which it must not push (m).
    static constexpr float kHiddenStoppingDistance = 1.0f;
    // A "Pick" item entering the trigger volume faster than this stuns the enemy (m/s).
    static constexpr float kStunSpeed = 2.8f;
    // Stun length (s), uniform.
    static constexpr float kStunMin = 5.0f, kStunMax = 10.0f;

    // Scene-set.
    std::vector<Ref<GameObject>> patrolPoints;
    Ref<GameObject> catchObject;           // hidden at start, shown at the catch
    float sightDistance = 30.0f;           // length of both sight rays (m)
    float catchDistance = kCatchDistance;  // reset to 3.05 at scene start
    LayerMask sightIgnoreMaskA = 0;        // layers the first sight ray passes through
    LayerMask sightIgnoreMaskB = 0;        // layers the second sight ray passes through; the player's
                                           // own layer must stay outside it, or the player is never seen
    AudioClipPtr stepClip;

    void start() override;
    void update() override;
    void onTriggerEnter(Collider& other) override;

private:
    void PlayFootsteps();
    void Patrol();
    void LookForPlayer();
    void TryCatch(FirstPersonController& player, float distance, bool reachable);
    void PursuitStep(FirstPersonController& player);
    void KeepOffHiddenBody(bool hidden);
    // The nearest solid hit of a sight ray on the layers outside `ignore`, leaving out the
    // enemy's own colliders; false when it hits nothing.
    bool castSight(Vector3 origin, Vector3 direction, LayerMask ignore, GameObject*& hitObject);
    float agentSpeed() const;

    Routine WaitAtPatrolPoint();
    Routine PursuitTimer();
    Routine DizzySpell();

    // Working state.
    int patrolIndex = 0;
    bool isChasing = false;
    bool isWaiting = false;
    bool isDizzy = false;
    bool isPursuing = false;
    float startStoppingDistance = 0.0f;  // the agent's own, from the scene (m)
    bool stoppedAtHidden = false;        // the stopping distance is the hidden player's

    // Found at scene start.
    Ref<AudioSource> stepSource;
    Ref<SoundContr> soundController;
    Ref<NavAgent> agent;
    Ref<Transform> playerTransform;
    Ref<Animator> enemyAnimation;
    Ref<EnemyPose> enemyPose;
    Ref<FirstPersonController> playerController;
};

}  // namespace hh
