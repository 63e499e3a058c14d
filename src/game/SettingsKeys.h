#pragma once
// Every key of the settings store in one table: its name, its type, what an absent key reads as,
// the range a stored value is held to, its first-run value and where the player sees it.
// Components read and write the store directly, by these names; none keeps a copy between
// scenes. The game's own eight keys read raw (absent is 0); the options added beside them
// (comfort, captions) read through ReadSetting, which holds a value to its range and reads an
// absent key as its default, so a store from before an option plays as before.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/render/RenderQuality.h"

namespace hh {

class SettingsStore;

enum class SettingType { Int, Float };

// Where a key's control is shown; a key may be shown in several places.
enum SettingShown : unsigned {
    ShownNowhere = 0,
    ShownInMenuOptions = 1u << 0,   // the main menu's options window
    ShownInLevelOptions = 1u << 1,  // the day's options window
    ShownInMoreOptions = 1u << 2,   // the "More options" page of both windows
    ShownInMainMenu = 1u << 3,      // the menu's own panel (language, control type)
};

struct SettingKey {
    std::string_view name;
    SettingType type = SettingType::Int;
    float absent = 0.0f;            // what ReadSetting gives for a key never written
    float min = 0.0f, max = 0.0f;   // ReadSetting holds a stored value to [min, max]
    std::optional<float> firstRun;  // written by the first-run initialisation
    unsigned shown = ShownNowhere;

    // Keys pass to the store by name.
    constexpr operator std::string_view() const { return name; }
};

namespace SettingsKeys {
using enum SettingType;

// 1 once the first-run values are written; 0 (absent) before.
inline constexpr SettingKey FirstTimeInGame{"1stTimeInGame", Int, 0, 0, 1, 1.0f};
// Look sensitivity; horizontal look factor = value, vertical = 0.6 * value.
inline constexpr SettingKey Sensitivity{"Sensitivity", Float, 0, 0, 40, 4.9f, ShownInLevelOptions};
// Sound-effects volume, 0 to 1.
inline constexpr SettingKey Volume{"Volume", Float, 0, 0, 1, 1.0f, ShownInLevelOptions};
// Music volume, 0 to 1.
inline constexpr SettingKey MusicVolume{"MusicVolume", Float, 0, 0, 1, 1.0f, ShownInMenuOptions | ShownInLevelOptions};
// Language index, 0 to 9.
inline constexpr SettingKey Language{"Language", Int, 0, 0, 9, 0.0f, ShownInMainMenu};
// Control type, 0 swipe, 1 joystick. Not initialised: absent reads 0.
inline constexpr SettingKey ContrType{"ContrType", Int, 0, 0, 1, std::nullopt, ShownInMainMenu | ShownInLevelOptions};
// Highest level number (1 to 15) won; 0 none yet. Never lowered.
inline constexpr SettingKey CompletedLevels{"CompletedLevels", Int, 0, 0, 15, std::nullopt};
// Non-zero turns the simple advertisement off. Nothing in the game writes it.
inline constexpr SettingKey AdsRemoved{"AdsRemoved", Int, 0, 0, 1, std::nullopt};

// Non-zero shows captions during a day.
inline constexpr SettingKey Captions{"Captions", Int, 0, 0, 1, std::nullopt, ShownInMenuOptions | ShownInLevelOptions};
// Non-zero turns the vertical look upside down (pushing up looks down).
inline constexpr SettingKey InvertLook{
    "InvertLook", Int, 0, 0, 1, std::nullopt, ShownInMenuOptions | ShownInLevelOptions};
// Vertical field of view of the player's camera, degrees.
inline constexpr SettingKey FieldOfView{
    "FieldOfView", Float, 65, 60, 100, std::nullopt, ShownInMenuOptions | ShownInLevelOptions};
// 0 keeps the camera still while walking and landing; absent or non-zero bobs.
inline constexpr SettingKey HeadBob{"HeadBob", Int, 1, 0, 1, std::nullopt, ShownInMenuOptions | ShownInLevelOptions};
// Gamma of the final image (each channel c shows as c^(1/gamma)); above 1 lifts the dark greys.
inline constexpr SettingKey Brightness{"Brightness", Float, 1, 0.5f, 2, std::nullopt, ShownInMoreOptions};
// Size of the day's on-screen controls as a fraction of their designed size, scaled about
// their anchors.
inline constexpr SettingKey ControlSize{"ControlSize", Float, 1, 0.5f, 2, std::nullopt, ShownInMoreOptions};
// Non-zero lets the move stick float to where a thumb lands in the left third of the screen.
inline constexpr SettingKey FloatingStick{"FloatingStick", Int, 0, 0, 1, std::nullopt, ShownInMoreOptions};
// 3D sound for headphones (HRTF): 1 on, 0 off. Absent leaves it to the system's audio settings
// (OpenAL Soft turns it on only where it detects headphones).
inline constexpr SettingKey Hrtf{"Hrtf", Int, 0, 0, 1, std::nullopt, ShownInMoreOptions};
// Game controller sticks, left (move) and right (look): dead zone as a fraction of full
// deflection, and sensitivity.
inline constexpr SettingKey PadMoveDeadZone{"PadMoveDeadZone", Float, 0.2f, 0, 0.9f, std::nullopt, ShownInMoreOptions};
inline constexpr SettingKey PadMoveSensitivity{"PadMoveSensitivity", Float, 1, 0.25f, 3, std::nullopt,
                                               ShownInMoreOptions};
inline constexpr SettingKey PadLookDeadZone{"PadLookDeadZone", Float, 0.2f, 0, 0.9f, std::nullopt, ShownInMoreOptions};
inline constexpr SettingKey PadLookSensitivity{"PadLookSensitivity", Float, 1, 0.25f, 3, std::nullopt,
                                               ShownInMoreOptions};
// How much the renderer draws: 0 low (the plain look), 1 medium, 2 high. Absent: chosen from
// the frame time of the first seconds of the first day, then stored.
inline constexpr SettingKey Quality{"Quality", Int, 0, 0, 2, std::nullopt, ShownInMoreOptions};

}  // namespace SettingsKeys

// Every key the game reads or writes, in one list.
inline constexpr std::array<const SettingKey*, 21> AllSettingKeys = {
    &SettingsKeys::FirstTimeInGame, &SettingsKeys::Sensitivity,
    &SettingsKeys::Volume,          &SettingsKeys::MusicVolume,
    &SettingsKeys::Language,        &SettingsKeys::ContrType,
    &SettingsKeys::CompletedLevels, &SettingsKeys::AdsRemoved,
    &SettingsKeys::Captions,        &SettingsKeys::InvertLook,
    &SettingsKeys::FieldOfView,     &SettingsKeys::HeadBob,
    &SettingsKeys::Brightness,      &SettingsKeys::ControlSize,
    &SettingsKeys::FloatingStick,   &SettingsKeys::Hrtf,
    &SettingsKeys::PadMoveDeadZone, &SettingsKeys::PadMoveSensitivity,
    &SettingsKeys::PadLookDeadZone, &SettingsKeys::PadLookSensitivity,
    &SettingsKeys::Quality,
};

// The key of that name, or null.
const SettingKey* FindSettingKey(std::string_view name);

// A key's stored value held to its range; absent, or a float that is not a number, reads as the
// key's `absent` value. Integers come back as whole numbers.
float ReadSetting(const SettingsStore& store, const SettingKey& key);
inline bool ReadFlag(const SettingsStore& store, const SettingKey& key) { return ReadSetting(store, key) != 0.0f; }

// Writes the first-run values unless "1stTimeInGame" is already set; the main menu calls it
// when its scene starts, before any other use of the store. True when it wrote them.
bool InitialiseFirstRunSettings(SettingsStore& store);

// Raises "CompletedLevels" to `level` when that is higher; never lowers it. The player calls it
// on winning a day. True when the stored value changed.
bool RecordCompletedLevel(SettingsStore& store, int level);

// The options the player's view follows, read together.
struct PadStickSettings {
    float deadZone = SettingsKeys::PadMoveDeadZone.absent;  // fraction of full deflection
    float sensitivity = 1.0f;
};

struct ComfortSettings {
    bool invertLook = false;
    float fieldOfView = SettingsKeys::FieldOfView.absent;  // degrees, within its range
    bool headBob = true;
    float brightness = 1.0f;   // gamma
    float controlSize = 1.0f;  // fraction of the designed size
    bool floatingStick = false;
    std::optional<bool> hrtf;  // none: the system's choice
    PadStickSettings padMove, padLook;
    std::optional<RenderQuality> quality;  // none: not chosen yet
};

ComfortSettings ReadComfortSettings(const SettingsStore& store);

// ReadComfortSettings again only once the store changed: for readers that follow it every frame.
class ComfortSettingsReader {
public:
    const ComfortSettings& read(const SettingsStore& store);

private:
    std::uint64_t revision_ = 0;  // of the store last read; 0 before the first read
    ComfortSettings settings_;
};

// The vertical field of view alone, for the views that follow it every frame.
inline float ReadFieldOfView(const SettingsStore& store) { return ReadSetting(store, SettingsKeys::FieldOfView); }

inline bool CaptionsOn(const SettingsStore& store) { return ReadFlag(store, SettingsKeys::Captions); }

}  // namespace hh
