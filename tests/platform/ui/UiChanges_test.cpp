/*
 * Checks that the interface's cached layout and quads follow whatever they depend on, and that
 * they are left alone when nothing changes. The parameterised test builds one canvas with a widget
 * of each kind, applies a single change and compares what is shown with a result worked out from
 * scratch. The quiet tests use the layout counter and the draw list's version to see whether work
 * was repeated, and count quads as canvases come and go.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/ui/Font.h"
#include "support/UiFixture.h"

namespace hh::test {

// The interface is laid out and its quads built again only when something they read changed:
// each case changes one kind of thing and the interface must then show what one worked out
// from nothing shows.
struct Parts {
    Canvas* canvas;
    GameObject* panel;
    Text* label;
    Image* image;
    Button* button;
    Slider* slider;
    Toggle* toggle;
    MoveStick* stick;
    // Starts inactive, so that a case can show an object that was not in the first layout.
    GameObject* hidden;
};

// ChangeCase names the fixture in its function's signature, and the fixture in turn takes
// ChangeCase as its parameter, so one of them has to be declared ahead.
class UiChangeTest;

struct ChangeCase {
    const char* name;
    std::function<void(Parts&, UiChangeTest&)> change;
};

// The using declarations make the fixture's inherited helpers public, because the cases are free
// lambdas and could not otherwise call them.
class UiChangeTest : public UiFixture, public ::testing::WithParamInterface<ChangeCase> {
public:
    // For the cases.
    using UiFixture::frame;
    using UiFixture::input;
    using UiFixture::panel;
    using UiFixture::scene;

protected:
    // The starting state shared by all cases. The returned pointers refer to objects owned by the
    // scene, so a case that destroys one must not read its pointer afterwards.
    Parts build() {
        Parts p{};
        p.canvas = &makeCanvas();
        p.panel = &panel("panel", {0, 0}, {40, 40}, {600, 200});
        p.image = p.panel->getComponent<Image>();
        GameObject& label = scene().createObject("label", p.panel);
        // The label stretches over the panel, so a change to the panel's widget has to reach the
        // text of its child too.
        label.addComponent<Widget>().stretch();
        p.label = &label.addComponent<Text>();
        p.label->text = "Food 0";
        p.button = &button("button", {1, 1}, {-40, -40}, {200, 100});
        GameObject& sliderObject = panel("slider", {0, 1}, {40, -40}, {400, 40});
        p.slider = &sliderObject.addComponent<Slider>();
        GameObject& fill = panel("fill", {0, 0}, {0, 0}, {0, 0}, &sliderObject);
        fill.getComponent<Widget>()->stretch();
        p.slider->fillRect = fill.getComponent<Widget>();
        // The value differs from the 0.75 that the SliderValue case sets, so that case has
        // something to show.
        p.slider->setValue(0.25f);
        GameObject& toggleObject = panel("toggle", {0.5f, 0}, {0, 40}, {80, 80});
        p.toggle = &toggleObject.addComponent<Toggle>();
        p.toggle->graphic = &panel("mark", {0.5f, 0.5f}, {0, 0}, {40, 40}, &toggleObject);
        GameObject& stickObject = panel("stick", {0, 0.5f}, {200, 0}, {300, 300});
        p.stick = &stickObject.addComponent<MoveStick>();
        p.stick->knob = panel("knob", {0.5f, 0.5f}, {0, 0}, {100, 100}, &stickObject).getComponent<Widget>();
        p.hidden = &panel("hidden", {0.5f, 0.5f}, {0, 0}, {300, 300});
        p.hidden->setActive(false);
        // Lets the scene settle before the first snapshot; otherwise the setup itself could pass
        // for the change under test.
        frame();
        return p;
    }
};

TEST_P(UiChangeTest, TheInterfaceFollowsTheChangeAsIfWorkedOutFromNothing) {
    Parts p = build();
    const Shown before = shownNow();
    // The starting state must already agree with a fresh build, so that a mismatch at the end can
    // be put down to the change.
    ASSERT_EQ(before, shownFromScratch());
    GetParam().change(p, *this);
    const Shown after = shownNow();
    // Guards against an empty case: a change with no visible effect would satisfy the last
    // comparison even if the cache were never refreshed.
    EXPECT_NE(after, before) << "the case changes nothing that shows";
    EXPECT_EQ(after, shownFromScratch());
}

const ChangeCase kChanges[] = {
    {"Text", [](Parts& p, UiChangeTest&) { p.label->text = "Food 12"; }},
    {"FontSize", [](Parts& p, UiChangeTest&) { p.label->fontSize = 60.0f; }},
    {"TextColour",
     [](Parts& p, UiChangeTest&) {
         p.label->color = {1, 0, 0, 1};
     }},
    {"TextAlignment", [](Parts& p, UiChangeTest&) { p.label->alignment = TextAlign::Left; }},
    {"TextWorn", [](Parts& p, UiChangeTest&) { p.label->worn = true; }},
    {"TextSwitchedOff", [](Parts& p, UiChangeTest&) { p.label->setEnabled(false); }},
    {"WidgetSize",
     [](Parts& p, UiChangeTest&) {
         p.panel->getComponent<Widget>()->size = {700, 260};
     }},
    {"WidgetPosition", [](Parts& p, UiChangeTest&) { p.panel->getComponent<Widget>()->anchoredPosition.x += 30; }},
    {"WidgetAnchors",
     [](Parts& p, UiChangeTest&) {
         p.panel->getComponent<Widget>()->anchorMax = {1, 0};
     }},
    {"WidgetPivot",
     [](Parts& p, UiChangeTest&) {
         p.panel->getComponent<Widget>()->pivot = {0.5f, 0.5f};
     }},
    {"WidgetSwitchedOff", [](Parts& p, UiChangeTest&) { p.panel->getComponent<Widget>()->setEnabled(false); }},
    {"ObjectHidden", [](Parts& p, UiChangeTest&) { p.panel->setActive(false); }},
    {"ObjectShown", [](Parts& p, UiChangeTest&) { p.hidden->setActive(true); }},
    {"ImageColour",
     [](Parts& p, UiChangeTest&) {
         p.image->color = {0.1f, 0.2f, 0.3f, 0.5f};
     }},
    {"ImageFill", [](Parts& p, UiChangeTest&) { p.image->fillAmount = 0.5f; }},
    {"ImageSwitchedOff", [](Parts& p, UiChangeTest&) { p.image->setEnabled(false); }},
    {"ButtonGreyed", [](Parts& p, UiChangeTest&) { p.button->interactable = false; }},
    {"ButtonHeld",
     [](Parts&, UiChangeTest& f) {
         // On a 1920 x 1080 screen the button covers x 1680 to 1880 and y 940 to 1040, so a press
         // at (1820, 980) lands on it. The frame that follows lets the button take the press in.
         f.input().pointerDown(1, {1920 - 100, 1080 - 100});
         f.frame();
     }},
    {"SliderValue", [](Parts& p, UiChangeTest&) { p.slider->setValue(0.75f); }},
    {"SliderRange", [](Parts& p, UiChangeTest&) { p.slider->maxValue = 0.5f; }},
    {"ToggleOn", [](Parts& p, UiChangeTest&) { p.toggle->on = !p.toggle->on; }},
    {"StickDeflected",
     [](Parts&, UiChangeTest& f) {
         // The stick spans x 200 to 500 and is centred on (350, 540). The press at x 450 is inside
         // it and 100 to the right of the centre, so the knob has to move.
         f.input().pointerDown(1, {40 + 200 + 150 + 60, 540});
         f.frame();
     }},
    {"ScreenSize", [](Parts&, UiChangeTest& f) { f.input().setScreenSize(1280, 960); }},
    {"SafeInsets",
     [](Parts&, UiChangeTest& f) {
         f.input().setSafeInsets({60, 0, 60, 20});
     }},
    {"CanvasReference",
     [](Parts& p, UiChangeTest&) {
         p.canvas->referenceWidth = 1280;
         p.canvas->matchWidthOrHeight = 0;
     }},
    {"CanvasSafeArea",
     [](Parts& p, UiChangeTest& f) {
         // The insets are set and a frame is run while the safe area is ignored. Switching it back
         // on is then the last change, and the flag alone must cause a new layout.
         p.canvas->useSafeArea = false;
         f.input().setSafeInsets({60, 0, 60, 20});
         f.frame();
         p.canvas->useSafeArea = true;
     }},
    {"CanvasSwitchedOff", [](Parts& p, UiChangeTest&) { p.canvas->setEnabled(false); }},
    {"ObjectMade",
     [](Parts& p, UiChangeTest& f) {
         f.panel("new", {1, 0}, {-10, 10}, {50, 50}, p.panel);
     }},
    {"ComponentAdded", [](Parts& p, UiChangeTest&) { p.label->gameObject().addComponent<Image>(); }},
    {"ComponentDestroyed",
     [](Parts& p, UiChangeTest& f) {
         // Destroy is followed by a frame in these cases, so the snapshot is taken after the
         // removal has been carried out.
         Destroy(*p.image);
         f.frame();
     }},
    {"ObjectDestroyed",
     [](Parts& p, UiChangeTest& f) {
         Destroy(*p.panel);
         f.frame();
     }},
    {"Reparented", [](Parts& p, UiChangeTest&) { p.button->transform().setParent(&p.panel->transform(), false); }},
    {"BroughtToFront", [](Parts& p, UiChangeTest&) { p.panel->transform().setAsLastSibling(); }},
    {"CanvasMade",
     [](Parts&, UiChangeTest& f) {
         GameObject& o = f.scene().createObject("Front");
         // A canvas made after the first layout, with a sort order of its own, must be picked up
         // and drawn in its place among the others.
         o.addComponent<Canvas>().sortOrder = 5;
         f.panel("cover", {0.5f, 0.5f}, {0, 0}, {500, 500}, &o);
     }},
};

// The case's name becomes part of the test's name, so names must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Changes, UiChangeTest, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

using UiQuietTest = UiFixture;

TEST_F(UiQuietTest, FramesThatChangeNothingNeitherLayOutNorBuildTheQuadsAgain) {
    makeCanvas();
    GameObject& o = panel("panel", {0.5f, 0.5f}, {0, 0}, {400, 100});
    o.addComponent<Text>().text = "Still";
    frame();
    // Brings the layout up to date before the two counters are read, so the loop below starts from
    // a settled state.
    ui().layout();
    const std::uint64_t layouts = ui().layoutCount();
    const std::uint64_t version = ui().currentDrawList().version;
    for (int i = 0; i < 5; ++i) {
        frame();
        ui().layout();
        EXPECT_EQ(ui().currentDrawList().version, version);
    }
    EXPECT_EQ(ui().layoutCount(), layouts);
    o.getComponent<Text>()->text = "Moved";
    frame();
    // Exactly one more layout: the changed text must trigger one, and a single frame must not lay
    // out twice.
    EXPECT_EQ(ui().layoutCount(), layouts + 1);
    EXPECT_NE(ui().currentDrawList().version, version);
}

// Canvases are found through the scene's register of components, which must follow objects
// made, destroyed, shown and hidden between and during frames.
TEST_F(UiQuietTest, TheCanvasesLaidOutFollowTheObjectsMadeDestroyedShownAndHidden) {
    makeCanvas();
    panel("first", {0.5f, 0.5f}, {0, 0}, {100, 100});
    // Lays out before counting, so each count reflects the scene as it stands, even when no frame
    // has run since the change.
    auto quads = [&] {
        ui().layout();
        return ui().currentDrawList().quadCount();
    };
    EXPECT_EQ(quads(), 1);
    GameObject& second = scene().createObject("Second");
    second.addComponent<Canvas>();
    // Each panel adds one quad, so the count tells how many canvases are being drawn.
    panel("in second", {0.5f, 0.5f}, {0, 0}, {100, 100}, &second);
    EXPECT_EQ(quads(), 2);
    second.setActive(false);
    EXPECT_EQ(quads(), 1);
    second.setActive(true);
    EXPECT_EQ(quads(), 2);
    Destroy(second);
    frame();
    EXPECT_EQ(quads(), 1);
    EXPECT_EQ(scene().componentsOfType<Canvas>(true).size(), 1u);
    // Only the component goes this time. The object and its panel remain, but with no canvas above
    // it the panel must no longer be drawn.
    Destroy(*canvasObject().getComponent<Canvas>());
    frame();
    EXPECT_EQ(quads(), 0);
    EXPECT_TRUE(scene().componentsOfType<Canvas>(true).empty());
}

}  // namespace hh::test
