/*
 * Presses keys in the first level and checks that they work the matching on-screen buttons,
 * windows and running, and that the comfort options reach the settings store and the camera. The
 * fixture loads the level once per test. Helpers tap keys and count clicks, and a key takes effect
 * in the frame run after it is pressed, so input is always followed by runFrames. Tests that show
 * or hide action buttons themselves stop the player first, or it would change them again. The last
 * test needs no scene and works on the store alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "flow/KeyboardButtons.h"
#include "menu/ComfortOptions.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "scenes/GameScenes.h"
#include "support/FlowScene.h"

namespace hh::test {
namespace {

// The game's own first level with its whole interface.
class LevelKeysTest : public FlowScene {
protected:
    LevelKeysTest() {
        RegisterGameScenes();
        engine->loadSceneNow("1");
        runFrames(2);
    }
    Input& input() { return engine->service<Input>(); }
    UIController& ui() { return interface(); }
    // The player offers and withdraws the action buttons as it aims; stopped, it leaves them to
    // the test.
    void stopThePlayer() { ui().playerComponent()->setEnabled(false); }
    Button& buttonOf(const Ref<GameObject>& o) { return *o->getComponent<Button>(); }
    void tap(const char* key) {
        input().tapKey(key);
        runFrames(1);
    }
    // Counts the clicks of `b` from now on.
    int* countClicks(Button& b) {
        // Each counter has its own heap allocation, so the pointer held by the click action stays
        // valid when the vector grows and moves its elements.
        counters_.push_back(std::make_unique<int>(0));
        int* n = counters_.back().get();
        b.addClickAction([n] { ++*n; });
        return n;
    }
    std::vector<std::unique_ptr<int>> counters_;
};

struct KeyCase {
    const char* name;
    const char* key;
    // A plain function pointer, so the lambdas in the table cannot capture. The button is looked
    // up when the test runs, because no scene exists yet when the parameters are made.
    Button* (*button)(UIController&);
};

Button* Of(const Ref<GameObject>& o) { return o->getComponent<Button>(); }

class LevelKeyClicks : public LevelKeysTest, public ::testing::WithParamInterface<KeyCase> {};

// The same button goes through hidden, shown but not interactable, and usable. The count stays at
// 0 for the first two, becomes 1 with the tap and 2 after a press held for five frames.
TEST_P(LevelKeyClicks, AKeyClicksItsButtonOnlyWhileItIsShownAndInteractable) {
    const KeyCase c = GetParam();
    stopThePlayer();
    Button& b = *c.button(ui());
    int* clicks = countClicks(b);
    b.gameObject().setActive(false);
    tap(c.key);
    EXPECT_EQ(*clicks, 0) << "hidden";
    b.gameObject().setActive(true);
    b.interactable = false;
    tap(c.key);
    EXPECT_EQ(*clicks, 0) << "not interactable";
    b.interactable = true;
    tap(c.key);
    EXPECT_EQ(*clicks, 1) << "shown and interactable";
    input().pressKey(c.key);
    runFrames(5);
    input().releaseKey(c.key);
    runFrames(1);
    EXPECT_EQ(*clicks, 2) << "one click a press, however long held";
}

// F and H appear twice because each serves two buttons. The last argument turns the case name into
// the test's suffix, so the names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, LevelKeyClicks,
    ::testing::Values(KeyCase{"EPicksUp", "E", [](UIController& u) { return u.pickButton.get(); }},
                      KeyCase{"FOpensTheDoor", "F", [](UIController& u) { return Of(u.doorButtonObject); }},
                      KeyCase{"FOpensThePadlock", "F", [](UIController& u) { return Of(u.lockButtonObject); }},
                      KeyCase{"HHides", "H", [](UIController& u) { return Of(u.hideButtonObject); }},
                      KeyCase{"HLeavesTheHidingPlace", "H", [](UIController& u) { return Of(u.unHideButtonObject); }}),
    [](const auto& info) { return std::string(info.param.name); });

// One key serves both buttons, so when both are up the padlock has to win and the door must not
// open on the same press.
TEST_F(LevelKeysTest, FWithBothTheDoorAndThePadlockOfferedOpensThePadlockOnly) {
    stopThePlayer();
    Button& door = buttonOf(ui().doorButtonObject);
    Button& lock = buttonOf(ui().lockButtonObject);
    int* doorClicks = countClicks(door);
    int* lockClicks = countClicks(lock);
    door.gameObject().setActive(true);
    lock.gameObject().setActive(true);
    tap("F");
    EXPECT_EQ(*lockClicks, 1);
    EXPECT_EQ(*doorClicks, 0);
}

// The throw charges between press and release, so this button is followed through its press and
// release events instead of its clicks. The counts go 0/0 while it is hidden, 1/0 while held, 1/1
// on letting go, then 2/2 when it is hidden in mid-charge.
TEST_F(LevelKeysTest, QPressesTheThrowButtonWhileHeldAndReleasesItOnLettingGo) {
    stopThePlayer();
    Button& drop = *ui().dropButton;
    int presses = 0, releases = 0;
    drop.onPress.add([&] { ++presses; });
    drop.onRelease.add([&] { ++releases; });
    tap("Q");
    EXPECT_EQ(presses, 0) << "the throw button is hidden at the start";
    drop.gameObject().setActive(true);
    input().pressKey("Q");
    runFrames(10);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(releases, 0) << "still charging";
    EXPECT_TRUE(scene().find("Canvas")->getComponent<KeyboardButtons>()->charging());
    input().releaseKey("Q");
    runFrames(1);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(releases, 1);
    // Hiding the button mid-charge lets go as a finger's press would.
    drop.gameObject().setActive(true);  // the throw put it away
    input().pressKey("Q");
    runFrames(2);
    EXPECT_EQ(presses, 2);
    drop.gameObject().setActive(false);
    runFrames(1);
    EXPECT_EQ(releases, 2);
    // The key is still down after the button went away. Letting it go now must not send a second
    // release for the same press.
    input().releaseKey("Q");
    runFrames(1);
    EXPECT_EQ(releases, 2) << "released once";
}

TEST_F(LevelKeysTest, ShiftHoldsTheRunButton) {
    // The cast to a reference throws if the component is of another type. The player stays enabled
    // here, since its own running flag is what the test reads.
    auto& player = dynamic_cast<FirstPersonController&>(*ui().playerComponent());
    input().pressKey("Left Shift");
    runFrames(2);
    EXPECT_TRUE(player.m_IsRunning);
    input().releaseKey("Left Shift");
    runFrames(1);
    EXPECT_FALSE(player.m_IsRunning);
}

// The second tap arrives while the time scale is 0, so keys have to be handled even when the game
// is paused.
TEST_F(LevelKeysTest, TabOpensTheTasksWindowAndClosesItAgain) {
    tap("Tab");
    EXPECT_TRUE(ui().tasksWindow->activeSelf());
    EXPECT_EQ(timeScale(), 0.0f);
    tap("Tab");
    EXPECT_FALSE(ui().tasksWindow->activeSelf());
    EXPECT_EQ(timeScale(), 1.0f);
}

TEST_F(LevelKeysTest, TheBackKeyDoesNothingInADay) {
    tap("Escape");
    EXPECT_FALSE(ui().optionsWindow->activeSelf());
    EXPECT_EQ(timeScale(), 1.0f);
    ui().OpenHelpWindow();
    tap("Escape");
    EXPECT_TRUE(ui().helpWindow->activeSelf()) << "only its close button closes it";
    EXPECT_EQ(timeScale(), 0.0f);
}

TEST_F(LevelKeysTest, WhileAWindowIsOpenTheActionKeysDoNothing) {
    stopThePlayer();
    Button& pick = *ui().pickButton;
    int* clicks = countClicks(pick);
    pick.gameObject().setActive(true);
    ui().OpenHelpWindow();
    for (const char* key : {"E", "Tab"}) tap(key);
    EXPECT_EQ(*clicks, 0);
    EXPECT_FALSE(ui().tasksWindow->activeSelf()) << "no second window over the first";
    // With the help window closed, the win window is the one thing left to hold Tab back.
    ui().winWindow->setActive(true);
    ui().CloseHelpWindow();
    tap("Tab");
    EXPECT_FALSE(ui().tasksWindow->activeSelf()) << "the win window keeps the screen";
}

TEST_F(LevelKeysTest, TheOptionsWindowShowsAndStoresTheComfortOptions) {
    SettingsStore& store = engine->service<SettingsStore>();
    // The values go into the store before the window opens, so the widgets must read them from
    // there. The head bob key is left out on purpose to show its default.
    store.setInt(SettingsKeys::InvertLook, 1);
    store.setFloat(SettingsKeys::FieldOfView, 80.0f);
    ui().OpenOptionsWindow();
    runFrames(1);
    GameObject& card = *ui().optionsWindow->findChild("Card");
    Toggle& invert = *card.findChild("InvertLookToggle")->getComponent<Toggle>();
    Toggle& bob = *card.findChild("HeadBobToggle")->getComponent<Toggle>();
    Slider& fov = *card.findChild("FieldOfViewSlider")->getComponent<Slider>();
    EXPECT_TRUE(invert.isOn());
    EXPECT_TRUE(bob.isOn()) << "absent reads on";
    EXPECT_FLOAT_EQ(fov.value(), 80.0f);
    EXPECT_EQ(card.findChild("FieldOfViewValue")->getComponent<Text>()->text, "80\u00b0");
    EXPECT_FALSE(store.hasKey(SettingsKeys::HeadBob)) << "showing a value writes nothing";

    invert.setIsOn(false);
    bob.setIsOn(false);
    // 120 lies past the end of the slider, so 100 is what must reach the store and, after closing,
    // the camera.
    fov.setValue(120.0f);
    EXPECT_EQ(store.getInt(SettingsKeys::InvertLook), 0);
    EXPECT_EQ(store.getInt(SettingsKeys::HeadBob), 0);
    EXPECT_FLOAT_EQ(store.getFloat(SettingsKeys::FieldOfView), 100.0f) << "the slider stops at 100";
    ui().CloseOptionsWindow();
    EXPECT_FLOAT_EQ(Camera::main(scene())->fieldOfView, 100.0f);
    // Every touch target of the window stays a finger wide.
    for (const char* name : {"InvertLookToggle", "HeadBobToggle", "CloseButton"}) {
        // The shorter side is compared, so a wide but flat widget would fail.
        const Vector2 size = card.findChild(name)->getComponent<Widget>()->size;
        EXPECT_GE(std::min(size.x, size.y), 120.0f) << name;
    }
}

TEST(ComfortSettingsRecord, KeysRoundTripThroughTheStoreAndAbsentKeysReadAsBefore) {
    TempDir dir;
    EngineOptions options;
    options.dataDir = dir.path();
    {
        // The first engine lives only in this block. It is gone before the second one opens the
        // same directory, so the later values can come only from what was written there.
        Engine engine(options);
        SettingsStore& store = engine.service<SettingsStore>();
        const ComfortSettings before = ReadComfortSettings(store);
        EXPECT_FALSE(before.invertLook);
        EXPECT_FLOAT_EQ(before.fieldOfView, 65.0f);
        EXPECT_TRUE(before.headBob);
        store.setInt(SettingsKeys::InvertLook, 1);
        store.setFloat(SettingsKeys::FieldOfView, 88.5f);
        store.setInt(SettingsKeys::HeadBob, 0);
    }
    Engine engine(options);
    const ComfortSettings after = ReadComfortSettings(engine.service<SettingsStore>());
    EXPECT_TRUE(after.invertLook);
    EXPECT_FLOAT_EQ(after.fieldOfView, 88.5f);
    EXPECT_FALSE(after.headBob);
}

}  // namespace
}  // namespace hh::test
