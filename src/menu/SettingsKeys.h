#pragma once
// Every key of the settings store, with its first-run value, and the two writes that follow
// rules of their own. Components read and write the store directly, by these names; none keeps
// a copy between scenes.
#include <string_view>

namespace hh {

class SettingsStore;

namespace SettingsKeys {

// int: 1 once the first-run values are written; 0 (absent) before.
inline constexpr std::string_view FirstTimeInGame = "1stTimeInGame";
// float: look sensitivity; horizontal look factor = value, vertical = 0.6 * value.
inline constexpr std::string_view Sensitivity = "Sensitivity";
// float: sound-effects volume, 0 to 1.
inline constexpr std::string_view Volume = "Volume";
// float: music volume, 0 to 1.
inline constexpr std::string_view MusicVolume = "MusicVolume";
// int: language index, 0 to 9.
inline constexpr std::string_view Language = "Language";
// int: control type, 0 swipe, 1 joystick. Not initialised: absent reads 0.
inline constexpr std::string_view ContrType = "ContrType";
// int: highest level number (1 to 15) won; 0 none yet. Never lowered.
inline constexpr std::string_view CompletedLevels = "CompletedLevels";
// int: non-zero turns the simple advertisement off. Nothing in the game writes it.
inline constexpr std::string_view AdsRemoved = "AdsRemoved";

// First-run values.
inline constexpr float FirstRunSensitivity = 4.9f;
inline constexpr int FirstRunLanguage = 0;
inline constexpr float FirstRunVolume = 1.0f;
inline constexpr float FirstRunMusicVolume = 1.0f;

}  // namespace SettingsKeys

// Writes the first-run values unless "1stTimeInGame" is already set; the main menu calls it
// when its scene starts, before any other use of the store. True when it wrote them.
bool InitialiseFirstRunSettings(SettingsStore& store);

// Raises "CompletedLevels" to `level` when that is higher; never lowers it. The player calls it
// on winning a day. True when the stored value changed.
bool RecordCompletedLevel(SettingsStore& store, int level);

}  // namespace hh
