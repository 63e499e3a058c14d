/*
 * Builds the game's real scenes from the shipped data and checks that each holds the objects,
 * components and links that play depends on. Most tests load a scene by name and compare it with
 * the level description it was built from, so counts of doors, beds and patrol points follow the
 * data. Days are loaded by their number as text, the menus by name. The last group runs the data
 * check on the shipped levels and on temporary copies with one fault put in.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "flow/SoundContr.h"
#include "flow/UIController.h"
#include "house/DoorContrScript.h"
#include "house/DoorSwing.h"
#include "house/EnemyOpenDoor.h"
#include "house/EnemyPose.h"
#include "house/LockControl.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/FieldTable.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/nav/Navigation.h"
#include "platform/physics/CharacterCapsule.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Ui.h"
#include "scenes/GameScenes.h"
#include "scenes/LevelScene.h"
#include "scenes/LocalisationTable.h"
#include "scenes/SceneKit.h"
#include "support/EngineFixture.h"

namespace hh::test {
namespace {

namespace fs = std::filesystem;

class GameScenesTest : public EngineFixture {
protected:
    GameScenesTest() { RegisterGameScenes(); }

    Scene& load(const std::string& name) {
        engine->loadSceneNow(name);
        return engine->activeScene();
    }
    // Returns a reference into the shared level library, not a copy. The tests use it as the
    // expected side when they look at a built scene.
    const LevelDescription& level(int n) {
        const LevelLibrary* lib = GameLevels();
        EXPECT_NE(lib, nullptr);
        return *lib->level(n);
    }
};

// A last line without a newline is still returned, and an empty text gives no lines at all.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST_F(GameScenesTest, EveryBuildListSceneBuildsAndRunsWithoutFaults) {
    // The list of missing names is emptied first, so that what is read at the end comes from the
    // scenes built in this test.
    ClearMissingSceneNames();
    SetLogCapture(true);
    for (const std::string& name : Engine::buildList()) {
        SCOPED_TRACE(name);
        Scene& scene = load(name);
        EXPECT_FALSE(scene.objects().empty());
        // A few frames are run so that faults which show only once the components are updating
        // reach the log too.
        runFrames(3);
    }
    // The text is taken before capture is switched off, and checked only afterwards, so a failing
    // check can't leave capture on.
    const std::string log = TakeLogCapture();
    SetLogCapture(false);
    // The only remarks allowed are the names the builders could not find yet.
    for (const std::string& line : Lines(log)) {
        EXPECT_EQ(line.find("refused"), std::string::npos) << line;
        EXPECT_EQ(line.find("has no data"), std::string::npos) << line;
    }
    for (const std::string& missing : MissingSceneNames()) {
        SCOPED_TRACE(missing);
        // Finding the prefix at position 0 means the entry starts with it. The prefix is 10
        // characters long, so substr(10) leaves just the type name. A type that is in the registry
        // must not be listed as missing.
        if (missing.rfind("component ", 0) == 0) {
            EXPECT_EQ(ComponentRegistry::find(missing.substr(10)), nullptr) << "a registered type was reported missing";
        }
    }
}

TEST_F(GameScenesTest, ALevelHasThePlayerWithCapsuleCameraHandAndMusic) {
    Scene& scene = load("3");
    GameObject* player = scene.findWithTag("Player");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->name(), "Player");
    EXPECT_NE(player->getComponent<CharacterCapsule>(), nullptr);
    EXPECT_NE(player->getComponent<AudioSource>(), nullptr);
    EXPECT_NE(player->getComponent("FirstPersonController"), nullptr);
    // The first child is expected to be the eye, so the list must not be empty before it is
    // indexed.
    ASSERT_FALSE(player->transform().children().empty());
    GameObject& eye = player->transform().children()[0]->gameObject();
    EXPECT_TRUE(eye.compareTag("MainCamera"));
    // The scene's main camera has to be the very one on the player's eye, not merely some camera
    // with the same tag.
    EXPECT_EQ(Camera::main(scene), eye.getComponent<Camera>());
    ASSERT_NE(eye.getComponent<Light>(), nullptr);
    EXPECT_EQ(eye.getComponent<Light>()->kind, LightType::Spot);
    // Empty-handed, the camera holds only the hand anchor: a held item makes it two.
    ASSERT_EQ(eye.transform().children().size(), 1u);
    EXPECT_EQ(eye.transform().children()[0]->gameObject().name(), "HandAnchor");
    auto* music = player->getComponentInChildren<SoundContr>();
    ASSERT_NE(music, nullptr);
    EXPECT_NE(music->gameObject().getComponent<AudioSource>(), nullptr);
    EXPECT_NE(music->musicClip, nullptr);
    EXPECT_NE(music->catchClip, nullptr);
    // Both clips being set is not enough: a builder that gave the same clip to both would pass the
    // two checks above.
    EXPECT_NE(music->musicClip, music->catchClip);
}

TEST_F(GameScenesTest, ALevelHasTheEnemyWithAgentPoseTriggerAndMarker) {
    Scene& scene = load("3");
    GameObject* enemy = scene.findWithTag("Enemy");
    ASSERT_NE(enemy, nullptr);
    EXPECT_NE(enemy->getComponent<NavAgent>(), nullptr);
    EXPECT_NE(enemy->getComponent<Animator>(), nullptr);
    EXPECT_NE(enemy->getComponent<EnemyPose>(), nullptr);
    EXPECT_NE(enemy->getComponent<AudioSource>(), nullptr);
    bool trigger = false;
    // The enemy may carry several colliders, and one trigger among them is enough.
    for (auto* c : enemy->getComponents<Collider>()) trigger |= c->isTrigger;
    EXPECT_TRUE(trigger);
    EXPECT_NE(enemy->findChild("model"), nullptr);
    GameObject* arrow = scene.find("EnemyArrow");
    ASSERT_NE(arrow, nullptr);
    // The marker is a child of the enemy, so it moves along with it and needs no code to follow.
    EXPECT_EQ(arrow->transform().parent(), &enemy->transform());
    EXPECT_NE(scene.find("MapCamera"), nullptr);
    EXPECT_TRUE(scene.find("MapCamera")->getComponent<Camera>()->orthographic);
    // The map camera draws into a texture. Without a target it would have no picture to hand to
    // the map.
    EXPECT_NE(scene.find("MapCamera")->getComponent<Camera>()->targetTexture, nullptr);
    EXPECT_EQ(scene.findAllWithTag("Untagged").empty(), false);
    ASSERT_NE(scene.find("PatrolPoints"), nullptr);
    EXPECT_EQ(scene.find("PatrolPoints")->transform().children().size(), level(3).patrolPoints.size());
}

TEST_F(GameScenesTest, TheLevelCanvasSetsEveryWidgetOfTheRecordWithTouchSizedButtons) {
    for (int n : {1, 10, 15}) {
        SCOPED_TRACE(n);
        Scene& scene = load(std::to_string(n));
        GameObject* canvas = scene.find("Canvas");
        ASSERT_NE(canvas, nullptr);
        auto* ui = canvas->getComponent<UIController>();
        ASSERT_NE(ui, nullptr);
        // Goes through the field table instead of naming widgets, so an object field newly
        // registered on the controller is checked here without an edit. Fields of other kinds are
        // skipped.
        for (const FieldInfo& f : ui->type().fields) {
            if (f.kind != FieldKind::Object) continue;
            EXPECT_NE(std::get<ObjectRef>(f.get(*ui)).get(), nullptr) << f.name;
        }
        for (auto* b : canvas->getComponentsInChildren<Button>(true)) {
            const Widget* w = b->gameObject().getComponent<Widget>();
            ASSERT_NE(w, nullptr);
            // This is the size set on the widget, not the rectangle after layout, so no layout has
            // to run first.
            EXPECT_GE(w->size.x, kMinTouchTarget) << b->gameObject().name();
            EXPECT_GE(w->size.y, kMinTouchTarget) << b->gameObject().name();
        }
        // The windows' buttons are bound by name to the interface's handlers, where those exist.
        auto* restart = canvas->findChild("WinWindow/Card/RestartButton");
        ASSERT_NE(restart, nullptr);
        // The binding is required only when the controller has registered such a handler. Calls
        // are kept as text, so the name is searched for in it.
        if (ui->type().handler("RestartGame")) {
            EXPECT_NE(restart->getComponent<Button>()->onClick.calls.find("RestartGame"), std::string::npos);
        }
    }
}

TEST_F(GameScenesTest, DoorsHaveTheirPartsAndPadlocksHoldTheirDoorsShut) {
    const LevelDescription& l = level(12);
    Scene& scene = load("12");
    // Adding the comparison counts 1 for each matching cell. Plain and locked doors both count,
    // since each of them has to get a door object.
    int doorCells = 0;
    for (auto& floor : l.plan->floors)
        for (auto& c : floor) doorCells += c.kind == CellKind::Door || c.kind == CellKind::LockedDoor;
    auto doors = scene.findComponents<DoorContrScript>(true);
    EXPECT_EQ(static_cast<int>(doors.size()), doorCells);
    for (auto* d : doors) {
        GameObject& go = d->gameObject();
        EXPECT_TRUE(go.compareTag("Door"));
        EXPECT_EQ(go.layer(), Layers::nameToLayer("DoorMainLayer"));
        EXPECT_NE(go.getComponent<Animator>(), nullptr);
        EXPECT_NE(go.getComponent<DoorSwing>(), nullptr);
        ASSERT_NE(go.getComponent<RigidBody>(), nullptr);
        // A kinematic body is moved by the game's code and not pushed by forces, so nothing that
        // bumps into the door can shift it.
        EXPECT_TRUE(go.getComponent<RigidBody>()->isKinematic);
        EXPECT_NE(go.getComponent<BoxCollider>(), nullptr);
        EXPECT_NE(go.getComponentInParent<EnemyOpenDoor>(), nullptr);
    }
    auto locks = scene.findComponents<LockControl>(true);
    EXPECT_EQ(locks.size(), l.lockedDoors().size());
    for (auto* lock : locks) {
        GameObject& go = lock->gameObject();
        EXPECT_TRUE(go.compareTag("Lock"));
        EXPECT_EQ(go.layer(), Layers::nameToLayer("LockLayer"));
        ASSERT_NE(go.getComponent<RigidBody>(), nullptr);
        EXPECT_TRUE(go.getComponent<RigidBody>()->isKinematic);
        // The padlock hangs below its door in the hierarchy, which is how the door it holds is
        // found.
        auto* door = go.getComponentInParent<DoorContrScript>();
        ASSERT_NE(door, nullptr);
        EXPECT_FALSE(door->isUnlocked);
    }
    // The loop above starts from the padlocks and would miss a locked door that has none. Equal
    // counts cover that case.
    EXPECT_EQ(static_cast<size_t>(std::count_if(doors.begin(), doors.end(), [](auto* d) { return !d->isUnlocked; })),
              locks.size());
}

TEST_F(GameScenesTest, BedsInUseAreHidingPlacesWithASwitchedOffView) {
    const LevelDescription& l = level(12);
    Scene& scene = load("12");
    int beds = 0;
    for (auto& o : scene.objects()) {
        // Beds are recognised by this exact name, and their number must match the beds in the
        // level's record.
        if (o->name() != "Bed") continue;
        ++beds;
        bool trigger = false;
        for (auto* c : o->getComponents<Collider>()) trigger |= c->isTrigger;
        EXPECT_TRUE(trigger);
        ASSERT_FALSE(o->transform().children().empty());
        GameObject& view = o->transform().children()[0]->gameObject();
        EXPECT_NE(view.getComponent<Camera>(), nullptr);
        // The bed's own camera has to start switched off, or it would be live beside the player's
        // from the first frame.
        EXPECT_FALSE(view.activeSelf());
    }
    EXPECT_EQ(beds, static_cast<int>(l.beds.size()));
}

TEST_F(GameScenesTest, TheNavigationMeshHoldsThePlayerStartAndEveryPatrolPoint) {
    for (int n : {1, 7, 14}) {
        SCOPED_TRACE(n);
        const LevelDescription& l = level(n);
        Scene& scene = load(std::to_string(n));
        NavMesh* nav = scene.findSystem<NavMesh>();
        ASSERT_NE(nav, nullptr);
        ASSERT_TRUE(nav->built());
        // The start is a cell of the plan, turned into a world position here. The mesh is then
        // searched within 0.5 of it, so the centre itself need not lie exactly on the mesh.
        const Vector3 start = l.plan->centre(l.playerStart.cell);
        ASSERT_TRUE(nav->nearestPoint(start, 0.5f));
        for (auto& p : l.patrolPoints) {
            EXPECT_TRUE(nav->nearestPoint(l.plan->centre(p.cell), 0.5f)) << p.line;
            // Being near the mesh is not enough: a point in a closed-off room would pass the line
            // above and still have no way to it from the start.
            EXPECT_TRUE(nav->isReachable(start, l.plan->centre(p.cell))) << p.line;
        }
    }
}

TEST_F(GameScenesTest, StaticHouseGeometryMergesIntoFewDrawGroups) {
    Scene& scene = load("5");
    // Each entry is a texture with its emissive flag. Renderers that agree in both fall together,
    // so the size of the set is the number of different combinations.
    std::set<std::pair<const void*, bool>> groups;
    int statics = 0;
    for (auto* r : scene.findComponents<MeshRenderer>(true))
        if (r->isStatic) {
            ++statics;
            groups.insert({r->texture.get(), r->emissive});
        }
    // The lower bound shows that the house really was built from many pieces. With no static
    // renderers the set would be empty and the limit below would hold for nothing.
    EXPECT_GT(statics, 100);
    EXPECT_LE(groups.size(), 2u);
}

TEST_F(GameScenesTest, ADayNotYetOpenCarriesAPadlockInTheLevelChoice) {
    // The number of days finished, and the last day that may be played. Finishing 3 opens day 4,
    // while finishing 15 leaves 15, as there is no day after it.
    struct Case {
        int completed, open;
    };
    for (Case c : {Case{0, 1}, Case{3, 4}, Case{15, 15}}) {
        // Stored before the menu is loaded, and one frame is run before the icons are read, so the
        // menu has the count at hand when it sets them.
        engine->service<SettingsStore>().setInt("CompletedLevels", c.completed);
        Scene& scene = load("MainMenu");
        runFrames(1);
        for (int i = 1; i <= 15; ++i) {
            GameObject* button = scene.find("Canvas/LevelChoice/Level" + std::to_string(i));
            ASSERT_NE(button, nullptr) << i;
            GameObject* lock = button->findChild("Icon");
            ASSERT_NE(lock, nullptr) << i;
            // With 3 days completed, days 1 to 4 must have their padlock hidden and days 5 to 15
            // must show it. The icon object exists either way, and only its active state differs.
            EXPECT_EQ(lock->activeSelf(), i > c.open) << c.completed << ": day " << i;
        }
    }
}

TEST_F(GameScenesTest, TheMenuHasFifteenLevelButtonsWithMarksAndOneButtonALanguage) {
    Scene& scene = load("MainMenu");
    for (int i = 1; i <= 15; ++i) {
        GameObject* b = scene.find("Canvas/LevelChoice/Level" + std::to_string(i));
        ASSERT_NE(b, nullptr) << i;
        EXPECT_NE(b->getComponent<Button>(), nullptr);
        // The mark is expected as the first child, so the order in which a button's children are
        // created matters.
        EXPECT_EQ(b->transform().children()[0]->gameObject().name(), "Mark");
    }
    GameObject* options = scene.find("Canvas")->findChild("OptionsWindow/Card");
    ASSERT_NE(options, nullptr);
    const auto& languages = GameTexts().languages();
    EXPECT_GE(languages.size(), 5u);
    // The buttons are named after the language's index in the table, so a language added there
    // needs a button of its own.
    for (auto& lang : languages)
        EXPECT_NE(options->findChild("Language" + std::to_string(lang.index)), nullptr) << lang.name;
    EXPECT_NE(options->findChild("MusicSlider"), nullptr);
    ASSERT_NE(options->findChild("MusicOffToggle"), nullptr);
    EXPECT_NE(options->findChild("MusicOffToggle")->getComponent<Toggle>(), nullptr);
}

TEST_F(GameScenesTest, TheLoadingScreenHasAtLeastFiveHintsAProgressImageAndMusic) {
    Scene& scene = load("Loading");
    int hints = 0;
    // Counts the objects whose name begins with Hint, adding 1 for each match.
    for (auto& o : scene.objects()) hints += o->name().rfind("Hint", 0) == 0;
    EXPECT_GE(hints, 5);
    GameObject* progress = scene.find("Canvas/ProgressBar/Progress");
    ASSERT_NE(progress, nullptr);
    // No frame has been run since the load, so this is the value the scene was built with: an
    // empty bar.
    EXPECT_FLOAT_EQ(progress->getComponent<Image>()->fillAmount, 0.0f);
    auto* loader = scene.find("LoadGame");
    ASSERT_NE(loader, nullptr);
    ASSERT_NE(loader->getComponent<AudioSource>(), nullptr);
    EXPECT_NE(loader->getComponent<AudioSource>()->clip(), nullptr);
}

TEST_F(GameScenesTest, EveryLabelShowsATextOfTheTable) {
    for (const char* name : {"MainMenu", "Loading", "Splash", "SchoolSceneMenu", "4"}) {
        SCOPED_TRACE(name);
        Scene& scene = load(name);
        for (auto* t : scene.findComponents<Text>(true)) {
            EXPECT_FALSE(t->text.empty()) << t->gameObject().name();
            // A key shown instead of a text means the table lacks it.
            EXPECT_EQ(t->text.find("ui."), std::string::npos) << t->text;
            // Keys of these groups start with such a prefix, so finding one in a label means the
            // key itself is on show.
            EXPECT_EQ(t->text.find("menu."), std::string::npos) << t->text;
            EXPECT_EQ(t->text.find("task."), std::string::npos) << t->text;
        }
    }
}

// --- the data check ---------------------------------------------------------------------------

std::string Slurp(const fs::path& p) {
    // Opened as binary so that line ends arrive unchanged, and the positions and newline counts
    // worked out by the tests match the file on disk.
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(GameDataCheckTest, TheShippedLevelsPass) {
    std::ostringstream out, err;
    EXPECT_EQ(CheckGameData(HH_SOURCE_DATA_DIR, out, err), 0) << err.str();
    EXPECT_NE(out.str().find("15 levels"), std::string::npos);
}

TEST(GameDataCheckTest, ABrokenLevelIsReportedWithFileLineAndColumn) {
    TempDir dir;
    // The tests work on a copy in a temporary folder, so the shipped levels are never altered.
    fs::copy(fs::path(HH_SOURCE_DATA_DIR) / "levels", dir.path() / "levels", fs::copy_options::recursive);
    // A patrol point inside a wall (cell 1,1 of the farmhouse), on the file's last line.
    const fs::path file = dir.path() / "levels" / "03.level";
    std::string text = Slurp(file);
    const int line = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    {
        // The block closes the stream, so the added line is on disk before the check reads the
        // file.
        std::ofstream o(file, std::ios::app);
        o << "patrol 1 1 1\n";
    }
    std::ostringstream out, err;
    EXPECT_EQ(CheckGameData(dir.path(), out, err), 1);
    EXPECT_NE(err.str().find("03.level:" + std::to_string(line) + ":"), std::string::npos) << err.str();
}

TEST(GameDataCheckTest, AnUnknownPlanCharacterIsReportedAtItsColumn) {
    TempDir dir;
    fs::copy(fs::path(HH_SOURCE_DATA_DIR) / "levels", dir.path() / "levels", fs::copy_options::recursive);
    const fs::path file = dir.path() / "levels" / "plans" / "townhouse.plan";
    std::string text = Slurp(file);
    // Looks for a whole row of the plan by its characters. If the plan is redrawn and the row
    // disappears, the assertion stops the test before the text is indexed with an invalid
    // position.
    const auto at = text.find(",#.....#.......#,");
    ASSERT_NE(at, std::string::npos);
    // Offset 3 from the start of the row is its fourth character, which is why the report is
    // expected to name column 4.
    text[at + 3] = '?';
    const int line = static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n')) + 1;
    // The unnamed stream is destroyed at the end of this statement, which writes the file out
    // before the check opens it.
    std::ofstream(file, std::ios::binary) << text;
    std::ostringstream out, err;
    EXPECT_EQ(CheckGameData(dir.path(), out, err), 1);
    EXPECT_NE(err.str().find("townhouse.plan:" + std::to_string(line) + ":4:"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace hh::test
