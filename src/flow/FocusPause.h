#pragma once
// Pauses a level when the game's window loses the focus (another window in front, minimised,
// sent to the background): the level's options window opens, which pauses the game as its
// button does, and sound is muted until the focus comes back. The options window stays open
// for the player to close. Nothing happens without a window (headless runs) or outside a level.
#include "platform/core/Engine.h"

namespace hh {

class FocusPause : public Service {
public:
    explicit FocusPause(Engine& engine) : engine_(engine) {}
    // After the window (which applies its focus events) and input.
    int order() const override { return -40; }
    void beginFrame() override;

    // What the window's focus did; beginFrame calls it with the window's state.
    void focusChanged(bool focused);

private:
    Engine& engine_;
    bool focused_ = true;
    bool mutedByUs_ = false;
};

}  // namespace hh
