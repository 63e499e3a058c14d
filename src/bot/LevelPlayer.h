#pragma once
// One attempt at one level by the play-through bot: called once before every frame while the
// level's scene is the active one.
//
// The bot plays by stealth. The enemy sees all round and across a room, so being seen at all is
// what loses a day: the bot reads the enemy's place off the map (and by its footsteps while under
// a bed), keeps out of its line of sight from where it is and where it may be a moment later,
// waits in cover or backs away when its route would cross that line, and only when the chase
// music starts does it throw, run for a bed it can reach first, or flee.
#include <optional>
#include <vector>

#include "bot/Autoplay.h"
#include "bot/WalkGraph.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "scenes/LevelFile.h"

namespace hh {

class Button;
class DoorContrScript;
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
    enum class Mode { Task, Cover, Hidden, Pursued };

    // Seeing and hearing.
    void findObjects();
    void perceive();
    void learnLookGain();
    bool enemyOnScreen() const;
    std::optional<Vector3> enemyHeard() const;

    // Where the enemy can see.
    std::vector<Vector3> enemyReach(float seconds) const;
    void updateDistances();
    bool inLine(Vector3 enemy, Vector3 point, bool sides = true) const;
    bool exposed(Vector3 point, const std::vector<Vector3>& enemyPlaces) const;
    float pathLength(Vector3 from, Vector3 to) const;
    std::optional<Vector3> pointAlongPath(Vector3 to, float metres) const;

    // What to do.
    void planGoals();
    void pursueGoal();
    void sneak();
    bool seekCover();
    bool wayStaysHidden(Vector3 to) const;
    void whileHidden();
    void whilePursued();
    void flee(Vector3 enemy);
    bool hideAt(GameObject* bed);
    GameObject* bedUnseen(float maxPath) const;
    GameObject* bedBefore(Vector3 enemy, float maxPath, float spare) const;
    float throwPowerFor(float distance, float rise) const;
    bool startThrow();
    void finishThrow();

    // Moving and looking.
    bool walkTo(Vector3 target, float arriveWithin);
    void planPath(Vector3 here, Vector3 target);
    void lookAt(Vector3 point);
    void turnTo(float yaw, float pitchDown);
    void holdRun(bool run);
    void openDoorAhead();
    DoorContrScript* closedDoorAhead() const;
    bool clickShown(const Ref<GameObject>& object);
    bool clickButton(Button* button);
    bool holding() const;
    Vector3 feet() const;
    float bodyYaw() const;
    float viewPitch() const;
    void trace(const char* what);

    Engine& engine_;
    Scene& scene_;
    int level_;
    const AutoplayOptions& options_;
    AutoplayRow& row_;

    Ref<GameObject> player_;
    Ref<GameObject> eye_;
    Ref<GameObject> enemy_;
    Ref<GameObject> arrow_;  // the enemy's marker on the overhead map
    Ref<UIController> ui_;
    std::vector<Goal> goals_;
    size_t goalIndex_ = 0;
    bool havePlanned_ = false;

    float enemySight_ = 31.0f;      // metres
    std::optional<TaskKind> task_;  // none when the level has no file
    double startTime_ = 0.0;
    double now_ = 0.0;  // game seconds in the level
    long frame_ = 0;
    Mode mode_ = Mode::Task;

    // Look control: degrees per reference pixel of swipe, learnt from what each swipe did.
    float yawGain_ = 0.25f, pitchGain_ = 0.15f;
    float lastSwipeX_ = 0.0f, lastSwipeY_ = 0.0f;
    float lastYaw_ = 0.0f, lastPitch_ = 0.0f;
    float swipeX_ = 0.0f, swipeY_ = 0.0f;
    float forward_ = 0.0f, strafe_ = 0.0f;
    bool running_ = false;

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

    // The enemy as the player knows it: its place now, how it moves, and whether it is after us.
    std::optional<Vector3> enemyAt_;
    Vector3 enemyVelocity_{0.0f};
    double enemyAtTime_ = -100.0;
    bool enemyVisible_ = false;
    double lastSeenAt_ = -100.0;
    bool chase_ = false;
    double chaseStartedAt_ = -100.0;
    double chaseEndedAt_ = -100.0;
    bool dizzySeen_ = false;

    // The house as places, and how far each is to walk from the enemy and from the bot.
    WalkGraph graph_;
    std::vector<float> enemyDist_, myDist_;
    Vector3 enemyDistFrom_{1e9f}, myDistFrom_{1e9f};
    std::vector<Vector3> locks_;    // padlocks still on their doors
    std::vector<Vector3> blocked_;  // places where the bot got stuck again and again

    // Cover: where the bot waits while the enemy passes, chosen again now and then.
    std::optional<Vector3> cover_;
    double coverAt_ = -100.0;
    double safeSince_ = 0.0;

    // Hiding and fleeing.
    Ref<GameObject> bed_;
    double hiddenAt_ = -100.0;
    Vector3 fleeTarget_{0.0f};
    double fleeAt_ = -100.0;

    // Throwing: charging since, and when the last throw left the hand.
    double chargeSince_ = -1.0;
    double thrownAt_ = -100.0;

    bool caughtSeen_ = false;
    double tracedAt_ = -100.0;
};

}  // namespace hh
