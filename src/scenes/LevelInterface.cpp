// The level's interface canvas, placed as data/ui/day.layout has it; this file keeps what the
// widgets do (bindings, the references of UIController) and what hides at the start.
#include <string>

#include "platform/render/Texture.h"
#include "platform/ui/Ui.h"
#include "scenes/LevelScene.h"
#include "scenes/SceneKit.h"
#include "scenes/UiLayout.h"

namespace hh {
namespace {

// The alpha below 1 leaves the level faintly visible behind an open window, while the card on top
// of it is opaque.
const Color kDim{0.0f, 0.0f, 0.0f, 0.65f};
const Color kCard{0.08f, 0.08f, 0.1f, 1.0f};
const Color kAction{0.2f, 0.22f, 0.28f, 0.8f};

// An undrawn grouping node stretched over its parent. Its own raycast target is off, because a
// full-size rectangle that took presses would block the controls beneath it; children still take
// theirs. Grouping lets one reference stand for several controls: UIController receives the look,
// menu and action groups as its control objects B, E and G.
GameObject& Container(Scene& scene, std::string name, GameObject& parent) {
    GameObject& go = scene.createObject(std::move(name), &parent);
    go.addComponent<Widget>().stretch();
    go.getComponent<Widget>()->raycastTarget = false;
    return go;
}

// The object must already carry a Widget, as those made by `at.panel` do here.
void NoPresses(GameObject& go) { go.getComponent<Widget>()->raycastTarget = false; }

// Everything the interface's components are given, by what they call it.
struct DayParts {
    // These pointers own nothing. The Make functions fill them, and AddUIController,
    // BindWindowButtons, AddControlComponents and HideAtStart then read them without null checks,
    // so a new part must be set before those four run.
    GameObject *look, *swipe, *lookStick, *move, *menu, *map, *actions;
    // Of each ButtonParts, `button` is what handlers are bound to and `object` is what gets shown,
    // hidden or handed to other components.
    ButtonParts run, jump, options, help, tasks;
    ButtonParts pick, drop, door, lock, eat, activate, deactivate, hide, unHide;
    Slider *throwPower, *stamina, *sensitivity, *soundVolume, *musicVolume;
    GameObject *staminaPanel, *keySign, *itemSign, *foodCount, *notice;
    ButtonParts swButton, joyButton, optionsClose, helpClose, tasksClose;
    ButtonParts cont, winRestart, winExit, rate, loseRestart, loseExit;
    GameObject *optionsWin, *helpWin, *tasksWin, *winWin, *loseWin;
};

// B: looking, swipe on the right of the screen or a stick (made first so buttons lie on top);
// A: the move stick; C: run; D: jump.
void MakeSticksRunAndJump(const PlacedWidgets& at, Scene& scene, GameObject& canvas, Component* player, DayParts& d) {
    d.look = &Container(scene, "LookControls", canvas);
    d.swipe = &scene.createObject("SwipeLook", d.look);
    // Anchored from 42% of the parent's width to its right edge at full height: on a parent 1000
    // units wide it spans 420 to 1000. The left part stays free of swipes.
    d.swipe->addComponent<Widget>().stretch({0.42f, 0.0f}, {1.0f, 1.0f});
    // Alpha 0 keeps this large area from tinting the view.
    d.swipe->addComponent<Image>().color = {0, 0, 0, 0};
    d.swipe->addComponent<SwipeArea>();
    d.lookStick = &at.panel(*d.look, "LookControls/JoystickLook", {1, 1, 1, 0.12f});
    auto& ls = d.lookStick->addComponent<LookStick>();
    ls.knob = at.panel(*d.lookStick, "JoystickLook/Knob", {1, 1, 1, 0.3f}).getComponent<Widget>();
    // Swipe and stick are alternatives for the same job, so only the swipe area begins active.
    // AddControlComponents hands both objects to ControlTypeScript, which is where the choice
    // between them is made.
    d.lookStick->setActive(false);
    d.move = &at.panel(canvas, "Canvas/MoveStick", {1, 1, 1, 0.12f});
    d.move->addComponent<MoveStick>().knob =
        at.panel(*d.move, "MoveStick/Knob", {1, 1, 1, 0.3f}).getComponent<Widget>();
    d.run = at.button(canvas, "Canvas/RunButton");
    // Running is a held action, so both edges are bound: without the release handler the player
    // would never be told that the finger has left the button.
    BindButton(*d.run.button, player, "RunButtonDown", ButtonEvent::Press);
    BindButton(*d.run.button, player, "RunButtonUp", ButtonEvent::Release);
    d.jump = at.button(canvas, "Canvas/JumpButton");
    // Jump is the one control here tied to a named input button; it has no BindButton call to a
    // player method.
    d.jump.button->inputButton = "Jump";
}

// E: the menu buttons, F: the map.
void MakeMenuButtonsAndMap(const PlacedWidgets& at, Scene& scene, GameObject& canvas,
                           std::shared_ptr<Texture> mapTexture, DayParts& d) {
    // The three buttons share a container so that the whole menu can be put away through one
    // object, controlObjectE.
    d.menu = &Container(scene, "MenuButtons", canvas);
    d.options = at.button(*d.menu, "MenuButtons/OptionsButton");
    d.help = at.button(*d.menu, "MenuButtons/HelpButton");
    d.tasks = at.button(*d.menu, "MenuButtons/TasksButton");
    d.map = &at.panel(canvas, "Canvas/Minimap", {1, 1, 1, 1});
    // The texture goes onto the Image that `at.panel` has already made. This is its last use, so
    // the shared pointer is moved.
    d.map->getComponent<Image>()->texture = std::move(mapTexture);
    // The map and its dot each opt out, since the flag belongs to a single widget; a touch on
    // either then goes to whatever lies beneath.
    NoPresses(*d.map);
    NoPresses(at.panel(*d.map, "Minimap/PlayerDot", {0.3f, 1.0f, 0.4f, 1.0f}));
}

// G: the action buttons the player offers as it aims and collects, and hiding, outside the
// controls that hiding puts away.
void MakeActionButtons(const PlacedWidgets& at, Scene& scene, GameObject& canvas, Component* player, DayParts& d) {
    // The container groups what hiding puts away together, yet HideAtStart still switches its
    // buttons off one by one, so that each can later be offered by itself.
    d.actions = &Container(scene, "ActionButtons", canvas);
    GameObject& a = *d.actions;
    d.pick = at.button(a, "ActionButtons/PickButton", kAction);
    d.drop = at.button(a, "ActionButtons/DropButton", kAction);
    // Like run, drop reports press and release separately, which gives the player's code the start
    // and end of a hold.
    BindButton(*d.drop.button, player, "DropButtonDown", ButtonEvent::Press);
    BindButton(*d.drop.button, player, "DropButtonUp", ButtonEvent::Release);
    // The scale ends at 2.3 and starts at 0. It is a gauge only: with `interactable` off, dragging
    // it cannot change the value.
    d.throwPower = &at.slider(a, "ActionButtons/ThrowPowerSlider", 2.3f, 0.0f);
    d.throwPower->interactable = false;
    // Pick, door and lock get no handler in this function. Only their objects are passed on, to
    // UIController and OnScreenControls.
    d.door = at.button(a, "ActionButtons/DoorButton", kAction);
    d.lock = at.button(a, "ActionButtons/LockButton", kAction);
    d.eat = at.button(a, "ActionButtons/EatButton", kAction);
    BindButton(*d.eat.button, player, "EatFood");
    d.activate = at.button(a, "ActionButtons/ActivateButton", kAction);
    BindButton(*d.activate.button, player, "ActivateObject");
    d.deactivate = at.button(a, "ActionButtons/DisActivateButton", kAction);
    BindButton(*d.deactivate.button, player, "DisActivateObject");
    d.hide = at.button(canvas, "Canvas/HideButton", kAction);
    BindButton(*d.hide.button, player, "Hide");
    d.unHide = at.button(canvas, "Canvas/UnHideButton", kAction);
    BindButton(*d.unHide.button, player, "UnHide");
}

// Meters, signs, the food count, the start notice and the captions band.
void MakeMetersAndSigns(const PlacedWidgets& at, Scene& scene, GameObject& canvas, const std::string& taskKey,
                        DayParts& d) {
    d.staminaPanel = &at.panel(canvas, "Canvas/StaminaPanel", {0, 0, 0, 0.5f});
    // Starts full, at 1 of 1, and is a read-only gauge like the throw power slider.
    d.stamina = &at.slider(*d.staminaPanel, "StaminaPanel/StaminaSlider", 1.0f, 1.0f);
    d.stamina->interactable = false;
    d.stamina->fillColor = {0.4f, 0.85f, 0.45f, 1.0f};
    d.keySign = &at.panel(canvas, "Canvas/KeySign", {0.95f, 0.8f, 0.25f, 0.9f});
    at.label(*d.keySign, "KeySign/Label");
    d.itemSign = &at.panel(canvas, "Canvas/ItemSign", {0.4f, 0.75f, 1.0f, 0.9f});
    at.label(*d.itemSign, "ItemSign/Label");
    GameObject& food = at.panel(canvas, "Canvas/FoodCounter", {0, 0, 0, 0.45f});
    at.label(food, "FoodCounter/Label");
    // The count is assembled by hand because its text is a changing number. Only its anchor,
    // position, size and font size come from the layout; the text starts at "0", and the object
    // goes to UIController as `foodCountText`.
    const UiPlace& count = at.at("FoodCounter/FoodCount");
    d.foodCount = &scene.createObject("FoodCount", &food);
    AddWidget(*d.foodCount, count.anchor, count.position, count.size).raycastTarget = false;
    auto& foodText = d.foodCount->addComponent<Text>();
    foodText.text = "0";
    foodText.fontSize = count.fontSize;
    // The start notice, under the windows: a window opened in the day's first seconds covers it.
    d.notice = &at.panel(canvas, "Canvas/StartNotice", {0, 0, 0, 0.7f});
    // The notice is up while the day is already running, so it must not swallow presses meant for
    // the controls under it.
    NoPresses(*d.notice);
    at.label(*d.notice, "StartNotice/Title");
    // The layout gives the place and `taskKey` the text. The tasks window uses the same key, so
    // both name the same task.
    at.label(*d.notice, "StartNotice/Task", {}, taskKey);
    // Only the anchor, position and width of this place are used; changing its height in the
    // layout has no effect here.
    const UiPlace& band = at.at("Canvas/Captions");
    CaptionsBandLayout captionsBand;
    captionsBand.anchor = band.anchor;
    captionsBand.position = band.position;
    captionsBand.width = band.size.x;
    MakeCaptionsBand(scene, canvas, captionsBand);
}

// A window: a dim full-screen backdrop (it swallows presses while open) and its card.
GameObject& MakeWindow(const PlacedWidgets& at, Scene& scene, const std::string& name, GameObject& canvas) {
    // `name` is both the object's name and the prefix of its layout paths: "HelpWindow" needs the
    // places "HelpWindow/Card" and "HelpWindow/Card/Title". A new window therefore needs both
    // entries in the layout. The window is left active, and HideAtStart has to list it.
    GameObject& go = scene.createObject(name, &canvas);
    // Ignoring the safe area lets the backdrop reach the screen's real edges, with no undimmed
    // strip beside a notch or rounded corner.
    go.addComponent<Widget>().stretch().ignoreSafeArea = true;
    go.addComponent<Image>().color = kDim;
    GameObject& card = at.panel(go, name + "/Card", kCard);
    at.label(card, name + "/Card/Title");
    return go;
}
// The child is dereferenced unchecked, so pass only windows built by MakeWindow, which gives each
// one its card.
GameObject& CardOf(GameObject& window) { return *window.findChild("Card"); }

// The comfort and captions options on the options card, from the card's places.
void MakeDayComfortOptions(const PlacedWidgets& at, Scene& scene, GameObject& card) {
    // Turns a name on the card into its full layout path: "CaptionsToggle" becomes
    // "OptionsWindow/Card/CaptionsToggle". The explicit return type keeps the result a reference;
    // plain deduction would copy the place on each call.
    auto place = [&](const char* own) -> const UiPlace& { return at.at(std::string("OptionsWindow/Card/") + own); };
    ComfortLayout comfort;
    comfort.invertToggle = place("InvertLookToggle").position;
    comfort.invertLabel = place("InvertLookLabel").position;
    comfort.headBobToggle = place("HeadBobToggle").position;
    comfort.headBobLabel = place("HeadBobLabel").position;
    // One label size and font serve both toggles and are taken from the invert row. Of the
    // head-bob label only the position is read, so resizing it alone in the layout changes
    // nothing.
    comfort.toggleLabelSize = place("InvertLookLabel").size;
    comfort.labelFont = place("InvertLookLabel").fontSize;
    comfort.fovLabel = place("FieldOfViewLabel").position;
    comfort.fovLabelSize = place("FieldOfViewLabel").size;
    comfort.fovLabelFont = place("FieldOfViewLabel").fontSize;
    comfort.fovValue = place("FieldOfViewValue").position;
    comfort.fovValueSize = place("FieldOfViewValue").size;
    comfort.valueFont = place("FieldOfViewValue").fontSize;
    comfort.fovSlider = place("FieldOfViewSlider").position;
    comfort.fovSliderSize = place("FieldOfViewSlider").size;
    comfort.moreButton = place("MoreOptionsButton").position;
    comfort.moreButtonSize = place("MoreOptionsButton").size;
    // The further options page is built from the same "day" layout as the canvas. Its places are
    // found under this prefix, whose trailing slash is needed for joining a name directly to it.
    comfort.layout = &GameLayout("day");
    comfort.morePage = "OptionsWindow/Card/MoreOptions/";
    CaptionsOptionLayout captionsOption;
    captionsOption.toggle = place("CaptionsToggle").position;
    captionsOption.label = place("CaptionsLabel").position;
    captionsOption.labelSize = place("CaptionsLabel").size;
    captionsOption.labelFont = place("CaptionsLabel").fontSize;
    MakeCaptionsOption(scene, card, captionsOption);
    MakeComfortOptions(scene, card, comfort);
}

void MakeOptionsWindow(const PlacedWidgets& at, Scene& scene, GameObject& canvas, DayParts& d) {
    d.optionsWin = &MakeWindow(at, scene, "OptionsWindow", canvas);
    GameObject& oc = CardOf(*d.optionsWin);
    // Builds a caption and its slider from one place name. For "Sound" the caption's place is
    // "OptionsWindow/Card/SoundLabel" and the slider's is "OptionsWindow/Card/Sound", while the
    // key names the slider object "ui.sound_volumeSlider".
    auto row = [&](const char* key, const char* place, float maxValue, float value) -> Slider& {
        at.label(oc, std::string("OptionsWindow/Card/") + place + "Label", "Label");
        return at.slider(oc, std::string("OptionsWindow/Card/") + place, maxValue, value, std::string(key) + "Slider");
    };
    // Sensitivity begins at 5 on a scale up to 40, and both volumes begin full at 1. UIController
    // gets all three sliders.
    d.sensitivity = &row("ui.sensitivity", "Sensitivity", 40.0f, 5.0f);
    d.soundVolume = &row("ui.sound_volume", "Sound", 1.0f, 1.0f);
    d.musicVolume = &row("ui.music_volume", "Music", 1.0f, 1.0f);
    at.label(oc, "OptionsWindow/Card/ControlsLabel", "Label");
    // These two choose the look control. They are absent from BindWindowButtons because
    // ControlTypeScript receives them instead.
    d.swButton = at.button(oc, "OptionsWindow/Card/SwipeButton");
    d.joyButton = at.button(oc, "OptionsWindow/Card/JoystickButton");
    MakeDayComfortOptions(at, scene, oc);
    d.optionsClose = at.button(oc, "OptionsWindow/Card/CloseButton");
}

// The help, tasks, win and game-over windows.
void MakeOtherWindows(const PlacedWidgets& at, Scene& scene, GameObject& canvas, const std::string& taskKey,
                      DayParts& d) {
    d.helpWin = &MakeWindow(at, scene, "HelpWindow", canvas);
    at.label(CardOf(*d.helpWin), "HelpWindow/Card/Text");
    d.helpClose = at.button(CardOf(*d.helpWin), "HelpWindow/Card/CloseButton");
    d.tasksWin = &MakeWindow(at, scene, "TasksWindow", canvas);
    at.label(CardOf(*d.tasksWin), "TasksWindow/Card/Text", {}, taskKey);
    d.tasksClose = at.button(CardOf(*d.tasksWin), "TasksWindow/Card/CloseButton");
    // The ending's overlays, clear until a day ends, under the two windows that end it.
    for (const char* name : {"CatchFlash", "CatchGrain", "EndShade"}) {
        // DayParts keeps no pointer to the overlays, so their names are the handle by which other
        // code can find them; renaming one here breaks such a lookup.
        GameObject& overlay = scene.createObject(name, &canvas);
        Widget& w = overlay.addComponent<Widget>();
        w.stretch();
        w.ignoreSafeArea = true;
        // Unlike the windows, the overlays stay active from the start. A full-screen widget taking
        // presses would disable every control below it, even while clear.
        w.raycastTarget = false;
        overlay.addComponent<Image>().color = {0.0f, 0.0f, 0.0f, 0.0f};
    }
    d.winWin = &MakeWindow(at, scene, "WinWindow", canvas);
    GameObject& wc = CardOf(*d.winWin);
    d.cont = at.button(wc, "WinWindow/Card/ContinueButton");
    // Both ending windows have restart and exit buttons. Each needs its own ButtonParts, though
    // BindWindowButtons gives the pairs the same handlers.
    d.winRestart = at.button(wc, "WinWindow/Card/RestartButton");
    d.winExit = at.button(wc, "WinWindow/Card/ExitButton");
    d.rate = at.button(wc, "WinWindow/Card/RateButton");
    d.loseWin = &MakeWindow(at, scene, "GameOverWindow", canvas);
    d.loseRestart = at.button(CardOf(*d.loseWin), "GameOverWindow/Card/RestartButton");
    d.loseExit = at.button(CardOf(*d.loseWin), "GameOverWindow/Card/ExitButton");
}

// UIController with its widget record (a table), and the template it copies once at the start,
// at the player's start.
Component* AddUIController(Scene& scene, GameObject& canvasObject, GameObject* playerObject, const DayParts& d) {
    // The template has no parent, so it lies outside the canvas, and it is inactive so that the
    // original takes no part in the level.
    GameObject& spawnTemplate = scene.createObject("SpawnTemplate");
    spawnTemplate.setActive(false);
    // The position is read once, now, so the player must already stand at its start when the
    // interface is built. Without a player the point falls back to the world origin.
    GameObject& spawnPoint =
        MakeObject(scene, "SpawnPoint", nullptr, playerObject ? playerObject->transform().position() : Vector3(0.0f));
    // The keys are the names under which the component receives its references, so a renamed key
    // must be changed on both sides. Sliders are passed as their game objects, like everything
    // else in the table. The control objects are A move stick, B look, C run, D jump, E menu, F
    // map and G actions.
    return AddComponent(canvasObject, "UIController",
                        {{"sensitivitySlider", ObjectValue(&d.sensitivity->gameObject())},
                         {"soundVolumeSlider", ObjectValue(&d.soundVolume->gameObject())},
                         {"musicVolumeSlider", ObjectValue(&d.musicVolume->gameObject())},
                         {"staminaSlider", ObjectValue(&d.stamina->gameObject())},
                         {"staminaPanel", ObjectValue(d.staminaPanel)},
                         {"throwPowerSlider", ObjectValue(&d.throwPower->gameObject())},
                         {"spawnTemplate", ObjectValue(&spawnTemplate)},
                         {"spawnPoint", ObjectValue(&spawnPoint)},
                         {"optionsWindow", ObjectValue(d.optionsWin)},
                         {"tasksWindow", ObjectValue(d.tasksWin)},
                         {"helpWindow", ObjectValue(d.helpWin)},
                         {"startNotice", ObjectValue(d.notice)},
                         {"controlObjectA", ObjectValue(d.move)},
                         {"controlObjectB", ObjectValue(d.look)},
                         {"controlObjectC", ObjectValue(d.run.object)},
                         {"gameOverWindow", ObjectValue(d.loseWin)},
                         {"winWindow", ObjectValue(d.winWin)},
                         {"itemSign", ObjectValue(d.itemSign)},
                         {"eatButtonObject", ObjectValue(d.eat.object)},
                         {"keySign", ObjectValue(d.keySign)},
                         {"lockButtonObject", ObjectValue(d.lock.object)},
                         {"hideButtonObject", ObjectValue(d.hide.object)},
                         {"unHideButtonObject", ObjectValue(d.unHide.object)},
                         {"doorButtonObject", ObjectValue(d.door.object)},
                         {"pickButton", ObjectValue(d.pick.object)},
                         {"dropButton", ObjectValue(d.drop.object)},
                         {"activateButtonObject", ObjectValue(d.activate.object)},
                         {"disActivateButtonObject", ObjectValue(d.deactivate.object)},
                         {"controlObjectD", ObjectValue(d.jump.object)},
                         {"controlObjectE", ObjectValue(d.menu)},
                         {"controlObjectF", ObjectValue(d.map)},
                         {"controlObjectG", ObjectValue(d.actions)},
                         {"foodCountText", ObjectValue(d.foodCount)}});
}

void BindWindowButtons(Component* ui, const DayParts& d) {
    // The table points at the members of `d`, so no ButtonParts is copied. A button added to a
    // window needs a row here, or pressing it calls nothing on UIController.
    const std::pair<const ButtonParts*, const char*> bindings[] = {{&d.options, "OpenOptionsWindow"},
                                                                   {&d.help, "OpenHelpWindow"},
                                                                   {&d.tasks, "OpenCurrentTasksWindow"},
                                                                   {&d.optionsClose, "CloseOptionsWindow"},
                                                                   {&d.helpClose, "CloseHelpWindow"},
                                                                   {&d.tasksClose, "CloseTasks"},
                                                                   {&d.cont, "ContinueGame"},
                                                                   {&d.winRestart, "RestartGame"},
                                                                   {&d.loseRestart, "RestartGame"},
                                                                   {&d.winExit, "ExitToMenu"},
                                                                   {&d.loseExit, "ExitToMenu"},
                                                                   {&d.rate, "RateAppLink"}};
    for (auto [button, handler] : bindings) BindButton(*button->button, ui, handler);
}

// The keyboard's buttons, the on-screen controls' sizing and the in-level control-type selector
// (which binds its own buttons when the level starts).
void AddControlComponents(Scene& scene, GameObject& canvasObject, const DayParts& d) {
    AddComponent(canvasObject, "KeyboardButtons");
    // The list names single controls and not their containers, because each is sized by itself.
    // The swipe area, menu buttons and map are left out. The move stick appears twice: in the list
    // and under a key of its own.
    AddComponent(
        canvasObject, "OnScreenControls",
        {{"controls", ObjectListValue({d.move, d.lookStick, d.run.object, d.jump.object, d.pick.object, d.drop.object,
                                       &d.throwPower->gameObject(), d.door.object, d.lock.object, d.eat.object,
                                       d.activate.object, d.deactivate.object, d.hide.object, d.unHide.object})},
         {"moveStick", ObjectValue(d.move)}});
    // The selector sits on its own object directly under the canvas. On the options window it
    // would go inactive along with that window when HideAtStart runs.
    GameObject& controlType = scene.createObject("ControlType", &canvasObject);
    AddComponent(controlType, "ControlTypeScript",
                 {{"joystContrButton", ObjectValue(d.joyButton.object)},
                  {"swContrButton", ObjectValue(d.swButton.object)},
                  {"swContrObject", ObjectValue(d.swipe)},
                  {"joystContrObject", ObjectValue(d.lookStick)}});
}

// The start state of the level (the interface and the player hide these again at start).
void HideAtStart(const DayParts& d) {
    // Whatever is not listed starts visible: the move stick, swipe area, run and jump buttons,
    // menu, map, food counter and start notice. The look stick is already off from
    // MakeSticksRunAndJump.
    for (GameObject* hidden :
         {d.optionsWin, d.helpWin, d.tasksWin, d.winWin, d.loseWin, d.pick.object, d.drop.object,
          &d.throwPower->gameObject(), d.door.object, d.lock.object, d.eat.object, d.activate.object,
          d.deactivate.object, d.hide.object, d.unHide.object, d.keySign, d.itemSign, d.staminaPanel})
        hidden->setActive(false);
}

}  // namespace

// Builds the canvas in three stages: the Make functions create widgets and record them in `d`, the
// next calls wire those records to components, and HideAtStart sets the opening state. The order
// of the Make calls also sets the stacking, with later siblings on top, so the windows come last.
// The returned object belongs to the scene.
GameObject& BuildLevelInterface(Scene& scene, const LevelDescription& level, std::shared_ptr<Texture> mapTexture) {
    GameObject& canvasObject = scene.createObject("Canvas");
    canvasObject.addComponent<Canvas>();
    // The player is looked up by name, so it has to be in the scene before this call. If it or its
    // controller is absent, `player` is null and the buttons are bound to that null target.
    GameObject* playerObject = scene.find("Player");
    Component* player = playerObject ? playerObject->getComponent("FirstPersonController") : nullptr;
    // Level 7, for example, gives the text key "task.7".
    const std::string taskKey = "task." + std::to_string(level.number);
    const PlacedWidgets at(scene, GameLayout("day"));
    // The braces set every pointer to null before the Make functions fill them in.
    DayParts d{};
    MakeSticksRunAndJump(at, scene, canvasObject, player, d);
    MakeMenuButtonsAndMap(at, scene, canvasObject, std::move(mapTexture), d);
    MakeActionButtons(at, scene, canvasObject, player, d);
    MakeMetersAndSigns(at, scene, canvasObject, taskKey, d);
    MakeOptionsWindow(at, scene, canvasObject, d);
    MakeOtherWindows(at, scene, canvasObject, taskKey, d);
    Component* ui = AddUIController(scene, canvasObject, playerObject, d);
    BindWindowButtons(ui, d);
    AddControlComponents(scene, canvasObject, d);
    HideAtStart(d);
    return canvasObject;
}

}  // namespace hh
