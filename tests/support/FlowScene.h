#pragma once
// Scenes of the game's flow built in code: a level's interface (a canvas with every widget of
// the UIController record, and a player), the loading screen, the menu. The process-wide values
// start as at launch, the remote switch page points at a port where nothing listens (a failed
// check, at once) unless a test sets another, and the page check gives up after a second.
#include <string>
#include <vector>

#include "flow/ADSControl.h"
#include "flow/UIController.h"
#include "menu/ControlTypeScript.h"
#include "menu/MainMenuScript.h"
#include "platform/core/FieldTable.h"
#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Ui.h"
#include "platform/web/Advertising.h"
#include "player/FirstPersonController.h"
#include "support/EngineFixture.h"
#include "support/LocalHttpServer.h"

namespace hh::test {

class FlowScene : public EngineFixture {
protected:
    FlowScene() { restart({}); }
    ~FlowScene() override {
        engine.reset();
        ResetProcessValues();
        SetLogCapture(false);
    }

    static void ResetProcessValues() {
        ADSControl::Reset();
        MainMenuScript::Reset();
        ControlTypeScript::Reset();
    }

    // A new engine (same data directory) with `pageUrl` as the remote switch page; empty for a
    // closed local port.
    void restart(const std::string& pageUrl, std::uint64_t seed = 1) {
        engine.reset();
        ResetProcessValues();
        EngineOptions options;
        options.headless = true;
        options.seed = seed;
        options.dataDir = dataDir.path();
        options.config.remoteSwitchPage =
            pageUrl.empty() ? "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/switch.txt" : pageUrl;
        engine = std::make_unique<Engine>(options);
        WebRequestOptions quick;
        quick.connectTimeout = 1.0;
        quick.totalTimeout = 1.0;
        ADSControl::pageRequestOptions = quick;
    }

    Advertising& ads() { return engine->service<Advertising>(); }
    SettingsStore& store() { return engine->service<SettingsStore>(); }
    // The advertising service up, with both placements ready until a test says otherwise.
    void adsReady(bool simple = true, bool video = true) {
        ads().initialize("test-game");
        ads().setReady(Advertising::kDefaultPlacement, simple);
        ads().setReady(Advertising::kRewardedVideo, video);
    }

    static GameObject& Child(Scene& s, GameObject& parent, const std::string& name) {
        GameObject& o = s.createObject(name, &parent);
        o.addComponent<Widget>();
        return o;
    }
    // A button with its first child as its mark.
    static Button& MarkedButton(Scene& s, GameObject& parent, const std::string& name) {
        GameObject& o = Child(s, parent, name);
        o.addComponent<Image>();
        Button& b = o.addComponent<Button>();
        Child(s, o, name + "Mark");
        return b;
    }

    // Every field of the interface record gets a widget of its type under the canvas.
    static void FillInterfaceRecord(Scene& s, GameObject& canvas, UIController& ui) {
        for (const FieldInfo& f : UIController::staticType().fields) {
            if (f.kind != FieldKind::Object) continue;
            GameObject& o = Child(s, canvas, f.name);
            Object* target = &o;
            if (f.targetType == "Slider") target = &o.addComponent<Slider>();
            else if (f.targetType == "Button") target = &o.addComponent<Button>();
            else if (f.targetType == "Text") target = &o.addComponent<Text>();
            f.set(ui, FieldValue(ObjectRef(target)));
        }
    }

    // A level scene named after its number: "Canvas" with the record, and the player.
    Scene& loadLevel(int level, std::function<void(Scene&)> more = {}) {
        return loadScene(
            [level, more](Scene& s) {
                GameObject& canvas = s.createObject("Canvas");
                canvas.addComponent<Canvas>();
                UIController& ui = canvas.addComponent<UIController>();
                FillInterfaceRecord(s, canvas, ui);
                GameObject& player = s.createObject("Player");
                player.setTag("Player");
                player.addComponent<FirstPersonController>().m_LevelNumber = level;
                if (more) more(s);
            },
            std::to_string(level));
    }
    UIController& interface() { return *scene().find("Canvas")->getComponent<UIController>(); }

    float timeScale() const { return engine->time().timeScale(); }
    std::string activeName() { return engine->activeScene().name(); }
    // Frames until the active scene changes (at most `limit`); the frames run.
    int framesUntilSceneChanges(int limit, float frameTime = 1.0f / 60.0f) {
        const Scene* before = &engine->activeScene();
        for (int i = 1; i <= limit; ++i) {
            engine->runFrame(frameTime);
            if (&engine->activeScene() != before) return i;
        }
        return -1;
    }
    // Frames until `done` holds or `seconds` of real time pass (for a page check in flight).
    template <class Done>
    bool runUntil(Done done, double seconds) {
        const auto start = std::chrono::steady_clock::now();
        while (!done()) {
            if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > seconds) return false;
            engine->runFrame();
        }
        return true;
    }
};

}  // namespace hh::test
