/*
 * Reads the text files that say where interface widgets sit, and makes widgets at those places.
 * GameLayout loads a screen's file once and keeps it, UiLayout::Read parses it line by line and
 * stops at the first error, and PlacedWidgets looks places up by name and passes them to the
 * SceneKit builders. A file that fails to load becomes a layout without places, and a name that is
 * not found becomes a default place, so a screen is built either way and the log tells what was
 * absent.
 */
#include "scenes/UiLayout.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include "platform/core/Log.h"
#include "scenes/LevelLibrary.h"
#include "scenes/TextLines.h"

namespace hh {
namespace {

// Holds "file: name" entries, so the same place name absent from two layouts is reported for each.
std::set<std::string>& Missing() {
    static std::set<std::string> names;
    return names;
}

// One line's fields after the name and kind: anchor, x, y, width, height, then the optional text
// key and font size.
bool ReadFields(std::string_view line, std::vector<text::Token> t, UiPlace& p, LevelError& error) {
    // Turns a token index into a column for the error. An index past the last token points just
    // after the line's end, where the absent field would go.
    auto fail = [&](std::size_t token, std::string message) {
        error.line = p.line;
        error.column = text::ColumnOf(line, token < t.size() ? t[token].offset : line.size());
        error.message = std::move(message);
        return false;
    };
    // The icon may follow the required fields directly or come after the text and size, so it is
    // taken off the end first and the checks below see only the other fields. A token among the
    // first seven is never read as an icon.
    if (t.size() > 7 && t.back().text.starts_with("icon:")) {
        const std::string_view name = t.back().text.substr(5);
        if (!(p.icon = IconNamed(name)))
            return fail(t.size() - 1,
                        fmt::format("unknown icon \"{}\" (jump, run, pick_up, throw, door, padlock, hide)", name));
        t.pop_back();
    }
    if (t.size() < 7)
        return fail(t.size(), "a place needs: name kind anchor x y width height [text] [size] [icon:NAME]");
    if (t.size() > 9) return fail(9, "too many fields: name kind anchor x y width height [text] [size] [icon:NAME]");
    const auto& kinds = UiPlaceKinds();
    p.kind = std::string(t[1].text);
    if (std::find(kinds.begin(), kinds.end(), p.kind) == kinds.end())
        return fail(1, fmt::format("unknown kind \"{}\" (panel, label, button, slider, toggle, box)", p.kind));
    const auto anchor = UiAnchorNamed(t[2].text);
    if (!anchor)
        return fail(2, fmt::format("unknown anchor \"{}\" (top-left, top, top-right, left, centre, right, "
                                   "bottom-left, bottom, bottom-right)",
                                   t[2].text));
    p.anchor = *anchor;
    float numbers[4];
    for (std::size_t i = 0; i < 4; ++i) {
        const auto n = text::ParseNumber<float>(t[3 + i].text);
        if (!n) return fail(3 + i, fmt::format("expected a number, found \"{}\"", t[3 + i].text));
        // Indexes 0 and 1 are the position and may be negative; 2 and 3 are width and height.
        if (i >= 2 && *n < 0) return fail(3 + i, "a size cannot be negative");
        numbers[i] = *n;
    }
    p.position = {numbers[0], numbers[1]};
    p.size = {numbers[2], numbers[3]};
    // A "-" stands for no text, which lets a line give a font size without a key. A label is still
    // refused then, by the next check.
    if (t.size() > 7 && t[7].text != "-") p.textKey = std::string(t[7].text);
    if (p.kind == "label" && p.textKey.empty()) return fail(7, "a label needs the key of its text");
    if (t.size() > 8) {
        const auto size = text::ParseNumber<float>(t[8].text);
        if (!size || *size < 0)
            return fail(8, fmt::format("expected a font size of at least 0, found \"{}\"", t[8].text));
        p.fontSize = *size;
    }
    return true;
}

}  // namespace

const std::vector<std::string>& UiPlaceKinds() {
    static const std::vector<std::string> kinds{"panel", "label", "button", "slider", "toggle", "box"};
    return kinds;
}

// Anchors are fractions of the parent, with y growing from 0 at the top to 1 at the bottom.
std::optional<Vector2> UiAnchorNamed(std::string_view name) {
    static const std::map<std::string, Vector2, std::less<>> anchors{
        {"top-left", {0, 0}},    {"top", {0.5f, 0}},       {"top-right", {1, 0}},
        {"left", {0, 0.5f}},     {"centre", {0.5f, 0.5f}}, {"right", {1, 0.5f}},
        {"bottom-left", {0, 1}}, {"bottom", {0.5f, 1}},    {"bottom-right", {1, 1}}};
    auto it = anchors.find(name);
    if (it == anchors.end()) return std::nullopt;
    return it->second;
}

// Empty text gives a valid layout without places, which the fallbacks rely on. On failure nothing
// is returned, and error holds the file, line, column and reason.
std::optional<UiLayout> UiLayout::Read(std::string_view textIn, const std::string& file, LevelError& error) {
    UiLayout layout;
    layout.file_ = file;
    error = {file, 0, 0, {}};
    const auto lines = text::SplitLines(textIn);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const auto tokens = text::Tokenize(lines[n]);
        if (tokens.empty()) continue;
        UiPlace p;
        // Blank and comment lines are skipped but still counted, so this is the line number an
        // editor shows.
        p.line = static_cast<int>(n + 1);
        p.name = std::string(tokens[0].text);
        if (!ReadFields(lines[n], tokens, p, error)) return std::nullopt;
        if (const UiPlace* first = layout.find(p.name)) {
            error = {file, p.line, 1,
                     fmt::format("a second place named \"{}\"; the first is on line {}", p.name, first->line)};
            return std::nullopt;
        }
        layout.places_.push_back(std::move(p));
    }
    return layout;
}

// The pointer refers into places_, so it must not be kept across a later push_back.
const UiPlace* UiLayout::find(std::string_view name) const {
    for (const UiPlace& p : places_)
        if (p.name == name) return &p;
    return nullptr;
}

// Always gives a usable reference. An unknown name yields one shared default place, and the
// warning comes once per file and name until ClearMissingUiPlaces.
const UiPlace& UiLayout::at(std::string_view name) const {
    if (const UiPlace* p = find(name)) return *p;
    static const UiPlace standIn{};
    const std::string what = fmt::format("{}: {}", file_, name);
    if (Missing().insert(what).second) LogWarning("SCENES: the layout {} has no place named \"{}\"", file_, name);
    return standIn;
}

const UiLayout& GameLayout(std::string_view screen) {
    static std::map<std::string, UiLayout, std::less<>> layouts;
    static std::mutex mutex;
    // Held during loading too, so two threads asking for the same screen do not both read its
    // file.
    std::lock_guard lock(mutex);
    if (auto it = layouts.find(screen); it != layouts.end()) return it->second;
    const std::string name = fmt::format("ui/{}.layout", screen);
    std::optional<UiLayout> layout;
    if (auto dir = FindDataDir()) {
        const auto path = *dir / name;
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        LevelError error;
        if (!in) LogWarning("SCENES: cannot read the layout {}", path.string());
        else if (!(layout = UiLayout::Read(text.str(), path.string(), error)))
            LogWarning("SCENES: {}", error.describe());
    }
    if (!layout) {
        LevelError unused;
        layout = UiLayout::Read("", name, unused);
    }
    // The empty fallback is stored as well, so a failed file is tried and logged once. Map entries
    // do not move when others are added, so references returned earlier stay valid.
    return layouts.emplace(std::string(screen), std::move(*layout)).first->second;
}

std::vector<std::string> MissingUiPlaces() { return {Missing().begin(), Missing().end()}; }
void ClearMissingUiPlaces() { Missing().clear(); }

namespace {
std::string OwnName(std::string_view place, const std::string& name) {
    // Keeps what follows the last slash: "Card/MoreOptions/Title" gives "Title". Without a slash,
    // rfind gives npos, which wraps to 0 when 1 is added, so the whole name is used.
    return name.empty() ? std::string(place.substr(place.rfind('/') + 1)) : name;
}
}  // namespace

GameObject& MakeIconWidget(Scene& scene, GameObject& parent, Icon icon, Vector2 anchor, Vector2 position, float size,
                           Color color) {
    GameObject& go = scene.createObject("Icon", &parent);
    Widget& w = go.addComponent<Widget>();
    w.place(anchor, position, {size, size});
    w.raycastTarget = false;
    Text& text = go.addComponent<Text>();
    text.text = IconText(icon);
    // The icon is an em square; the line it sits on is taller by the face's line gap.
    text.fontSize = size / 1.2f;
    text.color = color;
    text.wrap = false;
    return go;
}

ButtonParts PlacedWidgets::button(GameObject& parent, std::string_view place, Color color,
                                  std::string_view suffix) const {
    const UiPlace& p = at(place);
    ButtonParts parts =
        MakeButton(scene_, OwnName(place, {}), parent, p.textKey, p.anchor, p.position, p.size, color, suffix);
    if (!p.icon) return parts;
    // The icon in the upper half, the words shrunk into the lower.
    const float iconSize = std::min(p.size.x, p.size.y) * 0.5f;
    // For a 200 x 200 button the icon is 100 high and centred 40 above the middle, covering -90 to
    // 10. The label moves down by 54 and becomes 72 high, covering 18 to 90, so the two do not
    // overlap; its font drops from 44 to 40.
    MakeIconWidget(scene_, *parts.object, *p.icon, {0.5f, 0.5f}, {0.0f, -p.size.y * 0.2f}, iconSize);
    if (parts.label) {
        Widget& w = *parts.label->getComponent<Widget>();
        w.anchoredPosition.y += p.size.y * 0.27f;
        w.size.y = p.size.y * 0.36f;
        if (Text* text = parts.label->getComponent<Text>()) text->fontSize = std::min(text->fontSize, p.size.y * 0.2f);
    }
    return parts;
}

GameObject& PlacedWidgets::label(GameObject& parent, std::string_view place, const std::string& name,
                                 std::string_view key) const {
    // A key passed in wins over the layout's own, which lets several texts share one place. A font
    // size of 0 means none was given, and 36 is used.
    const UiPlace& p = at(place);
    return MakeLabel(scene_, OwnName(place, name), parent, key.empty() ? p.textKey : key, p.anchor, p.position, p.size,
                     p.fontSize > 0 ? p.fontSize : 36.0f);
}

GameObject& PlacedWidgets::panel(GameObject& parent, std::string_view place, Color color,
                                 const std::string& name) const {
    const UiPlace& p = at(place);
    return MakePanel(scene_, OwnName(place, name), parent, p.anchor, p.position, p.size, color);
}

Slider& PlacedWidgets::slider(GameObject& parent, std::string_view place, float maxValue, float value,
                              const std::string& name) const {
    const UiPlace& p = at(place);
    return MakeSlider(scene_, OwnName(place, name), parent, p.anchor, p.position, p.size, maxValue, value);
}

Toggle& PlacedWidgets::toggle(GameObject& parent, std::string_view place) const {
    // Only the anchor and position count: MakeToggle draws a fixed square, whatever size the
    // layout gives.
    const UiPlace& p = at(place);
    return MakeToggle(scene_, OwnName(place, {}), parent, p.anchor, p.position);
}

}  // namespace hh
