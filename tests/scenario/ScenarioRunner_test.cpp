/*
 * Drives the scenario runner with short scripts against a small game built in code, then checks
 * the exit code, the written report and the state the game is left in. The fixture registers that
 * game as the Splash scene, and its buttons, slider and toggle write into one Panel component
 * whose fields the scripts read back. Each test passes its text through run(), which reads it into
 * a script, plays it on the fixture's engine and keeps the report. A test that plays several
 * scripts calls restart() before each one, so that no count or scene carries over.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "platform/core/FieldTable.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Ui.h"
#include "scenario/ScenarioRunner.h"
#include "support/EngineFixture.h"

namespace hh::test {

// A tiny game for scripts to drive: a counter raised by a button, a list of buttons, a
// hidden and a greyed button, a slider, a toggle and a held button.
class Panel : public Component {
    HH_COMPONENT(Panel)
public:
    int presses = 0;
    // Raised when the Run button is pressed and lowered when it is released, so it is above zero
    // only while the button is down.
    int held = 0;
    float level = 0.0f;
    bool on = false;
    std::vector<Ref<GameObject>> buttons;
    void Raise() { ++presses; }
    void RaiseBy(int n) { presses += n; }
};
// Scripts reach the panel through these names, not through the C++ members: Panel.RaiseBy in a
// script finds the handler registered here as RaiseBy. A renamed entry breaks the scripts below
// even though the code still compiles.
HH_REGISTER_COMPONENT(Panel, [](auto& t) {
    t.field("presses", &Panel::presses);
    t.field("held", &Panel::held);
    t.field("level", &Panel::level);
    t.field("on", &Panel::on);
    t.field("buttons", &Panel::buttons);
    t.handler("Raise", &Panel::Raise);
    t.handler("RaiseBy", &Panel::RaiseBy);
})

class ScenarioRunnerTest : public EngineFixture {
protected:
    ScenarioRunnerTest() { installScene(); }

    // A new engine for the next run, with the same game.
    void restart() {
        // The scene builder was given to the old engine object, so it has to be installed again on
        // the new one. References taken from panel() before this point are dead.
        engine = std::make_unique<Engine>(EngineOptions{});
        installScene();
    }

    void installScene() {
        engine->setSceneBuilder("Splash", [](Scene& s) {
            auto& canvas = s.createObject("Canvas");
            canvas.addComponent<Canvas>();
            auto& panel = canvas.addComponent<Panel>();
            // Everything made here gets the same anchor and size, so the widgets lie on top of one
            // another. The scripts therefore tell them apart by name.
            auto widget = [&](const char* name) -> GameObject& {
                auto& o = s.createObject(name, &canvas);
                o.addComponent<Widget>().place({0.5f, 0.5f}, {0, 0}, {200, 120});
                return o;
            };
            auto& go = widget("Go");
            go.addComponent<Button>().addClickAction([&panel] { panel.Raise(); });
            // The text sits on a child and not on the button itself, so a script that asks for the
            // text of Go has to find it further down.
            auto& label = s.createObject("Label", &go);
            label.addComponent<Widget>();
            label.addComponent<Text>().text = "Go on";
            auto& hidden = widget("Hidden");
            hidden.addComponent<Button>();
            hidden.setActive(false);
            widget("Greyed").addComponent<Button>().interactable = false;
            auto& run = widget("Run").addComponent<Button>();
            run.onPress.add([&panel] { ++panel.held; });
            run.onRelease.add([&panel] { --panel.held; });
            auto& slider = widget("Volume").addComponent<Slider>();
            slider.onValueChanged.push_back([&panel](float v) { panel.level = v; });
            auto& toggle = widget("Mute").addComponent<Toggle>();
            toggle.onValueChanged.push_back([&panel](bool v) { panel.on = v; });
            // The order matters to the scripts: entry 0 is the hidden button and entry 1 is Go.
            // With two entries, index 2 is the first one out of range.
            panel.buttons = {&hidden, &go};
            auto& player = s.createObject("Hero");
            player.setTag("Player");
            auto& eye = s.createObject("Eye", &player);
            eye.setTag("MainCamera");
            // The eye stands as high as the lamp, 1.6, and 10 away from it once the hero is placed
            // at the origin.
            eye.transform().setLocalPosition({0, 1.6f, 0});
            s.createObject("Lamp").transform().setPosition({10, 1.6f, 0});
        });
    }

    // Runs a script; returns the exit code and leaves the report in `report`.
    int run(const std::string& text) {
        ScriptError error;
        auto script = ReadScript(text, "t.hhs", error);
        EXPECT_TRUE(script) << error.line << ":" << error.column << " " << error.message;
        // A text that can't be read gives -1, which differs from both the 0 of a passed script and
        // the 1 of a failed one.
        if (!script) return -1;
        std::ostringstream out;
        const int code = ScenarioRunner(*engine, std::move(*script), out).run();
        report = out.str();
        return code;
    }
    // Looks the panel up in the scene that is active now, so call it after run(). It expects the
    // Canvas to be there and does not check for null.
    Panel& panel() { return *engine->activeScene().find("Canvas")->getComponent<Panel>(); }

    std::string report;
};

TEST_F(ScenarioRunnerTest, ClicksHoldsSlidersAndTogglesActAsAFingerWould) {
    // Both clicks land on Go, the second through entry 1 of the list, so presses is 2 and RaiseBy
    // 10 makes it 12. A list field without an index compares as its number of entries, here 2. The
    // 0.25 has an exact float form, so it can be compared without a tolerance.
    EXPECT_EQ(run(R"(
click Go
click Canvas:Panel.buttons[1]
hold Run
expect field Canvas Panel.held == 1
release Run
slider Volume 0.25
toggle Mute on
call Canvas Panel.RaiseBy 10
expect field type:Panel Panel.presses == 12
expect field Canvas Panel.level == 0.25
expect field Canvas Panel.on == true
expect text Go == "Go on"
expect interactable Greyed == false
expect active Hidden == false
expect field Canvas Panel.buttons == 2
)"),
              0)
        << report;
    EXPECT_EQ(panel().held, 0);
}

TEST_F(ScenarioRunnerTest, AFailedExpectationNamesTheLineAndWhatWasFound) {
    EXPECT_EQ(run("frames 2\nexpect field Canvas Panel.presses >= 3\nclick Go\n"), 1);
    EXPECT_NE(report.find("t.hhs:2: expect field Canvas Panel.presses >= 3"), std::string::npos) << report;
    EXPECT_NE(report.find("found 0"), std::string::npos) << report;
    EXPECT_EQ(panel().presses, 0) << "nothing runs after the first failure";
}

TEST_F(ScenarioRunnerTest, HiddenGreyedAndMissingTargetsFailWithAReason) {
    const struct {
        const char* script;
        const char* says;
    } cases[] = {
        {"click Hidden", "Hidden is hidden"},
        {"click Greyed", "not interactable"},
        {"click Nowhere", "no object named \"Nowhere\""},
        {"click Canvas:Panel.buttons[5]", "buttons[5] is out of range (2 entries)"},
        {"click Canvas:Panel.buttons", "is a list: name one entry"},
        {"click Lamp", "Lamp is not a button"},
        {"until field Canvas Panel.presses == 1 within 0.5", "did not hold within 0.5 s"},
    };
    for (const auto& c : cases) {
        restart();
        EXPECT_EQ(run(c.script), 1) << c.script;
        EXPECT_NE(report.find(c.says), std::string::npos) << c.script << " -> " << report;
    }
}

TEST_F(ScenarioRunnerTest, AListFieldEntryReadsAsTheObjectItHoldsAndAnIndexPastTheEndFails) {
    EXPECT_EQ(
        run("expect field Canvas Panel.buttons[0] == \"Hidden\"\nexpect field Canvas Panel.buttons[1] == \"Go\"\n"), 0)
        << report;
    // 2 is the first index past the end, and 2147483647 is the largest a signed 32-bit int can
    // hold. Both are still read as valid indices, so the script fails while running, with 1, and
    // not while being read.
    for (const char* index : {"2", "2147483647"}) {
        restart();
        EXPECT_EQ(run(std::string("expect field Canvas Panel.buttons[") + index + "] == \"Go\""), 1) << index;
        EXPECT_NE(report.find("out of range (2 entries)"), std::string::npos) << index << " -> " << report;
    }
}

TEST_F(ScenarioRunnerTest, UntilRunsFramesUntilItHoldsAndTimeFollowsTheFixedFrame) {
    // The last line holds only if the wait stops on the very first frame that meets its condition,
    // and if the first second took no more than 90 frames.
    EXPECT_EQ(run("seconds 1\nexpect time == 1 ~ 0.02\nuntil frame >= 90 within 1\nexpect frame == 90\n"), 0) << report;
}

TEST_F(ScenarioRunnerTest, SettingsAreWrittenAndReadWhateverTheirType) {
    EXPECT_EQ(
        run("set Language int 3\nset Volume float 0.5\nexpect setting Language == 3\nexpect setting Volume == 0.5\n"),
        0)
        << report;
    EXPECT_EQ(engine->service<SettingsStore>().getInt("Language"), 3);
}

TEST_F(ScenarioRunnerTest, AimTurnsThePlayerSoTheViewCentreMeetsTheTarget) {
    EXPECT_EQ(run("place Hero 0 0 0 0\naim Lamp\n"), 0) << report;
    auto& eye = *engine->activeScene().find("Eye");
    // Measured from the eye and not from the hero's feet, because it is the view that has to meet
    // the lamp.
    const Vector3 toLamp = glm::normalize(Vector3(10, 1.6f, 0) - eye.transform().position());
    // The dot product of two unit vectors is 1 when they point the same way. A slack of 1e-4
    // allows an angle of about 0.8 degrees.
    EXPECT_NEAR(glm::dot(eye.transform().forward(), toLamp), 1.0f, 1e-4f);
    EXPECT_NEAR(engine->activeScene().find("Hero")->transform().up().y, 1.0f, 1e-5f) << "the body stays upright";
}

}  // namespace hh::test
