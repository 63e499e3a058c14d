/*
 * Loads real game scenes and checks that captions have room on the screen, a switch in the options
 * and a text in each language. The layout test gathers a day's controls, forces them all visible
 * together with the caption lines, runs the layout and compares rectangles. That is stricter than
 * play, where some of these controls may never be seen together. The other tests look up the
 * options toggle and go through the text table directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/Captions.h"
#include "menu/CaptionsOption.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiSystem.h"
#include "scenes/GameScenes.h"
#include "scenes/LocalisationTable.h"
#include "scenes/SceneKit.h"
#include "support/EngineFixture.h"

namespace hh::test {
namespace {

// The comparisons are strict, so rectangles that only share an edge do not overlap: one from 0 to
// 10 and another starting at 10 are clear of each other.
bool Overlap(const UiRect& a, const UiRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

class CaptionsLayoutTest : public EngineFixture {
protected:
    CaptionsLayoutTest() { RegisterGameScenes(); }
    Scene& load(const std::string& name) {
        engine->loadSceneNow(name);
        return engine->activeScene();
    }
};

// Every control a day may show, shown at once: the sticks, run and jump, the menu buttons, the
// map, the action buttons, the signs and meters (the windows and the start notice aside).
std::vector<GameObject*> DayControls(GameObject& canvas) {
    // Controls below these objects are left out. Captions is among them so that the band is not
    // compared with its own contents.
    const std::vector<std::string> windows{"OptionsWindow",  "HelpWindow",  "TasksWindow", "WinWindow",
                                           "GameOverWindow", "StartNotice", "Captions"};
    auto inWindow = [&](const GameObject& go) {
        for (const std::string& w : windows)
            if (const GameObject* window = canvas.findChild(w); window && go.transform().isChildOf(window->transform()))
                return true;
        return false;
    };
    std::vector<GameObject*> out;
    for (Widget* w : canvas.getComponentsInChildren<Widget>(true)) {
        GameObject& go = w->gameObject();
        // A control is known either by its component or, for the signs and meters that have none
        // of these components, by its object's name. Renaming one of those objects would silently
        // drop it from the check.
        const bool control = go.getComponent<Button>() || go.getComponent<Stick>() || go.getComponent<Slider>() ||
                             go.name() == "Minimap" || go.name() == "KeySign" || go.name() == "ItemSign" ||
                             go.name() == "FoodCounter" || go.name() == "StaminaPanel";
        if (control && !inWindow(go) && &go != &canvas) out.push_back(&go);
    }
    return out;
}

// An active object under an inactive parent is still not shown, so every parent up to the canvas
// is switched on too. The canvas itself is left as it is, and the walk also ends at an object
// without a parent.
void ShowWithParents(GameObject& go, const GameObject& canvas) {
    for (GameObject* o = &go; o && o != &canvas;
         o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr)
        o->setActive(true);
}

struct Screen {
    int width, height;
    Input::Insets insets;
};

TEST_F(CaptionsLayoutTest, TheCaptionBandOfADayLiesClearOfEveryButtonStickAndSign) {
    // Two screen shapes without insets and one with them, each tried on three days, which makes
    // nine layouts.
    for (const Screen screen : {Screen{1920, 1080, {}}, Screen{2400, 1080, {}}, Screen{2340, 1080, {90, 0, 90, 40}}}) {
        for (const char* day : {"1", "10", "15"}) {
            SCOPED_TRACE(std::string("day ") + day + " on " + std::to_string(screen.width) + "x" +
                         std::to_string(screen.height));
            // Loaded afresh for each case, because the steps below switch on objects that the
            // scene had hidden.
            Scene& scene = load(day);
            engine->service<Input>().setScreenSize(screen.width, screen.height);
            engine->service<Input>().setSafeInsets(screen.insets);
            GameObject* canvas = scene.find("Canvas");
            ASSERT_NE(canvas, nullptr);
            GameObject* band = canvas->findChild("Captions");
            ASSERT_NE(band, nullptr);
            ASSERT_NE(band->getComponent<Captions>(), nullptr);
            const auto controls = DayControls(*canvas);
            // Without this floor, a search that found nothing would let the overlap loop pass
            // without checking anything.
            ASSERT_GT(controls.size(), 15u);
            for (GameObject* c : controls) ShowWithParents(*c, *canvas);
            for (const Ref<GameObject>& line : band->getComponent<Captions>()->lines) line->setActive(true);
            // No frame is run here, so the layout has to be asked for. It must come after the
            // screen size, the insets and all the switching on, and before the first rect() is
            // read.
            scene.system<UiSystem>().layout();

            const UiRect bandRect = band->getComponent<Widget>()->rect();
            EXPECT_GT(bandRect.width, 600.0f);
            EXPECT_GE(bandRect.height, 3 * 50.0f) << "room for three lines";
            for (const Ref<GameObject>& line : band->getComponent<Captions>()->lines) {
                const UiRect r = line->getComponent<Widget>()->rect();
                // The half unit of slack keeps rounding in the layout from failing a line that
                // fills the band exactly.
                EXPECT_GE(r.x, bandRect.x - 0.5f);
                EXPECT_LE(r.x + r.width, bandRect.x + bandRect.width + 0.5f);
            }
            for (GameObject* c : controls) {
                const UiRect r = c->getComponent<Widget>()->rect();
                EXPECT_FALSE(Overlap(bandRect, r))
                    << c->name() << " at " << r.x << "," << r.y << " " << r.width << "x" << r.height << "; band at "
                    << bandRect.x << "," << bandRect.y << " " << bandRect.width << "x" << bandRect.height;
            }
        }
    }
    engine->service<Input>().setScreenSize(1920, 1080);
    engine->service<Input>().setSafeInsets({});
}

TEST_F(CaptionsLayoutTest, BothOptionsWindowsHaveTheCaptionsToggleWithItsLabel) {
    for (const char* name : {"MainMenu", "3"}) {
        SCOPED_TRACE(name);
        Scene& scene = load(name);
        auto* option = scene.findComponent<CaptionsOption>(true);
        ASSERT_NE(option, nullptr);
        GameObject& card = option->gameObject();
        // The main menu's window is its own card; a day's window holds a card.
        const GameObject* window = card.name() == "Card" ? &card.transform().parent()->gameObject() : &card;
        EXPECT_EQ(window->name(), "OptionsWindow");
        ASSERT_TRUE(option->captionsToggle);
        EXPECT_TRUE(option->captionsToggle->gameObject().transform().isChildOf(card.transform()));
        ASSERT_NE(card.findChild("CaptionsLabel"), nullptr);
        EXPECT_EQ(card.findChild("CaptionsLabel")->getComponent<Text>()->text, GameTexts().text("ui.captions", 0));
    }
}

TEST(CaptionTextsTest, EveryCaptionHasItsTextInEveryLanguageOfTheTable) {
    const LocalisationTable& table = GameTexts();
    ASSERT_EQ(table.languages().size(), 5u);
    int captions = 0;
    // The keys are taken from the table itself, so a new caption is checked in every language
    // without being listed here. The count at the end then fails until it is raised, and it also
    // catches captions that have vanished.
    for (const std::string& key : table.keys()) {
        if (!key.starts_with("caption.") && key != "ui.captions") continue;
        ++captions;
        for (const auto& language : table.languages())
            EXPECT_NE(table.cell(key, language.index), nullptr) << key << " in " << language.name;
    }
    // Six sounds, one of them with an end, six side words and the option's name.
    EXPECT_EQ(captions, 7 + 6 + 1);
}

}  // namespace
}  // namespace hh::test
