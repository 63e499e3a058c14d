/*
 * Drives an engine frame by frame and checks when it calls component hooks, when objects die and
 * scenes change, and which services it hands out. Recorders append the hooks they receive to a
 * journal owned by the fixture; a test builds a scene, clears the journal where earlier hooks
 * don't matter, runs frames and compares the order. The journal must outlive the engine, since
 * hooks may still write to it at teardown. Several tests set the time scale to zero to keep
 * physics steps out of the order.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/FieldTable.h"
#include "platform/core/Routine.h"
#include "support/EngineFixture.h"

namespace hh::test {

// Records every hook it receives, in order, into a shared journal.
class Recorder : public Component {
    HH_COMPONENT(Recorder)
public:
    std::vector<std::string>* journal = nullptr;
    std::string label = "r";
    int spawnInUpdate = 0;  // frames on which update creates a new recorder

    void awake() override { note("awake:" + label); }
    void onEnable() override { note("enable"); }
    void start() override { note("start"); }
    void update() override {
        note("update");
        // Counts down once per update and spawns on the update that reaches zero: 1 spawns in the
        // next update, 3 in the third, and 0 leaves spawning off.
        if (spawnInUpdate > 0 && --spawnInUpdate == 0) {
            auto& child = scene().createObject("spawned").addComponent<Recorder>();
            child.journal = journal;
            child.label = "spawned";
        }
    }
    void fixedUpdate() override { note("fixed"); }
    void lateUpdate() override { note("late"); }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }

private:
    void note(const std::string& what) {
        // Only the label "spawned" marks its entries; recorders with other labels write identical
        // ones and are told apart by their place in the journal.
        if (journal) journal->push_back(label == "spawned" ? "spawned." + what : what);
    }
};
HH_REGISTER_COMPONENT(Recorder, [](auto& t) { t.field("label", &Recorder::label); })

// A class that writes only update, one that writes none of the frame's handlers, a class that
// inherits its base's update, and one that writes lateUpdate under its base's type.
class UpdatesOnly : public Component {
    HH_COMPONENT(UpdatesOnly)
public:
    std::vector<std::string>* journal = nullptr;
    void update() override {
        // The name comes from the object's own type, so an InheritsUpdate running this inherited
        // method writes "InheritsUpdate.update".
        if (journal) journal->push_back(std::string(type().name) + ".update");
    }
};
HH_REGISTER_COMPONENT(UpdatesOnly, [](auto&) {})

class NoFrameHandlers : public Component {
    HH_COMPONENT(NoFrameHandlers)
};
HH_REGISTER_COMPONENT(NoFrameHandlers, [](auto&) {})

class InheritsUpdate : public UpdatesOnly {
    HH_COMPONENT(InheritsUpdate)
};
HH_REGISTER_COMPONENT(InheritsUpdate, [](auto&) {})

class LateUnderItsBasesType : public NoFrameHandlers {
public:
    std::vector<std::string>* journal = nullptr;
    // With no HH_COMPONENT line here, type() still reports NoFrameHandlers, whose lateUpdate flag
    // is false; the override has to be called all the same.
    void lateUpdate() override {
        if (journal) journal->push_back("untyped.late");
    }
};

// The engine belongs to the base class and would outlive this class's members, so the destructor
// resets it while journal still exists; otherwise onDestroy would append to a dead vector.
class LifecycleTest : public EngineFixture {
protected:
    // The scene goes before the journal its recorders write their last hooks into.
    ~LifecycleTest() override { engine.reset(); }

    std::vector<std::string> journal;
    Recorder* recorder = nullptr;

    void build() {
        loadScene([this](Scene& s) {
            recorder = &s.createObject("rec").addComponent<Recorder>();
            recorder->journal = &journal;
            recorder->label = "built";  // a builder's value is already there in awake
        });
    }
};

TEST_F(LifecycleTest, AwakeSeesBuilderFieldsAndStartComesBeforeTheFirstStep) {
    build();
    EXPECT_EQ(journal, (std::vector<std::string>{"awake:built", "enable"}));
    runFrames(2);  // 2/60 s: one physics step is due in the second frame
    // With a 0.02 s step, the 0.0167 s after one frame is too little and the 0.0333 s after two
    // holds one step, so "fixed" comes once, ahead of the second update.
    std::vector<std::string> expected{"awake:built", "enable", "start", "update", "late", "fixed", "update", "late"};
    EXPECT_EQ(journal, expected);
}

TEST_F(LifecycleTest, AnObjectMadeDuringAFrameStartsBeforeItsFirstUpdateNextFrame) {
    build();
    recorder->spawnInUpdate = 1;
    runFrames(1);
    // By now recorder has had its own start, so the one start still to come is the spawned one's.
    journal.clear();
    engine->time().setTimeScale(0.0f);  // no physics steps to muddle the order
    runFrames(1);
    std::vector<std::string> expected{"spawned.start", "update", "spawned.update", "late", "spawned.late"};
    // The spawned recorder woke at once when it was made during the previous frame.
    EXPECT_EQ(journal, expected);
}

TEST_F(LifecycleTest, EachClassGetsTheFrameHandlersItOrItsBasesWrite) {
    struct Case {
        const ComponentType& type;
        FrameHandlers expected;
    };
    const Case cases[] = {
        {Recorder::staticType(), {.fixedUpdate = true, .update = true, .lateUpdate = true}},
        {UpdatesOnly::staticType(), {.fixedUpdate = false, .update = true, .lateUpdate = false}},
        {NoFrameHandlers::staticType(), {.fixedUpdate = false, .update = false, .lateUpdate = false}},
        {InheritsUpdate::staticType(), {.fixedUpdate = false, .update = true, .lateUpdate = false}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.type.frameHandlers.fixedUpdate, c.expected.fixedUpdate) << c.type.name;
        EXPECT_EQ(c.type.frameHandlers.update, c.expected.update) << c.type.name;
        EXPECT_EQ(c.type.frameHandlers.lateUpdate, c.expected.lateUpdate) << c.type.name;
    }

    loadScene([this](Scene& s) {
        GameObject& o = s.createObject("mixed");
        o.addComponent<NoFrameHandlers>();
        o.addComponent<UpdatesOnly>().journal = &journal;
        o.addComponent<InheritsUpdate>().journal = &journal;
        o.addComponent<LateUnderItsBasesType>().journal = &journal;
    });
    engine->time().setTimeScale(0.0f);
    runFrames(2);
    // The updates of a frame all come before its first lateUpdate, and within a pass the
    // components keep the order they were added in.
    const std::vector<std::string> frame{"UpdatesOnly.update", "InheritsUpdate.update", "untyped.late"};
    std::vector<std::string> expected = frame;
    // Copies from frame, not from expected itself: a vector must not be given its own range to
    // insert.
    expected.insert(expected.end(), frame.begin(), frame.end());
    EXPECT_EQ(journal, expected);
}

TEST_F(LifecycleTest, ComponentsThatGoLiveLaterStartBeforeTheirFirstFrame) {
    Recorder* hidden = nullptr;
    loadScene([&](Scene& s) {
        GameObject& o = s.createObject("hidden");
        hidden = &o.addComponent<Recorder>();
        hidden->journal = &journal;
        hidden->label = "hidden";
        // Hidden while the builder still runs, before any hook is due, so not even awake is
        // called.
        o.setActive(false);
    });
    engine->time().setTimeScale(0.0f);
    runFrames(2);
    EXPECT_TRUE(journal.empty()) << "a hidden object neither wakes nor starts";

    // Shown between frames, and a fresh object carried over to the persistent scene before its
    // first frame: both start in the next frame, each in its own scene.
    hidden->gameObject().setActive(true);
    GameObject& keeper = scene().createObject("keeper");
    auto& kept = keeper.addComponent<Recorder>();
    kept.journal = &journal;
    kept.label = "kept";
    engine->dontDestroyOnLoad(keeper);
    // Drops whatever hooks showing the hidden object has already written, leaving the frame's own
    // calls.
    journal.clear();
    // Each scene runs its starts just before its own updates, which gives start, update twice
    // over; lateUpdate waits until both scenes have updated.
    runFrames(1);
    // The persistent scene's objects run first.
    EXPECT_EQ(journal, (std::vector<std::string>{"start", "update", "start", "update", "late", "late"}));
}

// Carries its own object over to the persistent scene as it starts, as the advertising
// controller does.
class KeepsItselfOnStart : public Component {
    HH_COMPONENT(KeepsItselfOnStart)
public:
    void start() override { engine().dontDestroyOnLoad(gameObject()); }
};
HH_REGISTER_COMPONENT(KeepsItselfOnStart, [](auto&) {})

TEST_F(LifecycleTest, AStartThatCarriesItsObjectAwayPassesOverNoOtherComponent) {
    std::vector<Recorder*> after;
    loadScene([&](Scene& s) {
        // Two movers in a row, ahead of a and b: a walk by position over a list that shrinks as
        // first leaves would step past second.
        s.createObject("first").addComponent<KeepsItselfOnStart>();
        s.createObject("second").addComponent<KeepsItselfOnStart>();
        for (const char* label : {"a", "b"}) {
            auto& r = s.createObject(label).addComponent<Recorder>();
            r.journal = &journal;
            r.label = label;
            after.push_back(&r);
        }
    });
    engine->time().setTimeScale(0.0f);
    journal.clear();
    runFrames(1);
    // One start, update and late each for a and b; the movers write nothing and are checked by
    // where they ended up.
    EXPECT_EQ(journal, (std::vector<std::string>{"start", "start", "update", "update", "late", "late"}));
    EXPECT_NE(engine->persistentScene().find("first"), nullptr);
    EXPECT_NE(engine->persistentScene().find("second"), nullptr);
}

struct Tally : Service {
    explicit Tally(Engine&) {}
};

TEST_F(LifecycleTest, EachEngineFindsItsOwnServicesAndOneInstalledInAnothersPlace) {
    Engine other;
    EXPECT_EQ(engine->findService<Tally>(), nullptr);
    // service creates the instance when the engine has none, while findService just looks, hence
    // the null above.
    Tally& mine = engine->service<Tally>();
    EXPECT_EQ(engine->findService<Tally>(), &mine);
    EXPECT_EQ(other.findService<Tally>(), nullptr) << "another engine has none yet";
    Tally& theirs = other.service<Tally>();
    EXPECT_EQ(other.findService<Tally>(), &theirs);
    EXPECT_EQ(engine->findService<Tally>(), &mine);
    auto replacement = std::make_unique<Tally>(*engine);
    // The raw pointer is taken before the move hands ownership to the engine; from then on mine is
    // no longer the engine's service and isn't read again.
    Tally* installed = replacement.get();
    engine->installService(std::move(replacement));
    EXPECT_EQ(engine->findService<Tally>(), installed);
    EXPECT_EQ(&engine->service<Tally>(), installed);
}

TEST_F(LifecycleTest, HidingAndDestroyingCallTheirHooksAndEmptyReferences) {
    build();
    runFrames(1);
    journal.clear();
    recorder->gameObject().setActive(false);
    // Checked with no frame in between: setActive calls onDisable before it returns.
    EXPECT_EQ(journal, (std::vector<std::string>{"disable"}));
    runFrames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"disable"})) << "a hidden object gets no frame calls";
    recorder->gameObject().setActive(true);
    Ref<GameObject> ref(&recorder->gameObject());
    Destroy(recorder->gameObject());
    EXPECT_TRUE(ref) << "destruction waits for the end of the frame";
    runFrames(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(journal.back(), "destroy");
}

TEST_F(LifecycleTest, DelayedDestroyWaitsGameTime) {
    build();
    Ref<GameObject> ref(&recorder->gameObject());
    Destroy(recorder->gameObject(), 0.5f);
    // Stops at 0.45 s, short of the 0.5 s delay; the next 0.1 s reaches 0.55 s, so neither check
    // sits on the boundary.
    runSeconds(0.45);
    EXPECT_TRUE(ref);
    runSeconds(0.1);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, PhysicsStepsFollowGameTimeAndStopAtTimeScaleZero) {
    build();
    runSeconds(1.0);
    auto fixed = std::count(journal.begin(), journal.end(), "fixed");
    EXPECT_EQ(fixed, 50) << "0.02 s steps in one second of game time";
    engine->time().setTimeScale(0.0f);
    journal.clear();
    const auto frame = engine->time().frameCount();
    // runSeconds goes by frames of 1/60 s and not by scaled time, so this is 60 frames even with
    // game time stopped.
    runSeconds(1.0);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "fixed"), 0);
    EXPECT_EQ(engine->time().frameCount(), frame + 60) << "frames still count while paused";
}

TEST_F(LifecycleTest, SceneLoadHappensBetweenFramesAndPersistentObjectsSurvive) {
    build();
    auto& keeper = scene().createObject("keeper");
    keeper.addComponent<Recorder>();
    engine->dontDestroyOnLoad(keeper);
    Ref<GameObject> keeperRef(&keeper), plainRef(&recorder->gameObject());
    engine->setSceneBuilder("Other", [](Scene& s) { s.createObject("other"); });
    engine->loadScene("Other");
    EXPECT_EQ(scene().name(), "Test") << "a requested load waits for the end of the frame";
    runFrames(1);
    EXPECT_EQ(scene().name(), "Other");
    EXPECT_TRUE(keeperRef);
    EXPECT_FALSE(plainRef);
    // The keeper is no longer in the loaded scene, but engine->find looks in the persistent one
    // too.
    EXPECT_EQ(engine->find("keeper"), keeperRef.get());
    EXPECT_NE(scene().find("other"), nullptr);
}

TEST_F(LifecycleTest, LoadingByBuildIndexAndRefusingUnknownScenes) {
    EXPECT_FALSE(engine->loadScene("NoSuchScene"));
    EXPECT_FALSE(engine->loadScene(99));
    ASSERT_TRUE(engine->loadScene(1));
    runFrames(1);
    EXPECT_EQ(scene().name(), "MainMenu");
    EXPECT_EQ(scene().buildIndex(), 1);
    // A scene name made of digits is still a name: "15" stands at index 17.
    EXPECT_EQ(Engine::buildIndexOf("15"), 17);
    EXPECT_EQ(Engine::buildList().back(), "SchoolSceneMenu");
}

}  // namespace hh::test
