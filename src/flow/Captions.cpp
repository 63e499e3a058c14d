/*
 * Turns sound events into short caption lines. The audio listener calls hear(), which drops sounds
 * from other scenes or out of range, builds the text and passes it to show(), which edits only the
 * list shown_. The line objects change later, when lateUpdate() removes expired entries and
 * applyToLines() copies the list onto them. Both the listener and the list live from onEnable() to
 * onDisable().
 */
#include "flow/Captions.h"

#include <algorithm>
#include <cmath>

#include "game/SettingsKeys.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldTable.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Ui.h"

namespace hh {

HH_REGISTER_COMPONENT(Captions, [](auto& t) {
    t.field("lines", &Captions::lines);
    t.field("texts", &Captions::texts);
    t.field("range", &Captions::range);
    t.field("showSeconds", &Captions::showSeconds);
    t.field("floorHeight", &Captions::floorHeight);
    t.field("earHeight", &Captions::earHeight);
    t.field("sideDeadZone", &Captions::sideDeadZone);
    t.field("padding", &Captions::padding);
    t.field("maxLineWidth", &Captions::maxLineWidth);
})

std::string CaptionTexts::text(std::string_view key, int index) const {
    auto row = rows.find(std::string(key));
    if (row == rows.end()) return std::string(key);
    const auto& cells = row->second;
    // An index outside 0 to 9 falls through to English as well, so it cannot read past the array.
    if (index >= 0 && index < kLanguages && !cells[static_cast<size_t>(index)].empty())
        return cells[static_cast<size_t>(index)];
    return cells[0].empty() ? std::string(key) : cells[0];
}

void Captions::onEnable() {
    // The listener holds a Ref and tests it before each call, so it does not reach a component
    // that has gone.
    Ref<Captions> self(this);
    listenerId_ = engine().service<AudioSystem>().addSoundListener([self](const SoundEvent& e) {
        if (self) self->hear(e);
    });
}

void Captions::onDisable() {
    if (auto* audio = engine().findService<AudioSystem>()) audio->removeSoundListener(listenerId_);
    listenerId_ = 0;
    // No lateUpdate() follows while disabled, so the lines are emptied and hidden here.
    shown_.clear();
    applyToLines();
}

void Captions::hear(const SoundEvent& e) {
    if (&e.source.gameObject().scene() != &scene()) return;
    if (!CaptionsOn(engine().service<SettingsStore>())) return;
    const bool started = e.kind == SoundEvent::Kind::Started;
    const std::string& key = started ? e.clip.caption() : e.clip.endCaption();
    std::vector<std::string_view> words;
    // Only spatial sources are placed; others are captioned at any distance and without a side.
    if (e.source.spatial && !placeSound(e.source.transform().position(), words)) return;

    const int language = engine().service<SettingsStore>().getInt(SettingsKeys::Language);
    auto say = [&](std::string_view k) { return texts ? texts->text(k, language) : std::string(k); };
    std::string text = say(key);
    // The place words follow in brackets, giving a form such as "Footsteps (left, above)".
    for (size_t i = 0; i < words.size(); ++i) text += (i == 0 ? " (" : ", ") + say(words[i]);
    if (!words.empty()) text += ")";
    // The start caption serves as the id for the end event too, so the end text replaces the
    // running line instead of adding a second one.
    show(e.clip.caption().empty() ? key : e.clip.caption(), std::move(text));
}

// Adds at most one side and one floor word. They are string literals, so the views stay valid
// after the return.
bool Captions::placeSound(Vector3 position, std::vector<std::string_view>& words) const {
    GameObject* ear = scene().findWithTag("MainCamera");
    if (!ear) return true;  // nobody to place it against: captioned without a side
    const Vector3 listener = ear->transform().position();
    const Vector3 offset = position - listener;
    if (glm::length(offset) > range) return false;

    // Sides from the way the listener faces across the floor, whatever its pitch.
    const Quaternion rotation = ear->transform().rotation();
    Vector3 forward = rotation * kWorldForward;
    forward.y = 0.0f;
    if (glm::length(forward) < 1e-3f) {  // looking straight up or down: the top of the view faces on
        forward = rotation * kWorldUp;
        forward.y = 0.0f;
    }
    const Vector3 across{offset.x, 0.0f, offset.z};
    if (glm::length(across) >= sideDeadZone && glm::length(forward) >= 1e-3f) {
        forward = glm::normalize(forward);
        // For forward (0,0,-1) this gives (1,0,0), the listener's right.
        const Vector3 right{-forward.z, 0.0f, forward.x};
        const float ahead = glm::dot(across, forward);
        const float toRight = glm::dot(across, right);
        // The larger part decides, so each word covers a quarter turn: 3 m ahead and 4 m to the
        // left reads as left. A tie goes to ahead or behind.
        if (std::abs(ahead) >= std::abs(toRight)) words.push_back(ahead > 0.0f ? "caption.ahead" : "caption.behind");
        else words.push_back(toRight > 0.0f ? "caption.right" : "caption.left");
    }
    // Floors apart, counted from the floor under the listener's feet.
    if (floorHeight > 0.0f) {
        // With ears at 4.6 the floor is at 3.0: a sound at 6.2 gives 3.2/3, rounded to 1, so
        // above; one at 4.0 gives 0.33, rounded to 0, so no word.
        const float floors = std::round((position.y - (listener.y - earHeight)) / floorHeight);
        if (floors > 0.0f) words.push_back("caption.above");
        if (floors < 0.0f) words.push_back("caption.below");
    }
    return true;
}

void Captions::show(const std::string& id, std::string text) {
    const double now = time().time();
    auto same = std::find_if(shown_.begin(), shown_.end(), [&](const Line& l) { return l.id == id; });
    // A repeated caption keeps its place in the list and gets only new text and a new time.
    if (same != shown_.end()) {
        same->text = std::move(text);
        same->shownAt = now;
        return;
    }
    // At least one place, so the search for the oldest line below never runs on an empty list.
    const size_t room = std::max<size_t>(1, lines.size());
    // The oldest is found by time, since refreshed lines keep their place: with times 9, 4 and 6
    // the second one goes.
    if (shown_.size() >= room)
        shown_.erase(std::min_element(shown_.begin(), shown_.end(),
                                      [](const Line& a, const Line& b) { return a.shownAt < b.shownAt; }));
    shown_.push_back(Line{id, std::move(text), now});
}

void Captions::lateUpdate() {
    if (!CaptionsOn(engine().service<SettingsStore>())) {
        shown_.clear();
    } else {
        const double now = time().time();
        std::erase_if(shown_, [&](const Line& l) { return now - l.shownAt >= static_cast<double>(showSeconds); });
    }
    applyToLines();
}

void Captions::applyToLines() {
    // The lines in use are the bottom ones, the newest lowest, as a film's subtitles.
    const size_t firstUsed = lines.size() - std::min(lines.size(), shown_.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        GameObject* line = lines[i].get();
        if (!line) continue;
        const bool used = i >= firstUsed;
        if (line->activeSelf() != used) line->setActive(used);
        if (!used) continue;
        const Line& shown = shown_[i - firstUsed];
        Transform* first = line->transform().childCount() > 0 ? line->transform().child(0) : nullptr;
        Text* label = first ? first->gameObject().getComponent<Text>() : nullptr;
        if (!label) continue;
        // The backing is measured again only when the text changes, and after the label has it: a
        // 300 wide text gets 356 with the default padding, a 700 wide one is held at 740.
        if (label->text != shown.text) {
            label->text = shown.text;
            if (auto* backing = line->getComponent<Widget>())
                backing->size.x = std::min(maxLineWidth, label->preferredWidth() + 2.0f * padding);
        }
    }
}

// Reads the line objects rather than shown_, so a caption heard since the last lateUpdate() is not
// in it yet.
std::vector<std::string> Captions::shownTexts() const {
    std::vector<std::string> out;
    for (const Ref<GameObject>& l : lines) {
        GameObject* line = l.get();
        if (!line || !line->activeSelf() || line->transform().childCount() == 0) continue;
        if (Text* label = line->transform().child(0)->gameObject().getComponent<Text>()) out.push_back(label->text);
    }
    return out;
}

}  // namespace hh
