#include "bot/LevelPlayer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "flow/SoundContr.h"
#include "flow/UIController.h"
#include "platform/Animator.h"
#include "platform/AudioSource.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "platform/Scene.h"
#include "platform/SettingsStore.h"
#include "platform/Ui.h"
#include "scenes/LevelFile.h"

namespace hh {

namespace {

constexpr float kCornerReached = 0.35f;    // metres, horizontal
constexpr double kRepathEvery = 0.5;       // game seconds
constexpr double kStuckWindow = 0.8;       // game seconds without progress
constexpr float kStuckDistance = 0.25f;    // metres within the window
constexpr float kDoorAhead = 1.7f;         // metres: a door leaf this near in front is opened
constexpr double kDoorCooldown = 1.5;      // game seconds between door presses
constexpr float kThrowRange = 9.0f;        // metres to the enemy for a throw
constexpr float kThrowReach = 5.0f;        // metres: the best throw leaves the hand about here
constexpr double kChargeTime = 0.25;       // game seconds the throw button is held
constexpr double kUnhideAfter = 4.0;       // game seconds of quiet before leaving a bed
constexpr float kBedSearch = 14.0f;        // metres of path to the farthest bed worth running to
constexpr float kEyeFov = 44.0f;           // degrees off the view's centre still on screen
constexpr float kSightRange = 40.0f;       // metres
constexpr float kDangerRange = 5.5f;       // metres: an enemy seen this near is kept away from
constexpr double kDangerMemory = 2.5;      // game seconds a sighting is trusted
constexpr int kGlanceEvery = 12;           // frames between looks behind and aside
constexpr float kKeepAway = 11.0f;         // metres: an enemy nearer than this is kept out of line
constexpr double kFleeReplan = 0.4;        // game seconds between choices of where to run
constexpr float kEnemyChaseSpeed = 5.0f;   // m/s, the enemy pursuing
constexpr float kOwnRunSpeed = 6.0f;       // m/s, running with some stamina spent on the way
constexpr float kCatchReach = 3.1f;        // metres at which the enemy's hands reach

float WrapDegrees(float d) {
    while (d > 180.0f) d -= 360.0f;
    while (d < -180.0f) d += 360.0f;
    return d;
}

float Horizontal(Vector3 a, Vector3 b) { return glm::length(Vector2(a.x - b.x, a.z - b.z)); }

bool Shown(const Ref<GameObject>& o) { return o && o->activeInHierarchy(); }

// Yaw (degrees, + right, 0 looking along -z) of a direction.
float YawTowards(Vector3 d) { return glm::degrees(std::atan2(d.x, -d.z)); }

}  // namespace

LevelPlayer::LevelPlayer(Engine& engine, int level, const AutoplayOptions& options, AutoplayRow& row)
    : engine_(engine), scene_(engine.activeScene()), level_(level), options_(options), row_(row) {
    startTime_ = engine_.time().time();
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

bool LevelPlayer::clickButton(Button* button) {
    if (!button || !button->usable()) return false;
    return button->click();
}

bool LevelPlayer::clickShown(const Ref<GameObject>& object) {
    if (!Shown(object)) return false;
    return clickButton(object->getComponent<Button>());
}

float LevelPlayer::pathLength(Vector3 from, Vector3 to) {
    auto path = scene_.system<NavMesh>().findPath(from, to);
    if (path.empty() || Horizontal(path.back(), to) > 1.0f) return 1e9f;
    float length = 0.0f;
    for (size_t i = 1; i < path.size(); ++i) length += glm::distance(path[i - 1], path[i]);
    return length;
}

void LevelPlayer::planGoals() {
    havePlanned_ = true;
    auto named = [&](const char* name) -> Ref<GameObject> { return Ref<GameObject>(scene_.find(name)); };
    auto add = [&](GoalKind k, Ref<GameObject> target) { goals_.push_back(Goal{k, target}); };
    const auto task = TaskForLevel(level_);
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

void LevelPlayer::perceive() {
    if (!player_) player_ = Ref<GameObject>(scene_.findWithTag("Player"));
    if (!eye_ && player_)
        for (Transform* c : player_->transform().children())
            if (c->gameObject().compareTag("MainCamera")) eye_ = Ref<GameObject>(&c->gameObject());
    if (!enemy_) enemy_ = Ref<GameObject>(scene_.findWithTag("Enemy"));
    if (!arrow_) arrow_ = Ref<GameObject>(scene_.find("EnemyArrow"));
    if (!ui_)
        if (GameObject* canvas = scene_.find("Canvas")) ui_ = Ref<UIController>(canvas->getComponent<UIController>());

    // Learn how far a pixel of swipe turns the view from what the last swipe did.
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

    // The enemy is seen when it is on screen and nothing stands between it and the eye.
    const bool wasVisible = enemyVisible_;
    enemyVisible_ = false;
    Camera* camera = Camera::main(scene_);
    if (enemy_ && camera) {
        const Vector3 eye = camera->transform().position();
        const Vector3 body = enemy_->transform().position() + Vector3(0.0f, 1.0f, 0.0f);
        const Vector3 to = body - eye;
        const float distance = glm::length(to);
        if (distance > 1e-3f && distance < kSightRange &&
            AngleBetween(to, camera->transform().forward()) < kEyeFov) {
            auto hit = scene_.system<PhysicsWorld>().raycast(eye, to / distance, distance + 0.5f, Layers::kDefaultRaycast,
                                                             QueryTriggers::Ignore);
            if (hit && hit->gameObject &&
                (hit->gameObject == enemy_.get() || hit->gameObject->transform().isChildOf(enemy_->transform())))
                enemyVisible_ = true;
        }
    }
    if (enemyVisible_) {
        if (!wasVisible && now_ - lastSeenAt_ > 2.0) ++row_.sightings;
        lastSeenAt_ = now_;
        lastSeen_ = enemy_->transform().position();
        if (auto* pose = enemy_->getComponent<Animator>(); pose && pose->hasParameter("Dizzy")) {
            const bool dizzy = pose->getBool("Dizzy");
            if (dizzy && !dizzySeen_ && now_ - thrownAt_ < 3.0) ++row_.stuns;
            dizzySeen_ = dizzy;
        }
    }

    // The chase music tells that a pursuit is on.
    const bool wasChase = chase_;
    chase_ = false;
    if (auto* music = scene_.findComponent<SoundContr>(); music && music->musicSource && music->catchClip)
        chase_ = music->musicSource->isPlaying() && music->musicSource->clip() == music->catchClip;
    if (chase_ && !wasChase) {
        ++row_.pursuits;
        LogInfo("AUTOPLAY: {:.1f} s: pursued; enemy {} m away{}", now_,
                enemy_ ? glm::distance(enemy_->transform().position(), feet()) : -1.0f, enemyVisible_ ? ", in view" : "");
    }
    if (!chase_ && wasChase) chaseEndedAt_ = now_;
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

void LevelPlayer::openDoorAhead() {
    if (!ui_ || !Shown(ui_->doorButtonObject) || now_ - doorClickedAt_ < kDoorCooldown || !eye_) return;
    const Vector3 eye = eye_->transform().position();
    const Vector3 ahead = eye_->transform().forward();
    auto hit = scene_.system<PhysicsWorld>().raycast(eye, ahead, kDoorAhead, Layers::kDefaultRaycast, QueryTriggers::Ignore);
    if (!hit || !hit->gameObject) return;
    bool door = false;
    for (Transform* t = &hit->gameObject->transform(); t && !door; t = t->parent()) door = t->gameObject().compareTag("Door");
    if (door && clickShown(ui_->doorButtonObject)) doorClickedAt_ = now_;
}

bool LevelPlayer::walkTo(Vector3 target, float arriveWithin) {
    const Vector3 here = feet();
    if (Horizontal(here, target) < arriveWithin && std::abs(here.y - target.y) < 1.6f) {
        path_.clear();
        return true;
    }
    if (path_.empty() || now_ - pathAt_ > kRepathEvery || glm::distance(pathTarget_, target) > 0.3f) {
        path_ = scene_.system<NavMesh>().findPath(here, target);
        corner_ = 1;
        pathTarget_ = target;
        pathAt_ = now_;
    }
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
            if (ui_ && Shown(ui_->doorButtonObject) && clickShown(ui_->doorButtonObject)) doorClickedAt_ = now_;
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
    if (now_ < unstickUntil_) strafe_ = (stuckCount_ % 2) ? 1.0f : -1.0f;
    openDoorAhead();
    return false;
}

GameObject* LevelPlayer::nearestBed(float maxPath) {
    GameObject* best = nullptr;
    float bestLength = maxPath;
    for (const auto& o : scene_.objects()) {
        if (o->name() != "Bed" || !o->activeInHierarchy()) continue;
        const float l = pathLength(feet(), o->transform().position());
        if (l < bestLength) bestLength = l, best = o.get();
    }
    return best;
}

std::optional<Vector3> LevelPlayer::enemyOnMap() const {
    if (!arrow_ || !arrow_->activeInHierarchy()) return std::nullopt;
    return arrow_->transform().position();
}

std::optional<Vector3> LevelPlayer::enemyKnown() const {
    if (enemyVisible_ && lastSeen_) return lastSeen_;
    if (auto m = enemyOnMap()) return m;
    if (lastSeen_ && now_ - lastSeenAt_ < kDangerMemory) return lastSeen_;
    return std::nullopt;
}

GameObject* LevelPlayer::bedBeforeEnemy(Vector3 enemy) {
    // A bed worth running to: reached, hide pressed, before the enemy's hands reach it.
    GameObject* best = nullptr;
    float bestLength = kBedSearch;
    for (const auto& o : scene_.objects()) {
        if (o->name() != "Bed" || !o->activeInHierarchy()) continue;
        const Vector3 at = o->transform().position();
        const float mine = pathLength(feet(), at);
        if (mine >= bestLength) continue;
        const float theirs = pathLength(enemy, at);
        if (mine / kOwnRunSpeed + 0.4f < (theirs - kCatchReach) / kEnemyChaseSpeed) bestLength = mine, best = o.get();
    }
    return best;
}

bool LevelPlayer::inLine(Vector3 enemy, Vector3 point) {
    // Nothing solid between the enemy's eyes and a body standing at `point`.
    const Vector3 from = enemy + Vector3(0.0f, 1.0f, 0.0f), to = point + Vector3(0.0f, 1.0f, 0.0f);
    const Vector3 d = to - from;
    const float length = glm::length(d);
    if (length < 1e-3f) return true;
    auto hit = scene_.system<PhysicsWorld>().raycast(from, d / length, length, Layers::kDefaultRaycast, QueryTriggers::Ignore);
    if (!hit || !hit->gameObject) return true;
    for (Transform* t = &hit->gameObject->transform(); t; t = t->parent()) {
        if (enemy_ && &t->gameObject() == enemy_.get()) return true;
        if (player_ && &t->gameObject() == player_.get()) return true;
    }
    return false;
}

void LevelPlayer::flee(Vector3 enemy) {
    holdRun(true);
    if (now_ - fleeAt_ > kFleeReplan || Horizontal(feet(), fleeTarget_) < 1.0f) {
        fleeAt_ = now_;
        // Points about the bot on the mesh; the best is far along the enemy's path and near along ours.
        NavMesh& mesh = scene_.system<NavMesh>();
        const Vector3 here = feet();
        float bestScore = -1e9f;
        Vector3 best = here;
        for (float radius : {4.0f, 8.0f, 13.0f}) {
            for (int i = 0; i < 12; ++i) {
                const float a = glm::radians(30.0f * static_cast<float>(i));
                auto p = mesh.nearestPoint(here + Vector3(std::sin(a), 0.0f, -std::cos(a)) * radius, 2.0f);
                if (!p || std::abs(p->y - here.y) > 2.5f) continue;
                const float mine = pathLength(here, *p);
                if (mine > 1e8f || mine < 2.0f) continue;
                const float theirs = pathLength(enemy, *p);
                if (theirs > 1e8f) continue;
                // The enemy must not stand on the way: its distance to the point beats ours.
                float score = theirs - mine * (kEnemyChaseSpeed / kOwnRunSpeed) + 0.15f * mine;
                if (!inLine(enemy, *p)) score += 4.0f;  // out of its sight there
                if (score > bestScore) bestScore = score, best = *p;
            }
        }
        fleeTarget_ = best;
    }
    walkTo(fleeTarget_, 0.5f);
}

void LevelPlayer::reactToEnemy() {
    const bool holding = ui_ && ui_->dropButton && ui_->dropButton->gameObject().activeInHierarchy();

    // A throw in progress: keep the enemy in the centre until the charge is enough, then let go.
    if (chargeSince_ >= 0.0) {
        if (lastSeen_) lookAt(*lastSeen_ + Vector3(0.0f, 1.6f, 0.0f));
        if (now_ - chargeSince_ >= kChargeTime) {
            if (ui_ && ui_->dropButton) ui_->dropButton->onRelease.invoke();
            chargeSince_ = -1.0;
            thrownAt_ = now_;
            LogInfo("AUTOPLAY: {:.1f} s: thrown", now_);
        }
        forward_ = 0.0f;
        return;
    }

    if (hidden_) {
        forward_ = 0.0f;
        if (!chase_ && now_ - chaseEndedAt_ > kUnhideAfter && !enemyVisible_) {
            if (clickShown(ui_ ? ui_->unHideButtonObject : Ref<GameObject>{})) {
                hidden_ = false;
                bed_ = nullptr;
                LogInfo("AUTOPLAY: {:.1f} s: left the bed", now_);
            }
        }
        return;
    }

    const bool near = options_.wary && lastSeen_ && now_ - lastSeenAt_ < kDangerMemory && Horizontal(*lastSeen_, feet()) < kDangerRange &&
                      !dizzySeen_;
    if (!chase_ && near) {
        // Seen coming: a throw if there is something in hand, else hide or back away from it.
        if (holding && enemyVisible_ && ui_->dropButton->usable() && now_ - thrownAt_ > 1.0) {
            lookAt(*lastSeen_ + Vector3(0.0f, Horizontal(*lastSeen_, feet()) > kThrowReach ? 1.6f : 0.8f, 0.0f));
            ui_->dropButton->onPress.invoke();
            chargeSince_ = now_;
            forward_ = 0.0f;
            avoiding_ = true;
            return;
        }
        if (!bed_) bed_ = Ref<GameObject>(nearestBed(Horizontal(*lastSeen_, feet()) + 2.0f));
        avoiding_ = true;
        if (bed_) {
            if (ui_ && Shown(ui_->hideButtonObject) && clickShown(ui_->hideButtonObject)) {
                hidden_ = true;
                ++row_.hides;
                chaseEndedAt_ = now_;
                LogInfo("AUTOPLAY: {:.1f} s: hidden before a pursuit", now_);
                return;
            }
            walkTo(bed_->transform().position(), 0.1f);
            return;
        }
        const Vector3 away = feet() - *lastSeen_;
        const Vector3 flat = glm::length(Vector2(away.x, away.z)) > 1e-3f ? glm::normalize(Vector3(away.x, 0, away.z))
                                                                         : Vector3(0, 0, 1);
        if (auto p = scene_.system<NavMesh>().nearestPoint(feet() + flat * 5.0f, 3.0f)) walkTo(*p, 0.3f);
        holdRun(true);
        return;
    }
    if (!chase_ && !options_.wary) {
        // Not pursued yet: out of the way of an enemy near with nothing between it and the bot.
        const auto known = enemyKnown();
        const bool close = known && Horizontal(*known, feet()) < kKeepAway && std::abs(known->y - feet().y) < 1.6f &&
                           !dizzySeen_;
        if (close && inLine(*known, feet())) {
            avoiding_ = true;
            flee(*known);
            return;
        }
        if (close && avoiding_) {
            // Out of its sight: wait there while it stays near.
            holdRun(false);
            forward_ = 0.0f;
            strafe_ = 0.0f;
            path_.clear();
            return;
        }
    }
    avoiding_ = false;
    if (!chase_) {
        bed_ = nullptr;
        holdRun(false);
        return;
    }
    holdRun(true);

    // Pursued and holding something: throw it at the enemy once it is near enough to hit.
    if (holding && level_ != 10 && level_ != 11 && enemy_) {
        if (enemyVisible_ && lastSeen_ && Horizontal(*lastSeen_, feet()) < kThrowRange) {
            const float far = Horizontal(*lastSeen_, feet());
            lookAt(*lastSeen_ + Vector3(0.0f, far > kThrowReach ? 1.6f : 0.8f, 0.0f));
            if (ui_->dropButton->usable()) {
                ui_->dropButton->onPress.invoke();
                chargeSince_ = now_;
            }
            forward_ = 0.0f;
            return;
        }
    }

    // Otherwise under a bed reached before the enemy, else away from it.
    const auto known = enemyKnown();
    if (!bed_) bed_ = Ref<GameObject>(known ? bedBeforeEnemy(*known) : nearestBed(kBedSearch));
    if (!bed_) {
        if (known) flee(*known);
        return;
    }
    {
        if (ui_ && Shown(ui_->hideButtonObject)) {
            if (clickShown(ui_->hideButtonObject)) {
                hidden_ = true;
                ++row_.hides;
                LogInfo("AUTOPLAY: {:.1f} s: hidden", now_);
                holdRun(false);
            }
            return;
        }
        walkTo(bed_->transform().position(), 0.1f);
    }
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
            const bool holding = ui_ && ui_->dropButton && ui_->dropButton->gameObject().activeInHierarchy();
            if (holding || !Shown(g.target)) return next();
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
            const Ref<GameObject>& button = g.kind == GoalKind::PressActivate ? ui_->activateButtonObject
                                                                              : ui_->disActivateButtonObject;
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
    if (Shown(ui_->winWindow)) return Outcome::Won;
    if (Shown(ui_->gameOverWindow)) return Outcome::Caught;
    if (!caughtSeen_ && ui_->controlObjectA && !ui_->controlObjectA->activeInHierarchy() && !hidden_) {
        caughtSeen_ = true;
        LogInfo("AUTOPLAY: {:.1f} s: the controls went (caught); enemy {} m away; goal {}", now_,
                enemy_ ? glm::distance(enemy_->transform().position(), feet()) : -1.0f, goalIndex_ + 1);
    }
    if (now_ > options_.levelTimeLimit) return Outcome::TimedOut;
    if (!havePlanned_) planGoals();

    swipeX_ = swipeY_ = 0.0f;
    forward_ = strafe_ = 0.0f;

    if (options_.stand) {
        // In the enemy's way: face where it was last seen and walk to it, looking about otherwise.
        if (lastSeen_) walkTo(*lastSeen_, 0.5f);
        else turnTo(bodyYaw() + 6.0f, 0.0f);
    } else {
        const bool pursued = chase_ || hidden_ || chargeSince_ >= 0.0 || avoiding_;
        if (!pursued || (goalIndex_ < goals_.size() && goals_[goalIndex_].kind == GoalKind::Survive)) pursueGoal();
        if (!pursued) holdRun(false);
        const float savedForward = forward_;
        const float savedX = swipeX_, savedY = swipeY_;
        reactToEnemy();
        // Pursued with nowhere to hide and nothing to throw: no idea where it is: keep going about the task, running.
        if (chase_ && !hidden_ && chargeSince_ < 0.0 && !bed_ && !avoiding_ && !enemyKnown()) {
            forward_ = savedForward;
            swipeX_ = savedX;
            swipeY_ = savedY;
            pursueGoal();
        }
    }

    // A glance behind or aside now and then, walking on the same way meanwhile.
    ++frame_;
    if (glancing_ != 0.0f) {
        swipeX_ = -glancing_ / std::max(yawGain_, 0.01f);
        glancing_ = 0.0f;
    } else if (!hidden_ && chargeSince_ < 0.0 && frame_ % kGlanceEvery == 0 && !options_.stand &&
               options_.wary) {
        static constexpr float kGlances[] = {180.0f, 90.0f, 180.0f, -90.0f};
        glancing_ = kGlances[(frame_ / kGlanceEvery) % 4];
        const float a = glm::radians(glancing_);
        // Keep the move's world direction with the body turned by the glance.
        const float f = forward_, x = strafe_;
        forward_ = f * std::cos(a) + x * std::sin(a);
        strafe_ = x * std::cos(a) - f * std::sin(a);
        swipeX_ = glancing_ / std::max(yawGain_, 0.01f);
        swipeY_ = 0.0f;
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
