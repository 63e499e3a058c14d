/*
 * Runs the loading screen and checks its hint, music volume, progress steps and single
 * advertisement request. The fixture builds a small "Loading" scene with a bar, numbered hints and
 * the loader, and returns the loader of the scene just loaded. Tests that depend on chance restart
 * the engine with fixed seeds, so a failure can be repeated. Others step by 0.1 seconds until the
 * selected level takes over.
 */
#include <gtest/gtest.h>

#include "flow/LoadGame.h"
#include "support/FlowScene.h"

namespace hh::test {

class LoadingScreenTest : public FlowScene {
protected:
    LoadGame& loadLoading(int hintCount = 3) {
        loadScene(
            [hintCount](Scene& s) {
                GameObject& canvas = s.createObject("Canvas");
                canvas.addComponent<Canvas>();
                GameObject& bar = Child(s, canvas, "Progress");
                Image& image = bar.addComponent<Image>();
                std::vector<Ref<GameObject>> hints;
                for (int i = 0; i < hintCount; ++i) hints.emplace_back(&Child(s, canvas, "Hint" + std::to_string(i)));
                GameObject& o = s.createObject("Loader");
                o.addComponent<AudioSource>();
                LoadGame& load = o.addComponent<LoadGame>();
                load.progressImage = &image;
                load.hints = hints;
            },
            "Loading");
        return *scene().findComponent<LoadGame>();
    }
    int shownHint() {
        // Gives the index of the single hint the scene can find, or -1 when there is none or more
        // than one, so both faults fail the caller's check.
        int shown = -1, count = 0;
        for (int i = 0; i < 3; ++i)
            if (scene().find("Canvas/Hint" + std::to_string(i))) shown = i, ++count;
        return count == 1 ? shown : -1;
    }
};

TEST_F(LoadingScreenTest, ExactlyOneHintShowsEachWithAThirdOfTheChances) {
    int counts[3] = {0, 0, 0};
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
        restart({}, seed);
        loadLoading();
        const int k = shownHint();
        ASSERT_GE(k, 0) << "seed " << seed;
        ++counts[k];
    }
    // 300 seeds give 100 expected showings a hint with a standard deviation near 8, so 30 either
    // way leaves ample room.
    for (int c : counts) EXPECT_NEAR(c, 100, 30);
}

TEST_F(LoadingScreenTest, TheMusicPlaysAtTheStoredMusicVolume) {
    store().setFloat("MusicVolume", 0.25f);
    LoadGame& load = loadLoading();
    EXPECT_FLOAT_EQ(load.audioSource->volume, 0.25f);
    EXPECT_FLOAT_EQ(load.progressImage->fillAmount, 0.0f);
}

TEST_F(LoadingScreenTest, TheLevelLoadsAfterFiveToSevenStepsWithExactlyOneAdvertisementRequest) {
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        restart({}, seed);
        MainMenuScript::selectedLevel = 12;
        adsReady();
        LoadGame& load = loadLoading();
        float first = -1.0f;
        const double start = engine->time().time();
        // The address is kept for comparison only and tells when another scene has replaced this
        // one.
        const Scene* loading = &scene();
        int steps = 0;
        bool loaded = false;
        // 400 frames make 40 seconds, about twice the longest time allowed below, so a level that
        // never loads fails instead of hanging.
        for (int frame = 0; frame < 400 && !loaded; ++frame) {
            engine->runFrame(0.1f);
            // The loop must leave before it touches the loader again, because that reference
            // belongs to the scene that has just been replaced.
            if (&scene() != loading || activeName() != "Loading") {
                loaded = true;
                break;
            }
            steps = load.steps();
            if (steps >= 1 && first < 0) first = load.progressImage->fillAmount;
            if (ads().showing()) ads().closeCard();
        }
        ASSERT_TRUE(loaded) << "seed " << seed;
        const double took = engine->time().time() - start;
        EXPECT_EQ(activeName(), "12");
        EXPECT_GE(first, 0.15f - 1e-6f);
        EXPECT_LE(first, 0.22f + 1e-6f);
        // The step that fills the bar loads the level in the same frame (waits are longer
        // than a frame), so it is one past the last step seen.
        EXPECT_GE(steps + 1, 5) << "seed " << seed;
        EXPECT_LE(steps + 1, 7) << "seed " << seed;
        EXPECT_GE(took, 4.5 - 0.1);
        EXPECT_LE(took, 20.3 + 0.2);
        EXPECT_EQ(ads().shownCount(""), 1) << "seed " << seed;
    }
}

TEST_F(LoadingScreenTest, WithTheSwitchOffNoAdvertisementIsRequested) {
    MainMenuScript::selectedLevel = 3;
    adsReady();
    ADSControl::adsSwitchedOff = true;
    LoadGame& load = loadLoading();
    for (int i = 0; i < 250 && activeName() == "Loading"; ++i) {
        EXPECT_FALSE(load.commercialShown);
        engine->runFrame(0.1f);
    }
    EXPECT_EQ(activeName(), "3");
    EXPECT_EQ(ads().shown().size(), 0u);
}

TEST_F(LoadingScreenTest, AnAdvertisementThatIsNotReadyIsNotAskedForAgain) {
    MainMenuScript::selectedLevel = 1;
    adsReady(false, false);
    LoadGame& load = loadLoading();
    while (load.steps() < 4) engine->runFrame(0.1f);
    // Four steps of at least 0.15 reach 0.6. The flag records that the request was made, and is
    // set although no card appeared.
    EXPECT_TRUE(load.commercialShown) << "0.6 is reached by the fourth step at the latest";
    EXPECT_EQ(ads().shown().size(), 0u);
}

}  // namespace hh::test
