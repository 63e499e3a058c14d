#pragma once
// The days and the values that live for one run of the game, shared by the menu, the loading
// screen, the day's interface and the player. Nothing here is stored: what must outlive the
// application goes to the settings store (game/SettingsKeys.h).

namespace hh {

// Level numbers run from 1 to kLevelCount; a level scene's name is its number in decimal.
inline constexpr int kFirstLevel = 1;
inline constexpr int kLevelCount = 15;
inline constexpr int kLastLevel = kLevelCount;

constexpr bool IsLevelNumber(int n) { return n >= kFirstLevel && n <= kLastLevel; }

namespace RunState {
// The level the loading screen loads next; 0 at launch. The menu's level choice and the day's
// continue write it.
inline int selectedLevel = 0;
// The current control type, 0 swipe, 1 joystick; 0 at launch. Written by the control-type
// selectors, read every frame by the player's look and the hiding view.
inline int contrType = 0;

inline void Reset() { selectedLevel = 0, contrType = 0; }
}  // namespace RunState

}  // namespace hh
