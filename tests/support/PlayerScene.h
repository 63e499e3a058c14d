#pragma once
// A level scene with the player in it, built in code: a floor, the player object (tag
// "Player") with its capsule, audio source, controller and music controller, a camera holder
// with the main camera and the hand anchor, and a "Canvas" whose UIController holds every
// widget the player drives. Tests add the house objects they need through `extra`.
#include <functional>
#include <string>
#include <vector>

#include "flow/SoundContr.h"
#include "flow/UIController.h"
#include "house/DoorContrScript.h"
#include "house/LockControl.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Layers.h"
#include "platform/input/Input.h"
#include "platform/physics/CharacterCapsule.h"
#include "platform/physics/Physics.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Ui.h"
#include "player/FirstPersonController.h"
#include "player/MouseLook.h"
#include "support/EngineFixture.h"
#include "support/PhysicsScene.h"

namespace hh::test {

// A short silent clip with a name, to tell clips apart.
inline AudioClipPtr TestClip(const std::string& name) {
    std::vector<float> samples(441, 0.0f);
    return AudioClip::fromFloat(name, 1, 44100, samples);
}

// The player stands with its feet on the floor at y 0, facing -z; the camera is at eye height
// kEyeHeight.
inline constexpr float kPlayerY = 1.02f;  // capsule of height 2 with its pivot in the middle
inline constexpr float kEyeOffset = 0.6f;
inline constexpr float kEyeHeight = kPlayerY + kEyeOffset;

class PlayerFixture : public EngineFixture {
protected:
    PlayerFixture() {
        PlayerLook::ControlType() = 0;
        Camera::resetScreenSize();
    }
    ~PlayerFixture() override { PlayerLook::ControlType() = 0; }

    // Loads a level scene named `level` ("1" … "15"). `setup` may change the player's scene-set
    // fields before it starts; `extra` adds objects to the scene.
    FirstPersonController& loadLevel(const std::string& level = "1", std::function<void(Scene&)> extra = {},
                                     std::function<void(FirstPersonController&)> setup = {}) {
        loadScene(
            [this, extra, setup](Scene& s) {
                AddBox(s, "Floor", {0, -0.5f, 0}, {60, 1, 60});
                buildCanvas(s);
                buildPlayer(s);
                if (setup) setup(*s.find("Player")->getComponent<FirstPersonController>());
                if (extra) extra(s);
            },
            level);
        return player();
    }

    FirstPersonController& player() { return *scene().findWithTag("Player")->getComponent<FirstPersonController>(); }
    GameObject& playerObject() { return *scene().findWithTag("Player"); }
    UIController& ui() { return *scene().find("Canvas")->getComponent<UIController>(); }
    Input& input() { return engine->service<Input>(); }
    SettingsStore& store() { return engine->service<SettingsStore>(); }
    Transform& cameraTransform() { return Camera::main(scene())->transform(); }
    Transform& handAnchor() { return scene().find("Player/CameraHolder/HandAnchor")->transform(); }

    // Turns the player (yaw, + right) and its camera (pitch, + down) as a tool would.
    void aim(float yaw, float pitch = 0.0f) {
        playerObject().transform().setLocalRotation(YawRotation(yaw));
        cameraTransform().setLocalRotation(PitchRotation(pitch));
        player().onTeleported();
    }
    // Places the player as a tool would; the capsule follows at once.
    void place(Vector3 position) {
        playerObject().transform().setPosition(position);
        player().onTeleported();
    }

    // A box tagged "Pick" with a body, floating (no gravity) so that it stays where it is put.
    static GameObject& AddPickable(Scene& s, const std::string& name, Vector3 position, float size = 0.2f) {
        GameObject& o = AddBox(s, name, position, Vector3(size));
        o.setTag("Pick");
        auto& body = o.addComponent<RigidBody>();
        body.useGravity = false;
        return o;
    }

    // A trigger volume recognised by its name ("Key", "Food", "Home" …).
    static GameObject& AddTrigger(Scene& s, const std::string& name, Vector3 position, Vector3 size = Vector3(1.0f)) {
        return AddBox(s, name, position, size, true);
    }

    // A door of the house (tag "Door", an animator and its DoorContrScript).
    static GameObject& AddDoor(Scene& s, Vector3 position, bool unlocked,
                               int layer = Layers::nameToLayer("DoorMainLayer")) {
        GameObject& door = AddBox(s, "Door", position, {1.0f, 2.0f, 0.1f}, false, layer);
        door.setTag("Door");
        door.addComponent<Animator>();
        door.addComponent<DoorContrScript>().isUnlocked = unlocked;
        return door;
    }

    // A padlocked door 2.35 m ahead of the player's start with its padlock on the lock layer at
    // eye height, 2.2 m ahead.
    static void AddPadlockedDoor(Scene& s) {
        GameObject& door = AddDoor(s, {0, 1.0f, -2.4f}, false);
        GameObject& lock = s.createObject("Padlock", &door);
        lock.transform().setPosition({0, kEyeHeight - 0.02f, -2.2f});
        lock.setTag("Lock");
        lock.setLayer(Layers::nameToLayer("LockLayer"));
        lock.addComponent<BoxCollider>().setSize({0.3f, 0.3f, 0.1f});
        lock.addComponent<RigidBody>().isKinematic = true;
        lock.addComponent<LockControl>();
    }

    // Every on-screen control object of the record, A to G.
    std::vector<GameObject*> controls() {
        UIController& u = ui();
        return {u.controlObjectA.get(), u.controlObjectB.get(), u.controlObjectC.get(), u.controlObjectD.get(),
                u.controlObjectE.get(), u.controlObjectF.get(), u.controlObjectG.get()};
    }

private:
    static GameObject& Child(Scene& s, GameObject& parent, const std::string& name, bool active = true) {
        GameObject& o = s.createObject(name, &parent);
        o.setActive(active);
        return o;
    }

    static void buildCanvas(Scene& s) {
        GameObject& canvas = s.createObject("Canvas");
        canvas.addComponent<Canvas>();
        auto& u = canvas.addComponent<UIController>();
        auto slider = [&](const std::string& name) { return &Child(s, canvas, name).addComponent<Slider>(); };
        auto object = [&](const std::string& name, bool active) { return &Child(s, canvas, name, active); };
        auto button = [&](const std::string& name, bool active) {
            GameObject& o = Child(s, canvas, name);
            o.addComponent<Button>();
            o.setActive(active);
            return &o;
        };
        u.sensitivitySlider = slider("SensitivitySlider");
        u.soundVolumeSlider = slider("SoundVolumeSlider");
        u.musicVolumeSlider = slider("MusicVolumeSlider");
        u.staminaSlider = slider("StaminaSlider");
        u.staminaPanel = object("StaminaPanel", true);
        u.throwPowerSlider = slider("ThrowPowerSlider");
        u.optionsWindow = object("OptionsWindow", false);
        u.gameOverWindow = object("GameOverWindow", false);
        u.winWindow = object("WinWindow", false);
        u.itemSign = object("ItemSign", false);
        u.eatButtonObject = button("EatButton", false);
        u.keySign = object("KeySign", false);
        u.lockButtonObject = button("LockButton", false);
        u.hideButtonObject = button("HideButton", false);
        u.unHideButtonObject = button("UnHideButton", false);
        u.doorButtonObject = button("DoorButton", false);
        u.pickButton = button("PickButton", false)->getComponent<Button>();
        u.dropButton = button("DropButton", true)->getComponent<Button>();
        u.activateButtonObject = button("ActivateButton", false);
        u.disActivateButtonObject = button("DisActivateButton", false);
        u.controlObjectA = object("ControlA", true);
        u.controlObjectB = object("ControlB", true);
        u.controlObjectC = object("ControlC", true);
        u.controlObjectD = object("ControlD", true);
        u.controlObjectE = object("ControlE", true);
        u.controlObjectF = object("ControlF", true);
        u.controlObjectG = object("ControlG", true);
        u.foodCountText = &Child(s, canvas, "FoodCount").addComponent<Text>();
    }

    static void buildPlayer(Scene& s) {
        GameObject& p = s.createObject("Player");
        p.setTag("Player");
        p.transform().setPosition({0, kPlayerY, 0});
        p.addComponent<CharacterCapsule>();
        p.addComponent<AudioSource>();
        auto& fpc = p.addComponent<FirstPersonController>();

        GameObject& holder = Child(s, p, "CameraHolder");
        holder.transform().setLocalPosition({0, kEyeOffset, 0});
        GameObject& camera = Child(s, holder, "Camera");
        camera.setTag("MainCamera");
        camera.addComponent<Camera>().nearClip = 0.01f;
        GameObject& hand = Child(s, holder, "HandAnchor");
        hand.transform().setLocalPosition({0.3f, -0.3f, -0.6f});
        fpc.m_HandAnchor = &hand.transform();

        GameObject& music = Child(s, p, "Music");
        music.addComponent<AudioSource>();
        music.addComponent<SoundContr>();
    }
};

}  // namespace hh::test
