#include "flow/FocusPause.h"

#include "flow/UIController.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/Window.h"

namespace hh {

namespace {

bool Shown(const Ref<GameObject>& o) { return o && o->activeInHierarchy(); }

}  // namespace

void FocusPause::beginFrame() {
    if (const Window* window = engine_.findService<Window>()) focusChanged(window->focused());
}

void FocusPause::focusChanged(bool focused) {
    if (focused == focused_) return;
    focused_ = focused;
    AudioSystem& audio = engine_.service<AudioSystem>();
    if (focused) {
        if (mutedByUs_) audio.setMuted(false);
        mutedByUs_ = false;
        return;
    }
    // A player who muted the game keeps it muted when the focus returns.
    if (!audio.muted()) {
        audio.setMuted(true);
        mutedByUs_ = true;
    }
    GameObject* canvas = engine_.activeScene().find("Canvas");
    UIController* ui = canvas ? canvas->getComponent<UIController>() : nullptr;
    if (!ui || !ui->isActiveAndEnabled()) return;
    // A window already open has paused the game; the end-of-day windows are not paused over.
    for (const Ref<GameObject>* w :
         {&ui->optionsWindow, &ui->helpWindow, &ui->tasksWindow, &ui->winWindow, &ui->gameOverWindow})
        if (Shown(*w)) return;
    ui->OpenOptionsWindow();
}

}  // namespace hh
