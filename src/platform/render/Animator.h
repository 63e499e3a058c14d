#pragma once
// Animation on a scene object: an Animator holds named bool and float parameters that game code
// sets ("OpenDoor", "WalkSpeed", "Dizzy"); drivers on the same object turn them into motion each
// frame, after the frame's sequences and delayed calls.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Scene.h"

namespace hh {

class Animator : public Component {
    HH_COMPONENT(Animator)
public:
    // Drivers declare the parameters they read, in their awake; redeclaring keeps the value.
    void declareBool(std::string name, bool initial = false);
    void declareFloat(std::string name, float initial = 0.0f);
    bool hasParameter(std::string_view name) const;

    // An undeclared name, or a bool set as a float, is logged once and ignored; reads of it
    // give false / 0.
    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name) const;
    void setFloat(std::string_view name, float value);
    float getFloat(std::string_view name) const;

private:
    struct Parameter {
        std::string name;
        bool isFloat = false;
        float value = 0.0f;
    };
    Parameter* lookup(std::string_view name, bool wantFloat) const;
    std::vector<Parameter> parameters_;
};

// Base of the components that turn an Animator's parameters into motion.
class AnimationDriver : public Component {
public:
    void onEnable() override;
    void onDisable() override;
    // Once a frame, game seconds (0 while the time scale is 0).
    virtual void animate(float frameTime) = 0;

protected:
    // The Animator on this object; logs once and gives null when there is none.
    Animator* animator();

private:
    Ref<Animator> animator_;
};

// Runs the scene's drivers at the animation point of the frame.
class AnimationSystem : public SceneSystem {
public:
    explicit AnimationSystem(Scene&) {}
    void afterRoutines(float frameTime) override;
    void add(AnimationDriver& driver);
    void remove(AnimationDriver& driver);

private:
    std::vector<AnimationDriver*> drivers_;
};

}  // namespace hh
