/*
 * Builds small canvases of widgets, feeds them simulated pointers and checks where the widgets end
 * up, which one takes a press, what the callbacks hear and what goes into the draw list. A test
 * sets up its objects with makeCanvas, panel and button, then calls ui().layout() to read
 * rectangles or frame() to have queued pointer input handled. Later siblings lie on top, so the
 * order of creation is part of the set-up. Positions are worked out on the 1920x1080 reference
 * canvas unless a test sets another screen size.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/FieldTable.h"
#include "platform/ui/Font.h"
#include "platform/ui/UiRenderer.h"
#include "support/UiFixture.h"

namespace hh::test {

// Handlers a scene binds buttons to.
class MenuProbe : public Component {
    HH_COMPONENT(MenuProbe)
public:
    std::vector<std::string> calls;
    void Open() { calls.push_back("Open"); }
    void Load(int level) { calls.push_back("Load " + std::to_string(level)); }
};
HH_REGISTER_COMPONENT(MenuProbe, [](auto& t) {
    t.handler("Open", &MenuProbe::Open);
    t.handler("Load", &MenuProbe::Load);
})

using UiTest = UiFixture;

// --- canvas scaling and anchors ---

struct ScreenCase {
    int width, height;
    float match;
    float expectedScale;  // screen pixels per reference pixel
};

// With match at 1 the scale depends on height alone, so 2400x1080 keeps scale 1 and gains width.
// At 0.5 it is the geometric mean of both ratios: for 1024x768, sqrt(0.5333 * 0.7111), about
// 0.616.
TEST_F(UiTest, CanvasScalesFromTheReferenceAndCornerWidgetsStayInTheirCornersWithTheSafeInset) {
    const ScreenCase cases[] = {
        {1920, 1080, 1.0f, 1.0f},
        {1280, 720, 1.0f, 720.0f / 1080.0f},
        {2400, 1080, 1.0f, 1.0f},                                            // 20:9, wider than the design
        {1024, 768, 1.0f, 768.0f / 1080.0f},                                 // 4:3, narrower
        {1024, 768, 0.5f, std::sqrt(1024.0f / 1920.0f * 768.0f / 1080.0f)},  // blended
    };
    for (const ScreenCase& c : cases) {
        for (float inset : {0.0f, 90.0f}) {
            SCOPED_TRACE(testing::Message()
                         << c.width << "x" << c.height << " match " << c.match << " inset " << inset);
            Canvas& canvas = makeCanvas();
            canvas.matchWidthOrHeight = c.match;
            input().setScreenSize(c.width, c.height);
            // The inset is in screen pixels, on the left and right only, and isn't multiplied by
            // the scale, while the 20-pixel margins are. At 1280x720 with inset 90 the corner
            // box's right edge belongs at 1280 - 90 - 20 * 0.6667, about 1176.7.
            input().setSafeInsets({inset, 0, inset, 0});
            // 200x100 box 20 reference pixels in from the bottom-right corner.
            Widget& corner = *panel("corner", {1, 1}, {-20, -20}, {200, 100}).getComponent<Widget>();
            Widget& topLeft = *panel("topLeft", {0, 0}, {20, 20}, {200, 100}).getComponent<Widget>();
            Widget& centre = *panel("centre", {0.5f, 0.5f}, {0, 0}, {300, 300}).getComponent<Widget>();
            Widget& backdrop = *panel("backdrop", {0, 0}, {0, 0}, {0, 0}).getComponent<Widget>();
            backdrop.stretch();
            backdrop.ignoreSafeArea = true;
            ui().layout();

            const float s = c.expectedScale;
            EXPECT_NEAR(canvas.scale(), s, 1e-4f);
            // The canvas size and widget rectangles are in reference pixels: 1024x768 at match 1
            // gives 1024 / 0.7111 = 1440 by 1080. Multiplying by s turns them back into screen
            // pixels.
            EXPECT_NEAR(canvas.size().x, c.width / s, 0.05f);
            EXPECT_NEAR(canvas.size().y, c.height / s, 0.05f);
            // In screen pixels: the right edge sits inset + 20 reference pixels from the screen edge.
            const UiRect& r = corner.rect();
            EXPECT_NEAR((r.x + r.width) * s, c.width - inset - 20 * s, 0.05f);
            EXPECT_NEAR((r.y + r.height) * s, c.height - 20 * s, 0.05f);
            EXPECT_NEAR(r.width, 200.0f, 1e-3f);
            EXPECT_NEAR(topLeft.rect().x * s, inset + 20 * s, 0.05f);
            EXPECT_NEAR(topLeft.rect().y * s, 20 * s, 0.05f);
            EXPECT_NEAR(centre.rect().center().x * s, c.width / 2.0f, 0.05f);
            EXPECT_NEAR(centre.rect().center().y * s, c.height / 2.0f, 0.05f);
            // The backdrop covers the whole screen, inset or not.
            EXPECT_NEAR(backdrop.rect().width * s, static_cast<float>(c.width), 0.05f);
            EXPECT_NEAR(backdrop.rect().x, 0.0f, 1e-4f);
        }
    }
}

TEST_F(UiTest, StretchedChildrenFollowTheirParentsRectangle) {
    makeCanvas();
    GameObject& window = panel("window", {0.5f, 0.5f}, {0, 0}, {800, 600});
    GameObject& bar = scene().createObject("bar", &window);
    // Full width of the window minus 20 on each side, 50 high along its top edge.
    bar.addComponent<Widget>().stretch({0, 0}, {1, 0}, {-40, 50});
    // With the pivot at the middle of its top edge, the bar hangs from the window's top centre,
    // (960, 240): y is 240 + 10 = 250 and x is 960 - 760 / 2 = 580.
    bar.getComponent<Widget>()->pivot = {0.5f, 0.0f};
    bar.getComponent<Widget>()->anchoredPosition = {0, 10};
    ui().layout();
    const UiRect& w = window.getComponent<Widget>()->rect();
    EXPECT_EQ(w, (UiRect{560, 240, 800, 600}));
    EXPECT_EQ(bar.getComponent<Widget>()->rect(), (UiRect{580, 250, 760, 50}));
}

// --- hit testing ---

TEST_F(UiTest, TheTopmostWidgetUnderAPointTakesThePress) {
    makeCanvas();
    // This button covers 100 to 400 on both axes and the next one 200 to 500, so (250, 250) lies
    // in both, (150, 150) in the lower alone and (50, 50) in neither.
    Button& lower = button("lower", {0, 0}, {100, 100}, {300, 300});
    Button& upper = button("upper", {0, 0}, {200, 200}, {300, 300});  // later sibling: on top
    GameObject& label = scene().createObject("label", &upper.gameObject());
    label.addComponent<Widget>().stretch();
    label.addComponent<Text>().text = "Go";
    GameObject& glass = panel("glass", {0, 0}, {0, 0}, {1920, 1080});
    glass.getComponent<Widget>()->raycastTarget = false;  // a tint that lets presses through
    int lowerClicks = 0, upperClicks = 0;
    lower.addClickAction([&] { ++lowerClicks; });
    upper.addClickAction([&] { ++upperClicks; });
    ui().layout();

    EXPECT_EQ(ui().hitTest({250, 250}), upper.gameObject().getComponent<Widget>());
    EXPECT_EQ(ui().hitTest({150, 150}), lower.gameObject().getComponent<Widget>());
    // Only the glass lies under this point, so null shows that a widget without raycastTarget
    // doesn't count as a hit.
    EXPECT_EQ(ui().hitTest({50, 50}), nullptr);

    frame();             // the scene's first frame: no press is taken before its start has run
    tap(0, {250, 250});  // over both, and over the upper one's label
    frame();
    EXPECT_EQ(upperClicks, 1);
    EXPECT_EQ(lowerClicks, 0);

    upper.gameObject().setActive(false);  // hidden: presses reach the one below
    tap(0, {250, 250});
    frame();
    EXPECT_EQ(upperClicks, 1);
    EXPECT_EQ(lowerClicks, 1);
}

// The window is created after the button and covers 660 to 1260 across and 240 to 840 down, so the
// press at (960, 540) meets it first. It has no button of its own and still takes the press.
TEST_F(UiTest, AWindowPanelStopsPressesFromReachingWidgetsBehindIt) {
    makeCanvas();
    Button& behind = button("behind", {0.5f, 0.5f}, {0, 0}, {200, 200});
    panel("window", {0.5f, 0.5f}, {0, 0}, {600, 600});
    int clicks = 0;
    behind.addClickAction([&] { ++clicks; });
    frame();
    tap(0, {960, 540});
    frame();
    EXPECT_EQ(clicks, 0);
}

// A pointer stays with the widget it went down on until it is lifted, which lets the three ids act
// independently. The swipe area fills the right half of the screen and the jump button, created
// later, lies over its corner, so pointer 3 goes to the button.
TEST_F(UiTest, ThreePointersWorkTogetherOnTheStickTheSwipeAreaAndAButton) {
    makeCanvas();
    GameObject& stickBase = panel("stick", {0, 1}, {100, -100}, {300, 300});
    stickBase.addComponent<MoveStick>().range = 100;
    GameObject& swipe = panel("swipe", {1, 0}, {0, 0}, {960, 1080});
    swipe.addComponent<SwipeArea>();
    Button& jump = button("jump", {1, 1}, {-50, -50}, {150, 150});
    jump.inputButton = "Jump";
    frame();
    // The stick sits 100 in from the bottom-left corner and is 300 wide, so its centre is 100 +
    // 150 = 250 from both edges. For the jump button it is 50 + 75 = 125.
    const Vector2 stickCentre{250, 1080 - 250};
    const Vector2 jumpCentre{1920 - 125, 1080 - 125};

    input().pointerDown(1, stickCentre);
    input().pointerDown(2, {1400, 500});
    // The presses get a frame of their own, so the moves that follow have a starting point: 1420 -
    // 1400 gives the 20 on the swipe axis.
    frame();
    input().pointerMove(1, stickCentre + Vector2(100, 0));  // full right
    input().pointerMove(2, {1420, 500});                    // 20 px right
    input().pointerDown(3, jumpCentre);
    frame();
    EXPECT_FLOAT_EQ(input().axis("Horizontal"), 1.0f);
    EXPECT_FLOAT_EQ(input().axis("Vertical"), 0.0f);
    EXPECT_FLOAT_EQ(input().touchAxis("Horizontal1"), 20.0f);
    EXPECT_TRUE(input().buttonDown("Jump"));
    EXPECT_TRUE(jump.pressed());

    frame();  // nothing moved
    // The stick reports where it is held, so its value stays while the finger rests. The swipe
    // axis reports movement since the last frame and drops to 0, and buttonDown is true just for
    // the frame of the press.
    EXPECT_FLOAT_EQ(input().axis("Horizontal"), 1.0f);
    EXPECT_FLOAT_EQ(input().touchAxis("Horizontal1"), 0.0f);
    EXPECT_TRUE(input().buttonHeld("Jump"));
    EXPECT_FALSE(input().buttonDown("Jump"));

    // The swipe finger wanders over the stick: it still belongs to the swipe area.
    input().pointerMove(2, stickCentre + Vector2(-50, 0));
    input().pointerUp(1);
    input().pointerUp(3);
    frame();
    EXPECT_FLOAT_EQ(input().axis("Horizontal"), 0.0f);
    // The finger jumps from x 1420 to 200, so the swipe axis reads -1220. The stick reads 0
    // because its own finger was lifted, although another one is now over it.
    EXPECT_NEAR(input().touchAxis("Horizontal1"), (stickCentre.x - 50) - 1420, 1e-3f);
    EXPECT_TRUE(input().buttonUp("Jump"));
    EXPECT_FALSE(input().buttonHeld("Jump"));
}

// --- slider ---

TEST_F(UiTest, SliderFollowsTheDragAndStaysWithinItsRange) {
    makeCanvas();
    GameObject& o = panel("slider", {0, 0}, {100, 100}, {400, 40});
    Slider& slider = o.addComponent<Slider>();
    slider.minValue = 0;
    slider.maxValue = 40;
    std::vector<float> heard;
    slider.onValueChanged.push_back([&](float v) { heard.push_back(v); });
    frame();

    // The slider spans x 100 to 500, so 200 is (200 - 100) / 400 = 0.25 of the way, which is 10 in
    // a range of 0 to 40.
    input().pointerDown(0, {200, 120});  // a quarter along
    frame();
    EXPECT_FLOAT_EQ(slider.value(), 10.0f);
    input().pointerMove(0, {700, 400});  // past the right end, far below: still this slider's
    frame();
    EXPECT_FLOAT_EQ(slider.value(), 40.0f);
    input().pointerMove(0, {-50, 120});
    frame();
    EXPECT_FLOAT_EQ(slider.value(), 0.0f);
    input().pointerUp(0);
    frame();
    EXPECT_EQ(heard, (std::vector<float>{10.0f, 40.0f, 0.0f}));

    slider.setMaxValue(2.3f);
    slider.setValue(5.0f);
    EXPECT_FLOAT_EQ(slider.value(), 2.3f);
    slider.setValue(2.3f);  // no change, no call
    slider.setValue(-1.0f);
    EXPECT_FLOAT_EQ(slider.value(), 0.0f);
    // Three calls came from the drag and two since, for the clamped 2.3 and the clamped 0.
    // Lowering the maximum made none, as the value was 0 and stayed there.
    EXPECT_EQ(heard.size(), 5u);
    slider.setValue(30.0f);
    slider.setMaxValue(1.0f);  // a smaller range pulls the value in
    EXPECT_FLOAT_EQ(slider.value(), 1.0f);

    slider.interactable = false;
    // This press would give (450 - 100) / 400 = 0.875 of the range, so a value still at 1 shows
    // that it was ignored.
    tap(0, {450, 120});
    frame();
    EXPECT_FLOAT_EQ(slider.value(), 1.0f);
}

TEST_F(UiTest, SliderPartsFollowTheValue) {
    makeCanvas();
    GameObject& o = panel("slider", {0, 0}, {0, 0}, {400, 40});
    Slider& slider = o.addComponent<Slider>();
    GameObject& fill = scene().createObject("fill", &o);
    fill.addComponent<Widget>().stretch();
    fill.addComponent<Image>();
    slider.fillRect = fill.getComponent<Widget>();
    slider.setValue(0.25f);
    ui().layout();
    EXPECT_FLOAT_EQ(fill.getComponent<Widget>()->rect().width, 100.0f);
}

// --- buttons ---

TEST_F(UiTest, ClickActionsAddedAndRemovedAtRunTime) {
    makeCanvas();
    Button& b = button("pick", {0.5f, 0.5f}, {0, 0}, {200, 100});
    std::vector<std::string> ran;
    auto first = b.addClickAction([&] { ran.push_back("first"); });
    b.addClickAction([&] { ran.push_back("second"); });
    frame();
    tap(0, {960, 540});
    frame();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));

    ran.clear();
    EXPECT_TRUE(b.removeClickAction(first));
    // The handle works once: a second removal finds nothing, returns false and leaves the other
    // action in place.
    EXPECT_FALSE(b.removeClickAction(first));
    EXPECT_TRUE(b.click());
    EXPECT_EQ(ran, (std::vector<std::string>{"second"}));

    // An action that takes every action off its own button (as a pick-up does) runs once.
    ran.clear();
    b.removeAllClickActions();
    // The first click goes on through the actions it began with, so "after" still runs although
    // "pick" has just emptied the list. A loop over the live list would walk a container that
    // changes under it.
    b.addClickAction([&] {
        ran.push_back("pick");
        b.removeAllClickActions();
    });
    b.addClickAction([&] { ran.push_back("after"); });
    EXPECT_TRUE(b.click());
    // The list is empty by now, yet the click returns true: the result says that the button
    // accepted the click, not that an action ran.
    EXPECT_TRUE(b.click());
    EXPECT_EQ(ran, (std::vector<std::string>{"pick", "after"}));
    EXPECT_EQ(b.onClick.actionCount(), 0u);
}

TEST_F(UiTest, AnActionOfAnOwnerThatIsGoneIsDropped) {
    makeCanvas();
    Button& b = button("door", {0.5f, 0.5f}, {0, 0}, {200, 100});
    auto& owner = scene().createObject("player").addComponent<MenuProbe>();
    int ran = 0;
    b.addClickAction([&] { ++ran; }, &owner);
    EXPECT_TRUE(b.click());
    Destroy(owner.gameObject());
    frame();
    // The click itself still succeeds. The count stays at 1 and the list ends up empty, so the
    // action of the destroyed owner is removed, not just skipped.
    EXPECT_TRUE(b.click());
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(b.onClick.actionCount(), 0u);
}

TEST_F(UiTest, SceneBindingsSetThroughFieldsCallHandlersByNameAndSurviveCopies) {
    makeCanvas();
    Button& b = button("level3", {0.5f, 0.5f}, {0, 0}, {200, 100});
    auto& menu = scene().createObject("menu").addComponent<MenuProbe>();
    // Targets and calls are paired by position: the first target gets "Open", the second "Load 3".
    // Both entries refer to the same component, so its one list also shows the order.
    ASSERT_TRUE(b.fieldInfo("onClickTargets")->set(b, ObjectList{ObjectRef(&menu), ObjectRef(&menu)}));
    ASSERT_TRUE(b.fieldInfo("onClickCalls")->set(b, std::string("Open, Load 3")));
    b.removeAllClickActions();  // run-time actions only: the bindings stay
    frame();
    tap(0, {960, 540});
    frame();
    EXPECT_EQ(menu.calls, (std::vector<std::string>{"Open", "Load 3"}));

    // The bindings are copied with the button but go on pointing to the same menu, which lies
    // outside the copied object.
    GameObject& copy = scene().instantiate(b.gameObject(), &canvasObject().transform());
    menu.calls.clear();
    EXPECT_TRUE(copy.getComponent<Button>()->click());
    EXPECT_EQ(menu.calls, (std::vector<std::string>{"Open", "Load 3"}));
}

TEST_F(UiTest, PressAndReleaseEventsServeHoldButtonsAndAClickNeedsTheReleaseOnTheButton) {
    makeCanvas();
    Button& run = button("run", {0.5f, 0.5f}, {0, 0}, {200, 200});
    std::vector<std::string> events;
    // onPress and onRelease come in pairs, whatever ended the hold, while a click also depends on
    // where the finger was lifted. One shared list records the order across the three.
    run.onPress.add([&] { events.push_back("down"); });
    run.onRelease.add([&] { events.push_back("up"); });
    run.addClickAction([&] { events.push_back("click"); });
    frame();
    input().pointerDown(4, {960, 540});
    frame();
    EXPECT_EQ(events, (std::vector<std::string>{"down"}));
    // Move and lift fall in the same frame, so the release has to be judged by the finger's last
    // position: the hold ends with "up" and no "click" follows.
    input().pointerMove(4, {100, 100});  // slid off the button
    input().pointerUp(4);
    frame();
    EXPECT_EQ(events, (std::vector<std::string>{"down", "up"}));

    // A press that starts elsewhere and ends on the button is not the button's.
    events.clear();
    input().pointerDown(4, {100, 100});
    frame();
    input().pointerMove(4, {960, 540});
    input().pointerUp(4);
    frame();
    EXPECT_TRUE(events.empty());

    // Hidden while held: the release still comes, so a run does not stick.
    input().pointerDown(4, {960, 540});
    frame();
    // Hiding ends the hold by itself at the next frame. The finger is lifted later, and the last
    // size check makes sure that this brings no second "up".
    run.gameObject().setActive(false);
    frame();
    EXPECT_EQ(events, (std::vector<std::string>{"down", "up"}));
    input().pointerUp(4);
    frame();
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(UiTest, ANonInteractableButtonIgnoresPressesAndClicksAndIsDrawnGreyed) {
    makeCanvas();
    Button& b = button("level2", {0.5f, 0.5f}, {0, 0}, {200, 100});
    b.gameObject().getComponent<Image>()->color = {1, 1, 1, 1};
    int clicks = 0, presses = 0;
    b.addClickAction([&] { ++clicks; });
    b.onPress.add([&] { ++presses; });
    b.interactable = false;
    frame();
    tap(0, {960, 540});
    frame();
    EXPECT_FALSE(b.click());
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(presses, 0);
    const UiDrawList& list = ui().buildDrawList();
    // The button's image is the one quad, so vertex 0 belongs to it. The image was set to opaque
    // white, so greying has to show as a lower alpha and a lower red.
    ASSERT_EQ(list.quadCount(), 1);
    EXPECT_LT(list.vertices[0].a, 1.0f);
    EXPECT_LT(list.vertices[0].r, 1.0f);

    b.interactable = true;
    EXPECT_TRUE(b.click());
    EXPECT_FLOAT_EQ(ui().buildDrawList().vertices[0].a, 1.0f);
    EXPECT_EQ(clicks, 1);
}

// A wholly clear image (the catch's flash before the catch) changes no pixel: it is left out of
// the draw list, which would otherwise blend a whole screen for nothing every frame.
TEST_F(UiTest, AWhollyClearImageIsLeftOutOfTheDrawList) {
    makeCanvas();
    Button& b = button("veil", {0.5f, 0.5f}, {0, 0}, {1920, 1080});
    Image& image = *b.gameObject().getComponent<Image>();
    // NaN compares false with every number, so a test for alpha <= 0 would let it through; the
    // image must be drawn only when alpha is greater than 0.
    for (const float alpha : {0.0f, -0.5f, std::nanf("")}) {
        image.color = {0.7f, 0.0f, 0.0f, alpha};
        frame();
        EXPECT_EQ(ui().buildDrawList().quadCount(), 0) << alpha;
    }
    image.color = {0.7f, 0.0f, 0.0f, 0.01f};
    frame();
    EXPECT_EQ(ui().buildDrawList().quadCount(), 1) << "the faintest veil still shows";
}

TEST_F(UiTest, AHiddenButtonIsNotClickable) {
    makeCanvas();
    GameObject& window = panel("window", {0.5f, 0.5f}, {0, 0}, {800, 600});
    Button& b = button("close", {0.5f, 0.5f}, {0, 0}, {200, 100}, &window);
    int clicks = 0;
    b.addClickAction([&] { ++clicks; });
    window.setActive(false);  // hiding the parent hides the button
    frame();
    tap(0, {960, 540});
    frame();
    // The button's own active flag is untouched, so click() has to take its parents into account.
    // Once the window is shown again it works without a frame in between.
    EXPECT_FALSE(b.click());
    EXPECT_EQ(clicks, 0);
    window.setActive(true);
    EXPECT_TRUE(b.click());
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, ToggleFlipsOnClickAndShowsItsMark) {
    makeCanvas();
    GameObject& o = panel("musicOff", {0.5f, 0.5f}, {0, 0}, {80, 80});
    Toggle& toggle = o.addComponent<Toggle>();
    GameObject& mark = panel("check", {0.5f, 0.5f}, {0, 0}, {40, 40}, &o);
    toggle.graphic = &mark;
    std::vector<bool> heard;
    toggle.onValueChanged.push_back([&](bool on) { heard.push_back(on); });
    frame();
    EXPECT_FALSE(mark.activeSelf());
    tap(0, {960, 540});  // on the mark: the press belongs to the toggle
    frame();
    EXPECT_TRUE(toggle.isOn());
    EXPECT_TRUE(mark.activeSelf());
    // Setting the value from code updates the mark and calls the listener at once, with no frame
    // in between.
    toggle.setIsOn(false);
    EXPECT_FALSE(mark.activeSelf());
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}

TEST_F(UiTest, APressInTheScenesFirstFrameReachesNoHandlerBeforeItsComponentsStart) {
    // A component that sets itself up when its scene starts, as a level's interface does: it
    // hides its window, so a window opened by a press before that would stay hidden.
    int clicks = 0;
    loadScene([](Scene& s) {
        auto& canvas = s.createObject("Canvas");
        canvas.addComponent<Canvas>();
        auto& b = s.createObject("open", &canvas);
        b.addComponent<Widget>().place({0, 0}, {100, 100}, {300, 300}, {0, 0});
        b.addComponent<Image>();
        b.addComponent<Button>();
    });
    Button& fresh = *scene().findComponent<Button>();
    fresh.addClickAction([&] { ++clicks; });
    tap(0, {200, 200});
    frame();
    EXPECT_EQ(clicks, 0) << "swallowed in the first frame";
    // Nothing of the first press is kept for later: a second tap is needed, and the count goes to
    // 1, not 2.
    tap(0, {200, 200});
    frame();
    EXPECT_EQ(clicks, 1) << "taken from the second frame on";
}

// --- text and drawing ---

TEST_F(UiTest, TextWidthGrowsWithItsStringAndWrapsToTheWidgetWidth) {
    makeCanvas();
    GameObject& o = panel("label", {0, 0}, {0, 0}, {300, 100});
    Text& text = o.addComponent<Text>();
    text.fontSize = 40;
    float previous = 0;
    // Comparing each width with the one before avoids writing font metrics into the test. The last
    // width is kept for the check at double size.
    for (const char* s : {"I", "Il", "Hush", "Hush House", "Hush House, day 15"}) {
        text.text = s;
        float w = text.preferredWidth();
        EXPECT_GT(w, previous) << s;
        previous = w;
    }
    text.fontSize = 80;
    EXPECT_NEAR(text.preferredWidth(), previous * 2, previous * 0.05f);

    text.fontSize = 40;
    // A width of 0 means no limit, which gives the height of one line. A limit of 150 forces a
    // second line, so the height must pass 1.5 lines.
    float oneLine = text.preferredHeight(0);
    EXPECT_GT(text.preferredHeight(150), oneLine * 1.5f);  // "Hush House, day 15" in 150 px breaks
}

TEST_F(UiTest, LatinGreekAndCyrillicGlyphsReachTheAtlas) {
    makeCanvas();
    GameObject& o = panel("label", {0.5f, 0.5f}, {0, 0}, {1200, 100});
    Text& text = o.addComponent<Text>();
    text.text = "Día Ημέρα День";
    text.fontSize = 30;
    ui().layout();
    // Built before the atlas is asked, because the checks below look for the glyphs that this text
    // puts there.
    const UiDrawList& list = ui().buildDrawList();
    Fonts& fonts = engine->service<Fonts>();
    Font* font = fonts.font(text.fontPath);
    ASSERT_NE(font, nullptr);
    for (char32_t c : {U'í', U'Η', U'έ', U'Д', U'н', U'ь'}) EXPECT_TRUE(fonts.inAtlas(*font, c)) << int(c);
    EXPECT_TRUE(font->hasCharacter(U'Ж'));
    // One quad a visible character, plus the panel.
    EXPECT_EQ(list.quadCount(), 1 + 12);
    EXPECT_EQ(list.batches.size(), 1u);
}

TEST_F(UiTest, DrawListBatchesByPictureAndAppliesTheFillFraction) {
    makeCanvas();
    auto picture = [](int w, int h) {
        auto t = std::make_shared<Texture>();
        t->width = w;
        t->height = h;
        t->pixels.assign(static_cast<std::size_t>(w * h * 4), 255);
        return t;
    };
    auto mapPicture = picture(4, 4), otherPicture = picture(2, 2);
    for (int i = 0; i < 10; ++i) panel("a" + std::to_string(i), {0, 0}, {i * 10.0f, 0}, {10, 10});
    panel("map", {0, 0}, {0, 100}, {200, 200}).getComponent<Image>()->texture = mapPicture;
    for (int i = 0; i < 10; ++i) panel("b" + std::to_string(i), {0, 0}, {i * 10.0f, 400}, {10, 10});
    panel("card", {0, 0}, {0, 500}, {200, 200}).getComponent<Image>()->texture = otherPicture;
    GameObject& stamina = panel("stamina", {0, 0}, {500, 0}, {400, 20});
    stamina.getComponent<Image>()->fillAmount = 0.25f;
    ui().layout();
    const UiDrawList& list = ui().buildDrawList();
    // Ten plain panels, the map, ten more, the card and the stamina bar make 23. Two pictures give
    // two batches, so plain panels don't start batches of their own, even where they stand between
    // textured ones.
    EXPECT_EQ(list.quadCount(), 23);
    EXPECT_EQ(list.batches.size(), 2u);
    // Six vertices make a quad, so the last six belong to the stamina bar, created last. Its first
    // two vertices lie one drawn width apart: 400 * 0.25 = 100.
    const UiVertex* last = &list.vertices[list.vertices.size() - 6];
    EXPECT_FLOAT_EQ(last[1].x - last[0].x, 100.0f);
    // Headless, drawing is a no-op rather than a crash.
    engine->service<UiRenderer>().draw(list, engine->service<Fonts>());
    EXPECT_EQ(engine->service<UiRenderer>().drawCallsLastFrame(), 0);
}

}  // namespace hh::test
