#pragma once
// A hiding place (a bed): its first child is the hiding view's camera object, off until the
// player hides. The view turns left and right with the horizontal look input and has the
// player's chosen field of view.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace hh {

class HidingCam : public Component {
    HH_COMPONENT(HidingCam)
public:
    // The hiding view's camera object; taken from the first child when the scene starts.
    Ref<GameObject> hideCameraObject;

    void start() override;
    void update() override;

    void ActivateHideCamera();
    void DisActivateHideCamera();

    float sensitivity() const { return m_Sensitivity; }

private:
    // The player's field of view (the comfort option), the same as the walking view's.
    void followFieldOfView();

    static constexpr float kBreathRate = 0.22f;   // breaths a second
    static constexpr float kBreathRise = 0.008f;  // metres the view rises with a breath

    Quaternion m_ViewRotation = kIdentityRotation;
    Vector3 m_RestPosition{0.0f};
    float m_BreathTime = 0.0f;  // game seconds
    // 0 until the first hiding of the scene, then the stored look sensitivity.
    float m_Sensitivity = 0.0f;
};

}  // namespace hh
