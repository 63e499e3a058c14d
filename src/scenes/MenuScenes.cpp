// The scenes around the levels: the splash, the main menu, the loading screen and the
// secondary school menu.
#include <string>

#include "menu/MenuBackdrop.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/ClipSynth.h"
#include "platform/ui/Ui.h"
#include "scenes/GameScenes.h"
#include "scenes/LocalisationTable.h"
#include "scenes/SceneKit.h"
#include "scenes/UiLayout.h"

namespace hh {
namespace {

// Fills a Scene with objects, widgets and script components, one Build function to a scene, each
// starting from MakeCanvas. Components, handlers, fields and scenes are named by strings, so the
// compiler does not notice when a name here and its counterpart drift apart. The main menu is
// built in stages: its helpers take places from the "menu" layout and leave the objects the script
// needs in a MenuParts, which BuildMainMenuScene hands to the script's fields at the end. Siblings
// are created back to front, so the order of the calls decides what covers what.
const Vector2 kCentre{0.5f, 0.5f}, kTop{0.5f, 0.0f}, kBottom{0.5f, 1.0f};
const Color kBackdrop{0.03f, 0.03f, 0.045f, 1.0f};
// Windows are opaque: what lies behind one must not show through its words.
const Color kCard{0.08f, 0.08f, 0.1f, 1.0f};
// Translucent on purpose: at alpha 0.65 about a third of the menu behind still shows through,
// while the card on top of it is opaque.
const Color kDim{0.0f, 0.0f, 0.0f, 0.65f};
const Color kButton{0.16f, 0.16f, 0.2f, 0.85f};

// The backdrop is made here as the canvas's first child, so whatever a caller adds to the returned
// canvas afterwards lies over it.
GameObject& MakeCanvas(Scene& scene) {
    GameObject& canvas = scene.createObject("Canvas");
    canvas.addComponent<Canvas>();
    GameObject& back = scene.createObject("Backdrop", &canvas);
    back.addComponent<Widget>().stretch();
    // The backdrop has to reach the physical edges of the screen; kept within the safe area it
    // would leave bare strips beside a notch or rounded corners.
    back.getComponent<Widget>()->ignoreSafeArea = true;
    back.addComponent<Image>().color = kBackdrop;
    return canvas;
}

// The source sits on the object passed in, so a caller can give that same object to its script as
// the place to find the music, as the main menu and the loading scene both do.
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
    // Y grows downwards: from the centre, -40 lifts the title a little and 140 puts the loading
    // line below it. With kTop an offset is therefore positive to come into the screen, and with
    // kBottom negative.
    MakeLabel(scene, "Title", canvas, "game.title", kCentre, {0, -40}, {1400, 200}, 120).getComponent<Text>()->worn =
        true;
    MakeLabel(scene, "Loading", canvas, "loading.title", kCentre, {0, 140}, {800, 80}, 40);
    GameObject& logo = scene.createObject("Logo");
    AddComponent(logo, "Logo");
    // The menu's backdrop, drawn a slice a frame while the splash shows. Made before the
    // advertising controller: an object made after one that moves to the persistent scene in its
    // start is never started.
    AddComponent(scene.createObject("MenuLight"), "MenuLight");
    // The advertising controller starts here, the one scene every run passes through once.
    GameObject& ads = scene.createObject("ADSControl");
    AddComponent(ads, "ADSControl");
}

namespace {

// The references MainMenuScript takes from the scene.
struct MenuParts {
    // Null until MakeMenuOptionsWindow has run. BuildMainMenuScene dereferences it when it fills
    // the script's fields, so the window must be built before that.
    Slider* music = nullptr;
    GameObject* musicOff = nullptr;
    GameObject* optionsWindow = nullptr;
    GameObject* generalMenu = nullptr;
    // The two lists are indexed differently: levelButtons by level number less one,
    // languageButtons by the language's own index, with null in the slots of unused indices.
    std::vector<GameObject*> levelButtons, languageButtons;
    GameObject* swipe = nullptr;
    GameObject* joystick = nullptr;
};

// The menu's widgets where data/ui/menu.layout puts them; a place's name is its parent's name,
// '/', and the widget's own.
const UiPlace& At(std::string_view place) { return GameLayout("menu").at(place); }
// "Card/CloseButton" gives "CloseButton". A place with no slash gives its whole name, because npos
// + 1 wraps round to 0.
std::string OwnName(std::string_view place) { return std::string(place.substr(place.rfind('/') + 1)); }

// The place names both the layout entry and the new object, but the parent part of it is not
// looked up: the caller must pass the matching parent itself.
ButtonParts PlacedButton(Scene& scene, GameObject& parent, std::string_view place, Color color = kButton,
                         std::string_view suffix = {}) {
    const UiPlace& p = At(place);
    return MakeButton(scene, OwnName(place), parent, p.textKey, p.anchor, p.position, p.size, color, suffix);
}
GameObject& PlacedLabel(Scene& scene, GameObject& parent, std::string_view place) {
    const UiPlace& p = At(place);
    return MakeLabel(scene, OwnName(place), parent, p.textKey, p.anchor, p.position, p.size, p.fontSize);
}
// The layout decides only where the slider lies and how big it is; its range and starting value
// come from the caller.
Slider& PlacedSlider(Scene& scene, GameObject& parent, std::string_view place, float maxValue, float value) {
    const UiPlace& p = At(place);
    return MakeSlider(scene, OwnName(place), parent, p.anchor, p.position, p.size, maxValue, value);
}
// Takes only the anchor and position from the layout; a size given there for a toggle has no
// effect here.
Toggle& PlacedToggle(Scene& scene, GameObject& parent, std::string_view place) {
    const UiPlace& p = At(place);
    return MakeToggle(scene, OwnName(place), parent, p.anchor, p.position);
}

// Under the general panel: it shows while the panel is hidden.
void MakeLevelChoice(Scene& scene, GameObject& canvas, Component* menu, MenuParts& parts) {
    GameObject& levels = scene.createObject("LevelChoice", &canvas);
    levels.addComponent<Widget>().stretch();
    // The container stretches over the whole canvas, so it must not catch presses itself; only the
    // buttons in it should.
    levels.getComponent<Widget>()->raycastTarget = false;
    PlacedLabel(scene, levels, "LevelChoice/Title");
    // The grid's size is the step from one button to the next, not the extent of the grid; the
    // size of a button comes from the cell.
    const UiPlace& grid = At("LevelChoice/LevelGrid");
    const UiPlace& cell = At("LevelChoice/Level");
    for (int i = 0; i < 15; ++i) {
        const int column = i % 5, row = i / 5;
        // Five columns and three rows centred on grid.position: columns run from -2 to 2 steps,
        // rows from -1 to 1. For i = 7, column 2 and row 1 give no offset, so level 8 is in the
        // middle; for i = 14, level 15 is two steps right and one down. The 2 and the 1 must
        // change along with the number of columns or rows.
        const Vector2 at = grid.position + Vector2{(static_cast<float>(column) - 2.0f) * grid.size.x,
                                                   (static_cast<float>(row) - 1.0f) * grid.size.y};
        ButtonParts b = MakeButton(scene, "Level" + std::to_string(i + 1), levels, cell.textKey, grid.anchor, at,
                                   cell.size, {0.14f, 0.14f, 0.18f, 0.95f}, " " + std::to_string(i + 1));
        // The mark (first child) shows while the level is open, the lock while it is not.
        b.mark->setActive(true);
        // Anchored to the button's top right corner and moved 34 inwards on both axes. It starts
        // hidden with the mark showing, so a button looks open until something sets it otherwise.
        MakeIconWidget(scene, *b.object, Icon::Padlock, {1.0f, 0.0f}, {-34.0f, 34.0f}, 56.0f, {0.95f, 0.8f, 0.3f, 1.0f})
            .setActive(false);
        // The argument is the level number, counted from 1, while the list below counts from 0:
        // the button in slot 7 loads level 8.
        BindButton(*b.button, menu, "LoadLevel", i + 1);
        parts.levelButtons.push_back(b.object);
    }
    ButtonParts back = PlacedButton(scene, levels, "LevelChoice/BackButton");
    BindButton(*back.button, menu, "OpenGeneralMenu");
}

// The picture behind the general menu, under everything else on it: as high as the screen and
// centred, so the door and its light stay in sight from 4:3 to 21:9. Drawn only where it is seen.
void MakeMenuBackdrop(Scene& scene, GameObject& general) {
    GameObject& picture = scene.createObject("Picture", &general);
    const float height = 1080.0f;
    // Keeps the picture's proportions at full height: one twice as wide as high would be 2160
    // wide. The casts keep the division from being done in whole numbers.
    const float width = height * static_cast<float>(kMenuBackdropWidth) / static_cast<float>(kMenuBackdropHeight);
    AddWidget(picture, kCentre, {0, 0}, {width, height}).raycastTarget = false;
    picture.addComponent<Image>();
    picture.setActive(false);  // until the light shows it
    // The component sits on the panel and not on the picture, since the picture is the inactive
    // object it has to switch on.
    AddComponent(general, "MenuLight", {{"picture", ObjectValue(&picture)}});
}

void MakeGeneralMenu(Scene& scene, GameObject& canvas, Component* menu, MenuParts& parts) {
    GameObject& general = MakePanel(scene, "GeneralMenu", canvas, kCentre, {0, 0}, {1920, 1080}, kBackdrop);
    // Stretching replaces the fixed 1920 by 1080 given above, so the opaque panel covers the level
    // choice beneath it on a screen of any shape.
    general.getComponent<Widget>()->stretch();
    general.getComponent<Widget>()->ignoreSafeArea = true;
    parts.generalMenu = &general;
    // Must come before the title and buttons, or the picture would lie over them.
    MakeMenuBackdrop(scene, general);
    PlacedLabel(scene, general, "GeneralMenu/Title").getComponent<Text>()->worn = true;
    // The first row spells out std::pair so that the list's type can be deduced; the bare braces
    // after it take that type. Each handler is a name looked up on the menu script.
    for (auto [place, handler] : {std::pair{"GeneralMenu/PlayButton", "OpenStartGameWindow"},
                                  {"GeneralMenu/OptionsButton", "OpenOptionsWindow"},
                                  {"GeneralMenu/QuitButton", "QuitGame"},
                                  {"GeneralMenu/RateButton", "VoteApp"},
                                  {"GeneralMenu/MoreGamesButton", "OtherApps"}})
        BindButton(*PlacedButton(scene, general, place).button, menu, handler);
    // The way to the secondary menu; its MenuButton also quits on a held back key.
    ButtonParts school = PlacedButton(scene, general, "GeneralMenu/SchoolButton");
    // This button is bound to a component on its own object, which carries the target scene's
    // name, and not to the menu script like the others.
    Component* link =
        AddComponent(*school.object, "MenuButton", {{"sceneName", FieldValue(std::string("SchoolSceneMenu"))}});
    BindButton(*school.button, link, "ButtonClick");
}

// One button a language; a language's own name reads the same in every language.
void MakeLanguageButtons(Scene& scene, GameObject& card, Component* menu, MenuParts& parts) {
    // The row's size is again a step, applied on both axes: {200, 0} lays the buttons side by
    // side, with the third 400 to the right of the first, and {0, 90} stacks them downwards.
    const UiPlace& row = At("Card/LanguageRow");
    const UiPlace& cell = At("Card/Language");
    const auto& languages = GameTexts().languages();
    for (size_t i = 0; i < languages.size(); ++i) {
        const auto& lang = languages[i];
        const Vector2 at =
            row.position + Vector2{row.size.x * static_cast<float>(i), row.size.y * static_cast<float>(i)};
        // No text key: the language's name is plain text and not an entry in the table, so the
        // label is made by hand below.
        ButtonParts b = MakeButton(scene, "Language" + std::to_string(lang.index), card, {}, row.anchor, at, cell.size);
        GameObject& label = scene.createObject("Label", b.object);
        // Slightly smaller than the button, to keep the name off its edges, and transparent to
        // presses so that they reach the button.
        AddWidget(label, kCentre, {0, 0}, cell.size - Vector2{16, 20}).raycastTarget = false;
        label.addComponent<Text>().text = lang.name;
        // A layout entry without a font size falls back to 34.
        label.getComponent<Text>()->fontSize = cell.fontSize > 0 ? cell.fontSize : 34.0f;
        // LocalScript has one text field per language. Filling langText0 and all the others with
        // the same name keeps the label unchanged whichever language is chosen.
        FieldArgs same;
        for (int k = 0; k < LocalisationTable::kMaxLanguages; ++k)
            same.emplace_back("langText" + std::to_string(k), FieldValue(lang.name));
        AddComponent(label, "LocalScript", same);
        BindButton(*b.button, menu, "SetLanguage", lang.index);
        auto& slots = parts.languageButtons;
        // Slots follow lang.index and not the order of the list. Indices 0 and 2 give a list of
        // three with null in slot 1, so a reader of the list must allow for null. An index must
        // not be negative.
        if (lang.index >= static_cast<int>(slots.size())) slots.resize(static_cast<size_t>(lang.index) + 1, nullptr);
        slots[static_cast<size_t>(lang.index)] = b.object;
    }
}

// The comfort and captions options, below and right of the game's own.
void MakeMenuComfortOptions(Scene& scene, GameObject& card) {
    CaptionsOptionLayout captionsOption;
    captionsOption.toggle = At("Card/CaptionsToggle").position;
    captionsOption.label = At("Card/CaptionsLabel").position;
    captionsOption.labelSize = At("Card/CaptionsLabel").size;
    captionsOption.labelFont = At("Card/CaptionsLabel").fontSize;
    MakeCaptionsOption(scene, card, captionsOption);
    ComfortLayout comfort;
    comfort.invertToggle = At("Card/InvertLookToggle").position;
    comfort.invertLabel = At("Card/InvertLookLabel").position;
    comfort.headBobToggle = At("Card/HeadBobToggle").position;
    comfort.headBobLabel = At("Card/HeadBobLabel").position;
    // Both toggle labels share the size and font of the invert label; for the head bob label only
    // the position is read from the layout.
    comfort.toggleLabelSize = At("Card/InvertLookLabel").size;
    comfort.labelFont = At("Card/InvertLookLabel").fontSize;
    comfort.fovLabel = At("Card/FieldOfViewLabel").position;
    comfort.fovLabelSize = At("Card/FieldOfViewLabel").size;
    comfort.fovLabelFont = At("Card/FieldOfViewLabel").fontSize;
    comfort.fovValue = At("Card/FieldOfViewValue").position;
    comfort.fovValueSize = At("Card/FieldOfViewValue").size;
    comfort.valueFont = At("Card/FieldOfViewValue").fontSize;
    comfort.fovSlider = At("Card/FieldOfViewSlider").position;
    comfort.fovSliderSize = At("Card/FieldOfViewSlider").size;
    comfort.moreButton = At("Card/MoreOptionsButton").position;
    comfort.moreButtonSize = At("Card/MoreOptionsButton").size;
    // The further options get the layout itself and a name prefix in place of copied positions, so
    // their places belong under "Card/MoreOptions/" in the same layout.
    comfort.layout = &GameLayout("menu");
    comfort.morePage = "Card/MoreOptions/";
    MakeComfortOptions(scene, card, comfort);
}

// A dim backdrop over the whole screen, which takes every press while the window is open, and
// the card on it.
void MakeMenuOptionsWindow(Scene& scene, GameObject& canvas, Component* menu, MenuParts& parts) {
    // Built last of the canvas's children, so that when open it lies over both the general menu
    // and the level choice.
    GameObject& window = scene.createObject("OptionsWindow", &canvas);
    window.addComponent<Widget>().stretch().ignoreSafeArea = true;
    window.addComponent<Image>().color = kDim;
    parts.optionsWindow = &window;
    const UiPlace& cardPlace = At("OptionsWindow/Card");
    GameObject& card = MakePanel(scene, "Card", window, cardPlace.anchor, cardPlace.position, cardPlace.size, kCard);
    for (const char* label :
         {"Card/Title", "Card/MusicLabel", "Card/MusicOffLabel", "Card/LanguageLabel", "Card/ControlsLabel"})
        PlacedLabel(scene, card, label);
    parts.music = &PlacedSlider(scene, card, "Card/MusicSlider", 1.0f, 1.0f);
    parts.musicOff = &PlacedToggle(scene, card, "Card/MusicOffToggle").gameObject();
    MakeLanguageButtons(scene, card, menu, parts);
    ButtonParts sw = PlacedButton(scene, card, "Card/SwipeButton");
    BindButton(*sw.button, menu, "ChooseSwContr");
    ButtonParts joy = PlacedButton(scene, card, "Card/JoystickButton");
    BindButton(*joy.button, menu, "ChooseJoystContr");
    parts.swipe = sw.object;
    parts.joystick = joy.object;
    BindButton(*PlacedButton(scene, card, "Card/CloseButton").button, menu, "CloseOptionsWindow");
    MakeMenuComfortOptions(scene, card);
    // The window starts closed. It stays reachable through parts.optionsWindow, which the menu
    // script receives as a field.
    window.setActive(false);
}

}  // namespace

void BuildMainMenuScene(Scene& scene) {
    GameObject& canvas = MakeCanvas(scene);
    GameObject& menuObject = scene.createObject("MainMenu");
    AddMusic(menuObject, GameSound("menuMusic"));
    // Added before any widget, because the helpers bind their buttons to it. Its fields can only
    // be filled at the end, when the objects they refer to exist.
    Component* menu = AddComponent(menuObject, "MainMenuScript");
    MenuParts parts;
    MakeLevelChoice(scene, canvas, menu, parts);
    MakeGeneralMenu(scene, canvas, menu, parts);
    MakeMenuOptionsWindow(scene, canvas, menu, parts);
    // AddComponent can give null. The widgets are then still built, but there is no script to hand
    // them to.
    if (!menu) return;
    // The range-for keeps the temporary FieldArgs alive until the loop ends. Fields receive
    // objects and not components, hence the slider's gameObject.
    for (auto& [name, value] : FieldArgs{{"musicSlider", ObjectValue(&parts.music->gameObject())},
                                         {"musicOffToggle", ObjectValue(parts.musicOff)},
                                         {"optionsWindow", ObjectValue(parts.optionsWindow)},
                                         {"generalMenu", ObjectValue(parts.generalMenu)},
                                         {"levelButtons", ObjectListValue(parts.levelButtons)},
                                         {"languageButtons", ObjectListValue(parts.languageButtons)},
                                         {"menuMusic", ObjectValue(&menuObject)},
                                         {"joystContrButton", ObjectValue(parts.joystick)},
                                         {"swContrButton", ObjectValue(parts.swipe)}})
        SetField(*menu, name, value);
}

void BuildLoadingScene(Scene& scene) {
    GameObject& canvas = MakeCanvas(scene);
    MakeLabel(scene, "Title", canvas, "loading.title", kTop, {0, 200}, {1000, 110}, 80);
    std::vector<GameObject*> hints;
    for (int i = 1; i <= 7; ++i) {
        std::string key = "loading.hint" + std::to_string(i);
        // A hint without a text is left out and the list closes up: if hint 3 is missing, Hint4
        // takes index 2. The number in an object's name is therefore not its place in the list.
        if (!GameTexts().has(key)) continue;
        // All the hints share one position, so they can be read only while a single one of them is
        // shown.
        GameObject& hint = MakeLabel(scene, "Hint" + std::to_string(i), canvas, key, kCentre, {0, 20}, {1500, 260}, 46);
        hints.push_back(&hint);
    }
    GameObject& bar =
        MakePanel(scene, "ProgressBar", canvas, kBottom, {0, -200}, {1200, 60}, {0.12f, 0.12f, 0.15f, 1.0f});
    // Smaller than the bar by 20 in width and 16 in height, which leaves a border of 10 at the
    // sides and 8 above and below.
    GameObject& fill = MakePanel(scene, "Progress", bar, kCentre, {0, 0}, {1180, 44}, {0.75f, 0.7f, 0.55f, 1.0f});
    // Starts empty; LoadGame receives this object as progressImage.
    fill.getComponent<Image>()->fillAmount = 0.0f;
    GameObject& loader = scene.createObject("LoadGame");
    AddMusic(loader, GameSound("loadingMusic"));
    AddComponent(loader, "LoadGame",
                 {{"progressImage", ObjectValue(&fill)},
                  {"hints", ObjectListValue(hints)},
                  {"audioSource", ObjectValue(&loader)}});
}

// Shown in place of a level: the number serves only for the title, where it follows the translated
// word after a space, and the one button leads back to the main menu.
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
    // The counterpart of the general menu's school button: the same MenuButton component, with the
    // main menu as its target.
    Component* link = AddComponent(*back.object, "MenuButton", {{"sceneName", FieldValue(std::string("MainMenu"))}});
    BindButton(*back.button, link, "ButtonClick");
}

}  // namespace hh
