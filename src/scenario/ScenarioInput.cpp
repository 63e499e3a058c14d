/*
 * Carries out the commands of a scripted run on the live scene, and reads widget states, labels
 * and stored settings back for it. perform deals first with the verbs that need no object, then
 * resolves the command's path and works the widget found there. aimAt turns the player and its
 * view camera towards a target, then tells their components about the jump. A failure comes back
 * as false or an empty optional, with the reason in `why` where the function takes one.
 */
#include "scenario/ScenarioInput.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiSystem.h"
#include "scenario/ScenarioRunner.h"

namespace hh::ScenarioInput {
namespace {

// Searches depth first and returns the first match, testing a child before its own descendants.
// The object itself is not tested, and null means no tagged camera lies below it.
GameObject* ViewCameraOf(GameObject& object) {
    std::function<GameObject*(GameObject&)> search = [&](GameObject& go) -> GameObject* {
        for (Transform* child : go.transform().children()) {
            if (child->gameObject().compareTag("MainCamera")) return &child->gameObject();
            if (auto* found = search(child->gameObject())) return found;
        }
        return nullptr;
    };
    return search(object);
}

template <class W>
W* WidgetOn(GameObject& object, const char* kind, std::string& why) {
    if (auto* w = object.getComponent<W>()) return w;
    why = object.name() + " is not a " + kind;
    return nullptr;
}

// Tests the whole chain of parents, so a widget in a closed window counts as hidden even if it is
// active itself.
bool Usable(const GameObject& object, const char* what, std::string& why) {
    if (!object.activeInHierarchy()) {
        why = object.name() + " is hidden, so the " + what + " cannot be used";
        return false;
    }
    return true;
}

}  // namespace

std::optional<bool> interactable(const GameObject& object, std::string& why) {
    // An object with several of these widgets answers for the button first, then the slider, then
    // the toggle.
    if (auto* b = object.getComponent<Button>()) return b->interactable;
    if (auto* s = object.getComponent<Slider>()) return s->interactable;
    if (auto* t = object.getComponent<Toggle>()) return t->interactable;
    why = object.name() + " is not a button, slider or toggle";
    return std::nullopt;
}

std::optional<std::string> text(const GameObject& object, std::string& why) {
    if (auto* t = object.getComponent<Text>()) return t->text;
    // A button's label is usually its child.
    if (auto* t = object.getComponentInChildren<Text>(true)) return t->text;
    why = object.name() + " has no text label";
    return std::nullopt;
}

std::optional<double> setting(Engine& engine, const std::string& key) {
    auto& store = engine.service<SettingsStore>();
    if (!store.hasKey(key)) return std::nullopt;
    // The key may hold a float or an integer, and the caller does not say which. The float reading
    // is taken unless it is 0; then the integer reading decides.
    const float f = store.getFloat(key);
    return f != 0.0f ? static_cast<double>(f) : static_cast<double>(store.getInt(key));
}

void setViewPitch(GameObject& object, float pitchDegrees) {
    // With a camera the pitch is absolute, since it replaces the local rotation. Without one it is
    // added to the object's present rotation, so a second call tilts further; aimAt sets a pure
    // yaw just before.
    if (GameObject* camera = ViewCameraOf(object)) camera->transform().setLocalRotation(PitchRotation(pitchDegrees));
    else object.transform().setRotation(object.transform().rotation() * PitchRotation(pitchDegrees));
}

void teleported(GameObject& object) {
    for (auto& c : object.components()) c->onTeleported();
    for (Transform* child : object.transform().children()) teleported(child->gameObject());
}

bool aimAt(Engine& engine, GameObject& target, std::string& why) {
    GameObject* player = engine.findWithTag("Player");
    if (!player) {
        why = "no object tagged \"Player\" to aim with";
        return false;
    }
    GameObject* camera = ViewCameraOf(*player);
    const Vector3 eye = camera ? camera->transform().position() : player->transform().position();
    const Vector3 to = target.transform().position() - eye;
    // So short a vector gives no usable direction for LookRotation.
    if (glm::length(to) < 1e-4f) {
        why = "the target is at the eye";
        return false;
    }
    const Quaternion look = LookRotation(to);
    // The turn is split as the player's own look splits it, yaw on the body and pitch on the
    // camera, so the body stays upright.
    player->transform().setRotation(YawRotation(YawOf(look)));
    setViewPitch(*player, PitchOf(look));
    // Comes after both rotations, so that a component which reads its pose again finds the
    // finished one.
    teleported(*player);
    return true;
}

bool perform(Engine& engine, ScenarioRunner& runner, const ScriptCommand& cmd, std::string& why) {
    using V = ScriptCommand::Verb;
    auto& input = engine.service<Input>();
    // These verbs finish without an object, so their commands need no path. The ones that take a
    // value need at least one entry in cmd.numbers.
    switch (cmd.verb) {
        case V::Axis: input.setAxis(cmd.name, static_cast<float>(cmd.numbers[0])); return true;
        case V::Swipe: input.setSwipe(cmd.name, static_cast<float>(cmd.numbers[0])); return true;
        case V::Key:
            // A mode other than "down" or "up" is a tap.
            if (cmd.mode == "down") input.pressKey(cmd.name);
            else if (cmd.mode == "up") input.releaseKey(cmd.name);
            else input.tapKey(cmd.name);
            return true;
        case V::Set: {
            auto& store = engine.service<SettingsStore>();
            // The cast drops the fraction: 2.9 is stored as 2. A mode other than "int" stores a
            // float.
            if (cmd.mode == "int") store.setInt(cmd.name, static_cast<int>(cmd.numbers[0]));
            else store.setFloat(cmd.name, static_cast<float>(cmd.numbers[0]));
            return true;
        }
        default: break;
    }
    // A finger cannot press a scene before its first frame is on screen (the game takes no press
    // before it): a click straight after `scene` waits for that frame.
    if (cmd.verb == V::Click)
        if (const auto* ui = engine.activeScene().findSystem<UiSystem>(); ui && !ui->started()) engine.runFrame();
    // Looked up after the frame that a click may have run, so the object is the one present when
    // the click lands.
    GameObject* object = runner.resolve(cmd.path, why);
    if (!object) return false;
    switch (cmd.verb) {
        case V::Click: {
            auto* b = WidgetOn<Button>(*object, "button", why);
            if (!b || !Usable(*object, "button", why)) return false;
            if (!b->interactable) {
                why = object->name() + " is not interactable, so it was not clicked";
                return false;
            }
            b->click();
            return true;
        }
        case V::Hold:
        case V::Release: {
            auto* b = WidgetOn<Button>(*object, "button", why);
            if (!b) return false;
            const bool hold = cmd.verb == V::Hold;
            // Only the press is checked. A button hidden or disabled while held must still accept
            // its release, or its input button would stay down.
            if (hold && (!Usable(*object, "button", why) || !b->interactable)) {
                // Usable has already given its reason if the button is hidden; this one is for a
                // visible button that is not interactable.
                if (why.empty()) why = object->name() + " is not interactable, so it was not held";
                return false;
            }
            // The input state is changed before the handlers below run, so one that reads the
            // input button finds it already changed.
            if (!b->inputButton.empty()) input.holdButton(b->inputButton, b, hold);
            if (hold) b->onPress.invoke();
            else b->onRelease.invoke();
            return true;
        }
        case V::Slider: {
            auto* s = WidgetOn<Slider>(*object, "slider", why);
            if (!s || !Usable(*object, "slider", why)) return false;
            if (!s->interactable) {
                why = object->name() + " is not interactable";
                return false;
            }
            s->setValue(static_cast<float>(cmd.numbers[0]));
            return true;
        }
        case V::Toggle: {
            auto* t = WidgetOn<Toggle>(*object, "toggle", why);
            if (!t || !Usable(*object, "toggle", why)) return false;
            if (!t->interactable) {
                why = object->name() + " is not interactable";
                return false;
            }
            // A mode other than "on" switches the toggle off.
            t->setIsOn(cmd.mode == "on");
            return true;
        }
        default: why = "this command is not handled here"; return false;
    }
}

}  // namespace hh::ScenarioInput
