#pragma once
// The running game: time, randomness, the scene road, engine-wide services and the frame loop.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/AppConfig.h"
#include "platform/core/Random.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace hh {

class Engine;

// An engine-wide facility (settings store, input, audio device, renderer …), made on first use
// from Engine&, and called at fixed points of the frame.
class Service {
public:
    virtual ~Service() = default;
    // Lower runs first at every point.
    virtual int order() const { return 0; }
    // Step 1 of the frame: gather input.
    virtual void beginFrame() {}
    // Last step of the frame: draw, play sound.
    virtual void endFrame() {}
    // Around a scene change (the old scene is still alive in the first).
    virtual void sceneUnloading(Scene&) {}
    virtual void sceneLoaded(Scene&) {}
    // The engine is closing; persist what must survive.
    virtual void shutdown() {}
};

struct EngineOptions {
    // No window, no audio device, a fixed frame time.
    bool headless = true;
    std::uint64_t seed = 1;
    // Where the settings store and the log file live.
    std::filesystem::path dataDir;
    // Frame time of headless runs (seconds).
    float fixedFrameTime = 1.0f / 60.0f;
    // Store links, advertising identifiers, window: built-in defaults unless the app loads more.
    AppConfig config;
};

using SceneBuilder = std::function<void(Scene&)>;

// Where one frame's time went (milliseconds), filled by runFrame when given with
// setFrameTimings. Each figure sums that point over the frame's physics steps and both scenes.
struct FrameTimings {
    struct SystemCost {
        std::type_index type = typeid(void);  // the scene system's own class
        double physicsStepMs = 0.0;
        double afterRoutinesMs = 0.0;
    };
    double beginFrameMs = 0.0;   // services: input, sound
    double fixedUpdateMs = 0.0;  // components' fixedUpdate and the routines waiting for the step
    double updateMs = 0.0;
    double routinesMs = 0.0;  // routines and delayed calls resumed after update
    double lateUpdateMs = 0.0;
    double sceneChangesMs = 0.0;  // due destructions and a pending scene load
    double endFrameMs = 0.0;      // services: drawing, sound
    double totalMs = 0.0;         // the whole frame
    int physicsSteps = 0;
    std::vector<SystemCost> systems;  // one entry a system class, in the order first met

    // The time spent in systems of class T (both frame points).
    template <class T>
    double systemMs() const {
        for (const auto& s : systems)
            if (s.type == typeid(T)) return s.physicsStepMs + s.afterRoutinesMs;
        return 0.0;
    }
    void clear();
    SystemCost& system(std::type_index type);
};

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    const EngineOptions& options() const { return options_; }
    bool headless() const { return options_.headless; }
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Random& random() { return random_; }
    RoutineScheduler& scheduler() { return scheduler_; }

    // The game's scenes, in build order.
    static const std::vector<std::string>& buildList();
    static int buildIndexOf(std::string_view name);
    // Content of a scene; scenes without a builder load empty. A builder set on an engine
    // overrides the process-wide one of the same name.
    static void registerSceneBuilder(std::string name, SceneBuilder builder);
    void setSceneBuilder(std::string name, SceneBuilder builder);

    // Requests a load; it happens between frames. False for a name outside the build list.
    bool loadScene(std::string_view name);
    bool loadScene(int buildIndex);
    // Loads at once; only outside a frame (start-up, tests).
    void loadSceneNow(std::string_view name);
    bool sceneLoadPending() const { return pendingScene_.has_value(); }
    Scene& activeScene() { return *activeScene_; }
    // Objects that survive scene loads live here.
    Scene& persistentScene() { return *persistentScene_; }
    void dontDestroyOnLoad(GameObject& object);
    // Active scene first, then the persistent one.
    GameObject* find(std::string_view name) const;
    GameObject* findWithTag(std::string_view tag) const;

    // One frame of the loop; headless runs pass nothing and get the fixed frame time.
    void runFrame(std::optional<float> realDelta = std::nullopt);
    bool inFrame() const { return inFrame_; }
    // From the next frame on, each frame's timings are written into `timings` (cleared first);
    // null stops it. The caller keeps it alive meanwhile.
    void setFrameTimings(FrameTimings* timings) { timings_ = timings; }

    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // Calls `frame` once a display frame until it returns false, then `atEnd`. On the desktop
    // it returns after `atEnd`. In the browser the animation frame drives it and the call never
    // returns; the caller's stack is kept, so `frame` may capture its locals by reference.
    static void runMainLoop(std::function<bool()> frame, std::function<void()> atEnd);

    template <class T>
    T& service() {
        if (auto* s = findService<T>()) return *s;
        auto owned = std::make_unique<T>(*this);
        T& s = *owned;
        addService(typeid(T), std::move(owned));
        return s;
    }
    template <class T>
    T* findService() const {
        // A slot a service class: the frame asks for its services many times, and hashing a
        // type hashes its name.
        static const std::size_t slot = nextServiceSlot();
        if (slot < serviceSlots_.size() && serviceSlots_[slot]) return static_cast<T*>(serviceSlots_[slot]);
        auto it = serviceIndex_.find(typeid(T));
        if (it == serviceIndex_.end()) return nullptr;
        if (slot >= serviceSlots_.size()) serviceSlots_.resize(slot + 1, nullptr);
        serviceSlots_[slot] = it->second;
        return static_cast<T*>(it->second);
    }
    // Adds a service made elsewhere (a test's own or one that needs arguments).
    template <class T>
    T& installService(std::unique_ptr<T> owned) {
        T& s = *owned;
        addService(typeid(T), std::move(owned));
        return s;
    }

    // Called once on closing: services persist, scenes go.
    void shutdown();

private:
    void addService(std::type_index type, std::unique_ptr<Service> service);
    static std::size_t nextServiceSlot();
    void performSceneLoad(const std::string& name);
    std::vector<Scene*> liveScenes();

    EngineOptions options_;
    Time time_;
    Random random_;
    RoutineScheduler scheduler_;
    std::unique_ptr<Scene> persistentScene_;
    std::unique_ptr<Scene> activeScene_;
    std::optional<std::string> pendingScene_;
    std::unordered_map<std::string, SceneBuilder> localBuilders_;
    std::vector<std::unique_ptr<Service>> services_;
    std::unordered_map<std::type_index, Service*> serviceIndex_;
    mutable std::vector<Service*> serviceSlots_;  // serviceIndex_ by findService's slots
    std::int64_t physicsSteps_ = 0;
    FrameTimings* timings_ = nullptr;
    bool inFrame_ = false;
    bool quitRequested_ = false;
    bool shutDown_ = false;
};

}  // namespace hh
