/*
 * Builds scene pieces in code, from plain boxes and colliders up to whole option cards and the
 * captions band. Larger pieces are made from smaller ones: a button is two panels and a label, and
 * a label is a widget with a text and a LocalScript. Game components are found by name in
 * ComponentRegistry, and SetField hands them their widgets, turning a scene object into the
 * component a field holds. A type, field or handler that is not found is noted in one shared set
 * and skipped, so the rest of the scene is still built. Texts come from one table, loaded on first
 * use.
 */
#include "scenes/SceneKit.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>

#include "flow/Captions.h"
#include "platform/core/Log.h"
#include "scenes/LevelLibrary.h"
#include "scenes/LocalisationTable.h"
#include "scenes/UiLayout.h"

namespace hh {
namespace {

// Created on the first call, whichever builder makes it. The ordered set gives MissingSceneNames
// its names sorted and without duplicates.
std::set<std::string>& missingNames() {
    static std::set<std::string> names;
    return names;
}

// The insert tells whether the name is new, so a component missing from fifty objects gives one
// log line. Clearing the set also resets this, and the next miss is logged again.
void noteMissing(const std::string& what) {
    if (missingNames().insert(what).second) LogInfo("SCENES: {} is not registered; left out of the scene", what);
}

// Object values name scene objects; the field may want one of the object's components.
bool resolveInto(const FieldInfo& info, const FieldValue& value, FieldValue& out) {
    // The value passes through unchanged unless the field has a resolver and the value holds
    // object references.
    out = value;
    if (!info.resolve) return true;
    auto resolveOne = [&](const ObjectRef& ref, ObjectRef& into) {
        into = ref;
        auto* go = dynamic_cast<GameObject*>(ref.get());
        // A null reference, or one to something other than a GameObject (a component given
        // directly), is kept as it is.
        if (!go) return true;
        Object* target = info.resolve(*go);
        // The object lacks the component this field wants. In a list, one such element fails the
        // whole list, so a field never receives a partly resolved one.
        if (!target) return false;
        into = ObjectRef(target);
        return true;
    };
    if (auto* ref = std::get_if<ObjectRef>(&value)) {
        ObjectRef r;
        if (!resolveOne(*ref, r)) return false;
        out = r;
    } else if (auto* list = std::get_if<ObjectList>(&value)) {
        ObjectList l(list->size());
        for (size_t i = 0; i < list->size(); ++i)
            if (!resolveOne((*list)[i], l[i])) return false;
        out = std::move(l);
    }
    return true;
}

}  // namespace

// There are two ways to fail. An unknown field is noted as missing, while a known field whose
// value cannot be resolved or is turned down by its setter is logged as a warning and does not
// show up in MissingSceneNames. The setter runs only after resolving has succeeded.
bool SetField(Component& component, std::string_view field, const FieldValue& value) {
    const auto& type = component.type();
    const FieldInfo* info = type.field(field);
    if (!info) {
        noteMissing(fmt::format("field {}.{}", type.name, field));
        return false;
    }
    FieldValue resolved;
    if (!resolveInto(*info, value, resolved) || !info->set(component, resolved)) {
        LogWarningOnce(fmt::format("scene-field-{}-{}", type.name, field), "SCENES: {}.{} refused the value {}",
                       type.name, field, FormatFieldValue(value));
        return false;
    }
    return true;
}

// Fields are set in the order given, and one that fails does not undo the others: the component
// stays on the object and is returned. The result is null only when the type cannot be made, so a
// caller that uses it must check, as MakeComfortOptions does.
Component* AddComponent(GameObject& go, std::string_view typeName, const FieldArgs& fields) {
    const ComponentType* type = ComponentRegistry::find(typeName);
    // A type that is registered without a way to create it counts as missing too.
    if (!type || !type->create) {
        noteMissing(fmt::format("component {}", typeName));
        return nullptr;
    }
    Component& c = go.addComponent(*type);
    for (auto& [name, value] : fields) SetField(c, name, value);
    return &c;
}

FieldValue ObjectListValue(const std::vector<GameObject*>& objects) {
    ObjectList list;
    for (auto* o : objects) list.emplace_back(o);
    return FieldValue(std::move(list));
}

// Besides component types and fields, the names include handlers that BindButton did not find.
std::vector<std::string> MissingSceneNames() { return {missingNames().begin(), missingNames().end()}; }
void ClearMissingSceneNames() { missingNames().clear(); }

GameObject& MakeObject(Scene& scene, std::string name, GameObject* parent, Vector3 local, Quaternion rotation) {
    GameObject& go = scene.createObject(std::move(name), parent);
    go.transform().setLocalPosition(local);
    go.transform().setLocalRotation(rotation);
    return go;
}

// Adds the renderer alone. A box that must also be solid needs AddBoxCollider with the same size.
MeshRenderer& AddBoxLook(GameObject& go, Vector3 size, Color color, bool isStatic, bool emissive) {
    auto& r = go.addComponent<MeshRenderer>();
    r.shape = MeshShape::Box;
    r.size = size;
    r.color = color;
    r.isStatic = isStatic;
    r.emissive = emissive;
    return r;
}

BoxCollider& AddBoxCollider(GameObject& go, Vector3 size, Vector3 center, bool trigger) {
    auto& c = go.addComponent<BoxCollider>();
    c.setSize(size);
    c.setCenter(center);
    c.isTrigger = trigger;
    return c;
}

// The table is built once, inside the initialiser of a static, and later calls return the same
// one. Without a data directory the built-in table is used silently; with one whose file cannot be
// parsed, the reason is logged first. Later changes to the file have no effect while the program
// runs.
const LocalisationTable& GameTexts() {
    static const LocalisationTable table = [] {
        if (auto dir = FindDataDir()) {
            const auto file = *dir / "localisation.tsv";
            std::ifstream in(file, std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            LevelError error;
            if (auto t = LocalisationTable::Read(ss.str(), file.string(), error)) return *t;
            LogWarning("SCENES: {}", error.describe());
        }
        LevelError error;
        // A header row with one language and no texts. It must stay something that Read accepts,
        // because the result is dereferenced directly.
        return *LocalisationTable::Read("key\t0:English\n", "built-in", error);
    }();
    return table;
}

Widget& AddWidget(GameObject& go, Vector2 anchor, Vector2 position, Vector2 size, Vector2 pivot) {
    auto& w = go.addComponent<Widget>();
    w.place(anchor, position, size, pivot);
    return w;
}

GameObject& MakePanel(Scene& scene, std::string name, GameObject& parent, Vector2 anchor, Vector2 position,
                      Vector2 size, Color color, Vector2 pivot) {
    GameObject& go = scene.createObject(std::move(name), &parent);
    // Callers rely on this widget: they dereference getComponent<Widget>() on a new panel without
    // a check.
    AddWidget(go, anchor, position, size, pivot);
    go.addComponent<Image>().color = color;
    return go;
}

// The text shows language 0 at once, and LocalScript receives every language in its fields
// langText0, langText1 and so on. If LocalScript is not registered, the label simply keeps
// language 0. The suffix is joined without a space, so "Level" needs " 3" to read "Level 3".
GameObject& MakeLabel(Scene& scene, std::string name, GameObject& parent, std::string_view key, Vector2 anchor,
                      Vector2 position, Vector2 size, float fontSize, std::string_view suffix) {
    GameObject& go = scene.createObject(std::move(name), &parent);
    auto& w = AddWidget(go, anchor, position, size);
    // Keeps the label out of raycasts, so it is not hit itself when it lies over a button.
    w.raycastTarget = false;
    auto texts = GameTexts().textsFor(key);
    auto& t = go.addComponent<Text>();
    t.text = texts[0] + std::string(suffix);
    t.fontSize = fontSize;
    FieldArgs fields;
    // The indexing needs textsFor to give at least kMaxLanguages entries, also for a key with few
    // translations.
    for (int i = 0; i < LocalisationTable::kMaxLanguages; ++i)
        fields.emplace_back(fmt::format("langText{}", i), FieldValue(texts[i] + std::string(suffix)));
    AddComponent(go, "LocalScript", fields);
    return go;
}

// The size is raised to the touch minimum before anything is derived from it: a request of 200 x
// 80 becomes 200 x 120, with a mark 176 wide and a label of 184 x 104. With an empty textKey no
// label is made and parts.label stays null.
ButtonParts MakeButton(Scene& scene, std::string name, GameObject& parent, std::string_view textKey, Vector2 anchor,
                       Vector2 position, Vector2 size, Color color, std::string_view suffix) {
    ButtonParts parts;
    size.x = std::max(size.x, kMinTouchTarget);
    size.y = std::max(size.y, kMinTouchTarget);
    GameObject& go = MakePanel(scene, std::move(name), parent, anchor, position, size, color);
    parts.object = &go;
    parts.button = &go.addComponent<Button>();
    // First child: the state mark (a bright bar along the bottom edge).
    GameObject& mark = MakePanel(scene, "Mark", go, {0.5f, 1.0f}, {0.0f, -8.0f}, {size.x - 24.0f, 10.0f},
                                 {0.95f, 0.8f, 0.3f, 1.0f}, {0.5f, 1.0f});
    mark.getComponent<Widget>()->raycastTarget = false;
    // Hidden until whoever holds parts.mark turns it on, as the component given qualityMarks can.
    mark.setActive(false);
    parts.mark = &mark;
    if (!textKey.empty())
        parts.label = &MakeLabel(scene, "Label", go, textKey, {0.5f, 0.5f}, {0, 0}, {size.x - 16.0f, size.y - 16.0f},
                                 std::min(44.0f, size.y * 0.38f), suffix);
    return parts;
}

// The range always starts at 0; a caller wanting another minimum changes it on the returned
// slider. The value is set last, once both ends of the range are in place.
Slider& MakeSlider(Scene& scene, std::string name, GameObject& parent, Vector2 anchor, Vector2 position, Vector2 size,
                   float maxValue, float value) {
    GameObject& go = MakePanel(scene, std::move(name), parent, anchor, position, size, {0.1f, 0.1f, 0.12f, 0.9f});
    auto& s = go.addComponent<Slider>();
    s.minValue = 0.0f;
    s.maxValue = maxValue;
    s.fillColor = {0.75f, 0.72f, 0.6f, 1.0f};
    s.setValue(value);
    return s;
}

Toggle& MakeToggle(Scene& scene, std::string name, GameObject& parent, Vector2 anchor, Vector2 position) {
    GameObject& box =
        MakePanel(scene, std::move(name), parent, anchor, position, {130, 130}, {0.14f, 0.14f, 0.18f, 1.0f});
    auto& toggle = box.addComponent<Toggle>();
    GameObject& check = MakePanel(scene, "Check", box, {0.5f, 0.5f}, {0, 0}, {80, 80}, {0.95f, 0.8f, 0.3f, 1.0f});
    check.getComponent<Widget>()->raycastTarget = false;
    toggle.graphic = &check;
    // The mark starts hidden, and the toggle knows it through graphic. At 80 in a box of 130 it
    // leaves a margin of 25 on each side.
    check.setActive(false);
    return toggle;
}

namespace {

// Grey steps of the brightness test pattern, 0..255 as drawn before the curve.
constexpr int kPatternGreys[] = {3, 8, 16, 32, 64, 128};

// The page of further comfort options, built row by row where the layout puts each widget; each
// row adds the ComfortOptions fields it fills.
class MorePage {
public:
    // Holds references to the scene and the page, so it must not outlive them. The prefix goes
    // before each place name: with "Card/MoreOptions/", label("Title") looks up
    // "Card/MoreOptions/Title".
    MorePage(Scene& scene, const UiLayout& layout, std::string prefix, GameObject& page)
        : scene_(scene), at_(scene, layout), prefix_(std::move(prefix)), page_(page) {}

    // Makes the brightness widgets and, below them in the code, those for control size. The object
    // names and field names are matched by string, so renaming a field in ComfortOptions means
    // changing it here too.
    void brightnessRows(FieldArgs& fields) {
        label("BrightnessLabel");
        fields.emplace_back("brightnessSlider", ObjectValue(&slider("BrightnessSlider", 1.0f).gameObject()));
        fields.emplace_back("brightnessText", ObjectValue(&valueText("BrightnessValue", "1.0")));
        // The test pattern goes through the same curve as the picture: the whole frame does.
        const UiPlace& p = at_.at(prefix_ + "BrightnessPattern");
        GameObject& pattern = scene_.createObject("BrightnessPattern", &page_);
        AddWidget(pattern, p.anchor, p.position, p.size).raycastTarget = false;
        // Each grey gets an equal share of the width, at most 110. A place 600 wide gives steps of
        // 100: patches 86 wide, centred at 50, 150 and so on to 550, with gaps of 14. A place 900
        // wide would give 150, so the cap holds and the pattern fills 660 from the left.
        const float step = std::min(110.0f, p.size.x / static_cast<float>(std::size(kPatternGreys)));
        for (std::size_t i = 0; i < std::size(kPatternGreys); ++i) {
            const float g = static_cast<float>(kPatternGreys[i]) / 255.0f;
            MakePanel(scene_, "Grey" + std::to_string(i), pattern, {0.0f, 0.5f},
                      {step * static_cast<float>(i) + step * 0.5f, 0}, {step - 14.0f, 80}, {g, g, g, 1.0f})
                .getComponent<Widget>()
                ->raycastTarget = false;
        }
        label("BrightnessHint");
        label("ControlSizeLabel");
        fields.emplace_back("controlSizeSlider", ObjectValue(&slider("ControlSizeSlider", 1.0f).gameObject()));
        fields.emplace_back("controlSizeText", ObjectValue(&valueText("ControlSizeValue", "100 %")));
    }

    void stickAndSoundRow(FieldArgs& fields) {
        fields.emplace_back("floatingStickToggle",
                            ObjectValue(&at_.toggle(page_, prefix_ + "FloatingStickToggle").gameObject()));
        label("FloatingStickLabel");
        fields.emplace_back("hrtfToggle", ObjectValue(&at_.toggle(page_, prefix_ + "HrtfToggle").gameObject()));
        label("HrtfLabel");
        std::vector<GameObject*> statusLabels;
        // One label per status, all made at the same HrtfStatus place and therefore on top of each
        // other. They all start hidden, and at most one should be shown at a time. The list handed
        // over keeps the order of these keys, so a reordering here changes which index means which
        // status.
        for (const char* key : {"ui.hrtf.not_available", "ui.hrtf.off", "ui.hrtf.on", "ui.hrtf.on_headphones",
                                "ui.hrtf.denied", "ui.hrtf.forced", "ui.hrtf.unsupported", "ui.hrtf.no_headphones"}) {
            GameObject& status = at_.label(page_, prefix_ + "HrtfStatus", {}, key);
            status.getComponent<Text>()->color = {0.95f, 0.8f, 0.3f, 1.0f};
            status.setActive(false);
            statusLabels.push_back(&status);
        }
        fields.emplace_back("hrtfStatusLabels", ObjectListValue(statusLabels));
    }

    // The picture's quality: three buttons, the chosen one marked.
    void qualityRow(Component& comfort, FieldArgs& fields) {
        label("QualityLabel");
        std::vector<GameObject*> marks;
        for (int q = 0; q < 3; ++q) {
            ButtonParts b = button("Quality" + std::to_string(q));
            // The handler receives q, and the marks are collected in the same order, so the mark
            // at index q belongs to the button that sends q.
            BindButton(*b.button, &comfort, "ChooseQuality", q);
            marks.push_back(b.mark);
        }
        fields.emplace_back("qualityMarks", ObjectListValue(marks));
    }

    // A game controller stick: its dead zone and its sensitivity ("PadMove" fills padMove...).
    void padRow(const std::string& name, FieldArgs& fields) {
        label(name + "Label");
        at_.label(page_, prefix_ + name + "DeadZoneLabel", "DeadZoneLabel");
        at_.label(page_, prefix_ + name + "SensitivityLabel", "SensitivityLabel");
        // Drops the three letters of "Pad" and puts "pad" in front: "PadMove" becomes "padMove",
        // which leads to fields such as "padMoveDeadZoneSlider". The name must therefore start
        // with "Pad"; one shorter than three characters would make substr throw.
        const std::string field = "pad" + name.substr(3);
        fields.emplace_back(field + "DeadZoneSlider", ObjectValue(&slider(name + "DeadZoneSlider", 0.2f).gameObject()));
        fields.emplace_back(field + "SensitivitySlider",
                            ObjectValue(&slider(name + "SensitivitySlider", 1.0f).gameObject()));
    }

    void label(const std::string& own) { at_.label(page_, prefix_ + own); }
    // These sliders all run from 0 to 1; the component has to map that to its own range.
    Slider& slider(const std::string& own, float value) { return at_.slider(page_, prefix_ + own, 1.0f, value); }
    ButtonParts button(const std::string& own) { return at_.button(page_, prefix_ + own); }

private:
    // Numbers read the same in every language; the options show the stored value when opened.
    GameObject& valueText(const char* own, const char* shown) {
        // The place is looked up with the prefix, but the object is named without it.
        const UiPlace& p = at_.at(prefix_ + own);
        GameObject& go = scene_.createObject(own, &page_);
        AddWidget(go, p.anchor, p.position, p.size).raycastTarget = false;
        auto& text = go.addComponent<Text>();
        text.fontSize = p.fontSize;
        text.text = shown;
        return go;
    }

    Scene& scene_;
    PlacedWidgets at_;
    std::string prefix_;
    GameObject& page_;
};

// The page of further comfort options over the whole card, its button, and their widgets given
// to `comfort`.
void MakeMoreComfortOptions(Scene& scene, GameObject& card, const ComfortLayout& l, Component& comfort) {
    static const UiLayout kNoLayout = [] {
        LevelError unused;
        return *UiLayout::Read("", "no layout", unused);
    }();
    const Vector2 topLeft{0.0f, 0.0f};
    const Widget* cardWidget = card.getComponent<Widget>();
    // The page takes the card's own size so that it covers it. The fixed size serves a card
    // without a Widget.
    const Vector2 cardSize = cardWidget ? cardWidget->size : Vector2{1200.0f, 1060.0f};
    ButtonParts open =
        MakeButton(scene, "MoreOptionsButton", card, "ui.more_options", topLeft, l.moreButton, l.moreButtonSize);
    BindButton(*open.button, &comfort, "OpenMoreOptions");

    GameObject& page =
        MakePanel(scene, "MoreOptions", card, topLeft, {0, 0}, cardSize, {0.08f, 0.08f, 0.1f, 1.0f}, topLeft);
    MorePage rows(scene, l.layout ? *l.layout : kNoLayout, l.morePage, page);
    // The rows only collect their widgets here. The component already exists, so the fields are
    // set one by one at the end, and a name it does not have is noted without stopping the others.
    FieldArgs fields{{"morePage", ObjectValue(&page)}};
    rows.label("Title");
    rows.brightnessRows(fields);
    rows.stickAndSoundRow(fields);
    rows.padRow("PadMove", fields);
    rows.padRow("PadLook", fields);
    rows.qualityRow(comfort, fields);
    BindButton(*rows.button("BackButton").button, &comfort, "CloseMoreOptions");
    // The page starts closed and is opened by the OpenMoreOptions handler bound above.
    page.setActive(false);
    for (auto& [name, value] : fields) SetField(comfort, name, value);
}

}  // namespace

void MakeComfortOptions(Scene& scene, GameObject& card, const ComfortLayout& l) {
    const Vector2 topLeft{0.0f, 0.0f};
    Toggle& invertLook = MakeToggle(scene, "InvertLookToggle", card, topLeft, l.invertToggle);
    MakeLabel(scene, "InvertLookLabel", card, "ui.invert_look", topLeft, l.invertLabel, l.toggleLabelSize, l.labelFont);
    Toggle& headBob = MakeToggle(scene, "HeadBobToggle", card, topLeft, l.headBobToggle);
    MakeLabel(scene, "HeadBobLabel", card, "ui.head_bob", topLeft, l.headBobLabel, l.toggleLabelSize, l.labelFont);
    MakeLabel(scene, "FieldOfViewLabel", card, "ui.field_of_view", topLeft, l.fovLabel, l.fovLabelSize, l.fovLabelFont);
    GameObject& fovValue = scene.createObject("FieldOfViewValue", &card);
    AddWidget(fovValue, topLeft, l.fovValue, l.fovValueSize).raycastTarget = false;
    fovValue.addComponent<Text>().fontSize = l.valueFont;
    fovValue.getComponent<Text>()->text = "65\u00b0";  // the options show the stored value when first opened
    Slider& fieldOfView =
        MakeSlider(scene, "FieldOfViewSlider", card, topLeft, l.fovSlider, l.fovSliderSize, 100.0f, 65.0f);
    // MakeSlider starts at 0, so the lower end is raised here. The value 65 lies within 60 to 100
    // and stays valid.
    fieldOfView.minValue = 60.0f;
    Component* comfort = AddComponent(card, "ComfortOptions",
                                      {{"invertLookToggle", ObjectValue(&invertLook.gameObject())},
                                       {"headBobToggle", ObjectValue(&headBob.gameObject())},
                                       {"fieldOfViewSlider", ObjectValue(&fieldOfView.gameObject())},
                                       {"fieldOfViewText", ObjectValue(&fovValue)}});

    // Brightness, control size, floating stick, 3D sound and the game controller, on a page of
    // their own.
    if (comfort) MakeMoreComfortOptions(scene, card, l, *comfort);
}

void MakeCaptionsOption(Scene& scene, GameObject& card, const CaptionsOptionLayout& l) {
    const Vector2 topLeft{0.0f, 0.0f};
    Toggle& captions = MakeToggle(scene, "CaptionsToggle", card, topLeft, l.toggle);
    MakeLabel(scene, "CaptionsLabel", card, "ui.captions", topLeft, l.label, l.labelSize, l.labelFont);
    AddComponent(card, "CaptionsOption", {{"captionsToggle", ObjectValue(&captions.gameObject())}});
}

namespace {
// Every "caption." text of the game's table, made once for every day.
std::shared_ptr<CaptionTexts> GameCaptionTexts() {
    // The same asset is shared by each captions band. It is filled from GameTexts on first use and
    // not refreshed afterwards.
    static const std::shared_ptr<CaptionTexts> texts = [] {
        auto t = std::make_shared<CaptionTexts>();
        t->setAssetName("captions");
        for (const std::string& key : GameTexts().keys())
            if (key.starts_with("caption.")) {
                auto all = GameTexts().textsFor(key);
                // Copies no more languages than either side has; entries beyond the table's
                // languages keep their default.
                std::copy_n(all.begin(), std::min<size_t>(all.size(), CaptionTexts::kLanguages), t->rows[key].begin());
            }
        return t;
    }();
    return texts;
}
}  // namespace

GameObject& MakeCaptionsBand(Scene& scene, GameObject& parent, const CaptionsBandLayout& l) {
    // There is one gap fewer than there are lines. With the defaults, 3 * (56 + 6) - 6 = 180.
    const float bandHeight = static_cast<float>(l.lineCount) * (l.lineHeight + l.gap) - l.gap;
    GameObject& band = scene.createObject("Captions", &parent);
    AddWidget(band, l.anchor, l.position, {l.width, bandHeight}, {0.5f, 1.0f}).raycastTarget = false;
    std::vector<GameObject*> lines;
    for (int i = 0; i < l.lineCount; ++i) {
        // The centre of line i, measured down from the band's top: 28, 90 and 152 with the
        // defaults, so the last line ends at 180, the band's bottom. Line1 is the topmost, and the
        // list given to Captions runs from top to bottom.
        const float y = static_cast<float>(i) * (l.lineHeight + l.gap) + l.lineHeight * 0.5f;
        GameObject& line = MakePanel(scene, "Line" + std::to_string(i + 1), band, {0.5f, 0.0f}, {0.0f, y},
                                     {l.width, l.lineHeight}, {0.0f, 0.0f, 0.0f, 0.72f});
        line.getComponent<Widget>()->raycastTarget = false;
        GameObject& text = scene.createObject("Text", &line);
        text.addComponent<Widget>().stretch().raycastTarget = false;
        auto& label = text.addComponent<Text>();
        label.fontSize = l.fontSize;
        // A caption stays on one row; the component gets the same width as maxLineWidth to fit its
        // texts to.
        label.wrap = false;
        label.text = GameTexts().text("ui.captions", 0);  // hidden until a sound gives it its own
        line.setActive(false);
        lines.push_back(&line);
    }
    // If Captions is not registered, the band is still returned, with its lines hidden.
    AddComponent(band, "Captions",
                 {{"lines", ObjectListValue(lines)},
                  {"texts", FieldValue(AssetPtr(GameCaptionTexts()))},
                  {"maxLineWidth", FieldValue(l.width)}});
    return band;
}

namespace {
UiEvent& eventOf(Button& b, ButtonEvent e) {
    switch (e) {
        case ButtonEvent::Press: return b.onPress;
        case ButtonEvent::Release: return b.onRelease;
        // Click is the default case, so a new ButtonEvent value would land on onClick until it
        // gets its own case.
        default: return b.onClick;
    }
}
bool canBind(Component* target, std::string_view handler) {
    // A null target is skipped without a note here. When it comes from AddComponent, the missing
    // type has already been noted there.
    if (!target) return false;
    if (!target->type().handler(handler)) {
        noteMissing(fmt::format("handler {}.{}", target->type().name, handler));
        return false;
    }
    return true;
}
}  // namespace

void BindButton(Button& button, Component* target, std::string_view handler, ButtonEvent event) {
    if (canBind(target, handler)) eventOf(button, event).bind(*target, std::string(handler));
}

// Passes a fixed number to the handler, so several buttons can share one. This form always binds
// the click.
void BindButton(Button& button, Component* target, std::string_view handler, int argument) {
    if (canBind(target, handler)) button.onClick.bind(*target, std::string(handler), argument, true);
}

}  // namespace hh
