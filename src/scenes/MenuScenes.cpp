// The scenes around the levels: the splash, the main menu, the loading screen and the
// secondary school menu.
#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/audio/ClipSynth.h"
#include "platform/ui/Ui.h"
#include "scenes/GameScenes.h"
#include "scenes/LocalisationTable.h"
#include "scenes/SceneKit.h"

namespace hh {
namespace {

const Vector2 kCentre{0.5f, 0.5f}, kTop{0.5f, 0.0f}, kBottom{0.5f, 1.0f}, kTopLeft{0, 0}, kBottomLeft{0, 1},
    kBottomRight{1, 1};
const Color kBackdrop{0.03f, 0.03f, 0.045f, 1.0f};
const Color kCard{0.08f, 0.08f, 0.1f, 0.96f};

GameObject& MakeCanvas(Scene& scene) {
    GameObject& canvas = scene.createObject("Canvas");
    canvas.addComponent<Canvas>();
    GameObject& back = scene.createObject("Backdrop", &canvas);
    back.addComponent<Widget>().stretch();
    back.getComponent<Widget>()->ignoreSafeArea = true;
    back.addComponent<Image>().color = kBackdrop;
    return canvas;
}

AudioSource& AddMusic(GameObject& go, const AudioClipPtr& clip) {
    auto& source = go.addComponent<AudioSource>();
    source.loop = true;
    source.playOnAwake = true;
    source.setClip(clip);
    return source;
}

}  // namespace

void BuildSplashScene(Scene& scene) {
    GameObject& canvas = MakeCanvas(scene);
    MakeLabel(scene, "Title", canvas, "game.title", kCentre, {0, -40}, {1400, 200}, 120);
    MakeLabel(scene, "Loading", canvas, "loading.title", kCentre, {0, 140}, {800, 80}, 40);
    GameObject& logo = scene.createObject("Logo");
    AddComponent(logo, "Logo");
    // The advertising controller starts here, the one scene every run passes through once.
    GameObject& ads = scene.createObject("ADSControl");
    AddComponent(ads, "ADSControl");
}

void BuildMainMenuScene(Scene& scene) {
    GameObject& canvas = MakeCanvas(scene);
    GameObject& menuObject = scene.createObject("MainMenu");
    AddMusic(menuObject, GameSounds().menuMusic);
    Component* menu = AddComponent(menuObject, "MainMenuScript");

    // The level choice lies under the general panel and shows while the panel is hidden.
    GameObject& levels = scene.createObject("LevelChoice", &canvas);
    levels.addComponent<Widget>().stretch();
    levels.getComponent<Widget>()->raycastTarget = false;
    MakeLabel(scene, "Title", levels, "menu.levels", kTop, {0, 90}, {900, 100}, 70);
    std::vector<GameObject*> levelButtons;
    for (int i = 0; i < 15; ++i) {
        const float x = (static_cast<float>(i % 5) - 2.0f) * 300.0f;
        const float y = (static_cast<float>(i / 5) - 1.0f) * 220.0f + 20.0f;
        ButtonParts b = MakeButton(scene, "Level" + std::to_string(i + 1), levels, "menu.level", kCentre, {x, y},
                                   {260, 180}, {0.14f, 0.14f, 0.18f, 0.95f}, " " + std::to_string(i + 1));
        // The mark (first child) shows while the level is open.
        b.mark->setActive(true);
        BindButton(*b.button, menu, "LoadLevel", i + 1);
        levelButtons.push_back(b.object);
    }
    ButtonParts levelsBack = MakeButton(scene, "BackButton", levels, "menu.back", kBottomLeft, {200, -110}, {300, 130});
    BindButton(*levelsBack.button, menu, "OpenGeneralMenu");

    GameObject& general = MakePanel(scene, "GeneralMenu", canvas, kCentre, {0, 0}, {1920, 1080}, kBackdrop);
    general.getComponent<Widget>()->stretch();
    general.getComponent<Widget>()->ignoreSafeArea = true;
    MakeLabel(scene, "Title", general, "game.title", kTop, {0, 150}, {1400, 160}, 110);
    ButtonParts play = MakeButton(scene, "PlayButton", general, "menu.play", kCentre, {0, -90}, {520, 150});
    BindButton(*play.button, menu, "OpenStartGameWindow");
    ButtonParts options = MakeButton(scene, "OptionsButton", general, "menu.options", kCentre, {0, 90}, {520, 150});
    BindButton(*options.button, menu, "OpenOptionsWindow");
    ButtonParts quit = MakeButton(scene, "QuitButton", general, "menu.quit", kCentre, {0, 270}, {520, 150});
    BindButton(*quit.button, menu, "QuitGame");
    ButtonParts rate = MakeButton(scene, "RateButton", general, "menu.rate_us", kBottomLeft, {220, -110}, {360, 130});
    BindButton(*rate.button, menu, "VoteApp");
    ButtonParts more = MakeButton(scene, "MoreGamesButton", general, "menu.more_games", kBottomRight, {-220, -110}, {360, 130});
    BindButton(*more.button, menu, "OtherApps");
    // The way to the secondary menu; its MenuButton also quits on a held back key.
    ButtonParts school = MakeButton(scene, "SchoolButton", general, "school.title", kBottom, {0, -110}, {360, 130});
    Component* schoolLink = AddComponent(*school.object, "MenuButton", {{"sceneName", FieldValue(std::string("SchoolSceneMenu"))}});
    BindButton(*school.button, schoolLink, "ButtonClick");

    GameObject& optionsWindow = MakePanel(scene, "OptionsWindow", canvas, kCentre, {0, 0}, {1500, 1060}, kCard);
    MakeLabel(scene, "Title", optionsWindow, "menu.options", kTop, {0, 70}, {1000, 90}, 60);
    MakeLabel(scene, "MusicLabel", optionsWindow, "menu.music", kTopLeft, {260, 210}, {400, 80}, 40);
    Slider& music = MakeSlider(scene, "MusicSlider", optionsWindow, kTopLeft, {800, 210}, {640, 70}, 1.0f, 1.0f);
    GameObject& offObject = MakePanel(scene, "MusicOffToggle", optionsWindow, kTopLeft, {260, 330}, {130, 130},
                                      {0.14f, 0.14f, 0.18f, 1.0f});
    auto& off = offObject.addComponent<Toggle>();
    GameObject& check = MakePanel(scene, "Check", offObject, kCentre, {0, 0}, {80, 80}, {0.95f, 0.8f, 0.3f, 1.0f});
    off.graphic = &check;
    check.setActive(false);
    MakeLabel(scene, "MusicOffLabel", optionsWindow, "menu.music_off", kTopLeft, {560, 330}, {400, 80}, 40);
    MakeLabel(scene, "LanguageLabel", optionsWindow, "menu.language", kTopLeft, {260, 480}, {400, 80}, 40);
    std::vector<GameObject*> languageButtons;
    const auto& languages = GameTexts().languages();
    for (size_t i = 0; i < languages.size(); ++i) {
        const auto& lang = languages[i];
        ButtonParts b = MakeButton(scene, "Language" + std::to_string(lang.index), optionsWindow, {}, kTopLeft,
                                   {200.0f + 250.0f * static_cast<float>(i), 600}, {230, 130});
        // A language's own name reads the same in every language.
        GameObject& label = scene.createObject("Label", b.object);
        AddWidget(label, kCentre, {0, 0}, {214, 110}).raycastTarget = false;
        label.addComponent<Text>().text = lang.name;
        label.getComponent<Text>()->fontSize = 34;
        FieldArgs same;
        for (int k = 0; k < LocalisationTable::kMaxLanguages; ++k) same.emplace_back("langText" + std::to_string(k), FieldValue(lang.name));
        AddComponent(label, "LocalScript", same);
        BindButton(*b.button, menu, "SetLanguage", lang.index);
        if (lang.index >= static_cast<int>(languageButtons.size())) languageButtons.resize(static_cast<size_t>(lang.index) + 1, nullptr);
        languageButtons[static_cast<size_t>(lang.index)] = b.object;
    }
    MakeLabel(scene, "ControlsLabel", optionsWindow, "menu.controls", kTopLeft, {260, 750}, {400, 80}, 40);
    ButtonParts sw = MakeButton(scene, "SwipeButton", optionsWindow, "menu.control_swipe", kTopLeft, {650, 750}, {280, 130});
    BindButton(*sw.button, menu, "ChooseSwContr");
    ButtonParts joy = MakeButton(scene, "JoystickButton", optionsWindow, "menu.control_joystick", kTopLeft, {960, 750}, {280, 130});
    BindButton(*joy.button, menu, "ChooseJoystContr");
    ButtonParts close = MakeButton(scene, "CloseButton", optionsWindow, "ui.close", kTopLeft, {1300, 750}, {240, 130});
    BindButton(*close.button, menu, "CloseOptionsWindow");
    // The comfort options, below the game's own.
    ComfortLayout comfort;
    comfort.invertToggle = {120, 900};
    comfort.invertLabel = {330, 900};
    comfort.headBobToggle = {540, 900};
    comfort.headBobLabel = {750, 900};
    comfort.toggleLabelSize = {260, 80};
    comfort.fovLabel = {980, 870};
    comfort.fovLabelSize = {200, 60};
    comfort.fovValue = {980, 935};
    comfort.fovValueSize = {200, 60};
    comfort.fovSlider = {1290, 900};
    comfort.fovSliderSize = {380, 70};
    comfort.labelFont = 34.0f;
    comfort.fovLabelFont = 30.0f;
    comfort.valueFont = 36.0f;
    comfort.moreButton = {1190, 330};
    comfort.moreButtonSize = {420, 130};
    MakeComfortOptions(scene, optionsWindow, comfort);
    // Captions, right of the music-off toggle.
    CaptionsOptionLayout captionsOption;
    captionsOption.toggle = {900, 330};
    captionsOption.label = {1120, 330};
    captionsOption.labelSize = {280, 80};
    captionsOption.labelFont = 40.0f;
    MakeCaptionsOption(scene, optionsWindow, captionsOption);
    optionsWindow.setActive(false);

    if (menu)
        for (auto& [name, value] : FieldArgs{{"musicSlider", ObjectValue(&music.gameObject())},
                                             {"musicOffToggle", ObjectValue(&offObject)},
                                             {"optionsWindow", ObjectValue(&optionsWindow)},
                                             {"generalMenu", ObjectValue(&general)},
                                             {"levelButtons", ObjectListValue(levelButtons)},
                                             {"languageButtons", ObjectListValue(languageButtons)},
                                             {"menuMusic", ObjectValue(&menuObject)},
                                             {"joystContrButton", ObjectValue(joy.object)},
                                             {"swContrButton", ObjectValue(sw.object)}})
            SetField(*menu, name, value);
}

void BuildLoadingScene(Scene& scene) {
    GameObject& canvas = MakeCanvas(scene);
    MakeLabel(scene, "Title", canvas, "loading.title", kTop, {0, 200}, {1000, 110}, 80);
    std::vector<GameObject*> hints;
    for (int i = 1; i <= 7; ++i) {
        std::string key = "loading.hint" + std::to_string(i);
        if (!GameTexts().has(key)) continue;
        GameObject& hint = MakeLabel(scene, "Hint" + std::to_string(i), canvas, key, kCentre, {0, 20}, {1500, 260}, 46);
        hints.push_back(&hint);
    }
    GameObject& bar = MakePanel(scene, "ProgressBar", canvas, kBottom, {0, -200}, {1200, 60}, {0.12f, 0.12f, 0.15f, 1.0f});
    GameObject& fill = MakePanel(scene, "Progress", bar, kCentre, {0, 0}, {1180, 44}, {0.75f, 0.7f, 0.55f, 1.0f});
    fill.getComponent<Image>()->fillAmount = 0.0f;
    GameObject& loader = scene.createObject("LoadGame");
    AddMusic(loader, GameSounds().loadingMusic);
    AddComponent(loader, "LoadGame", {{"progressImage", ObjectValue(&fill)},
                                      {"hints", ObjectListValue(hints)},
                                      {"audioSource", ObjectValue(&loader)}});
}

void BuildUnreadableLevelScene(Scene& scene, int level) {
    GameObject& canvas = MakeCanvas(scene);
    MakeLabel(scene, "Title", canvas, "menu.level", kTop, {0, 220}, {1200, 140}, 100, " " + std::to_string(level));
    MakeLabel(scene, "Text", canvas, "level.unreadable", kCentre, {0, -40}, {1500, 220}, 50);
    ButtonParts back = MakeButton(scene, "BackButton", canvas, "menu.back", kCentre, {0, 180}, {420, 150});
    Component* link = AddComponent(*back.object, "MenuButton", {{"sceneName", FieldValue(std::string("MainMenu"))}});
    BindButton(*back.button, link, "ButtonClick");
}

void BuildSchoolMenuScene(Scene& scene) {
    GameObject& canvas = MakeCanvas(scene);
    MakeLabel(scene, "Title", canvas, "school.title", kTop, {0, 220}, {1200, 140}, 100);
    MakeLabel(scene, "Text", canvas, "school.enter", kCentre, {0, -40}, {1200, 120}, 50);
    ButtonParts back = MakeButton(scene, "BackButton", canvas, "menu.back", kCentre, {0, 180}, {420, 150});
    Component* link = AddComponent(*back.object, "MenuButton", {{"sceneName", FieldValue(std::string("MainMenu"))}});
    BindButton(*back.button, link, "ButtonClick");
}

}  // namespace hh
