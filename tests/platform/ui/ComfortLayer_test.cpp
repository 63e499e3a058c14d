// The engine layer's side of the comfort options: floating sticks and controls kept inside the
// safe area (interface), game controller sticks and rumble (input), HRTF without a device (audio).
#include <gtest/gtest.h>

#include "platform/audio/AudioSystem.h"
#include "support/UiFixture.h"

namespace hh::test {
namespace {

class FloatingStickTest : public UiFixture {
protected:
    // A floating stick resting in the bottom-left corner, 300 wide, full deflection 100 px off.
    MoveStick& cornerStick(GameObject*& base) {
        // The anchor {0, 1} is the bottom-left corner and y grows downwards, so the offset of -200
        // lifts the panel. On a 1080 high canvas its top is at 1080 - 200 - 300 = 580. The panel
        // is handed back through base because the tests read its rectangle.
        base = &panel("stick", {0, 1}, {200, -200}, {300, 300});
        auto& stick = base->addComponent<MoveStick>();
        stick.range = 100;
        stick.floating = true;
        return stick;
    }
};

TEST_F(FloatingStickTest, APressInTheLeftThirdCentresTheStickThereAndDragsFromThatPoint) {
    makeCanvas();
    GameObject* base = nullptr;
    cornerStick(base);
    frame();
    const UiRect rest = base->getComponent<Widget>()->rect();
    ASSERT_EQ(rest, (UiRect{200, 1080 - 200 - 300, 300, 300}));

    // A third of the 1920 wide canvas is 640. The resting stick covers y 580 to 880, so this press
    // does not touch it.
    const Vector2 landing{500, 300};  // left third (below 640), far from the stick
    input().pointerDown(1, landing);
    frame();
    EXPECT_EQ(base->getComponent<Widget>()->rect().center(), landing);
    EXPECT_FLOAT_EQ(input().axis("Horizontal"), 0.0f) << "the press itself is the centre";
    input().pointerMove(1, landing + Vector2(50, -100));  // half right, full up (100 px)
    frame();
    // The drag is about 111.8 px long, more than the range of 100, so it is cut to length 1 with
    // its direction kept: about 0.447 across and 0.894 up. Up is negative on the screen but
    // positive on the axis.
    EXPECT_NEAR(input().axis("Horizontal"), 50.0f / std::hypot(50.0f, 100.0f), 1e-4f);
    EXPECT_NEAR(input().axis("Vertical"), 100.0f / std::hypot(50.0f, 100.0f), 1e-4f);
    EXPECT_EQ(base->getComponent<Widget>()->rect().center(), landing) << "the base stays where it landed";

    input().pointerUp(1);
    frame();
    EXPECT_FLOAT_EQ(input().axis("Horizontal"), 0.0f);
    EXPECT_EQ(base->getComponent<Widget>()->rect(), rest) << "back at its rest place";
}

TEST_F(FloatingStickTest, PressesOutsideTheLeftThirdOrOnAnotherWidgetLeaveTheStickAlone) {
    makeCanvas();
    GameObject* base = nullptr;
    cornerStick(base);
    Button& options = button("options", {0, 0}, {100, 100}, {150, 150});  // 100..250 both ways
    int clicks = 0;
    options.addClickAction([&] { ++clicks; });
    frame();
    const UiRect rest = base->getComponent<Widget>()->rect();
    // The first point is right of 640; the second is in the left third but on the button. The 100
    // px drag that follows would be a full deflection if the stick had taken the press.
    for (Vector2 p : {Vector2{900, 500}, Vector2{175, 175}}) {
        input().pointerDown(1, p);
        frame();
        input().pointerMove(1, p + Vector2(100, 0));
        frame();
        EXPECT_EQ(base->getComponent<Widget>()->rect(), rest) << p.x;
        EXPECT_FLOAT_EQ(input().axis("Horizontal"), 0.0f) << p.x;
        input().pointerUp(1);
        frame();
    }
    // The second press is let go at x 275, past the button's edge at 250, so it is no click.
    EXPECT_EQ(clicks, 0) << "dragged off the button before the release";
}

TEST_F(FloatingStickTest, AFixedStickIgnoresPressesBesideIt) {
    makeCanvas();
    GameObject* base = nullptr;
    cornerStick(base).floating = false;
    frame();
    // The same point that moves a floating stick, but outside this one's resting rectangle.
    input().pointerDown(1, {500, 300});
    frame();
    input().pointerMove(1, {600, 300});
    frame();
    EXPECT_FLOAT_EQ(input().axis("Horizontal"), 0.0f);
    EXPECT_EQ(base->getComponent<Widget>()->rect(), (UiRect{200, 1080 - 200 - 300, 300, 300}));
}

using SafeAreaTest = UiFixture;

TEST_F(SafeAreaTest, AWidgetKeptInsideTheSafeAreaIsShiftedBackInWithoutResizing) {
    // Given as left, top, right and bottom, as the resulting area below shows.
    input().setSafeInsets({80, 0, 40, 30});
    makeCanvas();
    // Placed partly off the bottom-left corner and partly off the top-right one (each widget's
    // pivot is its anchor).
    Widget& low = *panel("low", {0, 1}, {-100, 100}, {200, 200}).getComponent<Widget>();
    Widget& high = *panel("high", {1, 0}, {150, -50}, {300, 100}).getComponent<Widget>();
    // Placed exactly like low but without the flag, so the difference between the two comes from
    // the flag alone.
    Widget& free = *panel("free", {0, 1}, {-100, 100}, {200, 200}).getComponent<Widget>();
    low.keepInsideSafeArea = high.keepInsideSafeArea = true;
    frame();
    // The safe area: x 80..1880, y 0..1050.
    EXPECT_EQ(low.rect(), (UiRect{80, 1050 - 200, 200, 200}));
    // Unshifted, high would span x 1730 to 2030 and start at y -50; it moves left by 150 and down
    // by 50 and keeps its size.
    EXPECT_EQ(high.rect(), (UiRect{1880 - 300, 0, 300, 100}));
    EXPECT_EQ(free.rect(), (UiRect{80 - 100, 1050 - 200 + 100, 200, 200})) << "others stay where they are placed";
}

// --- game controller ---

struct PadCase {
    // Becomes part of the gtest test name, so it may hold only letters, digits and underscores.
    const char* name;
    Input::PadStick stick;
    float deflection;  // along the stick's x, -1..1
    float expected;    // the axis read
};

class PadStickHandling : public EngineFixture, public ::testing::WithParamInterface<PadCase> {};

TEST_P(PadStickHandling, DeadZoneAndSensitivityShapeEachStickOnItsOwn) {
    const PadCase c = GetParam();
    Input& input = engine->service<Input>();
    input.moveStick = c.stick;
    // Both sticks get the same deflection, so a difference between the two axes can only come from
    // moveStick, which is set for the first one.
    input.setPadSticks({c.deflection, 0.0f}, {c.deflection, 0.0f});
    EXPECT_NEAR(input.axis("Horizontal"), c.expected, 1e-5f);
    // The other stick keeps the default handling: a 0.2 dead zone, rescaled, no gain.
    const float plain =
        std::fabs(c.deflection) <= 0.2f ? 0.0f : (c.deflection - 0.2f * (c.deflection > 0 ? 1 : -1)) / 0.8f;
    // Worked for 0.75: (0.75 - 0.2) / 0.8 = 0.6875, whatever the case sets for the other stick.
    EXPECT_NEAR(input.axis("Horizontal1"), plain, 1e-5f);
}

// What lies beyond the dead zone is stretched to the full range, multiplied by the sensitivity and
// held within -1 to 1. With a dead zone of 0.5, 0.75 gives 0.25 / 0.5 = 0.5; with double
// sensitivity, 0.9 gives 1.8 and is cut to 1.
INSTANTIATE_TEST_SUITE_P(Pad, PadStickHandling,
                         ::testing::Values(PadCase{"DefaultsReadAsBefore", {}, 0.6f, 0.5f},
                                           PadCase{"InsideALargeDeadZoneReadsNothing", {0.5f, 1.0f}, 0.45f, 0.0f},
                                           PadCase{"RisesFromZeroAtTheDeadZonesEdge", {0.5f, 1.0f}, 0.75f, 0.5f},
                                           PadCase{"NoDeadZonePassesSmallMovesThrough", {0.0f, 1.0f}, 0.05f, 0.05f},
                                           PadCase{"DoubleSensitivityReachesFullHalfWay", {0.0f, 2.0f}, 0.5f, 1.0f},
                                           PadCase{"DoubleSensitivityStaysWithinFull", {0.0f, 2.0f}, 0.9f, 1.0f},
                                           PadCase{"HalfSensitivityHalvesAFullLeft", {0.2f, 0.5f}, -1.0f, -0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PadRumble, WithNoPadARumbleIsRecordedAndShakesNothing) {
    EngineOptions options;
    options.headless = true;
    Engine engine(options);
    Input& input = engine.service<Input>();
    EXPECT_EQ(input.lastRumble().requests, 0);
    // The request is recorded with its strengths and length even though no pad takes it;
    // padsRumbled tells the two apart.
    input.rumble(0.7f, 0.4f, 0.5f);
    EXPECT_EQ(input.lastRumble().requests, 1);
    EXPECT_FLOAT_EQ(input.lastRumble().low, 0.7f);
    EXPECT_FLOAT_EQ(input.lastRumble().high, 0.4f);
    EXPECT_FLOAT_EQ(input.lastRumble().seconds, 0.5f);
    EXPECT_EQ(input.lastRumble().padsRumbled, 0);
}

// --- 3D sound ---

TEST(Hrtf, WithoutAnAudioDeviceItIsNotAvailableAndAskingChangesNothing) {
    EngineOptions options;
    options.headless = true;
    Engine engine(options);
    AudioSystem& audio = engine.service<AudioSystem>();
    // The checks below hold only without a device, so the test stops here if one was opened.
    ASSERT_TRUE(audio.silent());
    EXPECT_EQ(audio.hrtfStatus(), AudioSystem::HrtfStatus::NotAvailable);
    EXPECT_FALSE(audio.setHrtf(true));
    // Switching off returns false as well, although it is off already: the result says whether the
    // request took effect, not whether the state matches.
    EXPECT_FALSE(audio.setHrtf(false));
    EXPECT_EQ(audio.hrtfStatus(), AudioSystem::HrtfStatus::NotAvailable);
}

}  // namespace
}  // namespace hh::test
