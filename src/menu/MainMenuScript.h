#pragma once
// The main menu: first-run settings, the level choice unlocked by "CompletedLevels", the music
// slider stored every frame with its music-off toggle, the language and control-type buttons,
// the store links, and the level start through selectedLevel and the loading screen.
#include <string_view>
#include <vector>

#include "game/Levels.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/ui/Ui.h"

namespace hh {

class SettingsStore;

// A scene opened straight from the command line, past the menu: the store gets the first-run
// values the menu would have written (a fresh install would otherwise play silent, with a dead
// look), and the loading screen gets day 1 when no level was chosen.
void PrepareStartAt(std::string_view sceneName, SettingsStore& store);

class MainMenuScript : public Component {
    HH_COMPONENT(MainMenuScript)
public:
    // The level the loading screen loads next (game/Levels.h keeps it for the loading screen).
    static inline int& selectedLevel = RunState::selectedLevel;
    static void Reset() { selectedLevel = 0; }

    static constexpr int kLevels = kLevelCount;

    Ref<Slider> musicSlider;
    // While on, holds musicSlider at 0.
    Ref<Toggle> musicOffToggle;
    Ref<GameObject> optionsWindow;
    Ref<GameObject> generalMenu;
    // Index i starts level i + 1; a button's first child shows while its level is open.
    std::vector<Ref<Button>> levelButtons;
    // Index i chooses language i; a button's first child marks the chosen one.
    std::vector<Ref<Button>> languageButtons;
    // Set at creation to the source on this object.
    Ref<AudioSource> menuMusic;
    Ref<Button> joystContrButton;
    Ref<Button> swContrButton;

    void awake() override;
    void update() override;

    void OpenStartGameWindow();
    void OpenGeneralMenu();
    void OpenOptionsWindow();
    void CloseOptionsWindow();
    void LoadLevel(int level);
    void SetLanguage(int index);
    void UpdateLanguage();
    void ChooseSwContr();
    void ChooseJoystContr();
    void ChangeContr();
    void SetActiveContrTypeSign();
    void VoteApp();
    void OtherApps();
    void QuitGame();

private:
    // The back key in the level choice: back to the general menu.
    void handleBackKey();
    void CheckStartSettings();
    void UnlockLevels();
    void offerAdvertisement();

    // The back key went down while the level choice was up; the menu comes back on its release.
    bool backPressedInLevelChoice_ = false;
};

}  // namespace hh
