#pragma once
// Small tools the scene builders share: game components added by their registered name with
// their scene-set fields set by name, shapes with colliders, interface widgets, localised labels
// and button bindings.
//
// Game components are reached through the component registry rather than their C++ types, so a
// builder keeps working (and says once what it skipped) while a component is still missing.
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Ui.h"

namespace hh {

class LocalisationTable;
class UiLayout;

// A field value for a component added by name. Object and object-list values may name scene
// objects where the field holds a component: the object's component of that type is taken.
using FieldArgs = std::vector<std::pair<std::string, FieldValue>>;

// The component registered as `typeName`, added to `go` with `fields` set. Null (logged once a
// type) when no such type is registered; a field it does not have is logged once and skipped.
Component* AddComponent(GameObject& go, std::string_view typeName, const FieldArgs& fields = {});
// Sets one field by name, resolving scene objects to the component the field holds.
bool SetField(Component& component, std::string_view field, const FieldValue& value);

inline FieldValue ObjectValue(Object* o) { return FieldValue(ObjectRef(o)); }
FieldValue ObjectListValue(const std::vector<GameObject*>& objects);

// Names of types and fields that builders asked for and did not find (for reports and tests).
std::vector<std::string> MissingSceneNames();
void ClearMissingSceneNames();

// A child object placed at `local` under `parent` (or at the root).
GameObject& MakeObject(Scene& scene, std::string name, GameObject* parent = nullptr, Vector3 local = Vector3(0.0f),
                       Quaternion rotation = kIdentityRotation);

// A box seen and felt: a MeshRenderer and a BoxCollider of the same size.
MeshRenderer& AddBoxLook(GameObject& go, Vector3 size, Color color, bool isStatic, bool emissive = false);
BoxCollider& AddBoxCollider(GameObject& go, Vector3 size, Vector3 center = Vector3(0.0f), bool trigger = false);

// The game's texts, read once from the data directory (an empty table when none is found).
const LocalisationTable& GameTexts();

// Interface pieces. Positions are reference pixels of 1920x1080 from the parent's anchor.
Widget& AddWidget(GameObject& go, Vector2 anchor, Vector2 position, Vector2 size, Vector2 pivot = {0.5f, 0.5f});
GameObject& MakePanel(Scene& scene, std::string name, GameObject& parent, Vector2 anchor, Vector2 position,
                      Vector2 size, Color color, Vector2 pivot = {0.5f, 0.5f});
// A text label with its localised texts (a LocalScript when that type exists). `suffix` is
// added to every language's text (a level number after "Level").
GameObject& MakeLabel(Scene& scene, std::string name, GameObject& parent, std::string_view key, Vector2 anchor,
                      Vector2 position, Vector2 size, float fontSize, std::string_view suffix = {});
// A button: its first child is the state mark (hidden unless `withMark`), its second the label.
struct ButtonParts {
    GameObject* object = nullptr;
    Button* button = nullptr;
    GameObject* mark = nullptr;
    GameObject* label = nullptr;
};
ButtonParts MakeButton(Scene& scene, std::string name, GameObject& parent, std::string_view textKey, Vector2 anchor,
                       Vector2 position, Vector2 size, Color color = {0.16f, 0.16f, 0.2f, 0.85f},
                       std::string_view suffix = {});
Slider& MakeSlider(Scene& scene, std::string name, GameObject& parent, Vector2 anchor, Vector2 position, Vector2 size,
                   float maxValue, float value);

// A square on/off box (130 reference px) whose first child is the check mark, shown while on.
Toggle& MakeToggle(Scene& scene, std::string name, GameObject& parent, Vector2 anchor, Vector2 position);

// The comfort options (inverted look, head bob, field of view, and a page of further ones) on
// an options card, with the ComfortOptions component that stores them; each window lays them
// out its own way.
struct ComfortLayout {
    Vector2 invertToggle, invertLabel, headBobToggle, headBobLabel, fovLabel, fovValue, fovSlider;
    Vector2 toggleLabelSize, fovLabelSize, fovValueSize, fovSliderSize;
    float labelFont = 36.0f, fovLabelFont = 36.0f, valueFont = 40.0f;
    // The button that opens the page of further options (brightness, control size, floating
    // stick, 3D sound, game controller); the page covers the whole card.
    Vector2 moreButton{0.0f, 0.0f}, moreButtonSize{320.0f, 130.0f};
    // Where the page's widgets sit: the layout, and the start of their places' names there
    // ("Card/MoreOptions/").
    const UiLayout* layout = nullptr;
    std::string morePage;
};
void MakeComfortOptions(Scene& scene, GameObject& card, const ComfortLayout& layout);

// The captions toggle and its label on an options card, with the CaptionsOption component that
// stores it; positions from the card's top-left corner.
struct CaptionsOptionLayout {
    Vector2 toggle, label, labelSize;
    float labelFont = 36.0f;
};
void MakeCaptionsOption(Scene& scene, GameObject& card, const CaptionsOptionLayout& layout);

// The captions band of a day: `lineCount` lines, each a dark backing with its text, stacked
// upwards from the band's bottom centre at `position` from `anchor` of `parent`, and the
// Captions component that fills them (on the band object, "Captions"). Each line is
// `lineHeight` high and at most `width` wide.
struct CaptionsBandLayout {
    Vector2 anchor, position;
    float width = 740.0f, lineHeight = 56.0f, gap = 6.0f, fontSize = 34.0f;
    int lineCount = 3;
};
GameObject& MakeCaptionsBand(Scene& scene, GameObject& parent, const CaptionsBandLayout& layout);

// Binds a click (or press / release) of `button` to the handler of `target`; logged once and
// skipped when the target is missing or has no such handler.
enum class ButtonEvent { Click, Press, Release };
void BindButton(Button& button, Component* target, std::string_view handler, ButtonEvent event = ButtonEvent::Click);
void BindButton(Button& button, Component* target, std::string_view handler, int argument);

// Smallest on-screen touch target (reference pixels, about 9 mm on a 6-inch phone).
constexpr float kMinTouchTarget = 120.0f;

}  // namespace hh
