// The further comfort options on the game's own first day: each stored key round-trips and
// takes effect where it is used.
#include <gtest/gtest.h>

#include <string>

#include "menu/ComfortOptions.h"
#include "menu/OnScreenControls.h"
#include "platform/audio/AudioSystem.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "player/HidingCam.h"
#include "scenes/GameScenes.h"
#include "support/FlowScene.h"

namespace hh::test {
namespace {

TEST(ComfortKeysRecord, EveryFurtherKeyRoundTripsThroughTheStoreAndAbsentKeysReadAsBefore) {
    TempDir dir;
    EngineOptions options;
    options.dataDir = dir.path();
    {
        // The inner block destroys this engine before the next one is made on the same data
        // directory, so the values read at the end must have come from disk and not from memory.
        Engine engine(options);
        SettingsStore& store = engine.service<SettingsStore>();
        const ComfortSettings before = ReadComfortSettings(store);
        EXPECT_FLOAT_EQ(before.brightness, 1.0f);
        EXPECT_FLOAT_EQ(before.controlSize, 1.0f);
        EXPECT_FALSE(before.floatingStick);
        // This setting has three states: absent leaves the choice to the system, 0 is off and 1 is
        // on.
        EXPECT_FALSE(before.hrtf.has_value()) << "left to the system";
        EXPECT_FLOAT_EQ(before.padMove.deadZone, 0.2f);
        EXPECT_FLOAT_EQ(before.padMove.sensitivity, 1.0f);
        EXPECT_FLOAT_EQ(before.padLook.deadZone, 0.2f);
        EXPECT_FLOAT_EQ(before.padLook.sensitivity, 1.0f);
        store.setFloat(SettingsKeys::Brightness, 1.6f);
        store.setFloat(SettingsKeys::ControlSize, 1.5f);
        store.setInt(SettingsKeys::FloatingStick, 1);
        // Storing 0 is the telling case: an explicit off must not be mistaken for an absent key.
        store.setInt(SettingsKeys::Hrtf, 0);
        store.setFloat(SettingsKeys::PadMoveDeadZone, 0.05f);
        store.setFloat(SettingsKeys::PadMoveSensitivity, 1.75f);
        store.setFloat(SettingsKeys::PadLookDeadZone, 0.4f);
        store.setFloat(SettingsKeys::PadLookSensitivity, 0.5f);
    }
    Engine engine(options);
    const ComfortSettings after = ReadComfortSettings(engine.service<SettingsStore>());
    // Each stored value differs from the default checked above, so a key that was lost or mixed up
    // with another would show.
    EXPECT_FLOAT_EQ(after.brightness, 1.6f);
    EXPECT_FLOAT_EQ(after.controlSize, 1.5f);
    EXPECT_TRUE(after.floatingStick);
    ASSERT_TRUE(after.hrtf.has_value());
    EXPECT_FALSE(*after.hrtf);
    EXPECT_FLOAT_EQ(after.padMove.deadZone, 0.05f);
    EXPECT_FLOAT_EQ(after.padMove.sensitivity, 1.75f);
    EXPECT_FLOAT_EQ(after.padLook.deadZone, 0.4f);
    EXPECT_FLOAT_EQ(after.padLook.sensitivity, 0.5f);
}

TEST(ComfortKeysRecord, StoredValuesOutsideTheirRangesAreHeldToThem) {
    EngineOptions options;
    options.headless = true;
    Engine engine(options);
    SettingsStore& store = engine.service<SettingsStore>();
    store.setFloat(SettingsKeys::Brightness, 9.0f);
    store.setFloat(SettingsKeys::ControlSize, 0.1f);
    store.setFloat(SettingsKeys::PadMoveDeadZone, 1.5f);
    store.setFloat(SettingsKeys::PadLookSensitivity, -2.0f);
    const ComfortSettings s = ReadComfortSettings(store);
    // Values out of range are brought to the nearest limit, not replaced by the default: 9 becomes
    // 2, 0.1 becomes 0.5, 1.5 becomes 0.9 and -2 becomes 0.25.
    EXPECT_FLOAT_EQ(s.brightness, 2.0f);
    EXPECT_FLOAT_EQ(s.controlSize, 0.5f);
    EXPECT_FLOAT_EQ(s.padMove.deadZone, 0.9f);
    EXPECT_FLOAT_EQ(s.padLook.sensitivity, 0.25f);
}

// The game's own first day with its whole interface, the store set before it loads.
class ComfortDayTest : public FlowScene {
protected:
    // Called by each test itself, so that settings or safe insets can be put in place before the
    // interface is built. The scenes must be registered before one is loaded by name.
    void loadDay() {
        RegisterGameScenes();
        engine->loadSceneNow("1");
        runFrames(2);
    }
    Input& input() { return engine->service<Input>(); }
    UIController& ui() { return interface(); }
    // This and the two helpers below look their objects up afresh and dereference them unchecked,
    // so they can be used only after loadDay().
    GameObject& card() { return *ui().optionsWindow->findChild("Card"); }
    GameObject& page() { return *card().findChild("MoreOptions"); }
    ComfortOptions& comfort() { return *card().getComponent<ComfortOptions>(); }
    // Returns a reference to the widget's rect. A test that wants to compare with an earlier
    // layout has to copy it first, as the move stick tests do.
    const UiRect& rectOf(const char* path) { return scene().find(path)->getComponent<Widget>()->rect(); }
    // The slack of a thousandth of a unit absorbs float rounding for a control that touches the
    // edge exactly.
    static void ExpectInside(const UiRect& r, const UiRect& area, const std::string& what) {
        EXPECT_GE(r.x, area.x - 1e-3f) << what;
        EXPECT_GE(r.y, area.y - 1e-3f) << what;
        EXPECT_LE(r.x + r.width, area.x + area.width + 1e-3f) << what;
        EXPECT_LE(r.y + r.height, area.y + area.height + 1e-3f) << what;
    }
};

struct SizeCase {
    const char* name;
    // When false the key is left unset, and size is only the scale expected of the default.
    bool storeKey;
    float size;
};

class DayControlSize : public ComfortDayTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(DayControlSize, TheStoredSizeScalesTheTouchTargetsAboutTheirAnchorsAndKeepsThemOnScreen) {
    const SizeCase c = GetParam();
    // Stored before the day loads, so this covers the size applied while the interface is built;
    // the slider test covers a change made later.
    if (c.storeKey) store().setFloat(SettingsKeys::ControlSize, c.size);
    loadDay();
    const float s = c.size;
    // Built: the move stick 360 wide, centred 270 in from the bottom-left corner; run 200 wide,
    // 150 in from the bottom-right; jump 180 wide, 150 in and 390 up.
    const UiRect stick = rectOf("Canvas/MoveStick");
    // Size and distance from the corner grow by the same factor. At 0.5 the stick is 180 wide and
    // centred at (135, 945); at 2 it is 720 wide and centred at (540, 540), its left edge still
    // 180 from the side.
    EXPECT_FLOAT_EQ(stick.width, 360 * s);
    EXPECT_EQ(stick.center(), Vector2(270 * s, 1080 - 270 * s));
    const UiRect run = rectOf("Canvas/RunButton");
    EXPECT_FLOAT_EQ(run.width, 200 * s);
    EXPECT_EQ(run.center(), Vector2(1920 - 150 * s, 1080 - 150 * s));
    const UiRect jump = rectOf("Canvas/JumpButton");
    EXPECT_FLOAT_EQ(jump.height, 180 * s);
    EXPECT_EQ(jump.center(), Vector2(1920 - 150 * s, 1080 - 390 * s));
    EXPECT_FLOAT_EQ(rectOf("Canvas/MoveStick/Knob").width, 150 * s) << "the knob with its base";
    // Every control, shown, stays on the screen.
    const UiRect screen{0, 0, 1920, 1080};
    const struct {
        const char* name;
        float width;  // as built
    } actions[] = {{"PickButton", 170}, {"DropButton", 170},     {"DoorButton", 170},       {"LockButton", 170},
                   {"EatButton", 160},  {"ActivateButton", 220}, {"DisActivateButton", 220}};
    for (const auto& a : actions) {
        // The buttons are shown one at a time, each with a frame to be laid out, and hidden again
        // so that the next is measured alone.
        GameObject& b = *scene().find("Canvas/ActionButtons")->findChild(a.name);
        b.setActive(true);
        runFrames(1);
        EXPECT_FLOAT_EQ(b.getComponent<Widget>()->rect().width, a.width * s) << a.name;
        ExpectInside(b.getComponent<Widget>()->rect(), screen, a.name);
        b.setActive(false);
    }
    for (const char* path : {"Canvas/MoveStick", "Canvas/RunButton", "Canvas/JumpButton"})
        ExpectInside(rectOf(path), screen, path);
}

// The names become part of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Sizes, DayControlSize,
                         ::testing::Values(SizeCase{"AbsentIsAsBuilt", false, 1.0f}, SizeCase{"Half", true, 0.5f},
                                           SizeCase{"OneAndAHalf", true, 1.5f}, SizeCase{"Double", true, 2.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComfortDayTest, AtDoubleSizeTheControlsStayInsideANotchedScreensSafeArea) {
    input().setSafeInsets({120, 0, 90, 40});
    store().setFloat(SettingsKeys::ControlSize, 2.0f);
    loadDay();
    const UiRect safe = scene().find("Canvas")->getComponent<Canvas>()->safeRect();
    // Makes sure the insets reached the canvas; otherwise the controls would be held against the
    // wrong area below.
    ASSERT_FLOAT_EQ(safe.x, 120.0f);
    for (const char* path : {"Canvas/MoveStick", "Canvas/RunButton", "Canvas/JumpButton"})
        ExpectInside(rectOf(path), safe, path);
}

TEST_F(ComfortDayTest, TheSizeSliderResizesTheControlsWhileTheDayRuns) {
    loadDay();
    ui().OpenOptionsWindow();
    comfort().OpenMoreOptions();
    runFrames(1);
    // Setting the slider's value from code runs the same handler as dragging it, so the store and
    // the label are expected to change at once, without a frame in between.
    page().findChild("ControlSizeSlider")->getComponent<Slider>()->setValue(1.5f);
    EXPECT_FLOAT_EQ(store().getFloat(SettingsKeys::ControlSize), 1.5f);
    EXPECT_EQ(page().findChild("ControlSizeValue")->getComponent<Text>()->text, "150 %");
    ui().CloseOptionsWindow();
    runFrames(2);
    // The run button is 200 wide as built, and 1.5 times that is 300. The controls follow without
    // reloading the day.
    EXPECT_FLOAT_EQ(rectOf("Canvas/RunButton").width, 300.0f);
}

TEST_F(ComfortDayTest, AFloatingMoveStickCentresOnAThumbInTheLeftThirdAndWalks) {
    store().setInt(SettingsKeys::FloatingStick, 1);
    loadDay();
    // A copy, since the stick's own rect moves with the thumb.
    const UiRect rest = rectOf("Canvas/MoveStick");
    // The left third of the 1920 wide screen ends at x 640. The resting stick covers x 90 to 450
    // and y 630 to 990, so this point lies just above it.
    const Vector2 thumb{420, 600};  // left third, on no widget
    input().pointerDown(1, thumb);
    runFrames(1);
    EXPECT_EQ(rectOf("Canvas/MoveStick").center(), thumb);
    // Full deflection is half the base's width (180) off its centre: up by 90 is half forward.
    input().pointerMove(1, thumb + Vector2(0, -90));
    runFrames(1);
    EXPECT_NEAR(input().axis("Vertical"), 0.5f, 1e-4f);
    EXPECT_NEAR(input().axis("Horizontal"), 0.0f, 1e-4f);
    input().pointerUp(1);
    runFrames(1);
    // Lifting the thumb must both put the base back at its resting place and let go of the axis.
    EXPECT_EQ(rectOf("Canvas/MoveStick"), rest);
    EXPECT_FLOAT_EQ(input().axis("Vertical"), 0.0f);
}

TEST_F(ComfortDayTest, TheMoveStickIsFixedUnlessTheOptionSaysOtherwise) {
    loadDay();
    const UiRect rest = rectOf("Canvas/MoveStick");
    // The same press as in the floating test. It misses the fixed base by 30 units, so neither the
    // press nor the drag after it may move the stick or the player.
    input().pointerDown(1, {420, 600});
    runFrames(1);
    input().pointerMove(1, {420, 510});
    runFrames(1);
    EXPECT_EQ(rectOf("Canvas/MoveStick"), rest);
    EXPECT_FLOAT_EQ(input().axis("Vertical"), 0.0f);
}

TEST_F(ComfortDayTest, TheFieldOfViewSliderReachesTheCameraWhileTheWindowIsOpen) {
    loadDay();
    ui().OpenOptionsWindow();
    runFrames(1);
    card().findChild("FieldOfViewSlider")->getComponent<Slider>()->setValue(88.0f);
    runFrames(1);
    // Shows that the camera followed while the window was still open, not on its closing.
    ASSERT_TRUE(ui().optionsWindow->activeSelf());
    EXPECT_FLOAT_EQ(Camera::main(scene())->fieldOfView, 88.0f);
}

TEST_F(ComfortDayTest, TheHidingViewHasThePlayersFieldOfView) {
    store().setFloat(SettingsKeys::FieldOfView, 84.0f);
    loadDay();
    HidingCam* bed = scene().findComponents<HidingCam>().front();
    // The hiding place has a camera of its own, which must take the stored field of view when it
    // is switched on and follow later changes within a frame.
    bed->ActivateHideCamera();
    Camera* view = bed->hideCameraObject->getComponent<Camera>();
    EXPECT_FLOAT_EQ(view->fieldOfView, 84.0f);
    store().setFloat(SettingsKeys::FieldOfView, 70.0f);
    runFrames(1);
    EXPECT_FLOAT_EQ(view->fieldOfView, 70.0f) << "followed while hiding";
    // Leaves the hiding view again, so the test ends with it switched off.
    bed->DisActivateHideCamera();
}

TEST_F(ComfortDayTest, TheStartNoticeLiesUnderAnOptionsWindowOpenedInTheFirstSeconds) {
    loadDay();
    ui().OpenOptionsWindow();
    runFrames(1);
    // The notice removes itself after its 6 s, so it has to be looked up within the first few
    // frames of the day.
    GameObject* notice = scene().find("Canvas/StartNotice");
    ASSERT_NE(notice, nullptr) << "still within its 6 s";
    ASSERT_TRUE(notice->activeInHierarchy());
    // Later siblings draw on top; the window must come after the notice.
    const auto& children = scene().find("Canvas")->transform().children();
    // Position in the canvas's child list. An object that is not a direct child would give the
    // list's length.
    auto indexOf = [&](const GameObject* o) {
        return std::find(children.begin(), children.end(), &o->transform()) - children.begin();
    };
    EXPECT_LT(indexOf(notice), indexOf(ui().optionsWindow.get()));
}

TEST_F(ComfortDayTest, WithoutASoundDeviceTheHrtfToggleStoresItsChoiceAndReadsNotAvailable) {
    loadDay();
    ui().OpenOptionsWindow();
    runFrames(1);
    comfort().OpenMoreOptions();
    runFrames(1);
    const auto& labels = comfort().hrtfStatusLabels;
    // One label for each status, in the order of the enum. Exactly the label of the current status
    // may be active, which without a device is the first.
    ASSERT_EQ(labels.size(), 8u);
    for (std::size_t i = 0; i < labels.size(); ++i)
        EXPECT_EQ(labels[i]->activeSelf(), i == static_cast<std::size_t>(AudioSystem::HrtfStatus::NotAvailable)) << i;
    EXPECT_EQ(labels[0]->getComponent<Text>()->text, "not available");
    Toggle& toggle = *page().findChild("HrtfToggle")->getComponent<Toggle>();
    EXPECT_FALSE(toggle.isOn()) << "no device: the system chose nothing";
    // Merely opening the page must not turn an absent key into a choice, or the system would lose
    // its say.
    EXPECT_FALSE(store().hasKey(SettingsKeys::Hrtf)) << "showing writes nothing";
    toggle.setIsOn(true);
    EXPECT_EQ(store().getInt(SettingsKeys::Hrtf), 1);
    runFrames(2);  // the devices follow; a silent device answers no and nothing fails
    // The wish is stored as on, but the label tells what the device really does, so it still reads
    // not available.
    EXPECT_TRUE(labels[0]->activeSelf());
}

TEST_F(ComfortDayTest, ThePagesGameControllerSlidersReachTheSticks) {
    loadDay();
    ui().OpenOptionsWindow();
    comfort().OpenMoreOptions();
    runFrames(1);
    page().findChild("PadMoveDeadZoneSlider")->getComponent<Slider>()->setValue(0.5f);
    page().findChild("PadMoveSensitivitySlider")->getComponent<Slider>()->setValue(2.0f);
    page().findChild("PadLookDeadZoneSlider")->getComponent<Slider>()->setValue(0.1f);
    page().findChild("PadLookSensitivitySlider")->getComponent<Slider>()->setValue(0.5f);
    EXPECT_FLOAT_EQ(store().getFloat(SettingsKeys::PadMoveDeadZone), 0.5f);
    EXPECT_FLOAT_EQ(store().getFloat(SettingsKeys::PadLookSensitivity), 0.5f);
    // The stored values reach the input only when a frame runs, so the sticks are set after it.
    runFrames(1);
    // Left 0.625 across: a quarter past the 0.5 zone, doubled. Right 0.55 down: half past the
    // 0.1 zone, halved.
    input().setPadSticks({0.625f, 0.0f}, {0.0f, -0.55f});
    // Travel past the dead zone is stretched to the full range and then multiplied by the
    // sensitivity. Left: (0.625 - 0.5) / 0.5 is 0.25, doubled 0.5. Right: (0.55 - 0.1) / 0.9 is
    // 0.5, halved 0.25, with its sign kept.
    EXPECT_NEAR(input().axis("Horizontal"), 0.5f, 1e-4f);
    EXPECT_NEAR(input().axis("Vertical1"), -0.25f, 1e-4f);
    // Lets go of both sticks.
    input().setPadSticks({0, 0}, {0, 0});
}

TEST_F(ComfortDayTest, TheBrightnessSliderStoresTheGammaAndShowsIt) {
    loadDay();
    ui().OpenOptionsWindow();
    comfort().OpenMoreOptions();
    runFrames(1);
    Slider& slider = *page().findChild("BrightnessSlider")->getComponent<Slider>();
    EXPECT_FLOAT_EQ(slider.value(), 1.0f);
    EXPECT_EQ(page().findChild("BrightnessValue")->getComponent<Text>()->text, "1.0");
    // Asks for more than the slider's maximum, so the store and the label must both show the
    // limited value.
    slider.setValue(3.0f);
    EXPECT_FLOAT_EQ(store().getFloat(SettingsKeys::Brightness), 2.0f) << "the slider stops at 2";
    EXPECT_EQ(page().findChild("BrightnessValue")->getComponent<Text>()->text, "2.0");
    // Closing the window and opening it again shows the first page.
    ui().CloseOptionsWindow();
    ui().OpenOptionsWindow();
    runFrames(1);
    // The window was closed with the second page open, so closing or opening has to hide that page
    // again.
    EXPECT_FALSE(page().activeSelf());
}

TEST_F(ComfortDayTest, TheCatchShakesTheGameController) {
    loadDay();
    // Only the difference counts, whatever was requested while the day loaded.
    const int before = input().lastRumble().requests;
    // Calls the end of the game directly, without having to bring the enemy to the player. The
    // interface holds the player under another type, hence the cast.
    dynamic_cast<FirstPersonController*>(ui().playerComponent())->GameOver();
    runFrames(1);
    EXPECT_EQ(input().lastRumble().requests, before + 1);
    // Full strength, the measure against which the stun's rumble is checked to be lighter.
    EXPECT_FLOAT_EQ(input().lastRumble().low, 1.0f);
    EXPECT_GT(input().lastRumble().seconds, 0.0f);
    // A request is recorded even when no pad is connected, which is what lets rumble be tested on
    // a machine without one.
    EXPECT_EQ(input().lastRumble().padsRumbled, 0) << "no pad here";
}

}  // namespace
}  // namespace hh::test
