#pragma once
// Interface layouts: where each named widget of a screen sits, as a designer edits it in
// data/ui/<screen>.layout. One line a widget:
//
//     # name               kind    anchor        x     y   width height  text           size
//     Card/CloseButton     button  top-left   1300   750    240    130   ui.close
//
// Positions and sizes are reference pixels of 1920x1080 from the anchor of the parent, which the
// scene builder chooses; the text is a key of the localisation table ("-" for none) and the size
// the font size (0 or left out: the builder's own). A button's last field may name its icon
// ("icon:door"), drawn above its words. The builders keep what code must do (which
// handler a button calls, which widgets repeat); the file keeps where things are.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/ui/Icons.h"
#include "scenes/LevelFile.h"
#include "scenes/SceneKit.h"

namespace hh {

struct UiPlace {
    std::string name;
    std::string kind;  // panel, label, button, slider, toggle, box
    Vector2 anchor{0.5f, 0.5f};
    Vector2 position{0.0f, 0.0f};
    Vector2 size{100.0f, 100.0f};
    std::string textKey;  // empty for none
    float fontSize = 0.0f;
    std::optional<Icon> icon;
    int line = 0;
};

class UiLayout {
public:
    // Reads a layout; on a fault returns nothing and fills `error` (file, line, column).
    static std::optional<UiLayout> Read(std::string_view text, const std::string& file, LevelError& error);

    const std::string& file() const { return file_; }
    const std::vector<UiPlace>& places() const { return places_; }
    const UiPlace* find(std::string_view name) const;
    // The place named `name`. A missing one is logged once and noted for --check (see
    // MissingUiPlaces); a 100 x 100 box at the parent's centre stands in, so the screen still opens.
    const UiPlace& at(std::string_view name) const;

private:
    std::string file_;
    std::vector<UiPlace> places_;
};

// The kinds a line may name, and the anchors by name.
const std::vector<std::string>& UiPlaceKinds();
std::optional<Vector2> UiAnchorNamed(std::string_view name);

// The game's layout of `screen` (data/ui/<screen>.layout), read once; an empty layout (every
// place a stand-in) when the file is missing or refused, with the reason logged.
const UiLayout& GameLayout(std::string_view screen);

// A widget showing `icon` alone, `size` reference pixels square, that takes no presses.
GameObject& MakeIconWidget(Scene& scene, GameObject& parent, Icon icon, Vector2 anchor, Vector2 position, float size,
                           Color color = {1, 1, 1, 1});

// "file: name" of every place a builder asked for and no layout had, since the last clear.
std::vector<std::string> MissingUiPlaces();
void ClearMissingUiPlaces();

// Widgets made where a layout places them. An object is named after the last part of its place's
// name ("Card/CloseButton" makes "CloseButton") unless a name is given; a text key given here
// stands for the place's own (a day's task).
class PlacedWidgets {
public:
    PlacedWidgets(Scene& scene, const UiLayout& layout) : scene_(scene), layout_(layout) {}
    const UiPlace& at(std::string_view place) const { return layout_.at(place); }

    ButtonParts button(GameObject& parent, std::string_view place, Color color = kButtonColor,
                       std::string_view suffix = {}) const;
    GameObject& label(GameObject& parent, std::string_view place, const std::string& name = {},
                      std::string_view key = {}) const;
    GameObject& panel(GameObject& parent, std::string_view place, Color color, const std::string& name = {}) const;
    Slider& slider(GameObject& parent, std::string_view place, float maxValue, float value,
                   const std::string& name = {}) const;
    Toggle& toggle(GameObject& parent, std::string_view place) const;

    static constexpr Color kButtonColor{0.16f, 0.16f, 0.2f, 0.85f};

private:
    Scene& scene_;
    const UiLayout& layout_;
};

}  // namespace hh
