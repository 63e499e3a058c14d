#pragma once
// A small house for the enemy and house-object tests: a walled floor, the enemy, the player and,
// on request, a wall with a doorway, its door (with a padlock) and patrol points.
//
// Floor: 40 x 40 m, top at y 0, walled round at x, z = +-20 (3 m high). Both the enemy and the
// player stand with their pivots on the floor, so the enemy's sight rays run level at 1 m.
// Door wall: along x = 10 with a doorway 1.5 m wide at z -0.75 to 0.75; the door's hinge is at
// (10, 0, -0.75) and its leaf reaches to z 0.75; the doorway trigger spans x 8.8 to 11.2.
#include <functional>
#include <string>
#include <vector>

#include "flow/SoundContr.h"
#include "house/DoorContrScript.h"
#include "house/EnemyControl.h"
#include "house/LockControl.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/nav/Navigation.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Animator.h"
#include "player/FirstPersonController.h"
#include "support/EngineFixture.h"

namespace hh::test {

struct HouseOptions {
    Vector3 enemyAt{0.0f};
    float enemyYaw = 0.0f;  // degrees, positive turns right; 0 faces -z
    Vector3 playerAt{0.0f, 0.0f, -6.0f};
    bool playerHidden = false;
    std::vector<Vector3> patrolPoints;
    bool doorWall = false;
    bool padlock = false;      // a padlock hangs on the door
    bool doorUnlocked = true;  // the scene's isUnlocked
};

// A silent mono clip of `seconds`.
AudioClipPtr SilentClip(const std::string& name, float seconds);

class HouseFixture : public EngineFixture {
protected:
    HouseFixture();

    // Builds and loads the house; `extra` adds objects before the scene wakes.
    void buildHouse(const HouseOptions& options, std::function<void(Scene&)> extra = nullptr,
                    const std::string& sceneName = "House");

    // A field of a component read through its table (private working state included).
    template <class T>
    static T read(const Component& c, const std::string& name) {
        const FieldInfo* f = c.fieldInfo(name);
        EXPECT_NE(f, nullptr) << name;
        return f ? std::get<T>(f->get(c)) : T{};
    }
    bool flag(const std::string& name) const { return read<bool>(*enemy, name); }

    // A "Pick" item (sphere of 0.1 m) at `from` moving at `velocity`; `gravity` false is an
    // item held in the hand (no gravity, kinematic).
    GameObject& addItem(Vector3 from, Vector3 velocity, bool gravity = true, bool withBody = true);
    // Places the player at once (the capsule follows the transform).
    void placePlayer(Vector3 at);
    // Runs frames until `done` holds or `seconds` pass; true when it held.
    bool runUntil(const std::function<bool()>& done, double seconds);
    double now() const { return engine->time().time(); }
    Vector3 enemyAt() const { return enemyObject->transform().position(); }
    bool chaseMusicPlaying() const { return musicSource->isPlaying() && musicSource->clip() == catchClip; }
    bool backgroundMusicPlaying() const { return musicSource->isPlaying() && musicSource->clip() == musicClip; }

    AudioClipPtr musicClip = SilentClip("music", 60.0f);
    AudioClipPtr catchClip = SilentClip("chase", 60.0f);
    AudioClipPtr stepClip = SilentClip("step", 0.4f);
    AudioClipPtr caughtClip = SilentClip("caught", 30.0f);

    GameObject* enemyObject = nullptr;
    EnemyControl* enemy = nullptr;
    NavAgent* agent = nullptr;
    Animator* enemyAnimator = nullptr;
    AudioSource* stepSource = nullptr;
    GameObject* catchObject = nullptr;
    std::vector<GameObject*> patrolPoints;

    GameObject* playerObject = nullptr;
    FirstPersonController* player = nullptr;
    AudioSource* playerAudio = nullptr;  // the caught sound plays here, once a GameOver
    AudioSource* musicSource = nullptr;

    GameObject* doorObject = nullptr;
    DoorContrScript* door = nullptr;
    GameObject* doorwayObject = nullptr;
    GameObject* padlockObject = nullptr;
    LockControl* padlock = nullptr;
};

}  // namespace hh::test
