#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "platform/audio/ClipSynth.h"

namespace hh::test {
namespace {

// Power a frequency band holds in a clip: Hann-windowed 4096-sample FFTs, half overlapping,
// summed over the clip. Index k of the result is the band around k * rate / 4096 Hz.
std::vector<double> PowerSpectrum(const AudioClip& clip) {
    constexpr std::size_t kSize = 4096;
    const auto& s = clip.samples();
    std::vector<double> power(kSize / 2, 0.0);
    for (std::size_t start = 0; start + kSize <= s.size(); start += kSize / 2) {
        std::vector<std::complex<double>> x(kSize);
        for (std::size_t i = 0; i < kSize; ++i) {
            const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / kSize);
            x[i] = hann * s[start + i] / 32768.0;
        }
        // Iterative radix-2 transform.
        for (std::size_t i = 1, j = 0; i < kSize; ++i) {
            std::size_t bit = kSize >> 1;
            for (; j & bit; bit >>= 1) j ^= bit;
            j ^= bit;
            if (i < j) std::swap(x[i], x[j]);
        }
        for (std::size_t len = 2; len <= kSize; len <<= 1) {
            const std::complex<double> w = std::polar(1.0, -2.0 * std::numbers::pi / static_cast<double>(len));
            for (std::size_t i = 0; i < kSize; i += len) {
                std::complex<double> wk = 1.0;
                for (std::size_t k = 0; k < len / 2; ++k, wk *= w) {
                    const auto a = x[i + k], b = x[i + k + len / 2] * wk;
                    x[i + k] = a + b;
                    x[i + k + len / 2] = a - b;
                }
            }
        }
        for (std::size_t k = 0; k < kSize / 2; ++k) power[k] += std::norm(x[k]);
    }
    return power;
}

// The share of a clip's power between two frequencies (Hz).
double BandShare(const std::vector<double>& power, int rate, double lo, double hi) {
    double band = 0.0, all = 0.0;
    const double binHz = static_cast<double>(rate) / (2.0 * static_cast<double>(power.size()));
    for (std::size_t k = 1; k < power.size(); ++k) {
        all += power[k];
        const double f = static_cast<double>(k) * binHz;
        if (f >= lo && f < hi) band += power[k];
    }
    return all > 0.0 ? band / all : 0.0;
}

TEST(SoundSpectrum, EverySoundIsMadeAt48kHzWithNothingAbove20kHz) {
    const SynthSounds sounds = ClipSynth(1).makeAll();
    for (const auto& clip : sounds.all()) {
        SCOPED_TRACE(clip->assetName());
        EXPECT_EQ(clip->sampleRate(), 48000);
        if (clip->frameCount() < 4096) continue;
        // Below -60 dB of the whole: no mirror tone, no folded partial of a saw.
        EXPECT_LT(BandShare(PowerSpectrum(*clip), clip->sampleRate(), 20000.0, 24000.0), 1e-6);
    }
}

TEST(SoundSpectrum, TheDaysAmbienceAndChaseSoundOnAPhoneSpeaker) {
    const ClipSynth synth(1);
    const auto ambience = synth.music();
    const auto a = PowerSpectrum(*ambience);
    EXPECT_GT(BandShare(a, ambience->sampleRate(), 200.0, 4000.0), 0.5) << "most of the ambience";
    EXPECT_GT(BandShare(a, ambience->sampleRate(), 300.0, 24000.0), 0.25);
    // What a chase is made of: the enemy's steps and the heartbeat repeat all through it, so a
    // phone that drops their low ends must still play most of them.
    for (const auto& clip : {synth.chaseMusic(), synth.stinger(), synth.heartbeat(), synth.enemyStep()}) {
        ASSERT_GE(clip->frameCount(), 4096u) << clip->assetName() << " is shorter than one transform";
        EXPECT_GT(BandShare(PowerSpectrum(*clip), clip->sampleRate(), 200.0, 4000.0), 0.5) << clip->assetName();
    }
}

// The player hears their own steps all day: a wooden floor's knock and creak, which a phone's
// speaker plays, over little of a thump it cannot.
TEST(SoundSpectrum, ThePlayersStepsAreAWoodenFloorsKnockAPhoneSpeakerPlays) {
    const ClipSynth synth(1);
    for (int variant = 0; variant < ClipSynth::kFootstepVariants; ++variant) {
        const auto step = synth.footstep(variant);
        SCOPED_TRACE(step->assetName());
        ASSERT_GE(step->frameCount(), 4096u) << "shorter than one transform";
        const auto power = PowerSpectrum(*step);
        EXPECT_GT(BandShare(power, step->sampleRate(), 200.0, 4000.0), 0.7);
        EXPECT_LT(BandShare(power, step->sampleRate(), 0.0, 200.0), 0.2);
    }
}

// A jump and a landing are the loudest sounds the player makes: a phone's speaker must play them.
TEST(SoundSpectrum, TheJumpAndTheLandingAreHeardOnAPhoneSpeaker) {
    const ClipSynth synth(1);
    for (const auto& clip : {synth.jump(), synth.land()}) {
        SCOPED_TRACE(clip->assetName());
        ASSERT_GE(clip->frameCount(), 4096u) << "shorter than one transform";
        const auto power = PowerSpectrum(*clip);
        EXPECT_GT(BandShare(power, clip->sampleRate(), 200.0, 4000.0), 0.7);
        EXPECT_LT(BandShare(power, clip->sampleRate(), 0.0, 200.0), 0.2);
    }
}

}  // namespace
}  // namespace hh::test
