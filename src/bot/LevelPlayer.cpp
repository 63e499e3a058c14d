#include "bot/LevelPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "flow/SoundContr.h"
#include "flow/UIController.h"
#include "house/DoorContrScript.h"
#include "house/EnemyControl.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/nav/Navigation.h"
#include "platform/physics/Physics.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Ui.h"
#include "player/FirstPersonController.h"
#include "scenes/GameScenes.h"
#include "scenes/LevelFile.h"
#include "scenes/LevelLibrary.h"

namespace hh {

namespace {

constexpr float kCornerReached = 0.35f;  // metres, horizontal
constexpr double kRepathEvery = 0.5;     // game seconds
constexpr double kStuckWindow = 0.8;     // game seconds without progress
constexpr float kStuckDistance = 0.25f;  // metres within the window
constexpr float kDoorAhead = 1.7f;       // metres: a door leaf this near in front is opened
constexpr double kDoorCooldown = 1.5;    // game seconds between door presses
constexpr float kThrowRange = 6.0f;      // metres to the enemy for a throw quick enough to land
constexpr float kEyeFov = 44.0f;         // degrees off the view's centre still on screen
constexpr float kHearing = 20.0f;        // metres within which the enemy's steps are heard
constexpr float kPatrolSpeed = EnemyControl::kPatrolSpeed;
constexpr float kWalkSpeed = FirstPersonController::kWalkSpeed;
constexpr float kEnemyChaseSpeed = EnemyControl::kPursuitSpeed;
constexpr float kOwnRunSpeed = 6.0f;                                 // m/s, running with some stamina spent on the way
constexpr float kCatchReach = EnemyControl::kCatchDistance + 0.05f;  // metres, with a little to spare
constexpr double kPursuitLasts = EnemyControl::kPursuitTime;
constexpr float kLookAhead = 2.5f;          // metres of route checked before walking on
constexpr float kBodyHalfWidth = 0.3f;      // metres: a sight line grazing the body still sees it
constexpr double kCoverReplan = 1.5;        // game seconds a cover is held to while it stays near-safe
constexpr double kSafeBeforeLeaving = 0.4;  // game seconds the route must look clear before going on

float WrapDegrees(float d) {
    while (d > 180.0f) d -= 360.0f;
    while (d < -180.0f) d += 360.0f;
    return d;
}

// What the enemy's sight passes through: its own body, items, locks and the interface.
LayerMask SightBlockers() {
    return Layers::kDefaultRaycast & ~Layers::mask({"Ignore Raycast", "Enemy", "Item", "UI", "LockLayer"});
}

float Horizontal(Vector3 a, Vector3 b) { return glm::length(Vector2(a.x - b.x, a.z - b.z)); }

bool Shown(const Ref<GameObject>& o) { return o && o->activeInHierarchy(); }

// Yaw (degrees, + right, 0 looking along -z) of a direction.
float YawTowards(Vector3 d) { return glm::degrees(std::atan2(d.x, -d.z)); }

bool OnOrUnder(GameObject* hit, const Ref<GameObject>& body) {
    if (!hit || !body) return false;
    for (Transform* t = &hit->transform(); t; t = t->parent())
        if (&t->gameObject() == body.get()) return true;
    return false;
}

// A place between two floors: the stairs, the enemy's way from one floor to the other.
bool OnStairs(Vector3 p) {
    constexpr float kFloorHeight = 3.0f;
    const float above = p.y - kFloorHeight * std::round(p.y / kFloorHeight);
    return std::abs(above) > 0.35f;
}

// HH_BOT_TRACE=1 prints what the bot is doing about once a second.
bool Tracing() {
    static const bool on = [] {
        const char* v = std::getenv("HH_BOT_TRACE");
        return v && *v && *v != '0';
    }();
    return on;
}

const char* ModeName(int m) {
    static const char* names[] = {"task", "cover", "hidden", "pursued"};
    return names[m];
}

}  // namespace

LevelPlayer::LevelPlayer(Engine& engine, int level, const AutoplayOptions& options, AutoplayRow& row)
    : engine_(engine), scene_(engine.activeScene()), level_(level), options_(options), row_(row) {
    startTime_ = engine_.time().time();
    // The day's task and how far the enemy sees on it (with a little to spare), as its level
    // file says.
    if (const LevelLibrary* levels = GameLevels())
        if (const LevelDescription* day = levels->level(level)) {
            enemySight_ = day->enemySight + 1.0f;
            task_ = day->task;
        }
    // The look speed the player chose in the options, as degrees per swiped pixel.
    const float sensitivity = engine_.service<SettingsStore>().getFloat("Sensitivity");
    if (sensitivity > 0.01f) {
        yawGain_ = sensitivity / 20.0f;
        pitchGain_ = sensitivity * 0.6f / 20.0f;
    }
}

// The player's pivot is at its feet.
Vector3 LevelPlayer::feet() const { return player_ ? player_->transform().position() : Vector3(0); }
float LevelPlayer::bodyYaw() const { return player_ ? YawOf(player_->transform().rotation()) : 0.0f; }
float LevelPlayer::viewPitch() const { return eye_ ? PitchOf(eye_->transform().localRotation()) : 0.0f; }

bool LevelPlayer::holding() const {
    return ui_ && ui_->dropButton && ui_->dropButton->gameObject().activeInHierarchy();
}

void LevelPlayer::trace(const char* what) {
    if (!Tracing()) return;
    const Vector3 f = feet();
    const Vector3 e = enemyAt_.value_or(Vector3(-1.0f));
    const auto reach = enemyReach(2.5f);
    float low = 1e9f, high = -1e9f;
    for (const Vector3& p : reach) low = std::min(low, p.y), high = std::max(high, p.y);
    LogInfo(
        "AUTOPLAY: {:.1f} s: {} ({}) at ({:.1f} {:.1f} {:.1f}) goal {} enemy ({:.1f} {:.1f} {:.1f}){}{} reach {} "
        "y {:.1f}..{:.1f}{}",
        now_, what, ModeName(static_cast<int>(mode_)), f.x, f.y, f.z, goalIndex_ + 1, e.x, e.y, e.z,
        chase_ ? " chase" : "", enemyVisible_ ? " seen" : "", reach.size(), low, high,
        exposed(f, reach) ? " exposed" : "");
}

bool LevelPlayer::clickButton(Button* button) {
    if (!button || !button->usable()) return false;
    return button->click();
}

bool LevelPlayer::clickShown(const Ref<GameObject>& object) {
    if (!Shown(object)) return false;
    return clickButton(object->getComponent<Button>());
}

void LevelPlayer::planGoals() {
    havePlanned_ = true;
    auto named = [&](const char* name) -> Ref<GameObject> { return Ref<GameObject>(scene_.find(name)); };
    auto add = [&](GoalKind k, Ref<GameObject> target) { goals_.push_back(Goal{k, std::move(target)}); };
    const auto task = task_;
    if (!task) return;

    // Something to throw first, when one lies near the start and the task needs no held item.
    if (*task != TaskKind::ActivateWithHeldItem) {
        GameObject* best = nullptr;
        float bestLength = 10.0f;
        for (GameObject* item : scene_.findAllWithTag("Pick")) {
            if (!item->activeInHierarchy() || item->name() == "ItemForActivate") continue;
            const float l = pathLength(feet(), item->transform().position());
            if (l < bestLength) bestLength = l, best = item;
        }
        if (best) add(GoalKind::PickItem, Ref<GameObject>(best));
    }

    switch (*task) {
        case TaskKind::Padlock:
            add(GoalKind::Collect, named("Key"));
            add(GoalKind::Padlock, {});
            break;
        case TaskKind::Deactivate:
        case TaskKind::DeactivateFinale:
            add(GoalKind::Collect, named("ItemForDisactivate"));
            add(GoalKind::PressDeactivate, named("DisActivateObj"));
            break;
        case TaskKind::ActivateWithFoundItem:
            add(GoalKind::Collect, named("ItemForDisactivate"));
            add(GoalKind::PressActivate, named("ActivateObj"));
            break;
        case TaskKind::ActivateWithHeldItem:
            add(GoalKind::PickItem, named("ItemForActivate"));
            add(GoalKind::PressActivate, named("ActivateObj"));
            break;
        case TaskKind::LootHome:
            add(GoalKind::Collect, named("Loot"));
            add(GoalKind::ReachHome, named("Home"));
            break;
        case TaskKind::DeactivateOrLootHome:
            if (scene_.find("ItemForDisactivate") && scene_.find("DisActivateObj")) {
                add(GoalKind::Collect, named("ItemForDisactivate"));
                add(GoalKind::PressDeactivate, named("DisActivateObj"));
            } else {
                add(GoalKind::Collect, named("Loot"));
                add(GoalKind::ReachHome, named("Home"));
            }
            break;
    }
    add(GoalKind::Survive, {});
}

void LevelPlayer::findObjects() {
    if (!player_) player_ = Ref<GameObject>(scene_.findWithTag("Player"));
    if (!eye_ && player_)
        for (Transform* c : player_->transform().children())
            if (c->gameObject().compareTag("MainCamera")) eye_ = Ref<GameObject>(&c->gameObject());
    if (!enemy_) enemy_ = Ref<GameObject>(scene_.findWithTag("Enemy"));
    if (!arrow_) arrow_ = Ref<GameObject>(scene_.find("EnemyArrow"));
    if (!ui_)
        if (GameObject* canvas = scene_.find("Canvas")) ui_ = Ref<UIController>(canvas->getComponent<UIController>());
}

void LevelPlayer::learnLookGain() {
    // How far a pixel of swipe turns the view, from what the last swipe did.
    const float yaw = bodyYaw(), pitch = viewPitch();
    if (std::abs(lastSwipeX_) > 4.0f) {
        const float g = WrapDegrees(yaw - lastYaw_) / lastSwipeX_;
        if (g > 0.01f && g < 5.0f) yawGain_ = 0.5f * yawGain_ + 0.5f * g;
    }
    if (std::abs(lastSwipeY_) > 4.0f) {
        const float g = -(pitch - lastPitch_) / lastSwipeY_;
        if (g > 0.01f && g < 5.0f) pitchGain_ = 0.5f * pitchGain_ + 0.5f * g;
    }
    lastYaw_ = yaw;
    lastPitch_ = pitch;
}

bool LevelPlayer::enemyOnScreen() const {
    // On screen, with nothing between it and the eye.
    Camera* camera = Camera::main(scene_);
    if (!enemy_ || !camera) return false;
    const Vector3 eye = camera->transform().position();
    const Vector3 to = enemy_->transform().position() + Vector3(0.0f, 1.0f, 0.0f) - eye;
    const float distance = glm::length(to);
    if (distance < 1e-3f || distance > 40.0f || AngleBetween(to, camera->transform().forward()) > kEyeFov) return false;
    auto hit = scene_.system<PhysicsWorld>().raycast(eye, to / distance, distance + 0.5f, Layers::kDefaultRaycast,
                                                     QueryTriggers::Ignore);
    return hit && OnOrUnder(hit->gameObject, enemy_);
}

std::optional<Vector3> LevelPlayer::enemyHeard() const {
    // Its footsteps, where they come from, while they sound and are near enough to hear.
    if (!enemy_) return std::nullopt;
    auto* steps = enemy_->getComponent<AudioSource>();
    if (!steps || !steps->isPlaying()) return std::nullopt;
    const Vector3 at = enemy_->transform().position();
    if (glm::distance(at, feet()) > kHearing) return std::nullopt;
    return at;
}

void LevelPlayer::perceive() {
    findObjects();
    learnLookGain();

    const bool wasVisible = enemyVisible_;
    enemyVisible_ = enemyOnScreen();
    if (enemyVisible_) {
        if (!wasVisible && now_ - lastSeenAt_ > 2.0) ++row_.sightings;
        lastSeenAt_ = now_;
        if (auto* pose = enemy_->getComponent<Animator>(); pose && pose->hasParameter("Dizzy")) {
            const bool dizzy = pose->getBool("Dizzy");
            if (dizzy && !dizzySeen_ && now_ - thrownAt_ < 3.0) ++row_.stuns;
            dizzySeen_ = dizzy;
        }
    }

    // Where it is: the map's marker while the map is up, else what is seen or heard.
    std::optional<Vector3> at;
    if (ui_ && Shown(ui_->controlObjectF) && Shown(arrow_)) at = arrow_->transform().position() - Vector3(0, 0.04f, 0);
    else if (enemyVisible_) at = enemy_->transform().position();
    else at = enemyHeard();
    if (at) {
        const double dt = now_ - enemyAtTime_;
        if (enemyAt_ && dt > 0.0 && dt < 0.5) {
            const Vector3 v = (*at - *enemyAt_) / static_cast<float>(dt);
            enemyVelocity_ = 0.7f * enemyVelocity_ + 0.3f * Vector3(v.x, 0.0f, v.z);
        } else if (!enemyAt_ || dt >= 0.5) {
            enemyVelocity_ = Vector3(0.0f);
        }
        enemyAt_ = at;
        enemyAtTime_ = now_;
    }

    // The chase music tells that a pursuit is on.
    const bool wasChase = chase_;
    chase_ = false;
    if (auto* music = scene_.findComponent<SoundContr>(); music && music->musicSource && music->catchClip)
        chase_ = music->musicSource->isPlaying() && music->musicSource->clip() == music->catchClip;
    if (chase_ && !wasChase) {
        ++row_.pursuits;
        chaseStartedAt_ = now_;
        LogInfo("AUTOPLAY: {:.1f} s: pursued; enemy {:.1f} m away{}", now_,
                enemy_ ? glm::distance(enemy_->transform().position(), feet()) : -1.0f,
                enemyVisible_ ? ", in view" : "");
    }
    if (!chase_ && wasChase) chaseEndedAt_ = now_;
}

float LevelPlayer::pathLength(Vector3 from, Vector3 to) const {
    auto path = scene_.system<NavMesh>().findPath(from, to);
    if (path.empty() || Horizontal(path.back(), to) > 1.0f || std::abs(path.back().y - to.y) > 1.5f) return 1e9f;
    float length = 0.0f;
    for (size_t i = 1; i < path.size(); ++i) length += glm::distance(path[i - 1], path[i]);
    return length;
}

std::optional<Vector3> LevelPlayer::pointAlongPath(Vector3 to, float metres) const {
    auto path = scene_.system<NavMesh>().findPath(feet(), to);
    if (path.empty()) return std::nullopt;
    for (size_t i = 1; i < path.size(); ++i) {
        const float l = glm::distance(path[i - 1], path[i]);
        if (l >= metres) return path[i - 1] + (path[i] - path[i - 1]) * (metres / std::max(l, 1e-4f));
        metres -= l;
    }
    return path.back();
}

void LevelPlayer::updateDistances() {
    // Walking distances over the house from the enemy and from the bot, kept a little while.
    if (graph_.empty()) {
        // Each doorway and a step either side of it, which the grid's samples may fall beside.
        std::vector<Vector3> doorways;
        for (const auto& o : scene_.objects()) {
            if (!o->getComponent<DoorContrScript>() || !o->transform().parent()) continue;
            const Vector3 c = o->transform().parent()->position();
            for (const Vector3 d :
                 {Vector3(0.0f), Vector3(0.8f, 0, 0), Vector3(-0.8f, 0, 0), Vector3(0, 0, 0.8f), Vector3(0, 0, -0.8f)})
                doorways.push_back(c + d);
        }
        graph_.build(scene_.system<NavMesh>(), Vector2(-1.0f), Vector2(33.0f, 20.0f), {0.0f, 1.5f, 3.0f, 4.5f, 6.0f},
                     doorways);
        LogInfo("AUTOPLAY: {} places on the bot's map of the house", graph_.points().size());
    }
    if (enemyAt_ && (glm::distance(*enemyAt_, enemyDistFrom_) > 0.3f || enemyDist_.empty())) {
        enemyDist_ = graph_.distancesFrom(*enemyAt_);
        enemyDistFrom_ = *enemyAt_;
    }
    // Padlocked doors: the bot cannot pass them (the enemy can) until their lock is off.
    std::vector<Vector3> locks;
    for (GameObject* lock : scene_.findAllWithTag("Lock")) {
        if (!lock->activeInHierarchy()) continue;
        // The doorway it holds, not the padlock itself, which swings with the leaf when the
        // enemy opens the door.
        Transform* at = &lock->transform();
        for (Transform* t = at; t; t = t->parent())
            if (t->gameObject().getComponent<DoorContrScript>()) {
                at = t->parent() ? t->parent() : t;
                break;
            }
        locks.push_back(at->position());
    }
    if (locks != locks_) {
        locks_ = locks;
        graph_.reopenAll();
        for (const Vector3& at : locks_) graph_.close(at, 0.7f);
        for (const Vector3& at : blocked_) graph_.close(at, 0.6f);
        if (Tracing())
            for (const Vector3& at : locks_)
                LogInfo("AUTOPLAY: {:.1f} s: padlock at ({:.1f} {:.1f} {:.1f})", now_, at.x, at.y, at.z);
        myDist_.clear();
        path_.clear();
    }
    if (glm::distance(feet(), myDistFrom_) > 0.3f || myDist_.empty()) {
        myDist_ = graph_.distancesFrom(feet(), true);
        myDistFrom_ = feet();
    }
}

std::vector<Vector3> LevelPlayer::enemyReach(float seconds) const {
    // Where the enemy may stand within `seconds` on its rounds: where it is, on along its way, and
    // anywhere it could walk to by then, stairs included, for a turn the player cannot foresee.
    std::vector<Vector3> places;
    if (!enemyAt_) return places;
    const Vector3 e = *enemyAt_;
    places.push_back(e);
    NavMesh& mesh = scene_.system<NavMesh>();
    if (glm::length(enemyVelocity_) > 0.3f)
        for (float t = 0.5f; t <= seconds + 1e-3f; t += 0.5f)
            if (auto p = mesh.nearestPoint(e + enemyVelocity_ * t, 1.0f); p && std::abs(p->y - e.y) < 1.0f)
                places.push_back(*p);
    const float reach = kPatrolSpeed * seconds + 0.5f;
    const auto& points = graph_.points();
    for (size_t i = 0; i < points.size() && i < enemyDist_.size(); ++i)
        if (enemyDist_[i] <= reach) places.push_back(points[i]);
    return places;
}

bool LevelPlayer::inLine(Vector3 enemy, Vector3 point, bool sides) const {
    // Nothing solid between the enemy's eyes and a body standing at `point`: the middle of the body
    // or either side of it.
    const Vector3 from = enemy + Vector3(0.0f, 1.0f, 0.0f), to = point + Vector3(0.0f, 1.0f, 0.0f);
    const Vector3 d = to - from;
    const float length = glm::length(d);
    if (length < 1e-3f) return true;
    if (length > enemySight_) return false;
    Vector3 side = glm::cross(d / length, Vector3(0.0f, 1.0f, 0.0f));
    side = glm::length(side) > 1e-3f ? glm::normalize(side) * kBodyHalfWidth : Vector3(0.0f);
    PhysicsWorld& physics = scene_.system<PhysicsWorld>();
    const Vector3 offsets[] = {Vector3(0.0f), side, -side};
    for (int k = 0; k < (sides ? 3 : 1); ++k) {
        const Vector3 target = to + offsets[k];
        const Vector3 dir = target - from;
        const float l = glm::length(dir);
        auto hit = physics.raycast(from, dir / l, l, SightBlockers(), QueryTriggers::Ignore);
        if (!hit || !hit->gameObject || OnOrUnder(hit->gameObject, enemy_) || OnOrUnder(hit->gameObject, player_))
            return true;
    }
    return false;
}

bool LevelPlayer::exposed(Vector3 point, const std::vector<Vector3>& enemyPlaces) const {
    // Where it stands now is checked at the body's width; where it may be, at its middle.
    for (size_t i = 0; i < enemyPlaces.size(); ++i)
        if (inLine(enemyPlaces[i], point, i == 0)) return true;
    return false;
}

GameObject* LevelPlayer::bedBefore(Vector3 enemy, float maxPath, float spare) const {
    // A bed the bot reaches, and presses hide at, before the enemy's hands reach it.
    GameObject* best = nullptr;
    float bestLength = maxPath;
    for (const auto& o : scene_.objects()) {
        if (o->name() != "Bed" || !o->activeInHierarchy()) continue;
        const Vector3 at = o->transform().position();
        const float mine = pathLength(feet(), at);
        if (mine >= bestLength) continue;
        const float theirs = pathLength(enemy, at);
        if (mine / kOwnRunSpeed + spare < (theirs - kCatchReach) / kEnemyChaseSpeed) bestLength = mine, best = o.get();
    }
    return best;
}

GameObject* LevelPlayer::bedUnseen(float maxPath) const {
    // The nearest bed whose way stays out of the enemy's sight, or one right here.
    GameObject* best = nullptr;
    float bestLength = maxPath;
    for (const auto& o : scene_.objects()) {
        if (o->name() != "Bed" || !o->activeInHierarchy()) continue;
        const Vector3 at = o->transform().position();
        const float mine = pathLength(feet(), at);
        if (mine >= bestLength || (mine > 2.5f && !wayStaysHidden(at))) continue;
        bestLength = mine, best = o.get();
    }
    return best;
}

bool LevelPlayer::hideAt(GameObject* bed) {
    // Walks to the bed and presses hide once the button shows; true once hidden.
    if (ui_ && Shown(ui_->hideButtonObject) && clickShown(ui_->hideButtonObject)) {
        mode_ = Mode::Hidden;
        hiddenAt_ = now_;
        ++row_.hides;
        holdRun(false);
        path_.clear();
        trace("hidden");
        if (!Tracing()) LogInfo("AUTOPLAY: {:.1f} s: hidden", now_);
        return true;
    }
    if (bed) walkTo(bed->transform().position(), 0.1f);
    return false;
}

float LevelPlayer::throwPowerFor(float distance, float rise) const {
    // Measured on the game itself, the enemy coming on: from 4.5 and 6.5 m a throw of power 0.42
    // to 0.7 stuns it; below 0.3 the item falls short, above 1 it flies over its head.
    return std::clamp(0.45f + 0.07f * (distance - 4.0f) + 0.1f * std::max(rise, 0.0f), 0.42f, 0.8f);
}

bool LevelPlayer::startThrow() {
    // Something in hand and the enemy near with nothing between: face it and start the throw.
    if (!holding() || !enemyAt_ || !eye_ || now_ - thrownAt_ < 1.0) return false;
    if (task_ == TaskKind::ActivateWithHeldItem) return false;  // the held item is the day's task
    const float far = Horizontal(*enemyAt_, feet());
    if (far > kThrowRange || far < 2.0f || !ui_->dropButton->usable()) return false;
    if (dizzySeen_ && now_ - thrownAt_ < 10.0) return false;
    // A clear flight from the eye to its body.
    const Vector3 eye = eye_->transform().position(), body = *enemyAt_ + Vector3(0.0f, 1.0f, 0.0f);
    const float length = glm::distance(eye, body);
    auto hit = scene_.system<PhysicsWorld>().raycast(eye, (body - eye) / length, length, Layers::kDefaultRaycast,
                                                     QueryTriggers::Ignore);
    if (hit && hit->gameObject && !OnOrUnder(hit->gameObject, enemy_)) return false;
    turnTo(YawTowards(*enemyAt_ - feet()), 0.0f);
    ui_->dropButton->onPress.invoke();
    chargeSince_ = now_;
    forward_ = strafe_ = 0.0f;
    return true;
}

void LevelPlayer::finishThrow() {
    // Level, facing the enemy; let go once the power meter shows what the distance needs.
    forward_ = strafe_ = 0.0f;
    if (!enemyAt_) return;
    turnTo(YawTowards(*enemyAt_ - feet()), 0.0f);
    const float want = throwPowerFor(Horizontal(*enemyAt_, feet()), enemyAt_->y - feet().y);
    const float shown = ui_ && ui_->throwPowerSlider ? ui_->throwPowerSlider->value() : 0.0f;
    const bool facing = std::abs(WrapDegrees(YawTowards(*enemyAt_ - feet()) - bodyYaw())) < 4.0f;
    if (!(facing && shown >= want - 0.035f) && now_ - chargeSince_ < 1.5) return;
    if (ui_ && ui_->dropButton) ui_->dropButton->onRelease.invoke();
    chargeSince_ = -1.0;
    thrownAt_ = now_;
    trace("thrown");
    if (!Tracing()) LogInfo("AUTOPLAY: {:.1f} s: thrown", now_);
}

void LevelPlayer::flee(Vector3 enemy) {
    holdRun(true);
    if (now_ - fleeAt_ > 0.4 || Horizontal(feet(), fleeTarget_) < 1.0f) {
        fleeAt_ = now_;
        // The place that gains most on the enemy: far along its way and near along ours, better
        // still out of its sight for when the pursuit runs out.
        const auto& points = graph_.points();
        float bestScore = -1e9f;
        Vector3 best = feet();
        for (size_t i = 0; i < points.size(); ++i) {
            const float mine = myDist_[i];
            const float theirs = i < enemyDist_.size() && enemyDist_[i] < WalkGraph::kFar
                                     ? enemyDist_[i]
                                     : glm::distance(points[i], enemy) * 1.3f;
            if (mine < 2.0f || mine > 14.0f) continue;
            const float score = theirs - mine * (kEnemyChaseSpeed / kOwnRunSpeed) + 0.15f * mine;
            if (score + 4.0f <= bestScore) continue;
            const float bonus = inLine(enemy, points[i], false) ? 0.0f : 4.0f;
            if (score + bonus > bestScore) bestScore = score + bonus, best = points[i];
        }
        fleeTarget_ = best;
    }
    walkTo(fleeTarget_, 0.5f);
}

bool LevelPlayer::seekCover() {
    // Somewhere near that the enemy will not see for a while, reached without crossing its sight.
    const Vector3 here = feet();
    const auto later = enemyReach(2.5f);
    // Held to while it stays out of the enemy's near reach, so that the bot does not dither.
    if (cover_ && (now_ - coverAt_ < kCoverReplan || !exposed(*cover_, later)) && !exposed(*cover_, enemyReach(1.0f))) {
        if (!walkTo(*cover_, 0.4f)) return true;
        forward_ = strafe_ = 0.0f;
        return true;
    }
    coverAt_ = now_;
    cover_.reset();
    if (!exposed(here, later)) {
        cover_ = here;
        path_.clear();
        return true;
    }
    const bool seenNow = enemyAt_ && inLine(*enemyAt_, here);
    // Nearest first; the enemy's nearness weighs against a place.
    const auto& points = graph_.points();
    std::vector<std::pair<float, int>> order;
    for (size_t i = 0; i < points.size(); ++i) {
        if (myDist_[i] > 20.0f || OnStairs(points[i])) continue;
        const float theirs = enemyDist_.empty() ? 100.0f : enemyDist_[i];
        // Worth walking a metre more for each half metre farther from the enemy, up to well past its sight.
        order.push_back({myDist_[i] + 2.0f * std::max(0.0f, enemySight_ + 6.0f - theirs), static_cast<int>(i)});
    }
    std::sort(order.begin(), order.end());
    for (const auto& [score, i] : order) {
        const Vector3 p = points[i];
        if (exposed(p, later)) continue;
        if (!wayStaysHidden(p)) continue;
        cover_ = p;
        break;
    }
    if (Tracing())
        LogInfo("AUTOPLAY: {:.2f} s: cover {} ({:.1f} {:.1f} {:.1f}) of {} places", now_, cover_ ? "at" : "none",
                cover_.value_or(Vector3(0)).x, cover_.value_or(Vector3(0)).y, cover_.value_or(Vector3(0)).z,
                order.size());
    if (!cover_) return false;
    holdRun(seenNow || Horizontal(*cover_, here) > 5.0f);
    walkTo(*cover_, 0.4f);
    return true;
}

bool LevelPlayer::wayStaysHidden(Vector3 to) const {
    // Every couple of metres of the way, out of where the enemy may be by the time the bot is there.
    const auto way = graph_.route(feet(), to, true);
    if (way.empty()) return false;
    std::vector<std::vector<Vector3>> reachBy;  // by whole half seconds of walking
    float walked = 0.0f, checkedAt = 0.0f;
    for (size_t i = 1; i < way.size(); ++i) {
        walked += glm::distance(way[i - 1], way[i]);
        if (walked - checkedAt < 1.5f && i + 1 < way.size()) continue;
        checkedAt = walked;
        const size_t slot = std::min<size_t>(static_cast<size_t>(walked / kWalkSpeed / 0.5f) + 1, 6);
        while (reachBy.size() <= slot) reachBy.push_back(enemyReach(0.5f * static_cast<float>(reachBy.size())));
        if (exposed(way[i], reachBy[slot])) return false;
    }
    return true;
}

void LevelPlayer::sneak() {
    // On with the task while its route stays out of the enemy's sight; else into cover until the
    // enemy has passed.
    const Vector3 here = feet();
    std::optional<Vector3> target;
    if (goalIndex_ < goals_.size()) {
        const Goal& g = goals_[goalIndex_];
        if (g.target && g.kind != GoalKind::Survive) target = g.target->transform().position();
    }
    bool clear = true;
    if (enemyAt_ && now_ - enemyAtTime_ < 3.0) {
        const auto soon = enemyReach(1.5f);
        clear = !exposed(here, soon);
        if (clear && target)
            for (float ahead : {kLookAhead * 0.5f, kLookAhead})
                if (auto p = pointAlongPath(*target, ahead); p && exposed(*p, soon)) clear = false;
    }
    if (!clear) safeSince_ = now_;
    if (mode_ == Mode::Cover && now_ - safeSince_ < kSafeBeforeLeaving) {
        if (!seekCover()) {
            // Nowhere out of its sight: under a bed reached unseen, else still while it does not
            // see the bot yet, else away from it.
            if (!bed_) bed_ = Ref<GameObject>(bedUnseen(10.0f));
            if (bed_) hideAt(bed_.get());
            else if (!inLine(*enemyAt_, feet())) holdRun(false);
            else flee(*enemyAt_);
        }
        return;
    }
    if (!clear) {
        mode_ = Mode::Cover;
        cover_.reset();
        coverAt_ = -100.0;
        trace("cover");
        sneak();
        return;
    }
    if (mode_ == Mode::Cover) trace("on");
    mode_ = Mode::Task;
    bed_ = nullptr;
    holdRun(false);
    pursueGoal();
}

void LevelPlayer::whileHidden() {
    forward_ = strafe_ = 0.0f;
    if (chase_ || now_ - hiddenAt_ < 2.0 || now_ - chaseEndedAt_ < 1.5) return;
    // Out again once the enemy is far, or has not been heard or seen for a while.
    bool quiet = !enemyAt_ || now_ - enemyAtTime_ > 8.0;
    if (!quiet && enemyAt_) {
        const float theirs = pathLength(*enemyAt_, feet());
        quiet = theirs > 9.0f && !exposed(feet(), enemyReach(2.0f));
    }
    if (!quiet) return;
    if (clickShown(ui_ ? ui_->unHideButtonObject : Ref<GameObject>{})) {
        mode_ = Mode::Task;
        bed_ = nullptr;
        safeSince_ = now_;
        trace("out of the bed");
        if (!Tracing()) LogInfo("AUTOPLAY: {:.1f} s: left the bed", now_);
    }
}

void LevelPlayer::whilePursued() {
    // A bed reached first is sure; a throw, only when it is near enough to be quick; else away.
    const Vector3 here = feet();
    const Vector3 enemy = enemyAt_.value_or(here);
    // Stunned: time enough for a farther bed.
    const bool stunned = dizzySeen_ && now_ - thrownAt_ < 5.0;
    if (!bed_) bed_ = Ref<GameObject>(bedBefore(enemy, stunned ? 30.0f : 18.0f, stunned ? -4.0f : 0.3f));
    if (bed_) {
        hideAt(bed_.get());
        holdRun(true);
        return;
    }
    if (startThrow()) return;
    flee(enemy);
}

void LevelPlayer::turnTo(float yaw, float pitchDown) {
    const float dy = WrapDegrees(yaw - bodyYaw());
    const float dp = pitchDown - viewPitch();
    swipeX_ = std::clamp(dy / std::max(yawGain_, 0.01f), -900.0f, 900.0f);
    swipeY_ = std::clamp(-dp / std::max(pitchGain_, 0.01f), -600.0f, 600.0f);
}

void LevelPlayer::lookAt(Vector3 point) {
    if (!eye_) return;
    const Vector3 to = point - eye_->transform().position();
    const float flat = glm::length(Vector2(to.x, to.z));
    turnTo(YawTowards(to), glm::degrees(std::atan2(-to.y, std::max(flat, 1e-3f))));
}

void LevelPlayer::holdRun(bool run) {
    if (run == running_) return;
    GameObject* object = scene_.find("RunButton");
    Button* button = object ? object->getComponent<Button>() : nullptr;
    if (!button) return;
    if (run && !button->usable()) return;
    running_ = run;
    if (run) button->onPress.invoke();
    else button->onRelease.invoke();
}

DoorContrScript* LevelPlayer::closedDoorAhead() const {
    // A shut door leaf in front, near enough for the door button: the one a press would open.
    if (!eye_) return nullptr;
    const Vector3 eye = eye_->transform().position();
    auto hit = scene_.system<PhysicsWorld>().raycast(eye, eye_->transform().forward(), kDoorAhead,
                                                     Layers::kDefaultRaycast, QueryTriggers::Ignore);
    if (!hit || !hit->gameObject) return nullptr;
    for (Transform* t = &hit->gameObject->transform(); t; t = t->parent())
        if (auto* door = t->gameObject().getComponent<DoorContrScript>())
            return !door->isOpen && door->isUnlocked ? door : nullptr;
    return nullptr;
}

void LevelPlayer::openDoorAhead() {
    if (!ui_ || !Shown(ui_->doorButtonObject) || now_ - doorClickedAt_ < kDoorCooldown) return;
    if (closedDoorAhead() && clickShown(ui_->doorButtonObject)) doorClickedAt_ = now_;
}

// A way from `here` to `target` over the navigation mesh, or round a padlocked door over the
// bot's own map.
void LevelPlayer::planPath(Vector3 here, Vector3 target) {
    path_ = scene_.system<NavMesh>().findPath(here, target);
    // The mesh knows no locks: round a padlocked door over the bot's own map.
    for (size_t i = 1; i < path_.size(); ++i)
        if (graph_.crossesClosed(path_[i - 1], path_[i])) {
            auto way = graph_.route(here, target, true);
            if (Tracing())
                LogInfo("AUTOPLAY: {:.1f} s: the mesh's way crosses a padlocked door; {} places round it", now_,
                        way.size());
            if (!way.empty()) path_ = std::move(way);
            break;
        }
    corner_ = 1;
    pathTarget_ = target;
    pathAt_ = now_;
}

bool LevelPlayer::walkTo(Vector3 target, float arriveWithin) {
    const Vector3 here = feet();
    if (Horizontal(here, target) < arriveWithin && std::abs(here.y - target.y) < 1.6f) {
        path_.clear();
        return true;
    }
    if (path_.empty() || now_ - pathAt_ > kRepathEvery || glm::distance(pathTarget_, target) > 0.3f)
        planPath(here, target);
    while (corner_ < path_.size() && Horizontal(here, path_[corner_]) < kCornerReached) ++corner_;
    const Vector3 next = corner_ < path_.size() ? path_[corner_] : target;
    const Vector3 d = next - here;
    const float yaw = YawTowards(d);
    turnTo(yaw, 0.0f);
    const float off = std::abs(WrapDegrees(yaw - bodyYaw()));
    forward_ = off < 30.0f ? 1.0f : off < 70.0f ? 0.4f : 0.0f;

    // No progress for a while: open what is in front, else jump and step aside.
    if (now_ - progressAt_ > kStuckWindow) {
        if (Horizontal(here, progressFrom_) < kStuckDistance && forward_ > 0.0f) {
            ++stuckCount_;
            if (stuckCount_ == 4) {
                // Something the map does not show stands there: walk round it from now on.
                const Vector3 ahead = corner_ < path_.size() ? path_[corner_] : target;
                const Vector3 d = ahead - here;
                const Vector3 at =
                    Horizontal(ahead, here) > 0.8f ? here + glm::normalize(Vector3(d.x, 0, d.z)) * 0.8f : ahead;
                blocked_.push_back(at);
                graph_.close(at, 0.6f);
                myDist_.clear();
            }
            if (Tracing()) {
                const Vector3 n = path_.size() > corner_ ? path_[corner_] : target;
                LogInfo(
                    "AUTOPLAY: {:.1f} s: stuck {} at ({:.1f} {:.1f} {:.1f}) heading ({:.1f} {:.1f} {:.1f}) door button "
                    "{} "
                    "shut door ahead {}",
                    now_, stuckCount_, here.x, here.y, here.z, n.x, n.y, n.z, ui_ && Shown(ui_->doorButtonObject),
                    closedDoorAhead() != nullptr);
            }
            if (ui_ && Shown(ui_->doorButtonObject) && closedDoorAhead() && clickShown(ui_->doorButtonObject))
                doorClickedAt_ = now_;
            else {
                engine_.service<Input>().tapKey("Space");
                unstickUntil_ = now_ + 0.4;
            }
            path_.clear();
        } else {
            stuckCount_ = 0;
        }
        progressFrom_ = here;
        progressAt_ = now_;
    }
    if (now_ < unstickUntil_) {
        // Aside, and every third time back a step as well, then on over the bot's own map,
        // whose corners lie elsewhere than the mesh's.
        strafe_ = (stuckCount_ % 2) ? 1.0f : -1.0f;
        if (stuckCount_ % 3 == 0) forward_ = -1.0f;
        if (stuckCount_ >= 2) {
            if (auto way = graph_.route(here, target, true); way.size() > 2) {
                path_ = std::move(way);
                corner_ = 1;
                pathTarget_ = target;
                pathAt_ = now_ + 1.0;  // kept a while before the mesh is asked again
            }
        }
    }
    openDoorAhead();
    return false;
}

void LevelPlayer::pursueGoal() {
    if (goalIndex_ >= goals_.size()) return;
    Goal& g = goals_[goalIndex_];
    auto next = [&] {
        LogInfo("AUTOPLAY: {:.1f} s: goal {} done", now_, goalIndex_ + 1);
        ++goalIndex_;
        path_.clear();
    };
    switch (g.kind) {
        case GoalKind::Collect:
            if (!Shown(g.target)) return next();
            walkTo(g.target->transform().position(), 0.05f);
            return;
        case GoalKind::PickItem: {
            const bool held = holding();
            if (held || !Shown(g.target)) return next();
            const Vector3 at = g.target->transform().position();
            if (!walkTo(at, 1.3f)) return;
            lookAt(at);
            forward_ = 0.0f;
            if (ui_ && ui_->pickButton && ui_->pickButton->usable()) clickButton(ui_->pickButton.get());
            return;
        }
        case GoalKind::Padlock: {
            if (!g.target || !g.target->activeInHierarchy()) {
                GameObject* best = nullptr;
                float bestLength = 1e8f;
                for (GameObject* lock : scene_.findAllWithTag("Lock")) {
                    if (!lock->activeInHierarchy()) continue;
                    const float l = pathLength(feet(), lock->transform().position());
                    if (l < bestLength) bestLength = l, best = lock;
                }
                g.target = Ref<GameObject>(best);
                if (!best) return;
            }
            const Vector3 at = g.target->transform().position();
            if (!walkTo(at, 1.2f) && Horizontal(feet(), at) > 2.0f) return;
            path_.clear();
            strafe_ = 0.0f;
            lookAt(at);
            forward_ = 0.0f;
            if (ui_) clickShown(ui_->lockButtonObject);
            return;
        }
        case GoalKind::PressActivate:
        case GoalKind::PressDeactivate: {
            if (g.pressed || !g.target) return next();
            const Ref<GameObject>& button =
                g.kind == GoalKind::PressActivate ? ui_->activateButtonObject : ui_->disActivateButtonObject;
            if (Shown(button)) {
                if (clickShown(button)) g.pressed = true;
                return;
            }
            walkTo(g.target->transform().position(), 0.05f);
            return;
        }
        case GoalKind::ReachHome:
            if (!g.target) return next();
            walkTo(g.target->transform().position(), 0.05f);
            return;
        case GoalKind::Survive:
            // The day is done or ending: stay put, only the enemy moves the bot now.
            return;
    }
}

LevelPlayer::Outcome LevelPlayer::step() {
    now_ = engine_.time().time() - startTime_;
    perceive();
    if (!player_ || !ui_) return Outcome::Playing;
    updateDistances();
    if (Shown(ui_->winWindow)) return Outcome::Won;
    if (Shown(ui_->gameOverWindow)) return Outcome::Caught;
    if (!caughtSeen_ && ui_->controlObjectA && !ui_->controlObjectA->activeInHierarchy() && mode_ != Mode::Hidden) {
        caughtSeen_ = true;
        LogInfo("AUTOPLAY: {:.1f} s: the controls went (caught); enemy {:.1f} m away; goal {}", now_,
                enemy_ ? glm::distance(enemy_->transform().position(), feet()) : -1.0f, goalIndex_ + 1);
    }
    if (now_ > options_.levelTimeLimit) return Outcome::TimedOut;
    if (!havePlanned_) planGoals();

    swipeX_ = swipeY_ = 0.0f;
    forward_ = strafe_ = 0.0f;
    ++frame_;

    if (options_.stand) {
        // In the enemy's way: walk to where the map shows it.
        if (enemyAt_) walkTo(*enemyAt_, 0.5f);
    } else if (chargeSince_ >= 0.0) {
        finishThrow();
    } else if (mode_ == Mode::Hidden) {
        whileHidden();
    } else if (chase_ || now_ - chaseStartedAt_ < kPursuitLasts) {
        if (mode_ != Mode::Pursued) {
            mode_ = Mode::Pursued;
            bed_ = nullptr;
            trace("pursued");
        } else if (frame_ % 10 == 0 && !(dizzySeen_ && now_ - thrownAt_ < 5.0)) {
            bed_ = nullptr;  // choose again: the enemy may have cut the way off
        }
        whilePursued();
    } else {
        if (mode_ == Mode::Pursued) {
            mode_ = Mode::Task;
            bed_ = nullptr;
            trace("pursuit over");
        }
        sneak();
    }
    if (Tracing() && now_ - tracedAt_ >= 1.0) {
        tracedAt_ = now_;
        trace("");
    }

    Input& input = engine_.service<Input>();
    input.setAxis("Vertical", forward_);
    input.setAxis("Horizontal", strafe_);
    if (swipeX_ != 0.0f) input.setSwipe("Horizontal1", swipeX_);
    if (swipeY_ != 0.0f) input.setSwipe("Vertical1", swipeY_);
    lastSwipeX_ = swipeX_;
    lastSwipeY_ = swipeY_;
    return Outcome::Playing;
}

}  // namespace hh
