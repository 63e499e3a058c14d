/*
 * Runs the main menu, with the settings store as the meeting point of its parts. Waking writes
 * first-run values if needed, then sets the slider, windows and buttons from what is stored. After
 * that the button handlers write a choice to the store and redraw the buttons by reading it back,
 * while the per-frame update carries the slider's value to the store and the music. The chosen
 * level travels separately, in static run state that the loading scene picks up.
 */
#include "menu/MainMenuScript.h"

#include "flow/ADSControl.h"
#include "game/SettingsKeys.h"
#include "menu/ControlTypeScript.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldTable.h"
#include "platform/input/Input.h"
#include "platform/store/SettingsStore.h"
#include "platform/web/ExternalLink.h"

namespace hh {

HH_REGISTER_COMPONENT(MainMenuScript, [](auto& t) {
    t.field("musicSlider", &MainMenuScript::musicSlider);
    t.field("musicOffToggle", &MainMenuScript::musicOffToggle);
    t.field("optionsWindow", &MainMenuScript::optionsWindow);
    t.field("generalMenu", &MainMenuScript::generalMenu);
    t.field("levelButtons", &MainMenuScript::levelButtons);
    t.field("languageButtons", &MainMenuScript::languageButtons);
    t.field("menuMusic", &MainMenuScript::menuMusic);
    t.field("joystContrButton", &MainMenuScript::joystContrButton);
    t.field("swContrButton", &MainMenuScript::swContrButton);
    t.handler("OpenStartGameWindow", &MainMenuScript::OpenStartGameWindow);
    t.handler("OpenGeneralMenu", &MainMenuScript::OpenGeneralMenu);
    t.handler("OpenOptionsWindow", &MainMenuScript::OpenOptionsWindow);
    t.handler("CloseOptionsWindow", &MainMenuScript::CloseOptionsWindow);
    t.handler("LoadLevel", &MainMenuScript::LoadLevel);
    t.handler("SetLanguage", &MainMenuScript::SetLanguage);
    t.handler("UpdateLanguage", &MainMenuScript::UpdateLanguage);
    t.handler("ChooseSwContr", &MainMenuScript::ChooseSwContr);
    t.handler("ChooseJoystContr", &MainMenuScript::ChooseJoystContr);
    t.handler("ChangeContr", &MainMenuScript::ChangeContr);
    t.handler("SetActiveContrTypeSign", &MainMenuScript::SetActiveContrTypeSign);
    t.handler("VoteApp", &MainMenuScript::VoteApp);
    t.handler("OtherApps", &MainMenuScript::OtherApps);
    t.handler("QuitGame", &MainMenuScript::QuitGame);
})

namespace {

constexpr const char* kBackKey = "Escape";

// Keeps three things in step: whether the button can be pressed, its first child, and any child
// named "Icon", which shows only while the button is closed. The loop runs after SetMark, so a
// first child that is itself named "Icon" ends up hidden on an open button.
void SetOpen(const Ref<Button>& button, bool open) {
    if (!button) return;
    button->interactable = open;
    ControlTypeButtons::SetMark(button, open);
    // A day's button carries a padlock while the day is not open yet.
    Transform& t = button->transform();
    for (int i = 0; i < t.childCount(); ++i)
        if (GameObject& child = t.child(i)->gameObject(); child.name() == "Icon") child.setActive(!open);
}

}  // namespace

void PrepareStartAt(std::string_view sceneName, SettingsStore& store) {
    // The menu writes them itself, and marks its own first run by them.
    if (sceneName != "MainMenu") InitialiseFirstRunSettings(store);
    // A selectedLevel that is already a level number is kept.
    if (sceneName == "Loading" && !IsLevelNumber(RunState::selectedLevel)) RunState::selectedLevel = kFirstLevel;
}

void MainMenuScript::awake() {
    menuMusic = gameObject().getComponent<AudioSource>();
    // Comes first because the steps after it read settings that a first run has only just written.
    CheckStartSettings();
    UpdateLanguage();
    ChangeContr();
    // Level 1 (index 0) is always open and left as the scene has it.
    for (size_t i = 1; i < levelButtons.size(); ++i) SetOpen(levelButtons[i], false);
    // The options window is closed now; opening it refreshes these.
    for (auto& button : languageButtons) SetOpen(button, false);
    // Must follow the loop that closes the level buttons: UnlockLevels only opens buttons, so it
    // relies on them starting closed.
    UnlockLevels();
    SetActiveContrTypeSign();
}

void MainMenuScript::CheckStartSettings() {
    SettingsStore& store = engine().service<SettingsStore>();
    if (InitialiseFirstRunSettings(store) && menuMusic) menuMusic->volume = 1.0f;
    // Were the toggle left on, the next update() would pull the slider to 0 and store that over
    // the saved volume.
    if (musicOffToggle) musicOffToggle->setIsOn(false);
    const float music = store.getFloat(SettingsKeys::MusicVolume);
    if (menuMusic) menuMusic->volume = music;
    if (musicSlider) musicSlider->setValue(music);
    SetShown(optionsWindow, false);
    SetShown(generalMenu, true);
}

// The count of completed levels is also the index of the next one to play, since indices start at
// 0. With n = 2, below kLevels, indices 1 and 2 open, which are levels 2 and 3. When n equals
// kLevels there is no next level, so the last index is used; a negative or larger count opens
// nothing beyond level 1.
void MainMenuScript::UnlockLevels() {
    const int n = engine().service<SettingsStore>().getInt(SettingsKeys::CompletedLevels);
    int last = 0;  // highest index to open
    if (n >= 0 && n < kLevels) last = n;
    else if (n == kLevels) last = kLevels - 1;
    for (int i = 1; i <= last && i < static_cast<int>(levelButtons.size()); ++i)
        SetOpen(levelButtons[static_cast<size_t>(i)], true);
}

// The slider is the one source of the volume: the toggle acts on it, and its value then goes to
// the store and the music. Because the toggle's 0 is stored too, turning it off does not bring
// back the earlier volume; the slider stays at 0 until it is moved.
void MainMenuScript::update() {
    handleBackKey();
    if (!musicSlider) return;
    if (musicOffToggle && musicOffToggle->isOn()) musicSlider->setValue(0.0f);
    const float music = musicSlider->value();
    engine().service<SettingsStore>().setFloat(SettingsKeys::MusicVolume, music);
    if (menuMusic) menuMusic->volume = music;
}

void MainMenuScript::handleBackKey() {
    const Input& input = engine().service<Input>();
    // With the general menu up, or none assigned, there is nothing to go back to, and a
    // half-finished press is forgotten.
    if (!generalMenu || generalMenu->activeSelf()) {
        backPressedInLevelChoice_ = false;
        return;
    }
    // The press must begin in the level choice; a key already held when it opened does not close
    // it on release.
    if (input.keyDown(kBackKey)) backPressedInLevelChoice_ = true;
    // On the release: the general menu's back key quits while held, and must not see this press.
    if (backPressedInLevelChoice_ && input.keyUp(kBackKey)) {
        backPressedInLevelChoice_ = false;
        OpenGeneralMenu();
    }
}

void MainMenuScript::offerAdvertisement() {
    if (ADSControl::adsSwitchedOff) return;
    ADSControl::ShowSimpleAd(engine());
}

// Hiding the general menu is what puts the level choice up; handleBackKey reads the same hidden
// state to know that it is showing.
void MainMenuScript::OpenStartGameWindow() { SetShown(generalMenu, false); }

void MainMenuScript::OpenGeneralMenu() {
    SetShown(generalMenu, true);
    offerAdvertisement();
}

void MainMenuScript::OpenOptionsWindow() {
    SetShown(optionsWindow, true);
    // awake() leaves the language buttons closed, so they are opened and marked here.
    UpdateLanguage();
}

void MainMenuScript::CloseOptionsWindow() {
    SetShown(optionsWindow, false);
    UpdateLanguage();
    offerAdvertisement();
}

void MainMenuScript::LoadLevel(int level) {
    // selectedLevel refers to RunState::selectedLevel, so the choice outlives this component; it
    // is set before the scene that reads it is requested.
    selectedLevel = level;
    engine().loadScene("Loading");
}

void MainMenuScript::SetLanguage(int index) {
    // Stored first, because UpdateLanguage takes the index from the store. Enabled LocalScript
    // labels read the same key and follow at their next refresh.
    engine().service<SettingsStore>().setInt(SettingsKeys::Language, index);
    UpdateLanguage();
}

void MainMenuScript::UpdateLanguage() {
    for (auto& button : languageButtons) SetOpen(button, true);
    // SetOpen has just shown the first child of the buttons it opened, and here that child means
    // "chosen", so the marks are cleared before one is set.
    for (auto& button : languageButtons) ControlTypeButtons::SetMark(button, false);
    const int index = engine().service<SettingsStore>().getInt(SettingsKeys::Language);
    // An index with no button leaves them all pressable and unmarked.
    if (index < 0 || index >= static_cast<int>(languageButtons.size())) return;
    const Ref<Button>& chosen = languageButtons[static_cast<size_t>(index)];
    if (!chosen) return;
    // The current language cannot be chosen again; the next call reopens its button before closing
    // another.
    chosen->interactable = false;
    ControlTypeButtons::SetMark(chosen, true);
}

void MainMenuScript::ChooseSwContr() {
    engine().service<SettingsStore>().setInt(SettingsKeys::ContrType, 0);
    ChangeContr();
}

void MainMenuScript::ChooseJoystContr() {
    engine().service<SettingsStore>().setInt(SettingsKeys::ContrType, 1);
    ChangeContr();
}

// Takes the type from the store, so the two choosers above write it before calling this.
void MainMenuScript::ChangeContr() {
    ControlTypeButtons::Apply(engine().service<SettingsStore>(), swContrButton, joystContrButton);
}

void MainMenuScript::SetActiveContrTypeSign() {
    ControlTypeButtons::Mark(engine().service<SettingsStore>(), swContrButton, joystContrButton);
}

void MainMenuScript::VoteApp() { OpenExternalLink(engine().options().config.gamePage); }

void MainMenuScript::OtherApps() { OpenExternalLink(engine().options().config.developerPage); }

void MainMenuScript::QuitGame() { engine().quit(); }

}  // namespace hh
