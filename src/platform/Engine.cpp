/*
 * Owns the services and two scenes, one persistent and one active, and moves them through each
 * frame in a fixed order: service begin, physics steps, updates, routines, late updates, removal
 * of destroyed objects, scene change, service end. A load asked for with loadScene() waits in
 * pendingScene_ until objects have finished their frame, while loadSceneNow() acts at once. Both
 * end in performSceneLoad(), which replaces the active scene and leaves the persistent one alone.
 */
#include "platform/Engine.h"

#include <algorithm>
#include <map>

#include "platform/Log.h"

namespace hh {
namespace {

// A function-local static is constructed on first call, so registrations made during static
// initialisation find a ready map whatever the order of the source files.
std::map<std::string, SceneBuilder, std::less<>>& globalBuilders() {
    static std::map<std::string, SceneBuilder, std::less<>> builders;
    return builders;
}

}  // namespace

Engine::Engine(EngineOptions options)
    : options_(std::move(options)),
      random_(options_.seed),
      scheduler_(time_),
      persistentScene_(std::make_unique<Scene>(*this, "DontDestroyOnLoad", -1)),
      activeScene_(std::make_unique<Scene>(*this, "", -1)) {}

// Services shut down first but are freed last, so they still exist while the scenes and their
// objects are destroyed.
Engine::~Engine() {
    shutdown();
    activeScene_.reset();
    persistentScene_.reset();
    services_.clear();
}

void Engine::shutdown() {
    if (shutDown_) return;
    // Set before the loop, so a service that calls back into shutdown() does not start it again.
    shutDown_ = true;
    for (auto& s : services_) s->shutdown();
}

const std::vector<std::string>& Engine::buildList() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> names{"Splash", "MainMenu", "Loading"};
        for (int level = 1; level <= 15; ++level) names.push_back(std::to_string(level));
        names.push_back("SchoolSceneMenu");
        return names;
    }();
    return list;
}

// The index is the position in the list: "Splash" is 0, level "1" is 3, "15" is 17 and
// "SchoolSceneMenu" is 18.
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

// Only records the request; when several come in one frame, the last accepted one wins. A refused
// name leaves an earlier request standing.
bool Engine::loadScene(std::string_view name) {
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
    // frame.
    pendingScene_.reset();
    performSceneLoad(std::string(name));
}

void Engine::performSceneLoad(const std::string& name) {
    // Services hear of the unloading while the old scene is still whole, and of the new scene only
    // once it is fully built.
    for (auto& s : services_) s->sceneUnloading(*activeScene_);
    activeScene_.reset();
    activeScene_ = std::make_unique<Scene>(*this, name, buildIndexOf(name));
    Scene& scene = *activeScene_;
    scene.beginBuilding();
    // A builder set on this engine takes precedence over a global one of the same name. With
    // neither, the scene stays empty.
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
    // The whole tree is listed before anything moves, so the walk over the children is finished
    // when objects start changing scene.
    std::vector<GameObject*> tree;
    std::function<void(GameObject&)> collect = [&](GameObject& go) {
        tree.push_back(&go);
        for (Transform* child : go.transform().children()) collect(child->gameObject());
    };
    collect(object);
    for (GameObject* go : tree) persistentScene_->takeObject(from.releaseObject(*go));
}

// The active scene is searched first, so its object hides a persistent one of the same name.
GameObject* Engine::find(std::string_view name) const {
    if (auto* go = activeScene_->find(name)) return go;
    return persistentScene_->find(name);
}

GameObject* Engine::findWithTag(std::string_view tag) const {
    if (auto* go = activeScene_->findWithTag(tag)) return go;
    return persistentScene_->findWithTag(tag);
}

std::vector<Scene*> Engine::liveScenes() { return {persistentScene_.get(), activeScene_.get()}; }

void Engine::addService(std::type_index type, std::unique_ptr<Service> service) {
    // The index keeps raw pointers. They survive the sort below, which moves the owning pointers
    // and not the services; services of equal order() keep the order they were added in.
    serviceIndex_[type] = service.get();
    services_.push_back(std::move(service));
    std::stable_sort(services_.begin(), services_.end(),
                     [](const auto& a, const auto& b) { return a->order() < b->order(); });
}

void Engine::runFrame(std::optional<float> realDelta) {
    inFrame_ = true;
    time_.beginFrame(realDelta.value_or(options_.fixedFrameTime));
    // Services may add services while they run: index, do not iterate.
    for (size_t i = 0; i < services_.size(); ++i) services_[i]->beginFrame();

    // Runs as many steps as the clock hands out, possibly none. Routines waiting for physics
    // resume after the fixed updates and before the scene systems step.
    while (time_.takeFixedStep()) {
        ++physicsSteps_;
        time_.setInFixedStep(true);
        for (Scene* s : liveScenes()) {
            s->startPending();
            s->runFixedUpdate();
        }
        scheduler_.resumePhysicsStepWaits(physicsSteps_);
        for (Scene* s : liveScenes()) s->runSystemsPhysicsStep(Time::kFixedDeltaTime);
        time_.setInFixedStep(false);
    }

    for (Scene* s : liveScenes()) {
        // Pending starts run first, so an object's start() comes before its first update.
        s->startPending();
        s->runUpdate();
    }
    // Routines resume between update and late update, so late updates see what the routines
    // changed.
    scheduler_.resumeFrameWaits();
    for (Scene* s : liveScenes()) s->runSystemsAfterRoutines(time_.deltaTime());
    for (Scene* s : liveScenes()) s->runLateUpdate();
    for (Scene* s : liveScenes()) s->collectDestroyed(time_.time());
    if (pendingScene_) {
        std::string name = std::move(*pendingScene_);
        // Cleared before loading, so a loadScene() call made while the new scene is being built
        // survives and is served at the end of the next frame.
        pendingScene_.reset();
        performSceneLoad(name);
    }
    for (size_t i = 0; i < services_.size(); ++i) services_[i]->endFrame();
    inFrame_ = false;
}

}  // namespace hh
