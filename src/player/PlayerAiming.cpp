// The player's aim at the centre of the screen, picking up, the held item and the throw.
#include <algorithm>
#include <limits>

#include "flow/UIController.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/ui/Ui.h"
#include "player/FirstPersonController.h"

namespace hh {

namespace {

constexpr float kPickReach = 2.8f;  // metres
constexpr float kDoorReach = 2.5f;
constexpr float kLockReach = 2.5f;
// The door's and the lock's rays are cast only when the pick ray met something this close to
// their reach: a margin over the rounding of distances measured along rays of other lengths.
constexpr float kReachMargin = 1e-3f;
constexpr float kThrowMeterStep = 0.07f;   // per frame
constexpr float kHeldFollowSpeed = 3.0f;   // m/s towards the hand
constexpr float kHeldTurnRate = 1.5f;      // slerp factor per second of play
constexpr float kHeldSnapDistance = 3.0f;  // metres: further than this, the item jumps to the hand
constexpr float kThrowForward = 10.0f;     // impulse per unit of power along the view
constexpr float kThrowLift = 5.0f;         // impulse per unit of power added upwards

void ShowButton(const Ref<Button>& button, bool shown) {
    if (Button* b = button.get()) b->gameObject().setActive(shown);
}

}  // namespace

void FirstPersonController::BuildAimRay() {
    if (!m_ViewCamera) return;
    const Vector2 size = Camera::screenSize();
    const Vector2 centre = glm::floor(size * 0.5f);  // a whole pixel, as the crosshair is drawn
    const Ray ray = m_ViewCamera->screenPointToRay(centre);
    m_AimOrigin = ray.origin;
    m_AimDirection = ray.direction;
}

float FirstPersonController::AimAtPickable() {
    constexpr float kNothing = std::numeric_limits<float>::infinity();
    if (!m_ViewCamera) return kNothing;
    UIController* ui = m_Interface.get();
    const auto hit = Raycast(scene(), m_AimOrigin, m_AimDirection, kPickReach, Layers::kDefaultRaycast);
    if (!hit) {
        if (ui) ShowButton(ui->pickButton, false);
        return kNothing;
    }
    // Anything else hit keeps the button and the candidate as they are.
    if (!hit->gameObject || !hit->gameObject->compareTag("Pick") || m_IsHolding) return hit->distance;
    m_HeldItem = hit->gameObject;
    if (!ui || !ui->pickButton) return hit->distance;
    ShowButton(ui->pickButton, true);
    if (!m_PickListenerSet) {
        ui->pickButton->addClickAction([this] { PickUpItem(); }, this);
        m_PickListenerSet = true;
    }
    return hit->distance;
}

// The door's and the lock's nearest hits from one ray of every hit on either layer: a body's
// colliders all lie on its own object, so a hit's object has the layer its query filtered by.
void FirstPersonController::AimAtDoorsAndLocks(float nearestAim) {
    // Built-in layers: their numbers never change, so the names are looked up once.
    static const LayerMask kDoorMask = Layers::mask({"DoorMainLayer"});
    static const LayerMask kLockMask = Layers::mask({"LockLayer"});
    static_assert(kDoorReach == kLockReach && kDoorReach <= kPickReach);
    if (!m_ViewCamera) return;
    std::optional<RaycastHit> door, lock;
    const bool seenByPickRay = ((kDoorMask | kLockMask) & ~Layers::kDefaultRaycast) == 0;
    if (!seenByPickRay || nearestAim <= kDoorReach + kReachMargin) {
        for (const RaycastHit& hit : scene().system<PhysicsWorld>().raycastAll(m_AimOrigin, m_AimDirection, kDoorReach,
                                                                               kDoorMask | kLockMask)) {
            const int layer = hit.gameObject ? hit.gameObject->layer() : -1;
            const LayerMask bit = layer >= 0 && layer < 32 ? 1u << layer : 0u;
            if (!door && (bit & kDoorMask) != 0) door = hit;
            if (!lock && (bit & kLockMask) != 0) lock = hit;
            if (door && lock) break;
        }
    }
    AimAtDoor(door);
    AimAtLock(lock);
}

void FirstPersonController::AimAtDoor(const std::optional<RaycastHit>& hit) {
    UIController* ui = m_Interface.get();
    if (hit && hit->gameObject && hit->gameObject->compareTag("Door")) {
        m_TargetDoor = hit->gameObject->getComponentInParent<PlayerDoor>();
        // A locked door does not withdraw a button already shown.
        if (m_TargetDoor && m_TargetDoor->doorIsUnlocked() && ui) SetShown(ui->doorButtonObject, true);
        if (!m_DoorListenerSet && m_DoorButton) {
            m_DoorButton->addClickAction([this] { ControlDoor(); }, this);
            m_DoorListenerSet = true;
        }
        return;
    }
    m_TargetDoor = nullptr;
    if (ui) SetShown(ui->doorButtonObject, false);
    if (m_DoorButton) m_DoorButton->removeAllClickActions();
    m_DoorListenerSet = false;
}

void FirstPersonController::AimAtLock(const std::optional<RaycastHit>& hit) {
    UIController* ui = m_Interface.get();
    if (hit && hit->gameObject && hit->gameObject->compareTag("Lock")) {
        // Without the key a padlock is neither offered nor withdrawn.
        if (!m_HasKey) return;
        m_TargetLock = hit->gameObject->getComponentInParent<PlayerLock>();
        if (ui) SetShown(ui->lockButtonObject, true);
        if (!m_LockListenerSet && m_LockButton) {
            m_LockButton->addClickAction([this] { OpenLock(); }, this);
            m_LockListenerSet = true;
        }
        return;
    }
    m_TargetLock = nullptr;
    if (ui) SetShown(ui->lockButtonObject, false);
    if (m_LockButton) m_LockButton->removeAllClickActions();
    m_LockListenerSet = false;
}

bool FirstPersonController::holdingActivationItem() const {
    return m_HeldItem && m_HeldItem->name() == "ItemForActivate" && (m_LevelNumber == 10 || m_LevelNumber == 11);
}

void FirstPersonController::PickUpItem() {
    GameObject* item = m_HeldItem.get();
    if (!item) return;
    if (!m_HandAnchor) {
        LogWarningOnce("FirstPersonController:hand", "FirstPersonController: no hand anchor set; nothing is picked up");
        return;
    }
    if (auto* body = item->getComponent<RigidBody>()) {
        body->angularDrag = 10.0f;
        body->drag = 10.0f;
        body->useGravity = false;
        body->mass = 0.0f;  // kinematic: it follows the hand
    }
    m_IsHolding = true;

    Transform& t = item->transform();
    t.setPosition(m_HandAnchor->position());
    t.setRotation(m_HandAnchor->rotation());
    t.setParent(m_HandAnchor->parent(), true);

    UIController* ui = m_Interface.get();
    m_PickListenerSet = false;
    if (ui && ui->pickButton) {
        ui->pickButton->removeAllClickActions();
        ShowButton(ui->pickButton, false);
    }
    if (ui) {
        ShowButton(ui->dropButton, true);
        if (m_ThrowPowerSlider) m_ThrowPowerSlider->gameObject().setActive(false);
    }
    if (holdingActivationItem()) {
        if (ui) SetShown(ui->itemSign, true);
        m_CanActivate = true;
    }
}

void FirstPersonController::FollowHeldItem() {
    GameObject* item = m_HeldItem.get();
    if (!item || !m_HandAnchor) return;
    // Only an item held beside the hand anchor, under the camera holder, follows it.
    Transform* holder = transform().childCount() > 0 ? transform().child(0) : nullptr;
    if (!holder || m_HandAnchor->parent() != holder || item->transform().parent() != holder) return;

    Transform& t = item->transform();
    const Vector3 target = m_HandAnchor->position();
    const Quaternion targetRotation = m_HandAnchor->rotation();
    const Vector3 at = t.position();  // each reading walks the chain of parents
    if (at == target && t.rotation() == targetRotation) return;
    t.setPosition(MoveTowards(at, target, kHeldFollowSpeed * time().deltaTime()));
    const float blend = Clamp01(kHeldTurnRate * static_cast<float>(time().time()));
    t.setRotation(glm::slerp(t.rotation(), targetRotation, blend));
    if (glm::distance(t.position(), target) >= kHeldSnapDistance) t.setPositionAndRotation(target, targetRotation);
}

void FirstPersonController::DropButtonDown() {
    if (m_IsChargingThrow || m_IsHidden) return;
    m_ThrowChargeRoutine = startRoutine(ChargeThrow());
    if (m_ThrowPowerSlider) m_ThrowPowerSlider->gameObject().setActive(true);
}

// The meter rises from nothing to full and falls back, again and again, until the throw lets go
// (which stops this routine).
Routine FirstPersonController::ChargeThrow() {
    m_IsChargingThrow = true;
    auto show = [this](float v) {
        m_ThrowMeter = std::clamp(v, 0.0f, kThrowPowerMax);
        if (m_ThrowPowerSlider) m_ThrowPowerSlider->setValue(v);
    };
    for (;;) {
        float value = 0.0f;
        show(value);
        while (value < kThrowPowerMax) {
            co_await NextFrame{};
            value += kThrowMeterStep;
            show(value);
        }
        while (value > 0.0f) {
            co_await NextFrame{};
            value -= kThrowMeterStep;
            show(value);
        }
    }
}

void FirstPersonController::CancelThrowCharge() {
    if (!m_IsChargingThrow) return;
    stopRoutine(m_ThrowChargeRoutine);
    m_IsChargingThrow = false;
    if (m_ThrowPowerSlider) m_ThrowPowerSlider->gameObject().setActive(false);
}

void FirstPersonController::DropButtonUp() {
    // A hand under a bed throws nothing: the release of a charge cut short by hiding.
    if (m_IsHidden) {
        CancelThrowCharge();
        return;
    }
    stopRoutine(m_ThrowChargeRoutine);
    m_IsChargingThrow = false;
    m_ThrowPower = m_ThrowPowerSlider ? m_ThrowPowerSlider->value() : m_ThrowMeter;
    if (m_ThrowPowerSlider) m_ThrowPowerSlider->gameObject().setActive(false);
    ThrowItem();
}

void FirstPersonController::ThrowItem() {
    GameObject* item = m_HeldItem.get();
    UIController* ui = m_Interface.get();
    // Nothing in hand (the button pressed twice, or the item gone): only the button goes.
    if (!item || !m_IsHolding) {
        if (ui) ShowButton(ui->dropButton, false);
        return;
    }
    RigidBody* body = item->getComponent<RigidBody>();
    if (body) {
        body->useGravity = true;
        body->mass = 1.0f;
        body->drag = 0.05f;
        body->angularDrag = 0.0f;
    }
    m_IsHolding = false;
    if (m_Audio && m_ThrowSound) m_Audio->playOneShot(m_ThrowSound);
    item->transform().setParent(nullptr, true);

    if (body && m_ViewCamera) {
        const Vector3 f = m_ViewCamera->transform().forward();
        body->addImpulse(Vector3(f.x * kThrowForward, f.y + kThrowLift, f.z * kThrowForward) * m_ThrowPower);
    } else if (!body) {
        LogWarningOnce("FirstPersonController:throw:" + item->name(),
                       "FirstPersonController: \"{}\" has no RigidBody; it is put down where it is", item->name());
    }
    m_PickListenerSet = false;
    if (item->name() == "ItemForActivate" && (m_LevelNumber == 10 || m_LevelNumber == 11)) {
        if (ui) SetShown(ui->itemSign, false);
        m_CanActivate = false;
    }
    if (ui) ShowButton(ui->dropButton, false);
}

}  // namespace hh
