/*
 * Runs the main menu, the in-level control type selector, localised labels and a start that skips
 * the menu inside an engine, and checks the settings store, the static selectedLevel and
 * contrType, and the state of the widgets. Each fixture builds a small scene by hand, wires the
 * script's references to it and returns the script found in the loaded scene. The tests then call
 * its methods or send keys, and run frames or seconds where the effect is not immediate. A setting
 * that a script should find when it starts has to be stored before the load helper is called.
 */
#include <gtest/gtest.h>

#include "flow/SceneRoad.h"
#include "menu/LocalScript.h"
#include "platform/input/Input.h"
#include "platform/ui/UiSystem.h"
#include "support/FlowScene.h"

namespace hh::test {

class MainMenuTest : public FlowScene {
protected:
    Input& input() { return engine->service<Input>(); }
    // Wires the script to 15 level and 5 language buttons, the two control type buttons, the
    // slider, the toggle and the two windows. The script is looked up in the loaded scene because
    // the builder's own references end with the lambda. A second call loads a new scene, so use
    // the reference it returns from then on.
    MainMenuScript& loadMenu() {
        loadScene(
            [](Scene& s) {
                GameObject& canvas = s.createObject("Canvas");
                canvas.addComponent<Canvas>();
                GameObject& o = s.createObject("Menu");
                o.addComponent<AudioSource>();
                MainMenuScript& m = o.addComponent<MainMenuScript>();
                m.musicSlider = &Child(s, canvas, "Music").addComponent<Slider>();
                m.musicOffToggle = &Child(s, canvas, "MusicOff").addComponent<Toggle>();
                m.optionsWindow = &Child(s, canvas, "Options");
                m.generalMenu = &Child(s, canvas, "General");
                for (int i = 0; i < 15; ++i)
                    m.levelButtons.emplace_back(&MarkedButton(s, canvas, "Level" + std::to_string(i)));
                for (int i = 0; i < 5; ++i)
                    m.languageButtons.emplace_back(&MarkedButton(s, canvas, "Lang" + std::to_string(i)));
                m.swContrButton = &MarkedButton(s, canvas, "Swipe");
                m.joystContrButton = &MarkedButton(s, canvas, "Joystick");
            },
            "MainMenu");
        return *scene().findComponent<MainMenuScript>();
    }
    // The mark is the button's first child, so the button must have one. Only the mark's own flag
    // is read, so a closed window around the button does not change the answer.
    static bool marked(const Ref<Button>& b) { return b->transform().child(0)->gameObject().activeSelf(); }
    // Counts the interactable level buttons and checks on the way that each one's mark agrees.
    // Button 0 is the exception: it must be open whether it is marked or not. A mismatch is
    // reported with its index and the count goes on.
    int openLevels(MainMenuScript& m) {
        int n = 0;
        for (size_t i = 0; i < m.levelButtons.size(); ++i) {
            const bool open = m.levelButtons[i]->interactable;
            EXPECT_EQ(open, i == 0 || marked(m.levelButtons[i])) << i;
            n += open ? 1 : 0;
        }
        return n;
    }
};

TEST_F(MainMenuTest, AFreshInstallStartsWithFirstRunSettingsAndOnlyLevelOneOpen) {
    MainMenuScript& m = loadMenu();
    EXPECT_EQ(store().getInt("1stTimeInGame"), 1);
    EXPECT_FLOAT_EQ(store().getFloat("Sensitivity"), 4.9f);
    EXPECT_EQ(store().getInt("Language"), 0);
    EXPECT_FLOAT_EQ(store().getFloat("Volume"), 1.0f);
    EXPECT_FLOAT_EQ(store().getFloat("MusicVolume"), 1.0f);
    EXPECT_EQ(openLevels(m), 1);
    EXPECT_TRUE(m.levelButtons[0]->interactable);
    EXPECT_FALSE(m.optionsWindow->activeSelf());
    EXPECT_TRUE(m.generalMenu->activeSelf());
    EXPECT_FLOAT_EQ(m.menuMusic->volume, 1.0f);
    EXPECT_FLOAT_EQ(m.musicSlider->value(), 1.0f);
    EXPECT_FALSE(m.musicOffToggle->isOn());
    // Swipe is the type of a fresh install.
    EXPECT_FALSE(m.swContrButton->interactable);
    EXPECT_TRUE(marked(m.swContrButton));
    EXPECT_TRUE(m.joystContrButton->interactable);
    EXPECT_FALSE(marked(m.joystContrButton));
    // The options window is closed: every language button is locked until it opens.
    for (auto& b : m.languageButtons) EXPECT_FALSE(b->interactable || marked(b));
}

// A stored count opens one level more than it says, up to the 15 buttons: 0 opens 1, 14 opens 15,
// and 15 still opens 15. The out-of-range counts 99 and -3 open only the first level.
TEST_F(MainMenuTest, CompletedLevelsUnlockTheNextLevel) {
    struct Case {
        int completed, open;
    };
    for (Case c : {Case{0, 1}, Case{1, 2}, Case{14, 15}, Case{15, 15}, Case{99, 1}, Case{-3, 1}}) {
        restart({});
        // Stored after the restart and before the load, since the buttons are examined as soon as
        // loadMenu returns.
        store().setInt("CompletedLevels", c.completed);
        EXPECT_EQ(openLevels(loadMenu()), c.open) << c.completed;
    }
}

TEST_F(MainMenuTest, TheMusicOffToggleStoresZeroFromTheNextFrameAndLeavesZeroWhenSwitchedBack) {
    MainMenuScript& m = loadMenu();
    m.musicSlider->setValue(0.7f);
    runFrames(1);
    EXPECT_FLOAT_EQ(store().getFloat("MusicVolume"), 0.7f);
    m.musicOffToggle->setIsOn(true);
    runFrames(1);
    EXPECT_FLOAT_EQ(store().getFloat("MusicVolume"), 0.0f);
    EXPECT_FLOAT_EQ(m.menuMusic->volume, 0.0f);
    // Switching back does not bring 0.7 back: the stored volume is still 0 after five frames.
    m.musicOffToggle->setIsOn(false);
    runFrames(5);
    EXPECT_FLOAT_EQ(store().getFloat("MusicVolume"), 0.0f);
    // Back in the menu later: toggle off, slider at the stored 0.
    m.musicOffToggle->setIsOn(true);
    runFrames(1);
    // This load makes a new slider and toggle, so the slider's 0 can only come from the store. A
    // stored 0 does not switch the new toggle on.
    MainMenuScript& again = loadMenu();
    EXPECT_FALSE(again.musicOffToggle->isOn());
    EXPECT_FLOAT_EQ(again.musicSlider->value(), 0.0f);
}

// The level choice acts when the key is released, the general menu while it is held. One press
// must therefore not count for both, or leaving the level choice would also quit the game.
TEST_F(MainMenuTest, TheBackKeyInTheLevelChoiceGoesBackToTheMenuWithoutQuitting) {
    MainMenuScript& m = loadMenu();
    // The general menu's way out: a held back key quits (as the secondary menu's button does).
    scene().createObject("School", m.generalMenu.get()).addComponent<MenuButton>().sceneName = "SchoolSceneMenu";
    runFrames(1);
    m.OpenStartGameWindow();
    runFrames(1);
    input().pressKey("Escape");
    runFrames(20);
    EXPECT_FALSE(m.generalMenu->activeSelf()) << "held, the level choice stays";
    input().releaseKey("Escape");
    runFrames(1);
    EXPECT_TRUE(m.generalMenu->activeSelf());
    // Twenty more frames give a leftover of the same press time to show up as a quit request.
    runFrames(20);
    EXPECT_FALSE(engine->quitRequested()) << "the press that left the level choice does not quit";
    EXPECT_EQ(activeName(), "MainMenu");
    // A quick tap works the same; in the general menu the back key still quits.
    m.OpenStartGameWindow();
    input().tapKey("Escape");
    runFrames(2);
    EXPECT_TRUE(m.generalMenu->activeSelf());
    EXPECT_FALSE(engine->quitRequested());
    // The general menu is showing now, so the key quits within two frames, without being released.
    input().pressKey("Escape");
    runFrames(2);
    EXPECT_TRUE(engine->quitRequested());
}

TEST_F(MainMenuTest, LoadLevelRecordsTheLevelAndOpensTheLoadingScreen) {
    // The level number goes into a static member, so it outlives the menu scene that the loading
    // screen replaces.
    loadMenu().LoadLevel(7);
    runFrames(1);
    EXPECT_EQ(MainMenuScript::selectedLevel, 7);
    EXPECT_EQ(activeName(), "Loading");
}

TEST_F(MainMenuTest, OnlyShowingTheGeneralMenuAndClosingOptionsOfferAdvertisements) {
    MainMenuScript& m = loadMenu();
    // Advertisements become ready only after the load, so whatever the menu does while starting is
    // not counted below.
    adsReady();
    m.OpenStartGameWindow();
    EXPECT_FALSE(m.generalMenu->activeSelf());
    m.OpenOptionsWindow();
    EXPECT_EQ(ads().shown().size(), 0u);
    m.CloseOptionsWindow();
    EXPECT_EQ(ads().shownCount(""), 1);
    ads().closeCard();
    m.OpenGeneralMenu();
    EXPECT_EQ(ads().shownCount(""), 2);
    ads().closeCard();
    // The count is cumulative. With the switch set, the same two calls that raised it to 2 must
    // leave it at 2.
    ADSControl::adsSwitchedOff = true;
    m.OpenGeneralMenu();
    m.CloseOptionsWindow();
    EXPECT_EQ(ads().shownCount(""), 2);
}

TEST_F(MainMenuTest, ChoosingALanguageMarksItsButtonAtOnce) {
    MainMenuScript& m = loadMenu();
    m.OpenOptionsWindow();
    // No frame runs between this call and the checks, so SetLanguage itself has to store the
    // choice and refresh the buttons. The chosen button is the one that is marked and can't be
    // pressed again.
    m.SetLanguage(2);
    EXPECT_EQ(store().getInt("Language"), 2);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(m.languageButtons[static_cast<size_t>(i)]->interactable, i != 2) << i;
        EXPECT_EQ(marked(m.languageButtons[static_cast<size_t>(i)]), i == 2) << i;
    }
    // This bypasses SetLanguage, so UpdateLanguage is called to make the buttons read the store.
    // No button has index 12, so all five end up unmarked and open to a press.
    store().setInt("Language", 12);
    m.UpdateLanguage();
    for (auto& b : m.languageButtons) EXPECT_TRUE(b->interactable && !marked(b));
}

TEST_F(MainMenuTest, AChoiceOfControlTypeInTheMenuLeavesTheLevelsTypeAlone) {
    MainMenuScript& m = loadMenu();
    m.ChooseJoystContr();
    EXPECT_EQ(store().getInt("ContrType"), 1);
    EXPECT_TRUE(m.swContrButton->interactable);
    EXPECT_FALSE(m.joystContrButton->interactable);
    EXPECT_TRUE(marked(m.joystContrButton));
    EXPECT_FALSE(marked(m.swContrButton));
    // The menu changes only the stored type. ControlTypeScript's own choice, tested below, sets
    // the static as well.
    EXPECT_EQ(ControlTypeScript::contrType, 0);
}

// Adds a ControlTypeScript with its buttons and control objects to level 1. A test sets mark_ at
// the moment it measures from, then asks shownAt for the state at rising times.
class ControlTypeTest : public FlowScene {
protected:
    ControlTypeScript& loadSelector() {
        loadLevel(1, [](Scene& s) {
            // The level scene must already hold an object named Canvas, because the result of find
            // is dereferenced unchecked.
            GameObject& canvas = *s.find("Canvas");
            ControlTypeScript& c = s.createObject("ControlType").addComponent<ControlTypeScript>();
            c.swContrButton = &MarkedButton(s, canvas, "Swipe");
            c.joystContrButton = &MarkedButton(s, canvas, "Joystick");
            c.swContrObject = &Child(s, canvas, "SwipeControls");
            c.joystContrObject = &Child(s, canvas, "JoystickControls");
        });
        return *scene().findComponent<ControlTypeScript>();
    }
    // "sw", "joy" or "none": what is shown after running to `at` seconds since the mark.
    std::string shownAt(ControlTypeScript& c, double at) {
        while (engine->time().time() - mark_ < at - 1e-6) engine->runFrame();
        // Both objects active is the scene as built, before a sequence has hidden them. The loop
        // above allows 1e-6 s of slack so that rounding in the frame times does not cost an extra
        // frame.
        const bool sw = c.swContrObject->activeSelf(), joy = c.joystContrObject->activeSelf();
        return sw && joy ? "both" : sw ? "sw" : joy ? "joy" : "none";
    }
    // Engine time in seconds from which shownAt counts. Time only runs forward, so asking for a
    // moment already past runs no frame and reports the present state.
    double mark_ = 0.0;
};

// A sequence hides both controls after 1.1 s and shows those of the current type after 2.2 s. The
// probes at 1.0, 1.2 and 2.3 keep about 0.1 s away from those moments, so a frame more or less
// does not matter.
TEST_F(ControlTypeTest, AFreshInstallShowsTheSwipeControls2Point2SecondsAfterTheStart) {
    ControlTypeScript& c = loadSelector();
    runFrames(1);
    mark_ = engine->time().time();
    EXPECT_FALSE(c.swContrButton->interactable);
    EXPECT_TRUE(c.joystContrButton->interactable);
    EXPECT_EQ(shownAt(c, 1.0), "both") << "the scene's state for 1.1 s";
    EXPECT_EQ(shownAt(c, 1.2), "none");
    EXPECT_EQ(shownAt(c, 2.3), "sw");
}

TEST_F(ControlTypeTest, ChoosingJoystickSwitchesTheLookAtOnceAndTheControlsAfter2Point2Seconds) {
    ControlTypeScript& c = loadSelector();
    // Three seconds let the 2.2 s starting sequence finish, so that only the choice's own sequence
    // is measured.
    runSeconds(3);
    mark_ = engine->time().time();
    c.joystContrButton->click();
    EXPECT_EQ(store().getInt("ContrType"), 1);
    EXPECT_EQ(ControlTypeScript::contrType, 1);
    EXPECT_TRUE(c.swContrButton->interactable);
    EXPECT_FALSE(c.joystContrButton->interactable);
    EXPECT_EQ(shownAt(c, 1.0), "sw");
    EXPECT_EQ(shownAt(c, 1.2), "none");
    EXPECT_EQ(shownAt(c, 2.1), "none");
    EXPECT_EQ(shownAt(c, 2.3), "joy");
}

// Sequences overlap instead of replacing each other. The first, from 0 s, hides at 1.1 and shows
// at 2.2; the second, chosen at 1.5, hides at 2.6 and shows at 3.7. The type is read when the
// controls are shown, so the first sequence already brings up swipe at 2.2, and the second hides
// it again until 3.7.
TEST_F(ControlTypeTest, TwoChoicesApartEndWithTheLastTypeAfterBothSequencesRun) {
    ControlTypeScript& c = loadSelector();
    runSeconds(3);
    mark_ = engine->time().time();
    c.ChooseJoystContr();
    EXPECT_EQ(shownAt(c, 1.5), "none");
    c.ChooseSwContr();
    EXPECT_EQ(ControlTypeScript::contrType, 0);
    EXPECT_EQ(shownAt(c, 2.1), "none");
    EXPECT_EQ(shownAt(c, 2.3), "sw") << "the first sequence reads the newer choice";
    EXPECT_EQ(shownAt(c, 2.5), "sw");
    EXPECT_EQ(shownAt(c, 2.7), "none");
    EXPECT_EQ(shownAt(c, 3.6), "none");
    EXPECT_EQ(shownAt(c, 3.8), "sw");
}

TEST_F(ControlTypeTest, AStoredTypeOutsideZeroAndOneHidesBothControlsAndKeepsTheLook) {
    store().setInt("ContrType", 5);
    // Set to 1 rather than 0, so that a type left alone can be told from one reset to 0.
    ControlTypeScript::contrType = 1;
    ControlTypeScript& c = loadSelector();
    runSeconds(3);
    EXPECT_EQ(ControlTypeScript::contrType, 1);
    EXPECT_FALSE(c.swContrObject->activeSelf() || c.joystContrObject->activeSelf());
    EXPECT_FALSE(c.swContrButton->transform().child(0)->gameObject().activeSelf());
    EXPECT_FALSE(c.joystContrButton->transform().child(0)->gameObject().activeSelf());
}

class LocalisedLabelTest : public FlowScene {
protected:
    // The label starts with "scene text", so one the script has not touched can be recognised.
    // Text i reads "text i", counted from 0, so the label names the language it shows.
    LocalScript& loadLabel() {
        loadScene([](Scene& s) {
            GameObject& o = s.createObject("Label");
            o.addComponent<Text>().text = "scene text";
            LocalScript& l = o.addComponent<LocalScript>();
            std::array<std::string, LocalScript::kLanguages> texts;
            for (int i = 0; i < LocalScript::kLanguages; ++i)
                texts[static_cast<size_t>(i)] = "text " + std::to_string(i);
            l.setTexts(texts);
        });
        return *scene().findComponent<LocalScript>();
    }
};

TEST_F(LocalisedLabelTest, ALabelEnabledWithLanguageThreeShowsItsThirdTextAtOnce) {
    store().setInt("Language", 3);
    LocalScript& l = loadLabel();
    EXPECT_EQ(l.label->text, "text 3");
}

TEST_F(LocalisedLabelTest, ALanguageChangeReachesTheLabelWithinThreeSeconds) {
    LocalScript& l = loadLabel();
    // Moves the change away from the label's first look at the store, so the next frame still
    // shows the old text. The 2.6 s that follow take the run just past 3 s, by when the label must
    // have polled again.
    runSeconds(0.5);
    store().setInt("Language", 2);
    runFrames(1);
    EXPECT_EQ(l.label->text, "text 0") << "labels poll; nothing is sent to them";
    runSeconds(2.6);
    EXPECT_EQ(l.label->text, "text 2");
}

// The interface is drawn again only when something changed: a language change must be one.
TEST_F(LocalisedLabelTest, TheDrawnLabelFollowsALanguageChange) {
    loadScene([](Scene& s) {
        GameObject& canvas = s.createObject("Canvas");
        canvas.addComponent<Canvas>();
        GameObject& o = s.createObject("Label", &canvas);
        o.addComponent<Widget>().place({0.5f, 0.5f}, {0, 0}, {800, 100});
        o.addComponent<Text>();
        std::array<std::string, LocalScript::kLanguages> texts;
        // Text i has i + 1 letters, so the number of quads tells the language: 1 for language 0, 5
        // for language 4.
        for (int i = 0; i < LocalScript::kLanguages; ++i) texts[static_cast<size_t>(i)] = std::string(i + 1, 'A');
        o.addComponent<LocalScript>().setTexts(texts);
    });
    UiSystem& ui = scene().system<UiSystem>();
    auto glyphs = [&] {
        ui.layout();
        return ui.currentDrawList().quadCount();
    };
    runFrames(1);
    EXPECT_EQ(glyphs(), 1);
    store().setInt("Language", 4);
    runSeconds(3.1);
    EXPECT_EQ(glyphs(), 5);
}

TEST_F(LocalisedLabelTest, LanguageTwelveLeavesTheTextAndReEnablingShowsTheStoredLanguageAtOnce) {
    store().setInt("Language", 12);
    LocalScript& l = loadLabel();
    // Longer than the three seconds between polls, so the label has met the value 12 and kept its
    // text.
    runSeconds(3.5);
    EXPECT_EQ(l.label->text, "scene text");
    l.gameObject().setActive(false);
    // Stored while the label is inactive. No frame runs before the check, so enabling it must
    // refresh the text by itself.
    store().setInt("Language", 4);
    l.gameObject().setActive(true);
    EXPECT_EQ(l.label->text, "text 4");
}

// A fresh start in a level or the loading screen gets the first run values, while a store already
// marked as played is left alone. Starting in MainMenu writes nothing here. Loading with no level
// selected picks 1, but a selected 7 stays.
TEST(StartPastTheMenuTest, GetsTheFirstRunValuesAndTheLoadingScreenDayOne) {
    struct Case {
        const char* scene;
        bool storedBefore;  // an earlier run wrote the store
        int selectedBefore;
        bool firstRunValues;
        int selectedAfter;
    };
    for (const Case c :
         {Case{"3", false, 0, true, 0}, Case{"Loading", false, 0, true, 1}, Case{"Loading", false, 7, true, 7},
          Case{"15", true, 0, false, 0}, Case{"MainMenu", false, 0, false, 0}}) {
        SCOPED_TRACE(std::string(c.scene) + (c.storedBefore ? ", played before" : ", fresh"));
        Engine engine(EngineOptions{});  // a store of its own, in memory
        SettingsStore& store = engine.service<SettingsStore>();
        MainMenuScript::selectedLevel = c.selectedBefore;
        if (c.storedBefore) {
            store.setInt("1stTimeInGame", 1);
            store.setFloat("Sensitivity", 2.5f);
        }
        PrepareStartAt(c.scene, store);
        EXPECT_EQ(MainMenuScript::selectedLevel, c.selectedAfter);
        EXPECT_EQ(store.getInt("1stTimeInGame"), c.firstRunValues || c.storedBefore ? 1 : 0);
        // Three outcomes: 4.9 where the first run values were written, 2.5 where the earlier run's
        // value survives, and 0 where the key is absent.
        EXPECT_FLOAT_EQ(store.getFloat("Sensitivity"), c.firstRunValues ? 4.9f : c.storedBefore ? 2.5f : 0.0f);
        // The played-before case stores no MusicVolume, so reading 0 there shows that nothing was
        // added to its store.
        EXPECT_FLOAT_EQ(store.getFloat("MusicVolume"), c.firstRunValues ? 1.0f : 0.0f);
    }
    // The cases write the static selectedLevel, which outlives each case's engine.
    MainMenuScript::Reset();
}

}  // namespace hh::test
