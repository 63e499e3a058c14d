// Every screen of the game in every language of its table: each text fits its box at no less than
// its floor size, and on each window no two controls or labels lie over each other.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "menu/LocalScript.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextFit.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiSystem.h"
#include "scenes/GameScenes.h"
#include "scenes/LocalisationTable.h"
#include "scenes/SceneKit.h"
#include "support/EngineFixture.h"

namespace hh::test {
namespace {

// The rectangles overlap when, on both axes, each begins more than half a pixel before the other
// ends. With a from x 0 to 100, b starting at 99.6 only touches it, as 100.1 is not below 100,
// while b starting at 99 overlaps if the y ranges do too.
bool Overlap(const UiRect& a, const UiRect& b) {
    constexpr float kTouch = 0.5f;  // edges that meet are not an overlap
    return a.x + kTouch < b.x + b.width && b.x + kTouch < a.x + a.width && a.y + kTouch < b.y + b.height &&
           b.y + kTouch < a.y + a.height;
}

// Walks up the parents and joins the names with slashes, root first, as in
// "Canvas/OptionsWindow/Card". Show and Hide compare the ends of these paths with the ones the
// tests give, so a change of format here breaks their lookups as well as the failure messages.
std::string Describe(const GameObject& go) {
    std::string path = go.name();
    for (const Transform* t = go.transform().parent(); t; t = t->parent()) path = t->gameObject().name() + "/" + path;
    return path;
}

std::string Describe(const UiRect& r) {
    return std::to_string(static_cast<int>(r.x)) + "," + std::to_string(static_cast<int>(r.y)) + " " +
           std::to_string(static_cast<int>(r.width)) + "x" + std::to_string(static_cast<int>(r.height));
}

// One state of a screen: what to show on it, and the object whose window is checked for overlaps
// (none for a screen whose controls may share a place, such as a day's action buttons).
struct ScreenState {
    std::string name;
    // May be empty, or may return null: either way checkScreens still checks that the texts fit
    // and leaves out the overlaps.
    std::function<GameObject*(Scene&)> show;
};

// Turns on the object at each path in turn and returns the last one, so the order of the paths
// decides which window is checked for overlaps. A path without a match records a failure and
// returns null at once, leaving the earlier objects on and the later ones untouched.
GameObject* Show(Scene& scene, const std::vector<std::string>& paths) {
    GameObject* last = nullptr;
    for (const std::string& path : paths) {
        GameObject* go = nullptr;
        for (auto& o : scene.objects())
            if (Describe(*o).ends_with(path)) {
                // The first match in the scene's order wins. The end of a path is compared as
                // plain text, so a short one such as "Canvas" could also match a longer name that
                // ends that way.
                go = o.get();
                break;
            }
        if (!go) {
            ADD_FAILURE() << "no object at " << path;
            return nullptr;
        }
        // The parents are turned on too, because an object under an inactive parent is not active
        // in the hierarchy and the checks would pass over it unseen.
        for (GameObject* o = go; o; o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr)
            o->setActive(true);
        last = go;
    }
    return last;
}

// Unlike Show, this turns off every object that matches, and says nothing when none does. Only the
// object's own flag changes; what lies under it drops out of the checks because they ask for
// activity in the whole hierarchy.
void Hide(Scene& scene, const std::string& path) {
    for (auto& o : scene.objects())
        if (Describe(*o).ends_with(path)) o->setActive(false);
}

class InterfaceLayoutTest : public EngineFixture {
protected:
    InterfaceLayoutTest() { RegisterGameScenes(); }

    Scene& load(const std::string& name) {
        engine->loadSceneNow(name);
        // One fixed size for every scene, so that positions and sizes in the failure messages can
        // be compared between screens.
        engine->service<Input>().setScreenSize(1920, 1080);
        return engine->activeScene();
    }

    // Every localised label in `language`, as its LocalScript would set it.
    static void SetLanguage(Scene& scene, int language) {
        // Writes the text straight into the labels without running a frame, on inactive objects
        // too. A text without a LocalScript keeps what the scene gave it.
        for (auto& o : scene.objects())
            if (auto* local = o->getComponent<LocalScript>())
                if (auto* text = o->getComponent<Text>()) text->text = local->textFor(language);
    }

    // The texts on screen that leave their box or fall under their floor size.
    std::vector<std::string> overflowing(Scene& scene) {
        // Must come before any rectangle is read: objects have been switched on and texts replaced
        // since the last layout.
        scene.system<UiSystem>().layout();
        std::vector<std::string> faults;
        for (auto& o : scene.objects()) {
            auto* text = o->getComponent<Text>();
            auto* widget = o->getComponent<Widget>();
            if (!text || !widget || !o->activeInHierarchy() || text->text.empty()) continue;
            Font* font = engine->service<Fonts>().font(text->fontPath);
            if (!font) {
                // A missing font counts as a fault of its own, and the loop goes on so that one
                // run reports every bad text.
                faults.push_back("no font for " + Describe(*o));
                continue;
            }
            const UiRect box = widget->rect();
            const TextFit fit = FitText(*font, *text, box, 1.0f);
            // The fitted block of text may stick out by half a pixel on each side, which leaves
            // room for rounding.
            const bool inside = fit.block.x >= box.x - 0.5f && fit.block.y >= box.y - 0.5f &&
                                fit.block.x + fit.block.width <= box.x + box.width + 0.5f &&
                                fit.block.y + fit.block.height <= box.y + box.height + 0.5f;
            // The floor is rounded before it is compared with the fitted size: a floor of 17.4
            // accepts 17 px, one of 17.6 asks for 18.
            const bool readable = static_cast<float>(fit.pixelSize) >= std::round(TextFloorSize(*text));
            if (!inside || !readable)
                faults.push_back(Describe(*o) + " \"" + text->text + "\" at " + std::to_string(fit.pixelSize) +
                                 " px: " + Describe(fit.block) + " in its box " + Describe(box));
        }
        return faults;
    }

    // Controls and labels of `window` that lie over each other (a button's own label aside).
    static std::vector<std::string> overlapping(Scene& scene, GameObject& window) {
        scene.system<UiSystem>().layout();
        std::vector<GameObject*> items;
        for (Widget* w : window.getComponentsInChildren<Widget>()) {
            GameObject& go = w->gameObject();
            // The window itself is left out, since its own rectangle would overlap nearly
            // everything it holds.
            if (&go == &window || !go.activeInHierarchy()) continue;
            const bool control = go.getComponent<Button>() || go.getComponent<Toggle>() || go.getComponent<Slider>();
            // Pictures and panels are passed over: they are meant to lie behind controls and
            // labels.
            if (!control && !go.getComponent<Text>()) continue;
            bool insideControl = false;
            // Looks for a button or toggle between the item and the window, and drops the item if
            // there is one. A slider does not count here, so a text under a slider is still
            // compared with it. The walk stops short of the window, so a window that is itself a
            // button does not excuse its contents.
            for (const Transform* t = go.transform().parent(); t && t != &window.transform(); t = t->parent())
                insideControl |= t->gameObject().getComponent<Button>() || t->gameObject().getComponent<Toggle>();
            if (!insideControl) items.push_back(&go);
        }
        std::vector<std::string> faults;
        for (size_t i = 0; i < items.size(); ++i)
            for (size_t j = i + 1; j < items.size(); ++j) {
                const UiRect a = items[i]->getComponent<Widget>()->rect(), b = items[j]->getComponent<Widget>()->rect();
                if (Overlap(a, b))
                    faults.push_back(Describe(*items[i]) + " " + Describe(a) + " and " + Describe(*items[j]) + " " +
                                     Describe(b));
            }
        return faults;
    }

    // Every state of `sceneName`, in every language: texts fit; windows have no overlaps.
    void checkScreens(const std::string& sceneName, const std::vector<ScreenState>& states) {
        for (const ScreenState& state : states) {
            // The scene is loaded again for each state, so nothing shown for one state is left on
            // in the next; the languages then share that scene. No frame runs between showing and
            // checking, as a day's interface hides its windows when it sets itself up in its first
            // frame.
            Scene& scene = load(sceneName);
            GameObject* window = state.show ? state.show(scene) : nullptr;
            for (const auto& language : GameTexts().languages()) {
                SCOPED_TRACE(sceneName + ", " + state.name + ", in " + language.name);
                SetLanguage(scene, language.index);
                for (const std::string& fault : overflowing(scene)) ADD_FAILURE() << "text leaves its box: " << fault;
                if (window)
                    for (const std::string& fault : overlapping(scene, *window)) ADD_FAILURE() << "overlap: " << fault;
            }
        }
    }
};

TEST_F(InterfaceLayoutTest, TheMainMenuItsLevelChoiceAndOptionsFitInEveryLanguage) {
    // Overlaps are sought only among what lies under the returned object, so a menu still showing
    // behind the options is not held against them. The text check, by contrast, covers the whole
    // scene.
    checkScreens("MainMenu", {{"general menu", [](Scene& s) { return Show(s, {"Canvas/GeneralMenu"}); }},
                              {"level choice",
                               [](Scene& s) {
                                   Hide(s, "Canvas/GeneralMenu");
                                   return Show(s, {"Canvas/LevelChoice"});
                               }},
                              {"options", [](Scene& s) { return Show(s, {"Canvas/OptionsWindow/Card"}); }},
                              {"more options", [](Scene& s) { return Show(s, {"OptionsWindow/Card/MoreOptions"}); }},
                              {"3D sound states", [](Scene& s) {
                                   Show(s, {"OptionsWindow/Card/MoreOptions"});
                                   for (auto& o : s.objects())
                                       if (o->name() == "HrtfStatus") o->setActive(true);
                                   // All the status lines are on together so that one pass
                                   // measures each of them; null keeps them from being reported as
                                   // lying over each other.
                                   return nullptr;
                               }}});
}

TEST_F(InterfaceLayoutTest, TheScreensAroundTheDaysFitInEveryLanguage) {
    checkScreens("Splash", {{"splash", nullptr}});
    checkScreens("Loading", {{"every hint", [](Scene& s) {
                                  for (auto& o : s.objects())
                                      if (o->name().starts_with("Hint")) o->setActive(true);
                                  return nullptr;
                              }}});
    // Here the whole canvas is the window, taken as the scene loads it, so every active control
    // and label on it is compared with the others.
    checkScreens("SchoolSceneMenu", {{"school menu", [](Scene& s) { return s.find("Canvas"); }}});
}

TEST_F(InterfaceLayoutTest, ADaysControlsAndWindowsFitInEveryLanguage) {
    const std::vector<std::string> controls{"ActionButtons/PickButton",
                                            "ActionButtons/ThrowPowerSlider",
                                            "ActionButtons/DoorButton",
                                            "ActionButtons/LockButton",
                                            "ActionButtons/EatButton",
                                            "ActionButtons/ActivateButton",
                                            "ActionButtons/DisActivateButton",
                                            "Canvas/HideButton",
                                            "Canvas/StaminaPanel",
                                            "Canvas/KeySign",
                                            "Canvas/ItemSign"};
    std::vector<ScreenState> states{
        {"every control",
         [controls](Scene& s) {
             Show(s, controls);
             // Returning the food counter limits the overlap check to its own contents, while the
             // texts of all the controls turned on above are still measured.
             return Show(s, {"Canvas/FoodCounter"});
         }},
        {"leave hiding and drop",
         [](Scene& s) {
             return Show(s, {"Canvas/UnHideButton", "ActionButtons/DropButton"});
         }},
        {"start notice", [](Scene& s) { return Show(s, {"Canvas/StartNotice"}); }},
        {"more options", [](Scene& s) { return Show(s, {"OptionsWindow/Card/MoreOptions"}); }}};
    // Each lambda copies the window's name because it runs only later, inside checkScreens, when
    // this loop is over.
    for (const char* window : {"OptionsWindow", "HelpWindow", "TasksWindow", "WinWindow", "GameOverWindow"})
        states.push_back({window, [window](Scene& s) {
                              // The first call also makes sure that the window lies directly under
                              // the canvas; the second narrows the overlap check to its card.
                              Show(s, {std::string("Canvas/") + window});
                              return Show(s, {std::string(window) + "/Card"});
                          }});
    checkScreens("1", states);
    // Each day's task, in its notice and its window.
    for (int day = 2; day <= 15; ++day)
        checkScreens(std::to_string(day), {{"start notice", [](Scene& s) { return Show(s, {"Canvas/StartNotice"}); }},
                                           {"tasks", [](Scene& s) {
                                                Show(s, {"Canvas/TasksWindow"});
                                                return Show(s, {"TasksWindow/Card"});
                                            }}});
}

// A window takes every press on the screen while it is open: none reaches a control behind it,
// wherever it lies, and the window's own controls still take theirs.
TEST_F(InterfaceLayoutTest, WhileAWindowIsOpenNoPressReachesAControlBehindIt) {
    struct Case {
        const char* scene;
        const char* window;
        const char* behind;  // a screen whose controls lie under the window
    };
    for (const Case c :
         {Case{"MainMenu", "Canvas/OptionsWindow", "Canvas/GeneralMenu"}, Case{"1", "Canvas/OptionsWindow", "Canvas"},
          Case{"1", "Canvas/HelpWindow", "Canvas"}, Case{"1", "Canvas/TasksWindow", "Canvas"},
          Case{"1", "Canvas/WinWindow", "Canvas"}, Case{"1", "Canvas/GameOverWindow", "Canvas"}}) {
        SCOPED_TRACE(std::string(c.scene) + " " + c.window);
        Scene& scene = load(c.scene);
        GameObject* window = Show(scene, {c.window});
        ASSERT_NE(window, nullptr);
        GameObject* behind = Show(scene, {c.behind});
        scene.system<UiSystem>().layout();
        int controls = 0;
        for (Button* b : behind->getComponentsInChildren<Button>()) {
            // When the screen behind is the whole canvas, the window's own buttons are found under
            // it as well; they are skipped here and checked in the second loop.
            if (!b->gameObject().activeInHierarchy() || b->transform().isChildOf(window->transform())) continue;
            ++controls;
            const UiRect r = b->gameObject().getComponent<Widget>()->rect();
            // The centre and two opposite corners, 2 px in, catch a window that covers a button
            // only partly. A button at 100,50 of 200x40 is pressed at 200,70, at 102,52 and at
            // 298,88.
            for (Vector2 p : {r.center(), Vector2{r.x + 2, r.y + 2}, Vector2{r.x + r.width - 2, r.y + r.height - 2}}) {
                Widget* hit = scene.system<UiSystem>().hitTest(p);
                ASSERT_NE(hit, nullptr) << b->gameObject().name();
                EXPECT_TRUE(hit->transform().isChildOf(window->transform()) || &hit->gameObject() == window)
                    << b->gameObject().name() << " at " << p.x << "," << p.y << " takes the press";
            }
        }
        // Guards against an empty pass: were no buttons found behind the window, the loop above
        // would have checked nothing.
        EXPECT_GT(controls, 3);
        for (Button* b : window->getComponentsInChildren<Button>()) {
            if (!b->gameObject().activeInHierarchy()) continue;
            Widget* hit = scene.system<UiSystem>().hitTest(b->gameObject().getComponent<Widget>()->rect().center());
            ASSERT_NE(hit, nullptr);
            // The press may land on something inside the button, such as its label, but not on a
            // neighbour or on a panel drawn over it.
            EXPECT_TRUE(hit->transform().isChildOf(b->transform()) || hit == b->gameObject().getComponent<Widget>())
                << b->gameObject().name() << " is covered by " << hit->gameObject().name();
        }
    }
}

// A tap that lands in a day's first frame, before the interface has set itself up (and hidden its
// windows), must not leave the day paused with no window open.
TEST_F(InterfaceLayoutTest, ATapOnTheOptionsButtonInADaysFirstFrameLeavesTheDayPlayable) {
    Scene& scene = load("1");
    GameObject* button = scene.find("Canvas/MenuButtons/OptionsButton");
    ASSERT_NE(button, nullptr);
    // No frame has run yet, so the button has no dependable rectangle until the layout is done by
    // hand.
    scene.system<UiSystem>().layout();
    const Vector2 at = button->getComponent<Widget>()->rect().center();
    Input& input = engine->service<Input>();
    GameObject* window = scene.find("Canvas")->findChild("OptionsWindow");
    ASSERT_NE(window, nullptr);
    // Press and release both come before the first frame runs, so that frame is the first to see
    // the tap.
    input.pointerDown(0, at);
    input.pointerUp(0);
    runFrames(5);
    // Holds the two together: an open window with time running fails, and so does a closed one
    // with time stopped. The next check narrows this to the closed, running case.
    EXPECT_EQ(window->activeSelf(), engine->time().timeScale() == 0.0f) << "paused exactly while the window is open";
    EXPECT_EQ(engine->time().timeScale(), 1.0f) << "the first frame's tap is not taken";
    // The same tap a frame later opens the window and pauses the day.
    input.pointerDown(0, at);
    input.pointerUp(0);
    // One frame is enough for the tap to open the window and stop time. The point is the one
    // worked out before the first frame, so the button must not have moved since.
    runFrames(1);
    EXPECT_TRUE(window->activeSelf());
    EXPECT_EQ(engine->time().timeScale(), 0.0f);
}

}  // namespace
}  // namespace hh::test
