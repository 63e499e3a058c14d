/*
 * Runs coroutines on a component and checks when they are resumed and when they are destroyed.
 * startRoutine runs a sequence up to its first wait; from there game time, frames or physics steps
 * wake it until it ends, is stopped, or its object is hidden or destroyed. Delayed and repeating
 * calls reach Tick by name and wait on game time too. The tests watch all this through the
 * component's own log and counters, which can be read just while the component lives.
 */
#include <gtest/gtest.h>

#include "platform/core/FieldTable.h"
#include "platform/core/Routine.h"
#include "support/EngineFixture.h"

namespace hh::test {

// Counts how many sequence frames are alive, so a test can see that one was torn down.
struct AliveGuard {
    int* counter;
    explicit AliveGuard(int* c) : counter(c) { ++*counter; }
    // As a local of the sequence, the guard is destroyed both when the body ends and when a
    // suspended frame is thrown away, so the count drops either way.
    ~AliveGuard() { --*counter; }
};

class Sequencer : public Component {
    HH_COMPONENT(Sequencer)
public:
    std::vector<std::string> log;
    int alive = 0;
    int ticks = 0;

    Routine Countdown(float seconds) {
        AliveGuard guard(&alive);
        log.push_back("begin");
        co_await Seconds(seconds);
        log.push_back("end");
    }
    Routine EveryFrame() {
        AliveGuard guard(&alive);
        // The loop has no exit, so the guard's count drops only when the sequence is destroyed at
        // its wait.
        for (;;) {
            ++ticks;
            co_await NextFrame{};
        }
    }
    Routine EveryStep() {
        for (;;) {
            ++ticks;
            co_await NextPhysicsStep{};
        }
    }
    void Tick() { ++ticks; }
};
// The name given here is what invoke, isInvoking and cancelInvoke use to reach Tick.
HH_REGISTER_COMPONENT(Sequencer, [](auto& t) { t.handler("Tick", &Sequencer::Tick); })

class RoutineTest : public EngineFixture {
protected:
    Sequencer* seq = nullptr;
    void SetUp() override {
        loadScene([this](Scene& s) { seq = &s.createObject("seq").addComponent<Sequencer>(); });
    }
};

TEST_F(RoutineTest, ASequenceRunsToItsFirstWaitAtOnceAndResumesAfterItsGameSeconds) {
    seq->startRoutine(seq->Countdown(1.0f));
    EXPECT_EQ(seq->log, (std::vector<std::string>{"begin"}));
    runSeconds(0.95);
    EXPECT_EQ(seq->log.size(), 1u);
    runSeconds(0.1);
    EXPECT_EQ(seq->log, (std::vector<std::string>{"begin", "end"}));
    EXPECT_EQ(seq->alive, 0) << "a finished sequence is torn down";
}

TEST_F(RoutineTest, TimeScaleZeroHoldsGameTimeWaitsAndRepeatingCallsButNotFrameWaits) {
    seq->startRoutine(seq->Countdown(0.5f));
    seq->invokeRepeating("Tick", 0.25f, 0.25f);
    engine->time().setTimeScale(0.0f);
    runSeconds(5.0);
    EXPECT_EQ(seq->log.size(), 1u);
    EXPECT_EQ(seq->ticks, 0);
    EXPECT_TRUE(seq->isInvoking("Tick"));
    engine->time().setTimeScale(1.0f);
    runSeconds(0.51);
    EXPECT_EQ(seq->log.size(), 2u);
    EXPECT_EQ(seq->ticks, 2) << "calls at 0.25 and 0.5 s of game time";

    auto frameSeq = seq->startRoutine(seq->EveryFrame());
    engine->time().setTimeScale(0.0f);
    // Read after startRoutine, which already ticked once on the way to the first wait; ten frames
    // then add ten.
    const int before = seq->ticks;
    runFrames(10);
    EXPECT_EQ(seq->ticks, before + 10) << "waiting for the next frame does not wait on game time";
    seq->stopRoutine(frameSeq);
}

TEST_F(RoutineTest, StoppingByHandleEndsOnlyThatSequence) {
    auto a = seq->startRoutine(seq->Countdown(1.0f));
    seq->startRoutine(seq->Countdown(1.0f));
    EXPECT_EQ(seq->alive, 2);
    seq->stopRoutine(a);
    EXPECT_EQ(seq->alive, 1);
    runSeconds(1.1);
    EXPECT_EQ(seq->log, (std::vector<std::string>{"begin", "begin", "end"}));
}

TEST_F(RoutineTest, SequencesDieWithTheirComponentOrWhenTheObjectIsHidden) {
    seq->startRoutine(seq->EveryFrame());
    EXPECT_EQ(seq->alive, 1);
    seq->gameObject().setActive(false);
    EXPECT_EQ(seq->alive, 0) << "hiding an object stops its sequences";
    seq->gameObject().setActive(true);

    int alive = 0;
    auto& other = scene().createObject("other").addComponent<Sequencer>();
    other.startRoutine(other.EveryFrame());
    other.invokeRepeating("Tick", 0.1f, 0.1f);
    int* aliveOfOther = &other.alive;
    (void)alive;
    EXPECT_EQ(*aliveOfOther, 1);
    // The counter inside other dies with it, so the scheduler's count is compared instead; it
    // covers sequences and repeating calls alike.
    const auto running = engine->scheduler().runningCount();
    Destroy(other.gameObject());
    runFrames(1);
    EXPECT_EQ(engine->scheduler().runningCount(), running - 2) << "its sequence and its repeating call are gone";
}

TEST_F(RoutineTest, PhysicsStepWaitsResumeOncePerStep) {
    seq->startRoutine(seq->EveryStep());
    EXPECT_EQ(seq->ticks, 1);
    runSeconds(1.0);
    // One tick on starting plus 50 steps of 0.02 s in a second.
    EXPECT_EQ(seq->ticks, 51);
}

TEST_F(RoutineTest, DelayedCallsRunOnceAndCanBeCancelled) {
    seq->invoke("Tick", 0.3f);
    seq->invoke("Tick", 0.3f);
    // Must drop both pending calls; if one were left, the final count would be 2.
    seq->cancelInvoke("Tick");
    seq->invoke("Tick", 0.3f);
    runSeconds(1.0);
    EXPECT_EQ(seq->ticks, 1);
    EXPECT_FALSE(seq->isInvoking("Tick"));
}

}  // namespace hh::test
