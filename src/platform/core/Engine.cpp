/*
 * Drives the game: each frame advances time, services, scenes and timed sequences in a fixed
 * order. Two scenes are live at once, a persistent one and the active one, which a load replaces.
 * loadScene only notes a name; runFrame performs the load near the end of the frame, once the
 * update passes are over. When timings are attached, FrameClock splits the same frame into
 * measured laps.
 */
#include "platform/core/Engine.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>

#include "platform/core/Log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace hh {
namespace {

// A static inside a function, so it exists at first use even when registrations run during the
// start-up of other source files, whose order is not fixed.
std::map<std::string, SceneBuilder, std::less<>>& globalBuilders() {
    static std::map<std::string, SceneBuilder, std::less<>> builders;
    return builders;
}

}  // namespace

#ifdef __EMSCRIPTEN__
namespace {

struct MainLoop {
    std::function<bool()> frame;
    std::function<void()> atEnd;
};

// One animation frame. Yielding inside a loop of our own instead paints far too rarely.
void RunLoopFrame(void* arg) {
    auto* loop = static_cast<MainLoop*>(arg);
    if (loop->frame()) return;
    // Cancelled before atEnd, so no further frame is due when `loop` is deleted.
    emscripten_cancel_main_loop();
    loop->atEnd();
    delete loop;
}

}  // namespace

void Engine::runMainLoop(std::function<bool()> frame, std::function<void()> atEnd) {
    // On the heap, as the frames run after this function has been left; RunLoopFrame deletes it
    // after the last one.
    auto* loop = new MainLoop{std::move(frame), std::move(atEnd)};
    // 0: the browser's own frame rate; true: the caller's stack stays as it is.
    emscripten_set_main_loop_arg(RunLoopFrame, loop, 0, true);
}
#else
// Taken by value for the browser's loop, which keeps them past this call.
void Engine::runMainLoop(std::function<bool()> frame,    // NOLINT(performance-unnecessary-value-param)
                         std::function<void()> atEnd) {  // NOLINT(performance-unnecessary-value-param)
    while (frame()) {}
    atEnd();
}
#endif

// random_ reads options_.seed because the parameter has been moved from, so options_ must stay
// declared before random_. The nameless active scene lets find() and runFrame() work before the
// first load.
Engine::Engine(EngineOptions options)
    : options_(std::move(options)),
      random_(options_.seed),
      scheduler_(time_),
      persistentScene_(std::make_unique<Scene>(*this, "DontDestroyOnLoad", -1)),
      activeScene_(std::make_unique<Scene>(*this, "", -1)) {}

// Services are shut down while both scenes still stand, but freed last, so they still exist while
// the scenes and their components are destroyed.
Engine::~Engine() {
    shutdown();
    activeScene_.reset();
    persistentScene_.reset();
    services_.clear();
}

void Engine::shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    for (auto& s : services_) s->shutdown();
}

const std::vector<std::string>& Engine::buildList() {
    static const std::vector<std::string> list = [] {
        // Positions are the build indices: Splash is 0, level "1" is 3, "15" is 17 and
        // SchoolSceneMenu 18. A name inserted earlier shifts those behind it for loadScene(int).
        std::vector<std::string> names{"Splash", "MainMenu", "Loading"};
        for (int level = 1; level <= 15; ++level) names.push_back(std::to_string(level));
        names.push_back("SchoolSceneMenu");
        return names;
    }();
    return list;
}

int Engine::buildIndexOf(std::string_view name) {
    const auto& list = buildList();
    auto it = std::find(list.begin(), list.end(), name);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void Engine::registerSceneBuilder(std::string name, SceneBuilder builder) {
    globalBuilders()[std::move(name)] = std::move(builder);
}

void Engine::setSceneBuilder(std::string name, SceneBuilder builder) {
    localBuilders_[std::move(name)] = std::move(builder);
}

bool Engine::loadScene(std::string_view name) {
    // A name in the build list passes even with no builder, and then loads as an empty scene. A
    // further request in the same frame replaces this one.
    if (buildIndexOf(name) < 0 && !localBuilders_.count(std::string(name)) && !globalBuilders().count(name)) {
        LogWarning("SCENE: no scene named \"{}\" in the build list", name);
        return false;
    }
    pendingScene_ = std::string(name);
    return true;
}

bool Engine::loadScene(int buildIndex) {
    const auto& list = buildList();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(list.size())) {
        LogWarning("SCENE: no scene at build index {}", buildIndex);
        return false;
    }
    return loadScene(list[static_cast<size_t>(buildIndex)]);
}

void Engine::loadSceneNow(std::string_view name) {
    // Drops a waiting request, which would otherwise replace this scene at the end of the next
    // frame. Call it between frames only: runFrame holds plain pointers to the scenes while it
    // loops over them.
    pendingScene_.reset();
    performSceneLoad(std::string(name));
}

void Engine::performSceneLoad(const std::string& name) {
    for (auto& s : services_) s->sceneUnloading(*activeScene_);
    // Destroyed before the new scene is made, so the two do not coexist; the services have just
    // seen it whole.
    activeScene_.reset();
    activeScene_ = std::make_unique<Scene>(*this, name, buildIndexOf(name));
    Scene& scene = *activeScene_;
    scene.beginBuilding();
    // An engine's own builder wins over one registered for the whole program under the same name.
    if (auto it = localBuilders_.find(name); it != localBuilders_.end()) it->second(scene);
    else if (auto git = globalBuilders().find(name); git != globalBuilders().end()) git->second(scene);
    scene.finishBuilding();
    for (auto& s : services_) s->sceneLoaded(scene);
}

void Engine::dontDestroyOnLoad(GameObject& object) {
    if (object.transform().parent()) {
        LogWarning("SCENE: {} is not a root object and cannot outlive its scene", object.name());
        return;
    }
    Scene& from = object.scene();
    if (&from == persistentScene_.get()) return;
    // The whole tree is listed before the first object moves, so the walk does not run over
    // objects already handed over. Parents come before their children.
    std::vector<GameObject*> tree;
    std::function<void(GameObject&)> collect = [&](GameObject& go) {
        tree.push_back(&go);
        for (Transform* child : go.transform().children()) collect(child->gameObject());
    };
    collect(object);
    for (GameObject* go : tree) persistentScene_->takeObject(from.releaseObject(*go));
}

GameObject* Engine::find(std::string_view name) const {
    if (auto* go = activeScene_->find(name)) return go;
    return persistentScene_->find(name);
}

GameObject* Engine::findWithTag(std::string_view tag) const {
    if (auto* go = activeScene_->findWithTag(tag)) return go;
    return persistentScene_->findWithTag(tag);
}

std::vector<Scene*> Engine::liveScenes() { return {persistentScene_.get(), activeScene_.get()}; }

std::size_t Engine::nextServiceSlot() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

void Engine::addService(std::type_index type, std::unique_ptr<Service> service) {
    serviceIndex_[type] = service.get();
    serviceSlots_.clear();  // a service installed over another takes its place
    services_.push_back(std::move(service));
    std::stable_sort(services_.begin(), services_.end(),
                     [](const auto& a, const auto& b) { return a->order() < b->order(); });
}

void FrameTimings::clear() {
    beginFrameMs = fixedUpdateMs = updateMs = routinesMs = lateUpdateMs = sceneChangesMs = endFrameMs = totalMs = 0.0;
    physicsSteps = 0;
    // Zeroes the systems' rows but keeps them, so a system that did not run shows 0 instead of
    // vanishing.
    for (auto& s : systems) s.physicsStepMs = s.afterRoutinesMs = 0.0;
}

FrameTimings::SystemCost& FrameTimings::system(std::type_index type) {
    for (auto& s : systems)
        if (s.type == type) return s;
    systems.push_back({type});
    return systems.back();
}

namespace {

// Laps of the frame's points; does nothing (not even read the clock) without timings.
class FrameClock {
public:
    explicit FrameClock(FrameTimings* t) : t_(t) {
        if (t_) {
            t_->clear();
            start_ = last_ = Now();
        }
    }
    bool on() const { return t_ != nullptr; }
    // Adds the time since the previous lap to `into`.
    void lap(double FrameTimings::*into) {
        if (!t_) return;
        const auto now = Now();
        t_->*into += Ms(now - last_);
        last_ = now;
    }
    // Has no test for missing timings, unlike lap(): call it only when on() is true.
    void lapSystem(std::type_index type, double FrameTimings::SystemCost::*into) {
        const auto now = Now();
        t_->system(type).*into += Ms(now - last_);
        last_ = now;
    }
    void finish() {
        if (t_) t_->totalMs = Ms(Now() - start_);
    }
    FrameTimings& timings() { return *t_; }

private:
    using Clock = std::chrono::steady_clock;
    static Clock::time_point Now() { return Clock::now(); }
    static double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
    FrameTimings* t_;
    Clock::time_point start_{}, last_{};
};

}  // namespace

void Engine::runFrame(std::optional<float> realDelta) {
    inFrame_ = true;
    FrameClock clock(timings_);
    // Without a real delta the frame lasts fixedFrameTime, whatever the wall clock says; the
    // second argument tells beginFrame which of the two it got.
    time_.beginFrame(realDelta.value_or(options_.fixedFrameTime), realDelta.has_value());
    // Services may add services while they run: index, do not iterate.
    for (size_t i = 0; i < services_.size(); ++i) services_[i]->beginFrame();
    clock.lap(&FrameTimings::beginFrameMs);

    // Runs as often as steps are due, possibly not at all. Within a step the fixedUpdate calls of
    // both scenes come first, then the waiting sequences, then the systems, so physics works on
    // what the first two changed.
    while (time_.takeFixedStep()) {
        ++physicsSteps_;
        if (clock.on()) ++clock.timings().physicsSteps;
        time_.setInFixedStep(true);
        for (Scene* s : liveScenes()) {
            s->startPending();
            s->runFixedUpdate();
        }
        scheduler_.resumePhysicsStepWaits(physicsSteps_);
        clock.lap(&FrameTimings::fixedUpdateMs);
        for (Scene* s : liveScenes()) {
            if (!clock.on()) {
                s->runSystemsPhysicsStep(Time::kFixedDeltaTime);
                continue;
            }
            // The same calls as runSystemsPhysicsStep, one system at a time.
            const auto& systems = s->systems();
            for (size_t i = 0; i < systems.size(); ++i) {
                SceneSystem& system = *systems[i];
                system.physicsStep(Time::kFixedDeltaTime);
                clock.lapSystem(typeid(system), &FrameTimings::SystemCost::physicsStepMs);
            }
        }
        time_.setInFixedStep(false);
    }

    for (Scene* s : liveScenes()) {
        s->startPending();
        s->runUpdate();
    }
    clock.lap(&FrameTimings::updateMs);
    // Sequences resume after the update() calls and before the lateUpdate() calls, which therefore
    // see their changes.
    scheduler_.resumeFrameWaits();
    clock.lap(&FrameTimings::routinesMs);
    for (Scene* s : liveScenes()) {
        if (!clock.on()) {
            s->runSystemsAfterRoutines(time_.deltaTime());
            continue;
        }
        const auto& systems = s->systems();
        for (size_t i = 0; i < systems.size(); ++i) {
            SceneSystem& system = *systems[i];
            system.afterRoutines(time_.deltaTime());
            clock.lapSystem(typeid(system), &FrameTimings::SystemCost::afterRoutinesMs);
        }
    }
    for (Scene* s : liveScenes()) s->runLateUpdate();
    clock.lap(&FrameTimings::lateUpdateMs);
    for (Scene* s : liveScenes()) s->collectDestroyed(time_.time());
    if (pendingScene_) {
        // Moved out and cleared before the load, so that a builder calling loadScene() queues the
        // next scene for the following frame instead of having its request wiped.
        std::string name = std::move(*pendingScene_);
        pendingScene_.reset();
        performSceneLoad(name);
    }
    clock.lap(&FrameTimings::sceneChangesMs);
    for (size_t i = 0; i < services_.size(); ++i) services_[i]->endFrame();
    clock.lap(&FrameTimings::endFrameMs);
    clock.finish();
    inFrame_ = false;
}

}  // namespace hh
