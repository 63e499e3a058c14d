#pragma once
// One attempt at one level by the play-through bot: called once before every frame while the
// level's scene is the active one.
#include <optional>
#include <vector>

#include "bot/Autoplay.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace hh {

class Button;
class Camera;
class Engine;
class GameObject;
class Scene;
class UIController;

class LevelPlayer {
public:
    enum class Outcome { Playing, Won, Caught, TimedOut };

    LevelPlayer(Engine& engine, int level, const AutoplayOptions& options, AutoplayRow& row);

    // Looks, decides and sets this frame's input; the outcome once the day has ended.
    Outcome step();

private:
    enum class GoalKind { Collect, PickItem, Padlock, PressActivate, PressDeactivate, ReachHome, Survive };
    struct Goal {
        GoalKind kind;
        Ref<GameObject> target;
        bool pressed = false;
    };

    void planGoals();
    void perceive();
    void pursueGoal();
    void reactToEnemy();
    bool walkTo(Vector3 target, float arriveWithin);
    void lookAt(Vector3 point);
    void turnTo(float yaw, float pitchDown);
    void holdRun(bool run);
    void openDoorAhead();
    bool clickShown(const Ref<GameObject>& object);
    bool clickButton(Button* button);
    GameObject* nearestBed(float maxPath);
    GameObject* bedBeforeEnemy(Vector3 enemy);
    std::optional<Vector3> enemyOnMap() const;
    std::optional<Vector3> enemyKnown() const;
    void flee(Vector3 enemy);
    bool inLine(Vector3 enemy, Vector3 point);
    float pathLength(Vector3 from, Vector3 to);
    Vector3 feet() const;
    float bodyYaw() const;
    float viewPitch() const;

    Engine& engine_;
    Scene& scene_;
    int level_;
    const AutoplayOptions& options_;
    AutoplayRow& row_;

    Ref<GameObject> player_;
    Ref<GameObject> eye_;
    Ref<GameObject> enemy_;
    Ref<UIController> ui_;
    std::vector<Goal> goals_;
    size_t goalIndex_ = 0;

    double startTime_ = 0.0;
    double now_ = 0.0;  // game seconds in the level

    // Look control: degrees per reference pixel of swipe, learnt from what each swipe did.
    float yawGain_ = 0.25f, pitchGain_ = 0.15f;
    float lastSwipeX_ = 0.0f, lastSwipeY_ = 0.0f;
    float lastYaw_ = 0.0f, lastPitch_ = 0.0f;
    float swipeX_ = 0.0f, swipeY_ = 0.0f;
    float forward_ = 0.0f, strafe_ = 0.0f;

    // Route.
    std::vector<Vector3> path_;
    size_t corner_ = 0;
    Vector3 pathTarget_{1e9f};
    double pathAt_ = -1.0;
    Vector3 progressFrom_{0.0f};
    double progressAt_ = 0.0;
    int stuckCount_ = 0;
    double unstickUntil_ = -1.0;
    double doorClickedAt_ = -10.0;

    // The enemy as the player knows it.
    bool enemyVisible_ = false;
    double lastSeenAt_ = -100.0;
    std::optional<Vector3> lastSeen_;
    bool chase_ = false;
    bool dizzySeen_ = false;
    double chaseEndedAt_ = -100.0;
    bool hidden_ = false;
    bool running_ = false;
    Ref<GameObject> bed_;
    Ref<GameObject> arrow_;  // the enemy's marker on the overhead map
    Vector3 fleeTarget_{0.0f};
    double fleeAt_ = -100.0;
    // Throwing: charging since, and when the last throw left the hand.
    double chargeSince_ = -1.0;
    double thrownAt_ = -100.0;
    bool havePlanned_ = false;
    bool caughtSeen_ = false;
    bool avoiding_ = false;
    long frame_ = 0;
    float glancing_ = 0.0f;  // degrees the view was turned for a glance, undone next frame
};

}  // namespace hh
