#pragma once
// The day's captions: a few short lines over the view for the sounds a player must hear, shown
// while the "Captions" option is on (menu/CaptionsOption.h).
//
// Driven by the audio layer, not by the components that make the sounds: every clip that
// carries a caption (AudioClip::caption) and starts on a source of this scene becomes a line,
// and a clip with an end caption (the chase loop) changes its line when it stops. A placed
// sound (a spatial source) is captioned only within `range` of the listener (the active object
// tagged "MainCamera"), with its side: left, right, ahead or behind, and above or below when it
// is a floor away. The same caption again refreshes its line instead of adding one; a line goes
// `showSeconds` after its sound last started; the oldest line gives way when all are in use.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace hh {

struct SoundEvent;

// The caption texts of every language, by text key: a builder fills it from the game's
// localisation table, so the component needs no table at run time.
class CaptionTexts : public Asset {
public:
    static constexpr int kLanguages = 10;
    std::unordered_map<std::string, std::array<std::string, kLanguages>> rows;

    // The text of `key` in language `index`; English (index 0) where that text is empty; the key
    // itself when unknown, so that a missing text shows instead of a blank.
    std::string text(std::string_view key, int index) const;
};

class Captions : public Component {
    HH_COMPONENT(Captions)
public:
    // Scene-set.
    // The line objects, top to bottom: each a Widget and an Image (the dark backing) with a Text
    // on its first child. As many lines as objects are shown at once.
    std::vector<Ref<GameObject>> lines;
    std::shared_ptr<CaptionTexts> texts;
    float range = 12.0f;          // metres from the listener beyond which placed sounds are not captioned
    float showSeconds = 4.0f;     // game seconds a line stays after its sound last started or ended
    float floorHeight = 3.0f;     // metres from one floor to the next
    float earHeight = 1.6f;       // metres from the floor the listener stands on up to its ears
    float sideDeadZone = 1.0f;    // metres across within which a placed sound has no side (overhead)
    float padding = 28.0f;        // reference pixels of backing left and right of a line's text
    float maxLineWidth = 740.0f;  // reference pixels

    void onEnable() override;
    void onDisable() override;
    // Applies the option and the lines' timing to the line objects; runs while paused too, so
    // that switching the option off in the options window hides the lines at once.
    void lateUpdate() override;

    // The texts shown now, top to bottom (after the last lateUpdate).
    std::vector<std::string> shownTexts() const;

private:
    struct Line {
        std::string id;  // the start caption of the clip: a chase's end takes its start's line
        std::string text;
        double shownAt = 0.0;  // game seconds
    };
    void hear(const SoundEvent& event);
    // The side and floor text keys of a placed sound at `position`; false when out of range.
    bool placeSound(Vector3 position, std::vector<std::string_view>& words) const;
    void show(const std::string& id, std::string text);
    void applyToLines();

    std::vector<Line> shown_;
    int listenerId_ = 0;
};

}  // namespace hh
