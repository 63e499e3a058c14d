/*
 * Runs the view from a hiding place: start() takes the first child as the camera and switches it
 * off, and the two handlers switch it on and off. update() gathers the player's turning in
 * m_ViewRotation and lays the breathing motion over it.
 */
#include "player/HidingCam.h"

#include <cmath>
#include <numbers>

#include "game/SettingsKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldTable.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/store/SettingsStore.h"
#include "player/MouseLook.h"

namespace hh {

HH_REGISTER_COMPONENT(HidingCam, [](auto& t) {
    t.field("hideCameraObject", &HidingCam::hideCameraObject);
    t.handler("ActivateHideCamera", &HidingCam::ActivateHideCamera);
    t.handler("DisActivateHideCamera", &HidingCam::DisActivateHideCamera);
})

void HidingCam::start() {
    if (transform().childCount() == 0) {
        LogWarningOnce("HidingCam:" + gameObject().name(), "{}: a hiding place needs its view camera as first child",
                       gameObject().name());
        return;
    }
    // Replaces whatever the registered field held.
    hideCameraObject = &transform().child(0)->gameObject();
    m_ViewRotation = hideCameraObject->transform().localRotation();
    m_RestPosition = hideCameraObject->transform().localPosition();
    hideCameraObject->setActive(false);
}

void HidingCam::update() {
    if (!hideCameraObject) return;
    const Input& input = engine().service<Input>();
    // Touch input is scaled down by 20: at sensitivity 5, an input of 1 turns by 0.25, not 5.
    const float yaw = PlayerLook::ControlType() != 0 ? input.axis("Horizontal1") * m_Sensitivity
                                                     : input.touchAxis("Horizontal1") * m_Sensitivity / 20.0f;
    m_ViewRotation = m_ViewRotation * YawRotation(yaw);
    // Slow breathing under the bed: the view rises and dips a little, about 13 breaths a minute.
    m_BreathTime += time().deltaTime();
    const float breath = std::sin(2.0f * std::numbers::pi_v<float> * kBreathRate * m_BreathTime);
    hideCameraObject->transform().setLocalPosition(m_RestPosition + kWorldUp * (kBreathRise * breath));
    // The breathing pitch goes only into the rotation handed to the camera, never into
    // m_ViewRotation, so it cannot build up over time.
    hideCameraObject->transform().setLocalRotation(m_ViewRotation * PitchRotation(-0.8f * breath));
    followFieldOfView();
}

void HidingCam::followFieldOfView() {
    if (auto* camera = hideCameraObject ? hideCameraObject->getComponent<Camera>() : nullptr)
        camera->fieldOfView = ReadFieldOfView(engine().service<SettingsStore>());
}

void HidingCam::ActivateHideCamera() {
    if (!hideCameraObject) return;
    hideCameraObject->setActive(true);
    followFieldOfView();
    // Read once on entering, so a sensitivity changed while hidden waits for the next entry,
    // unlike the field of view.
    m_Sensitivity = engine().service<SettingsStore>().getFloat(SettingsKeys::Sensitivity);
}

void HidingCam::DisActivateHideCamera() {
    if (hideCameraObject) hideCameraObject->setActive(false);
}

}  // namespace hh
