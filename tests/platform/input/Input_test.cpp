/*
 * Feeds keys, code-set values, pointers, on-screen widgets and SDL events into one input object
 * and checks the axes, buttons, swipes and clicks that come out. Each test makes a canvas first,
 * supplies input, then runs a frame before reading the result. The number of frames matters:
 * presses, releases and swipes show for one frame, while held keys and code-set axes last until
 * changed. Pointer positions are in a 1920 by 1080 reference space with y down, whereas axes and
 * swipes count up as positive.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cmath>

#include "support/UiFixture.h"

namespace hh::test {

using InputTest = UiFixture;

// The cases share one fixture, so each one releases its keys and runs a frame before the next
// begins; a key left held would leak into the following sums. Diagonals are not normalised: W with
// D gives (1, 1), not a unit vector.
TEST_F(InputTest, MoveAxesComeFromWasdAndTheArrowsIncludingDiagonals) {
    struct Case {
        std::vector<const char*> keys;
        float horizontal, vertical;
    };
    const Case cases[] = {
        {{"W"}, 0, 1},           {{"S"}, 0, -1},          {{"A"}, -1, 0},     {{"D"}, 1, 0},
        {{"W", "D"}, 1, 1},      {{"Up", "Left"}, -1, 1}, {{"A", "D"}, 0, 0}, {{"Down", "Right"}, 1, -1},
        {{"w", "s", "d"}, 1, 0},  // names are not case-sensitive; opposite keys cancel
    };
    makeCanvas();
    for (const Case& c : cases) {
        for (const char* k : c.keys) input().pressKey(k);
        frame();
        EXPECT_FLOAT_EQ(input().axis("Horizontal"), c.horizontal) << c.keys.size() << " keys, first " << c.keys[0];
        EXPECT_FLOAT_EQ(input().axis("Vertical"), c.vertical) << c.keys.size() << " keys, first " << c.keys[0];
        for (const char* k : c.keys) input().releaseKey(k);
        frame();
        EXPECT_FLOAT_EQ(input().axis("Horizontal"), 0.0f);
    }
}

// Sources are compared by magnitude, not added: 0.3 from code against -1 from the A key reads -1,
// not -0.7. The code-set value survives under the key and has to be set to 0 to let the axis rest.
TEST_F(InputTest, AxesSetByCodeHoldUntilSetAgainAndTheStrongestSourceWins) {
    makeCanvas();
    input().setAxis("Horizontal", 0.3f);
    frame();
    frame();
    EXPECT_FLOAT_EQ(input().axis("Horizontal"), 0.3f);
    input().pressKey("A");
    frame();
    EXPECT_FLOAT_EQ(input().axis("Horizontal"), -1.0f);
    input().releaseKey("A");
    input().setAxis("Horizontal", 4.0f);  // out of range reads as full
    frame();
    EXPECT_FLOAT_EQ(input().axis("Horizontal"), 1.0f);
    input().setAxis("Horizontal", 0.0f);
    frame();
    EXPECT_FLOAT_EQ(input().axis("Horizontal"), 0.0f);
}

TEST_F(InputTest, TheBackKeyIsHeldAndPressedThisFrameOnlyInItsFirstFrame) {
    makeCanvas();
    input().pressKey("Escape");
    // The down and up edges each last exactly one frame, while held spans everything between them.
    frame();
    EXPECT_TRUE(input().keyHeld("Escape"));
    EXPECT_TRUE(input().keyDown("Escape"));
    frame();
    EXPECT_TRUE(input().keyHeld("Escape"));
    EXPECT_FALSE(input().keyDown("Escape"));
    input().releaseKey("Escape");
    frame();
    EXPECT_FALSE(input().keyHeld("Escape"));
    EXPECT_TRUE(input().keyUp("Escape"));
    frame();
    EXPECT_FALSE(input().keyUp("Escape"));

    // A tap inside one frame still reads as pressed in that frame.
    input().tapKey("Escape");
    // Press and release both fall before this frame, so both edges show together and held is
    // already false.
    frame();
    EXPECT_TRUE(input().keyDown("Escape"));
    EXPECT_TRUE(input().keyUp("Escape"));
    EXPECT_FALSE(input().keyHeld("Escape"));
    frame();
    EXPECT_FALSE(input().keyDown("Escape"));
}

// The button stays held while at least one source holds it. Space starts it, code joins, and
// letting go of Space changes nothing; the up edge comes only when code, the last holder,
// releases.
TEST_F(InputTest, SpaceAndCodeHoldTheJumpButtonWhichGoesDownOnce) {
    makeCanvas();
    input().pressKey("Space");
    frame();
    EXPECT_TRUE(input().buttonDown("Jump"));
    input().pressButton("Jump");  // a second holder: no second press
    frame();
    EXPECT_FALSE(input().buttonDown("Jump"));
    input().releaseKey("Space");
    frame();
    EXPECT_TRUE(input().buttonHeld("Jump"));
    input().releaseButton("Jump");
    frame();
    EXPECT_FALSE(input().buttonHeld("Jump"));
    EXPECT_TRUE(input().buttonUp("Jump"));
}

TEST_F(InputTest, ASwipeOfTwentyPixelsReadsTwentyForOneFrameThenZero) {
    makeCanvas();
    input().setSwipe("Horizontal1", 20.0f);
    input().setSwipe("Vertical1", -4.0f);
    frame();
    EXPECT_FLOAT_EQ(input().touchAxis("Horizontal1"), 20.0f);
    EXPECT_FLOAT_EQ(input().touchAxis("Vertical1"), -4.0f);
    frame();
    EXPECT_FLOAT_EQ(input().touchAxis("Horizontal1"), 0.0f);

    // The same through a finger dragged over a swipe area; screen up is +y.
    panel("swipe", {1, 0}, {0, 0}, {960, 1080}).addComponent<SwipeArea>();
    frame();
    input().pointerDown(1, {1200, 600});
    frame();
    // Touching down sets the starting point and is not itself movement, so the swipe is still
    // zero.
    EXPECT_FLOAT_EQ(input().touchAxis("Horizontal1"), 0.0f);
    input().pointerMove(1, {1210, 600});
    input().pointerMove(1, {1220, 590});
    // Moves within one frame add up: 10 + 10 pixels right gives 20, and y going from 600 to 590
    // gives +10 after the flip.
    frame();
    EXPECT_FLOAT_EQ(input().touchAxis("Horizontal1"), 20.0f);
    EXPECT_FLOAT_EQ(input().touchAxis("Vertical1"), 10.0f);
    frame();
    EXPECT_FLOAT_EQ(input().touchAxis("Horizontal1"), 0.0f);
    // The swipe axes are not the joystick look axes.
    EXPECT_FLOAT_EQ(input().axis("Horizontal1"), 0.0f);
}

TEST_F(InputTest, SticksDeflectWithThePointerAndCentreOnRelease) {
    makeCanvas();
    GameObject& move = panel("move", {0, 1}, {100, -100}, {300, 300});
    move.addComponent<MoveStick>().range = 100;
    GameObject& look = panel("look", {1, 1}, {-100, -100}, {300, 300});
    LookStick& lookStick = look.addComponent<LookStick>();  // range: half its width, 150
    GameObject& knob = panel("knob", {0.5f, 0.5f}, {0, 0}, {80, 80}, &look);
    lookStick.knob = knob.getComponent<Widget>();
    frame();
    // Worked out from the anchors: the left stick spans x 100 to 400, the right one 1520 to 1820,
    // and both span y 680 to 980.
    const Vector2 moveCentre{250, 830}, lookCentre{1670, 830};

    struct Case {
        Vector2 offset;  // screen pixels from the centre, +y down
        float x, y;
    };
    const Case cases[] = {
        {{50, 0}, 0.5f, 0.0f},
        {{0, -100}, 0.0f, 1.0f},                          // up is forward
        {{300, 300}, std::sqrt(0.5f), -std::sqrt(0.5f)},  // beyond the range: unit length
    };
    for (const Case& c : cases) {
        // Pressed at the centre, then dragged (a drag may leave the stick's square).
        input().pointerDown(1, moveCentre);
        input().pointerDown(2, lookCentre);
        input().pointerMove(1, moveCentre + c.offset);
        // The look stick's range is 150 against 100 for the move stick, so an offset 1.5 times as
        // long gives the same deflection: 50 / 100 and 75 / 150 are both 0.5.
        input().pointerMove(2, lookCentre + c.offset * 1.5f);
        frame();
        EXPECT_NEAR(input().axis("Horizontal"), c.x, 1e-5f);
        EXPECT_NEAR(input().axis("Vertical"), c.y, 1e-5f);
        EXPECT_NEAR(input().axis("Horizontal1"), c.x, 1e-5f);
        EXPECT_NEAR(input().axis("Vertical1"), c.y, 1e-5f);
        input().pointerUp(1);
        input().pointerUp(2);
        // Lifting both pointers recentres the sticks and also frees pointers 1 and 2 for the next
        // case.
        frame();
        EXPECT_FLOAT_EQ(input().axis("Horizontal"), 0.0f);
        EXPECT_FLOAT_EQ(input().axis("Vertical1"), 0.0f);
    }
    // The knob shows the deflection and returns to rest.
    input().pointerDown(2, lookCentre + Vector2(150, 0));
    frame();
    frame();
    // A drag of the full 150 range carries the knob the same 150 pixels, from x 1670 to 1820.
    EXPECT_NEAR(knob.getComponent<Widget>()->rect().center().x, lookCentre.x + 150, 1e-3f);
    input().pointerUp(2);
    frame();
    frame();
    EXPECT_NEAR(knob.getComponent<Widget>()->rect().center().x, lookCentre.x, 1e-3f);
}

// --- window events ---

SDL_Event keyEvent(Uint32 type, SDL_Keycode key) {
    // Zeroing the event leaves its repeat field at 0, so it counts as a fresh press unless a test
    // sets that field.
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    return e;
}

TEST_F(InputTest, WindowKeyEventsDriveKeysByName) {
    makeCanvas();
    input().handleSdlEvent(keyEvent(SDL_KEYDOWN, SDLK_ESCAPE));
    input().handleSdlEvent(keyEvent(SDL_KEYDOWN, SDLK_w));
    frame();
    EXPECT_TRUE(input().keyDown("Escape"));
    EXPECT_FLOAT_EQ(input().axis("Vertical"), 1.0f);
    SDL_Event repeat = keyEvent(SDL_KEYDOWN, SDLK_ESCAPE);
    repeat.key.repeat = 1;
    input().handleSdlEvent(repeat);  // auto-repeat is not a new press
    frame();
    EXPECT_FALSE(input().keyDown("Escape"));
    input().handleSdlEvent(keyEvent(SDL_KEYUP, SDLK_ESCAPE));
    frame();
    EXPECT_TRUE(input().keyUp("Escape"));
}

TEST_F(InputTest, FingersAreSeparatePointersAndTheirEchoAsMouseEventsIsDropped) {
    makeCanvas();
    Button& left = button("left", {0, 0}, {0, 0}, {960, 1080});
    Button& right = button("right", {1, 0}, {0, 0}, {960, 1080});
    int leftClicks = 0, rightClicks = 0;
    left.addClickAction([&] { ++leftClicks; });
    right.addClickAction([&] { ++rightClicks; });
    frame();

    // SDL gives finger positions as fractions of the window, so x 0.25 lands at 480 on the left
    // button and 0.75 at 1440 on the right one.
    auto finger = [&](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        input().handleSdlEvent(e);
    };
    // SDL marks mouse events it makes from touches with SDL_TOUCH_MOUSEID. This one sits over the
    // right button, so treating it as a real mouse would hold pointer 0 there.
    auto echo = [&](Uint32 type) {
        SDL_Event e{};
        e.type = type;
        e.button.which = SDL_TOUCH_MOUSEID;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = 1500;
        e.button.y = 500;
        input().handleSdlEvent(e);
    };
    finger(SDL_FINGERDOWN, 77, 0.25f, 0.5f);
    echo(SDL_MOUSEBUTTONDOWN);
    finger(SDL_FINGERDOWN, 78, 0.75f, 0.5f);
    frame();
    // Finger ids 77 and 78 become pointers 1 and 2 in order of touch; pointer 0 stays reserved for
    // the mouse.
    EXPECT_TRUE(input().pointerHeld(1));
    EXPECT_TRUE(input().pointerHeld(2));
    EXPECT_FALSE(input().pointerHeld(0));
    EXPECT_NEAR(input().pointerPosition(2).x, 1440.0f, 1e-3f);
    EXPECT_TRUE(left.pressed());
    EXPECT_TRUE(right.pressed());
    finger(SDL_FINGERUP, 77, 0.25f, 0.5f);
    echo(SDL_MOUSEBUTTONUP);
    finger(SDL_FINGERUP, 78, 0.75f, 0.5f);
    frame();
    EXPECT_EQ(leftClicks, 1);
    EXPECT_EQ(rightClicks, 1);
}

TEST_F(InputTest, TheMouseIsPointerZeroAndWhileCapturedItsMovementIsASwipe) {
    makeCanvas();
    input().setScreenSize(1280, 720);  // reference pixels are 1.5 screen pixels here
    Button& b = button("b", {0.5f, 0.5f}, {0, 0}, {300, 300});
    int clicks = 0;
    b.addClickAction([&] { ++clicks; });
    frame();
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    // Window pixel (640, 360) times 1.5 is (960, 540), the middle of the canvas and of the button.
    down.button.x = 640;
    down.button.y = 360;
    input().handleSdlEvent(down);
    frame();
    EXPECT_NEAR(input().pointerPosition(0).x, 960.0f, 1e-3f);
    // Copying the press keeps the same button and position, so the release lands on the widget
    // that was pressed and completes a click.
    SDL_Event up = down;
    up.type = SDL_MOUSEBUTTONUP;
    input().handleSdlEvent(up);
    frame();
    EXPECT_EQ(clicks, 1);

    input().setMouseCaptured(true);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.xrel = 20;   // 30 reference pixels right
    motion.motion.yrel = -10;  // 15 up
    input().handleSdlEvent(motion);
    frame();
    EXPECT_NEAR(input().touchAxis("Horizontal1"), 30.0f, 1e-3f);
    EXPECT_NEAR(input().touchAxis("Vertical1"), 15.0f, 1e-3f);
    frame();
    EXPECT_FLOAT_EQ(input().touchAxis("Horizontal1"), 0.0f);
}

TEST_F(InputTest, AHeldOnScreenButtonIsReleasedWhenItsSceneGoes) {
    makeCanvas();
    Button& jump = button("jump", {0.5f, 0.5f}, {0, 0}, {200, 200});
    // Ties the widget to the same named button that Space drives, so holding it with a pointer
    // reads as Jump.
    jump.inputButton = "Jump";
    frame();
    input().pointerDown(1, {960, 540});
    frame();
    EXPECT_TRUE(input().buttonHeld("Jump"));
    // Pointer 1 is never lifted, so the release can only come from the widget going away with its
    // scene.
    engine->loadSceneNow("Other");
    frame();
    EXPECT_FALSE(input().buttonHeld("Jump"));
}

}  // namespace hh::test
