// The level's interface canvas, laid out for a phone held in landscape: the move stick under
// the left thumb, looking on the right half, run and jump under the right thumb, the action
// buttons just above them, the menu buttons and the map in the top corners.
#include <string>

#include "platform/render/Texture.h"
#include "platform/ui/Ui.h"
#include "scenes/LevelScene.h"
#include "scenes/SceneKit.h"

namespace hh {
namespace {

const Vector2 kTopLeft{0, 0}, kTopRight{1, 0}, kBottomLeft{0, 1}, kBottomRight{1, 1}, kCentre{0.5f, 0.5f},
    kTop{0.5f, 0}, kBottom{0.5f, 1};
const Color kDim{0.0f, 0.0f, 0.0f, 0.65f};
const Color kCard{0.08f, 0.08f, 0.1f, 0.95f};
const Color kAction{0.2f, 0.22f, 0.28f, 0.8f};

GameObject& Container(Scene& scene, std::string name, GameObject& parent) {
    GameObject& go = scene.createObject(std::move(name), &parent);
    go.addComponent<Widget>().stretch();
    go.getComponent<Widget>()->raycastTarget = false;
    return go;
}

// A window: a dim full-screen backdrop (it swallows presses while open) and a centred card.
struct PopupParts {
    GameObject* object;
    GameObject* card;
};
PopupParts MakeWindow(Scene& scene, std::string name, GameObject& parent, std::string_view titleKey, Vector2 cardSize) {
    GameObject& go = scene.createObject(std::move(name), &parent);
    go.addComponent<Widget>().stretch();
    go.getComponent<Widget>()->ignoreSafeArea = true;
    go.addComponent<Image>().color = kDim;
    GameObject& card = MakePanel(scene, "Card", go, kCentre, {0, 0}, cardSize, kCard);
    MakeLabel(scene, "Title", card, titleKey, kTop, {0, 70}, {cardSize.x - 80, 90}, 60);
    return {&go, &card};
}

}  // namespace

GameObject& BuildLevelInterface(Scene& scene, const LevelDescription& level, std::shared_ptr<Texture> mapTexture) {
    GameObject& canvasObject = scene.createObject("Canvas");
    canvasObject.addComponent<Canvas>();
    GameObject* playerObject = scene.find("Player");
    Component* player = playerObject ? playerObject->getComponent("FirstPersonController") : nullptr;
    const std::string taskKey = "task." + std::to_string(level.number);

    // B: looking, swipe on the right of the screen or a stick (made first so buttons lie on top).
    GameObject& look = Container(scene, "LookControls", canvasObject);
    GameObject& swipe = scene.createObject("SwipeLook", &look);
    swipe.addComponent<Widget>().stretch({0.42f, 0.0f}, {1.0f, 1.0f});
    swipe.addComponent<Image>().color = {0, 0, 0, 0};
    swipe.addComponent<SwipeArea>();
    GameObject& lookStick = MakePanel(scene, "JoystickLook", look, kBottomRight, {-520, -240}, {320, 320},
                                      {1, 1, 1, 0.12f});
    auto& ls = lookStick.addComponent<LookStick>();
    ls.knob = &AddWidget(MakePanel(scene, "Knob", lookStick, kCentre, {0, 0}, {130, 130}, {1, 1, 1, 0.3f}), kCentre,
                         {0, 0}, {130, 130});
    lookStick.setActive(false);

    // A: the move stick.
    GameObject& move = MakePanel(scene, "MoveStick", canvasObject, kBottomLeft, {270, -270}, {360, 360}, {1, 1, 1, 0.12f});
    auto& ms = move.addComponent<MoveStick>();
    GameObject& moveKnob = MakePanel(scene, "Knob", move, kCentre, {0, 0}, {150, 150}, {1, 1, 1, 0.3f});
    ms.knob = moveKnob.getComponent<Widget>();

    // C: run, D: jump.
    ButtonParts run = MakeButton(scene, "RunButton", canvasObject, "ui.run", kBottomRight, {-150, -150}, {200, 200});
    BindButton(*run.button, player, "RunButtonDown", ButtonEvent::Press);
    BindButton(*run.button, player, "RunButtonUp", ButtonEvent::Release);
    ButtonParts jump = MakeButton(scene, "JumpButton", canvasObject, "ui.jump", kBottomRight, {-150, -390}, {180, 180});
    jump.button->inputButton = "Jump";

    // E: the menu buttons, F: the map.
    GameObject& menu = Container(scene, "MenuButtons", canvasObject);
    ButtonParts options = MakeButton(scene, "OptionsButton", menu, "ui.options", kTopLeft, {105, 80}, {190, 130});
    ButtonParts help = MakeButton(scene, "HelpButton", menu, "ui.help", kTopLeft, {305, 80}, {190, 130});
    ButtonParts tasks = MakeButton(scene, "TasksButton", menu, "ui.tasks", kTopLeft, {505, 80}, {190, 130});
    GameObject& map = MakePanel(scene, "Minimap", canvasObject, kTopRight, {-190, 190}, {330, 330}, {1, 1, 1, 1});
    map.getComponent<Image>()->texture = std::move(mapTexture);
    map.getComponent<Widget>()->raycastTarget = false;
    MakePanel(scene, "PlayerDot", map, kCentre, {0, 0}, {18, 18}, {0.3f, 1.0f, 0.4f, 1.0f})
        .getComponent<Widget>()->raycastTarget = false;

    // G: the action buttons the player offers as it aims and collects.
    GameObject& actions = Container(scene, "ActionButtons", canvasObject);
    ButtonParts pick = MakeButton(scene, "PickButton", actions, "ui.pick_up", kBottomRight, {-370, -480}, {170, 170}, kAction);
    ButtonParts drop = MakeButton(scene, "DropButton", actions, "ui.throw", kBottomRight, {-370, -480}, {170, 170}, kAction);
    BindButton(*drop.button, player, "DropButtonDown", ButtonEvent::Press);
    BindButton(*drop.button, player, "DropButtonUp", ButtonEvent::Release);
    Slider& throwPower = MakeSlider(scene, "ThrowPowerSlider", actions, kBottomRight, {-370, -600}, {300, 44}, 2.3f, 0.0f);
    throwPower.interactable = false;
    ButtonParts door = MakeButton(scene, "DoorButton", actions, "ui.open_door", kBottomRight, {-150, -610}, {170, 170}, kAction);
    ButtonParts lock = MakeButton(scene, "LockButton", actions, "ui.open_lock", kBottomRight, {-560, -480}, {170, 170}, kAction);
    ButtonParts eat = MakeButton(scene, "EatButton", actions, "ui.eat", kBottomLeft, {270, -560}, {160, 160}, kAction);
    BindButton(*eat.button, player, "EatFood");
    ButtonParts activate = MakeButton(scene, "ActivateButton", actions, "ui.activate", kBottomRight, {-560, -680}, {190, 160}, kAction);
    BindButton(*activate.button, player, "ActivateObject");
    ButtonParts deactivate = MakeButton(scene, "DisActivateButton", actions, "ui.deactivate", kBottomRight, {-770, -680}, {190, 160}, kAction);
    BindButton(*deactivate.button, player, "DisActivateObject");

    // Hiding, outside the controls that hiding puts away.
    ButtonParts hide = MakeButton(scene, "HideButton", canvasObject, "ui.hide", kBottom, {0, -150}, {240, 150}, kAction);
    BindButton(*hide.button, player, "Hide");
    ButtonParts unHide = MakeButton(scene, "UnHideButton", canvasObject, "ui.leave", kBottom, {0, -150}, {240, 150}, kAction);
    BindButton(*unHide.button, player, "UnHide");

    // Meters, signs and the food count.
    GameObject& staminaPanel = MakePanel(scene, "StaminaPanel", canvasObject, kTop, {0, 60}, {560, 50}, {0, 0, 0, 0.5f});
    Slider& stamina = MakeSlider(scene, "StaminaSlider", staminaPanel, kCentre, {0, 0}, {540, 30}, 1.0f, 1.0f);
    stamina.interactable = false;
    stamina.fillColor = {0.4f, 0.85f, 0.45f, 1.0f};
    GameObject& keySign = MakePanel(scene, "KeySign", canvasObject, kTop, {380, 60}, {96, 96}, {0.95f, 0.8f, 0.25f, 0.9f});
    MakeLabel(scene, "Label", keySign, "ui.key_found", kBottom, {0, 30}, {220, 40}, 26);
    GameObject& itemSign = MakePanel(scene, "ItemSign", canvasObject, kTop, {500, 60}, {96, 96}, {0.4f, 0.75f, 1.0f, 0.9f});
    MakeLabel(scene, "Label", itemSign, "ui.item_found", kBottom, {0, 30}, {220, 40}, 26);
    GameObject& food = MakePanel(scene, "FoodCounter", canvasObject, kTopLeft, {120, 210}, {220, 80}, {0, 0, 0, 0.45f});
    MakeLabel(scene, "Label", food, "ui.food", kCentre, {-40, 0}, {130, 60}, 26);
    GameObject& foodCount = scene.createObject("FoodCount", &food);
    AddWidget(foodCount, kCentre, {65, 0}, {70, 60}).raycastTarget = false;
    auto& foodText = foodCount.addComponent<Text>();
    foodText.text = "0";
    foodText.fontSize = 40;

    // The start notice, under the windows: a window opened in the day's first seconds covers it.
    GameObject& notice = MakePanel(scene, "StartNotice", canvasObject, kTop, {0, 250}, {1200, 230}, {0, 0, 0, 0.7f});
    notice.getComponent<Widget>()->raycastTarget = false;
    MakeLabel(scene, "Title", notice, "ui.start_notice", kTop, {0, 50}, {1140, 70}, 44);
    MakeLabel(scene, "Task", notice, taskKey, kTop, {0, 150}, {1140, 110}, 34);

    // Captions of what the player must hear, under the windows and above the hide button, left of
    // the look stick and right of the move stick, clear of every button.
    CaptionsBandLayout captionsBand;
    captionsBand.anchor = kBottom;
    captionsBand.position = {-110, -235};
    captionsBand.width = 740;
    MakeCaptionsBand(scene, canvasObject, captionsBand);

    // Windows.
    PopupParts optionsWin = MakeWindow(scene, "OptionsWindow", canvasObject, "ui.options", {1200, 1060});
    GameObject& oc = *optionsWin.card;
    auto row = [&](const char* key, float y, float maxValue, float value) -> Slider& {
        MakeLabel(scene, "Label", oc, key, kTopLeft, {250, y}, {380, 80}, 40);
        return MakeSlider(scene, std::string(key) + "Slider", oc, kTopLeft, {780, y}, {600, 70}, maxValue, value);
    };
    Slider& sensitivity = row("ui.sensitivity", 210, 40.0f, 5.0f);
    Slider& soundVolume = row("ui.sound_volume", 330, 1.0f, 1.0f);
    Slider& musicVolume = row("ui.music_volume", 450, 1.0f, 1.0f);
    MakeLabel(scene, "Label", oc, "ui.controls", kTopLeft, {260, 590}, {420, 80}, 40);
    ButtonParts swButton = MakeButton(scene, "SwipeButton", oc, "menu.control_swipe", kTopLeft, {640, 590}, {260, 130});
    ButtonParts joyButton = MakeButton(scene, "JoystickButton", oc, "menu.control_joystick", kTopLeft, {920, 590}, {260, 130});
    // The comfort options, below the game's own.
    ComfortLayout comfort;
    comfort.invertToggle = {130, 740};
    comfort.invertLabel = {370, 740};
    comfort.headBobToggle = {630, 740};
    comfort.headBobLabel = {870, 740};
    comfort.toggleLabelSize = {320, 80};
    comfort.fovLabel = {200, 870};
    comfort.fovLabelSize = {300, 80};
    comfort.fovValue = {420, 870};
    comfort.fovValueSize = {130, 80};
    comfort.fovSlider = {810, 870};
    comfort.fovSliderSize = {640, 70};
    // The bottom row: more options on the left, close in the middle, captions on the right.
    comfort.moreButton = {200, 985};
    comfort.moreButtonSize = {340, 130};
    MakeComfortOptions(scene, oc, comfort);
    // Captions, right of the close button.
    CaptionsOptionLayout captionsOption;
    captionsOption.toggle = {850, 985};
    captionsOption.label = {1045, 985};
    captionsOption.labelSize = {240, 80};
    MakeCaptionsOption(scene, oc, captionsOption);
    ButtonParts optionsClose = MakeButton(scene, "CloseButton", oc, "ui.close", kBottom, {0, -75}, {320, 130});
    PopupParts helpWin = MakeWindow(scene, "HelpWindow", canvasObject, "ui.help", {1400, 800});
    MakeLabel(scene, "Text", *helpWin.card, "ui.help_text", kCentre, {0, -20}, {1280, 440}, 38);
    ButtonParts helpClose = MakeButton(scene, "CloseButton", *helpWin.card, "ui.close", kBottom, {0, -90}, {320, 130});
    PopupParts tasksWin = MakeWindow(scene, "TasksWindow", canvasObject, "ui.tasks", {1300, 700});
    MakeLabel(scene, "Text", *tasksWin.card, taskKey, kCentre, {0, -20}, {1180, 340}, 42);
    ButtonParts tasksClose = MakeButton(scene, "CloseButton", *tasksWin.card, "ui.close", kBottom, {0, -90}, {320, 130});
    PopupParts winWin = MakeWindow(scene, "WinWindow", canvasObject, "ui.day_survived", {1300, 640});
    ButtonParts cont = MakeButton(scene, "ContinueButton", *winWin.card, "ui.continue", kCentre, {-410, 60}, {360, 150});
    ButtonParts winRestart = MakeButton(scene, "RestartButton", *winWin.card, "ui.restart", kCentre, {0, 60}, {360, 150});
    ButtonParts winExit = MakeButton(scene, "ExitButton", *winWin.card, "ui.exit", kCentre, {410, 60}, {360, 150});
    ButtonParts rate = MakeButton(scene, "RateButton", *winWin.card, "menu.rate_us", kBottom, {0, -80}, {360, 120});
    PopupParts loseWin = MakeWindow(scene, "GameOverWindow", canvasObject, "ui.caught", {1100, 600});
    ButtonParts loseRestart = MakeButton(scene, "RestartButton", *loseWin.card, "ui.restart", kCentre, {-220, 80}, {380, 150});
    ButtonParts loseExit = MakeButton(scene, "ExitButton", *loseWin.card, "ui.exit", kCentre, {220, 80}, {380, 150});

    // The template the interface copies once at the start, at the player's start.
    GameObject& spawnTemplate = scene.createObject("SpawnTemplate");
    spawnTemplate.setActive(false);
    GameObject& spawnPoint = MakeObject(scene, "SpawnPoint", nullptr,
                                        playerObject ? playerObject->transform().position() : Vector3(0.0f));

    Component* ui = AddComponent(
        canvasObject, "UIController",
        {{"sensitivitySlider", ObjectValue(&sensitivity.gameObject())},
         {"soundVolumeSlider", ObjectValue(&soundVolume.gameObject())},
         {"musicVolumeSlider", ObjectValue(&musicVolume.gameObject())},
         {"staminaSlider", ObjectValue(&stamina.gameObject())},
         {"staminaPanel", ObjectValue(&staminaPanel)},
         {"throwPowerSlider", ObjectValue(&throwPower.gameObject())},
         {"spawnTemplate", ObjectValue(&spawnTemplate)},
         {"spawnPoint", ObjectValue(&spawnPoint)},
         {"optionsWindow", ObjectValue(optionsWin.object)},
         {"tasksWindow", ObjectValue(tasksWin.object)},
         {"helpWindow", ObjectValue(helpWin.object)},
         {"startNotice", ObjectValue(&notice)},
         {"controlObjectA", ObjectValue(&move)},
         {"controlObjectB", ObjectValue(&look)},
         {"controlObjectC", ObjectValue(run.object)},
         {"gameOverWindow", ObjectValue(loseWin.object)},
         {"winWindow", ObjectValue(winWin.object)},
         {"itemSign", ObjectValue(&itemSign)},
         {"eatButtonObject", ObjectValue(eat.object)},
         {"keySign", ObjectValue(&keySign)},
         {"lockButtonObject", ObjectValue(lock.object)},
         {"hideButtonObject", ObjectValue(hide.object)},
         {"unHideButtonObject", ObjectValue(unHide.object)},
         {"doorButtonObject", ObjectValue(door.object)},
         {"pickButton", ObjectValue(pick.object)},
         {"dropButton", ObjectValue(drop.object)},
         {"activateButtonObject", ObjectValue(activate.object)},
         {"disActivateButtonObject", ObjectValue(deactivate.object)},
         {"controlObjectD", ObjectValue(jump.object)},
         {"controlObjectE", ObjectValue(&menu)},
         {"controlObjectF", ObjectValue(&map)},
         {"controlObjectG", ObjectValue(&actions)},
         {"foodCountText", ObjectValue(&foodCount)}});
    BindButton(*options.button, ui, "OpenOptionsWindow");
    BindButton(*help.button, ui, "OpenHelpWindow");
    BindButton(*tasks.button, ui, "OpenCurrentTasksWindow");
    BindButton(*optionsClose.button, ui, "CloseOptionsWindow");
    BindButton(*helpClose.button, ui, "CloseHelpWindow");
    BindButton(*tasksClose.button, ui, "CloseTasks");
    BindButton(*cont.button, ui, "ContinueGame");
    BindButton(*winRestart.button, ui, "RestartGame");
    BindButton(*loseRestart.button, ui, "RestartGame");
    BindButton(*winExit.button, ui, "ExitToMenu");
    BindButton(*loseExit.button, ui, "ExitToMenu");
    BindButton(*rate.button, ui, "RateAppLink");
    AddComponent(canvasObject, "KeyboardButtons");
    // The player's size for the touch controls and the floating move stick.
    AddComponent(canvasObject, "OnScreenControls",
                 {{"controls", ObjectListValue({&move, &lookStick, run.object, jump.object, pick.object, drop.object,
                                                &throwPower.gameObject(), door.object, lock.object, eat.object,
                                                activate.object, deactivate.object, hide.object, unHide.object})},
                  {"moveStick", ObjectValue(&move)}});

    // The start state of the level (the interface and the player hide these again at start).
    for (GameObject* hidden : {optionsWin.object, helpWin.object, tasksWin.object, winWin.object, loseWin.object,
                               pick.object, drop.object, &throwPower.gameObject(), door.object, lock.object, eat.object,
                               activate.object, deactivate.object, hide.object, unHide.object, &keySign, &itemSign,
                               &staminaPanel})
        hidden->setActive(false);

    // The in-level control-type selector binds its own buttons when the level starts.
    GameObject& controlType = scene.createObject("ControlType", &canvasObject);
    AddComponent(controlType, "ControlTypeScript",
                 {{"joystContrButton", ObjectValue(joyButton.object)},
                  {"swContrButton", ObjectValue(swButton.object)},
                  {"swContrObject", ObjectValue(&swipe)},
                  {"joystContrObject", ObjectValue(&lookStick)}});
    return canvasObject;
}

}  // namespace hh
