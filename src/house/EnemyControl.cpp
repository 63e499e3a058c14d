#include "house/EnemyControl.h"

#include <algorithm>

#include "flow/SoundContr.h"
#include "game/SettingsKeys.h"
#include "house/EnemyPose.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldTable.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/store/SettingsStore.h"
#include "player/FirstPersonController.h"

namespace hh {

HH_REGISTER_COMPONENT(EnemyControl, [](auto& t) {
    t.field("patrolPoints", &EnemyControl::patrolPoints);
    t.field("catchObject", &EnemyControl::catchObject);
    t.field("patrolIndex", &EnemyControl::patrolIndex);
    t.field("isChasing", &EnemyControl::isChasing);
    t.field("isWaiting", &EnemyControl::isWaiting);
    t.field("isDizzy", &EnemyControl::isDizzy);
    t.field("isPursuing", &EnemyControl::isPursuing);
    t.field("sightDistance", &EnemyControl::sightDistance);
    t.field("catchDistance", &EnemyControl::catchDistance);
    t.field("sightIgnoreMaskA", &EnemyControl::sightIgnoreMaskA);
    t.field("sightIgnoreMaskB", &EnemyControl::sightIgnoreMaskB);
    t.field("stepClip", &EnemyControl::stepClip);
})

void EnemyControl::start() {
    if (GameObject* player = scene().findWithTag("Player")) {
        playerController = player->getComponent<FirstPersonController>();
        playerTransform = &player->transform();
        soundController = player->getComponentInChildren<SoundContr>(true);
    }
    stepSource = gameObject().getComponent<AudioSource>();
    agent = gameObject().getComponent<NavAgent>();
    if (agent) startStoppingDistance = agent->stoppingDistance;
    enemyAnimation = gameObject().getComponent<Animator>();
    enemyPose = gameObject().getComponent<EnemyPose>();
    if (enemyAnimation) {
        enemyAnimation->declareFloat("WalkSpeed");
        enemyAnimation->declareBool("Dizzy");
    }
    if (catchObject) catchObject->setActive(false);
    catchDistance = kCatchDistance;
    patrolIndex = 0;
}

void EnemyControl::update() {
    PlayFootsteps();
    Patrol();
    LookForPlayer();
}

float EnemyControl::agentSpeed() const { return agent ? glm::length(agent->velocity()) : 0.0f; }

void EnemyControl::PlayFootsteps() {
    // A step a footfall of the figure's feet; a body with no figure replays the clip end to end.
    const int footfalls = enemyPose ? enemyPose->TakeFootfalls() : 0;
    if (!stepSource || agentSpeed() <= kFootstepSpeed) return;
    if (enemyPose && enemyPose->hasFigure() ? footfalls == 0 : stepSource->isPlaying()) return;
    stepSource->setClip(stepClip);
    stepSource->play();
}

void EnemyControl::Patrol() {
    if (isChasing || isDizzy || patrolPoints.empty() || !agent) return;
    // A patrol point removed from the scene leaves the enemy standing until a new index is drawn.
    if (patrolIndex < 0 || patrolIndex >= static_cast<int>(patrolPoints.size())) return;
    GameObject* point = patrolPoints[static_cast<size_t>(patrolIndex)].get();
    if (!point) return;
    const Vector3 target = point->transform().position();
    if (!isWaiting) {
        agent->setDestination(target);
        if (enemyAnimation) enemyAnimation->setFloat("WalkSpeed", agentSpeed());
    }
    if (glm::length(target - transform().position()) < kArrivalDistance && !isWaiting) {
        if (enemyAnimation) enemyAnimation->setFloat("WalkSpeed", 0.0f);
        startRoutine(WaitAtPatrolPoint());
    }
}

Routine EnemyControl::WaitAtPatrolPoint() {
    isWaiting = true;
    if (stepSource) stepSource->volume = engine().service<SettingsStore>().getFloat(SettingsKeys::Volume);
    co_await Seconds(random().range(kWaitMin, kWaitMax));
    patrolIndex = random().range(0, static_cast<int>(patrolPoints.size()));
    isWaiting = false;
}

bool EnemyControl::castSight(Vector3 origin, Vector3 direction, LayerMask ignore, GameObject*& hitObject) {
    // Trigger volumes (doorways, floor markers, beds) and the enemy's own body do not block its view.
    PhysicsWorld& world = scene().system<PhysicsWorld>();
    const LayerMask mask = Layers::kAll & ~ignore;
    const auto nearest = world.raycast(origin, direction, sightDistance, mask, QueryTriggers::Ignore);
    if (!nearest) return false;
    // The nearest hit answers unless it is the enemy itself; only then is every hit asked for.
    const auto own = [this](const RaycastHit& hit) {
        return !hit.gameObject || hit.gameObject->transform().isChildOf(transform());
    };
    if (!own(*nearest)) {
        hitObject = nearest->gameObject;
        return true;
    }
    for (const RaycastHit& hit : world.raycastAll(origin, direction, sightDistance, mask, QueryTriggers::Ignore)) {
        if (own(hit)) continue;
        hitObject = hit.gameObject;
        return true;
    }
    return false;
}

void EnemyControl::LookForPlayer() {
    // Dizzy, it neither sees, nor pursues, nor gives up a pursuit, whatever its rays would meet.
    if (!playerTransform || !playerController || isDizzy) return;
    FirstPersonController& player = *playerController;
    const Vector3 toPlayer = playerTransform->position() - transform().position();
    // Standing exactly on the player's pivot gives no direction to look in.
    if (glm::length(toPlayer) < 1e-4f) return;
    const float viewAngle = AngleBetween(toPlayer, transform().forward());
    const Vector3 origin = transform().position() + kWorldUp * kEyeHeight;
    const Vector3 direction = glm::normalize(toPlayer);

    // Both rays must hit something. The second passes through at least what the first does when
    // its ignored layers include the first's, so then its hit is one the first would meet too.
    GameObject* firstHit = nullptr;
    GameObject* secondHit = nullptr;
    if (!castSight(origin, direction, sightIgnoreMaskB, secondHit)) return;
    const bool firstImplied = (sightIgnoreMaskA & ~sightIgnoreMaskB) == 0;
    if (!firstImplied && !castSight(origin, direction, sightIgnoreMaskA, firstHit)) return;

    const bool seen = secondHit == &playerTransform->gameObject() && viewAngle < kFieldOfView && !isDizzy &&
                      !isPursuing && !player.m_IsHidden;
    if (seen) {
        startRoutine(PursuitTimer());
    } else if (!isPursuing && !isDizzy) {
        if (agent) agent->speed = kPatrolSpeed;
        KeepOffHiddenBody(false);
        isChasing = false;
        if (soundController) soundController->PlayMusicSound();
    }
    if (!isPursuing || isDizzy) return;
    if (enemyPose) enemyPose->LookAt(playerTransform->position() + kWorldUp * 0.6f);

    // The second ray reaching the player's body is what keeps a floor or a wall between them
    // from letting the enemy catch through it.
    KeepOffHiddenBody(player.m_IsHidden);
    TryCatch(player, glm::length(toPlayer), secondHit == &playerTransform->gameObject());
    PursuitStep(player);
}

void EnemyControl::TryCatch(FirstPersonController& player, float distance, bool reachable) {
    if (player.m_IsHidden || !reachable || distance >= catchDistance) return;
    if (agent) agent->stoppingDistance = kCatchStoppingDistance;
    if (!player.m_IsCaught && !player.m_HasWon) {
        if (catchObject) catchObject->setActive(true);
        player.GameOver();
    }
}

// Run to a hidden player and stop short of their body; back to the agent's own stopping
// distance once they come out or the pursuit ends, so that patrol points are reached again.
void EnemyControl::KeepOffHiddenBody(bool hidden) {
    if (!agent || hidden == stoppedAtHidden) return;
    stoppedAtHidden = hidden;
    agent->stoppingDistance =
        hidden ? std::max(agent->stoppingDistance, kHiddenStoppingDistance) : startStoppingDistance;
}

// The pursuit goes on after a catch: the enemy stands by the player with the chase clip.
void EnemyControl::PursuitStep(FirstPersonController& player) {
    isChasing = true;
    isWaiting = false;
    if (agent) {
        agent->setDestination(playerTransform->position());
        agent->speed = kPursuitSpeed;
    }
    if (enemyAnimation) enemyAnimation->setFloat("WalkSpeed", agentSpeed());
    if (!player.m_HasWon && soundController) soundController->PlayCatchSound();
}

Routine EnemyControl::PursuitTimer() {
    if (playerController && playerController->m_IsHidden) co_return;
    isPursuing = true;
    co_await Seconds(kPursuitTime);
    isPursuing = false;
}

void EnemyControl::onTriggerEnter(Collider& other) {
    GameObject& item = other.gameObject();
    if (item.tag() != "Pick") return;
    RigidBody* body = item.getComponent<RigidBody>();
    if (!body || !body->useGravity) return;
    if (isDizzy) return;
    if (glm::length(body->velocity()) > kStunSpeed) startRoutine(DizzySpell());
}

Routine EnemyControl::DizzySpell() {
    // A short, light shake of a game controller: the throw hit.
    constexpr float kStunRumbleLow = 0.3f, kStunRumbleHigh = 0.6f, kStunRumbleSeconds = 0.3f;
    if (agent) agent->speed = 0.0f;
    isDizzy = true;
    engine().service<Input>().rumble(kStunRumbleLow, kStunRumbleHigh, kStunRumbleSeconds);
    if (enemyAnimation) enemyAnimation->setBool("Dizzy", true);
    co_await Seconds(random().range(kStunMin, kStunMax));
    if (enemyAnimation) enemyAnimation->setBool("Dizzy", false);
    isDizzy = false;
}

}  // namespace hh
