#include "platform/audio/ClipSynth.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <numbers>

#include "platform/core/Worker.h"

namespace hh {
namespace {

constexpr float kRate = static_cast<float>(ClipSynth::kSampleRate);
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// A small, fixed generator so that the sounds never depend on the game's random stream.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed * 2654435761u + 0x9E3779B9u) {
        if (state_ == 0) state_ = 1;
    }
    float next() {  // -1..1
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_) / 2147483648.0f - 1.0f;
    }
    float range(float lo, float hi) { return lo + (next() * 0.5f + 0.5f) * (hi - lo); }

private:
    std::uint32_t state_;
};

// A mono buffer with the few building blocks every sound is made of. Loops wrap what they add,
// so that a tail running past the end sounds at the beginning of the next pass.
class Track {
public:
    Track(float seconds, bool wraps = false)
        : samples_(static_cast<std::size_t>(std::lround(seconds * kRate))), wraps_(wraps), hi_(samples_.size()) {}

    std::size_t size() const { return samples_.size(); }
    float seconds() const { return static_cast<float>(size()) / kRate; }

    // Makes only samples [lo, hi): every voice still runs its whole course (phases, filters,
    // random draws), so those samples come out as they would in the whole track.
    void keepOnly(std::size_t lo, std::size_t hi) {
        lo_ = lo;
        hi_ = hi;
    }
    // Samples [lo, hi) from `other`, a track of the same length.
    void copyFrom(const Track& other, std::size_t lo, std::size_t hi) {
        std::copy(other.samples_.begin() + static_cast<std::ptrdiff_t>(lo),
                  other.samples_.begin() + static_cast<std::ptrdiff_t>(hi),
                  samples_.begin() + static_cast<std::ptrdiff_t>(lo));
    }
    bool kept(std::size_t i) const {
        if (i >= size()) {
            if (!wraps_) return false;
            i %= size();
        }
        return i >= lo_ && i < hi_;
    }

    void add(std::size_t i, float v) {
        if (i < size()) samples_[i] += v;
        else if (wraps_) samples_[i % size()] += v;
    }
    std::size_t at(float t) const { return static_cast<std::size_t>(std::max(0.0f, t) * kRate); }

    // A sine from f0 gliding to f1, attack then exponential decay (seconds), peak amplitude.
    void tone(float start, float f0, float f1, float attack, float decay, float amp, float length = -1.0f) {
        if (length < 0.0f) length = attack + decay * 6.0f;
        const std::size_t n = static_cast<std::size_t>(length * kRate), s0 = at(start);
        double phase = 0.0;  // in cycles, kept in 0..1 so that long drones stay in tune
        // A steady pitch skips the glide's exponential: f1 + 0 * x is f1 exactly.
        const bool glides = f0 != f1;
        for (std::size_t i = 0; i < n; ++i) {
            const float t = static_cast<float>(i) / kRate;
            const float f = glides ? f1 + (f0 - f1) * std::exp(-t / std::max(0.001f, length * 0.25f)) : f1;
            if (kept(s0 + i))
                add(s0 + i, std::sin(kTwoPi * static_cast<float>(phase)) * amp * envelope(t, attack, decay));
            phase += static_cast<double>(f) / kRate;
            phase -= std::floor(phase);
        }
    }

    // Filtered noise: a two-pole low-pass at `lowpass` Hz (steep enough that nothing of it
    // reaches 20 kHz), minus a one-pole one at `highpass` Hz.
    void noise(Noise& rng, float start, float attack, float decay, float amp, float lowpass, float highpass = 0.0f,
               float length = -1.0f) {
        if (length < 0.0f) length = attack + decay * 6.0f;
        const std::size_t n = static_cast<std::size_t>(length * kRate), s0 = at(start);
        const float a = 1.0f - std::exp(-kTwoPi * lowpass / kRate);
        const float b = highpass > 0.0f ? 1.0f - std::exp(-kTwoPi * highpass / kRate) : 0.0f;
        float lp0 = 0.0f, lp = 0.0f, hp = 0.0f;
        for (std::size_t i = 0; i < n; ++i) {
            const float t = static_cast<float>(i) / kRate;
            lp0 += a * (rng.next() - lp0);
            lp += a * (lp0 - lp);
            hp += b * (lp - hp);
            if (kept(s0 + i)) add(s0 + i, (lp - hp) * amp * envelope(t, attack, decay));
        }
    }

    // A bright saw tone, band-limited: each wrap of its ramp is smoothed over a sample either
    // side (a polynomial band-limited step), so no partial folds back below the Nyquist rate as
    // a mirror tone; a gentle low-pass softens it further.
    void saw(float start, float freq, float attack, float decay, float amp, float length, float vibratoHz = 0.0f,
             float vibratoDepth = 0.0f) {
        const std::size_t n = static_cast<std::size_t>(length * kRate), s0 = at(start);
        double phase = 0.0;
        float lp = 0.0f;
        const float a = 1.0f - std::exp(-kTwoPi * 3000.0f / kRate);
        for (std::size_t i = 0; i < n; ++i) {
            const float t = static_cast<float>(i) / kRate;
            const float f = freq * (1.0f + vibratoDepth * std::sin(kTwoPi * vibratoHz * t));
            const double step = static_cast<double>(f) / kRate;
            phase += step;
            phase -= std::floor(phase);
            const float ramp = 2.0f * static_cast<float>(phase) - 1.0f - PolyBlep(phase, step);
            lp += a * (ramp - lp);
            if (kept(s0 + i)) add(s0 + i, lp * amp * envelope(t, attack, decay));
        }
    }

    // Wind at a window: noise through a resonant band-pass whose centre wanders between `lowHz`
    // and `highHz`, gusting louder as it rises, `gusts` times a second.
    void wind(Noise& rng, float start, float length, float amp, float lowHz, float highHz, float gusts) {
        const std::size_t n = static_cast<std::size_t>(length * kRate), s0 = at(start);
        float low = 0.0f, band = 0.0f;
        for (std::size_t i = 0; i < n; ++i) {
            const float t = static_cast<float>(i) / kRate;
            const float gust = 0.5f + 0.5f * std::sin(kTwoPi * gusts * t) * std::sin(kTwoPi * gusts * 0.5f * t + 1.0f);
            const float f = 2.0f * std::sin(0.5f * kTwoPi * (lowHz + (highHz - lowHz) * gust) / kRate);
            low += f * band;
            const float high = rng.next() - low - 0.25f * band;  // a q of 4
            band += f * high;
            if (kept(s0 + i)) add(s0 + i, band * amp * (0.3f + 0.7f * gust * gust));
        }
    }

    // Multiplies a stretch by a pulsing gain (0..1) of `rate` pulses a second.
    void pulse(float rate, float depth) {
        for (std::size_t i = lo_; i < hi_; ++i) {
            const float t = static_cast<float>(i) / kRate;
            const float p = 0.5f + 0.5f * std::cos(kTwoPi * rate * t);
            samples_[i] *= 1.0f - depth * (1.0f - p * p);
        }
    }

    float rms() const {
        double sum = 0.0;
        for (float s : samples_) sum += static_cast<double>(s) * s;
        return samples_.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / static_cast<double>(size())));
    }
    // Scales to a peak level (or to a loudness, `rms`, when that is lower), then fades the end
    // of a one-off sound to spare a click.
    AudioClipPtr finish(std::string name, float peak, float rmsLevel = 1.0f) {
        bandLimit();
        float max = 0.0f;
        for (float s : samples_) max = std::max(max, std::abs(s));
        const float level = rms();
        const float gain = max > 0.0f ? std::min(peak / max, rmsLevel / level) : 0.0f;
        for (float& s : samples_) s *= gain;
        if (!wraps_) {
            const std::size_t fade = std::min<std::size_t>(size() / 4, static_cast<std::size_t>(0.004f * kRate));
            for (std::size_t i = 0; i < fade; ++i)
                samples_[size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
        }
        return AudioClip::fromFloat(std::move(name), 1, ClipSynth::kSampleRate, samples_);
    }

private:
    // A fourth-order Butterworth low-pass at kTopHz over the whole track: what the one-pole
    // filters of the noises leave near the top of the band (they hardly fall near Nyquist) is
    // gone by 20 kHz. A loop is filtered twice round so that its seam sees the filter settled.
    void bandLimit() {
        constexpr float kTopHz = 14000.0f;
        for (float q : {0.5412f, 1.3066f}) {
            const float w = kTwoPi * kTopHz / kRate, alpha = std::sin(w) / (2.0f * q), c = std::cos(w);
            const float a0 = 1.0f + alpha;
            const float b0 = (1.0f - c) / 2.0f / a0, b1 = (1.0f - c) / a0, a1 = -2.0f * c / a0,
                        a2 = (1.0f - alpha) / a0;
            float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
            const int passes = wraps_ ? 2 : 1;
            for (int pass = 0; pass < passes; ++pass)
                for (float& v : samples_) {
                    const float y = b0 * v + b1 * x1 + b0 * x2 - a1 * y1 - a2 * y2;
                    x2 = x1;
                    x1 = v;
                    y2 = y1;
                    y1 = y;
                    if (pass == passes - 1) v = y;
                }
        }
    }
    // The correction of a unit step at phase 0 for a ramp advancing `step` cycles a sample.
    static float PolyBlep(double phase, double step) {
        if (phase < step) {
            const double x = phase / step;
            return static_cast<float>(x + x - x * x - 1.0);
        }
        if (phase > 1.0 - step) {
            const double x = (phase - 1.0) / step;
            return static_cast<float>(x * x + x + x + 1.0);
        }
        return 0.0f;
    }
    static float envelope(float t, float attack, float decay) {
        if (t < attack) return t / attack;
        return std::exp(-(t - attack) / std::max(0.001f, decay));
    }
    std::vector<float> samples_;
    bool wraps_;
    std::size_t lo_ = 0, hi_;
};

constexpr auto kWorker = kWorkerLaunch;

// A loop of `seconds` made by `compose(Track&)` on two threads, each making half of the
// samples: the same samples as one thread makes, in about half the time.
template <class Compose>
Track MakeLoopInHalves(float seconds, const Compose& compose) {
    Track whole(seconds, true);
    const std::size_t half = whole.size() / 2, end = whole.size();
    auto later = std::async(kWorker, [&] {
        Track t(seconds, true);
        t.keepOnly(half, end);
        compose(t);
        return t;
    });
    whole.keepOnly(0, half);
    compose(whole);
    whole.copyFrom(later.get(), half, end);
    whole.keepOnly(0, end);
    return whole;
}

// Equal-tempered pitch, semitones from A4.
float Note(int semitonesFromA4) { return 440.0f * std::pow(2.0f, static_cast<float>(semitonesFromA4) / 12.0f); }
// A loop's drones must fit whole cycles into the loop to join without a seam.
float FitLoop(float freq, float loopSeconds) { return std::round(freq * loopSeconds) / loopSeconds; }

}  // namespace

AudioClipPtr ClipSynth::footstep(int variant) const {
    // A step on old boards: the heel's knock on the board (its ring gliding down as the weight
    // comes onto it), the grit under the sole and, on some steps, the board's short creak. All
    // of it between 200 Hz and 4 kHz, which a phone's speaker plays; the thump below is kept
    // faint, felt on headphones. Each variant differs in weight, board and length.
    Noise rng(seed_ * 31u + 101u + static_cast<std::uint32_t>(variant) * 7919u);
    Track t(0.22f);
    const float thump = rng.range(80.0f, 120.0f);
    t.tone(0.0f, thump * 1.5f, thump, 0.003f, 0.03f, 0.2f);
    const float board = rng.range(260.0f, 400.0f);
    t.tone(0.0f, board * 1.3f, board, 0.002f, rng.range(0.025f, 0.04f), 0.6f);
    t.tone(0.0f, board * 2.7f, board * 2.6f, 0.001f, 0.012f, 0.25f);  // the board's upper ring
    t.noise(rng, 0.0f, 0.002f, rng.range(0.02f, 0.035f), 0.9f, rng.range(1800.0f, 3200.0f), 300.0f);
    t.noise(rng, rng.range(0.03f, 0.06f), 0.004f, 0.02f, 0.35f, rng.range(2500.0f, 3500.0f), 500.0f);
    if (variant % 2 == 1) {
        const float creak = rng.range(0.05f, 0.08f);
        t.saw(creak, rng.range(380.0f, 520.0f), 0.02f, 0.03f, 0.08f, 0.12f, rng.range(25.0f, 40.0f), 0.04f);
    }
    return t.finish("footstep" + std::to_string(variant + 1), rng.range(0.55f, 0.75f));
}

AudioClipPtr ClipSynth::jump() const {
    // The push off the boards: the board's knock and ring as the weight leaves it, the sole's
    // scuff and a short breath, a phone speaker's range; the thump below kept faint.
    Noise rng(seed_ * 31u + 3u);
    Track t(0.3f);
    t.tone(0.0f, 140.0f, 90.0f, 0.003f, 0.03f, 0.18f);
    t.tone(0.0f, 420.0f, 340.0f, 0.002f, 0.03f, 0.5f);
    t.tone(0.0f, 900.0f, 880.0f, 0.001f, 0.012f, 0.2f);  // the board's upper ring
    t.noise(rng, 0.0f, 0.002f, 0.03f, 0.8f, 2500.0f, 300.0f);
    t.noise(rng, 0.04f, 0.08f, 0.05f, 0.35f, 1800.0f, 500.0f);  // breath
    return t.finish("jump", 0.6f);
}

AudioClipPtr ClipSynth::land() const {
    // Coming down on old boards: a heavier knock than a step, the board's ring gliding down
    // under the weight, grit, and the board settling with a creak. The thump a speaker cannot
    // play is kept faint.
    Noise rng(seed_ * 31u + 5u);
    Track t(0.4f);
    t.tone(0.0f, 110.0f, 50.0f, 0.002f, 0.08f, 0.22f);
    t.tone(0.0f, 330.0f, 250.0f, 0.002f, 0.05f, 0.8f);
    t.tone(0.0f, 860.0f, 820.0f, 0.001f, 0.02f, 0.3f);  // the board's upper ring
    t.noise(rng, 0.0f, 0.002f, 0.05f, 0.9f, 2400.0f, 300.0f);
    t.noise(rng, 0.07f, 0.003f, 0.03f, 0.35f, 3000.0f, 400.0f);  // a board settling
    t.saw(0.09f, 430.0f, 0.02f, 0.04f, 0.1f, 0.14f, 30.0f, 0.04f);
    return t.finish("land", 0.85f);
}

AudioClipPtr ClipSynth::doorOpen() const {
    // Latch click, then a creak that wavers in pitch over the swing (about 0.8 s).
    Noise rng(seed_ * 31u + 7u);
    Track t(1.0f);
    t.noise(rng, 0.0f, 0.001f, 0.008f, 0.8f, 6000.0f, 1500.0f);
    t.saw(0.08f, 310.0f, 0.15f, 0.5f, 0.25f, 0.85f, 5.5f, 0.06f);
    t.saw(0.08f, 467.0f, 0.2f, 0.4f, 0.12f, 0.85f, 7.0f, 0.05f);
    return t.finish("doorOpen", 0.7f);
}

AudioClipPtr ClipSynth::doorClose() const {
    Noise rng(seed_ * 31u + 11u);
    Track t(0.9f);
    t.saw(0.0f, 280.0f, 0.1f, 0.25f, 0.2f, 0.55f, 6.0f, 0.05f);
    t.tone(0.55f, 120.0f, 60.0f, 0.002f, 0.09f, 1.0f);  // the door meets its frame
    t.noise(rng, 0.55f, 0.001f, 0.05f, 0.9f, 2200.0f, 80.0f);
    t.noise(rng, 0.6f, 0.001f, 0.01f, 0.5f, 6000.0f, 1500.0f);  // latch
    return t.finish("doorClose", 0.85f);
}

AudioClipPtr ClipSynth::unlock() const {
    // Two metallic clicks: key turning, shackle springing.
    Noise rng(seed_ * 31u + 13u);
    Track t(0.45f);
    for (float at : {0.0f, 0.18f}) {
        t.noise(rng, at, 0.0005f, 0.006f, 0.7f, 8000.0f, 2000.0f);
        t.tone(at, 2650.0f, 2600.0f, 0.001f, 0.03f, 0.4f);
        t.tone(at, 4100.0f, 4050.0f, 0.001f, 0.02f, 0.25f);
    }
    return t.finish("unlock", 0.7f);
}

AudioClipPtr ClipSynth::eat() const {
    Noise rng(seed_ * 31u + 17u);
    Track t(0.6f);
    for (int i = 0; i < 5; ++i)
        t.noise(rng, 0.02f + 0.11f * static_cast<float>(i) + rng.range(0.0f, 0.03f), 0.002f, 0.025f,
                rng.range(0.5f, 1.0f), rng.range(2500.0f, 5000.0f), 500.0f);
    return t.finish("eat", 0.6f);
}

AudioClipPtr ClipSynth::throwItem() const {
    // A whoosh: band noise swelling and falling away.
    Noise rng(seed_ * 31u + 19u);
    Track t(0.4f);
    t.noise(rng, 0.0f, 0.12f, 0.06f, 1.0f, 1400.0f, 350.0f, 0.4f);
    return t.finish("throwItem", 0.55f);
}

AudioClipPtr ClipSynth::glassBreak() const {
    // The crack, then shards ringing at high, unrelated pitches as they fall.
    Noise rng(seed_ * 31u + 23u);
    Track t(1.3f);
    t.noise(rng, 0.0f, 0.0005f, 0.04f, 1.0f, 9000.0f, 1200.0f);
    t.tone(0.0f, 180.0f, 90.0f, 0.001f, 0.03f, 0.4f);
    for (int i = 0; i < 36; ++i) {
        const float at = 0.01f + 0.9f * std::pow(rng.range(0.0f, 1.0f), 1.6f);
        const float f = rng.range(2200.0f, 7500.0f);
        t.tone(at, f, f * 0.995f, 0.0005f, rng.range(0.02f, 0.08f), rng.range(0.1f, 0.35f));
        t.noise(rng, at, 0.0005f, 0.004f, 0.2f, 9000.0f, 3000.0f);
    }
    return t.finish("glassBreak", 0.9f);
}

AudioClipPtr ClipSynth::caught() const {
    // A hard hit and a dissonant cluster that rings out.
    Noise rng(seed_ * 31u + 29u);
    Track t(2.2f);
    t.tone(0.0f, 90.0f, 38.0f, 0.002f, 0.5f, 1.0f);
    t.noise(rng, 0.0f, 0.001f, 0.12f, 0.7f, 4000.0f, 60.0f);
    for (int semis : {-6, -5, 0, 1, 6}) t.saw(0.0f, Note(semis - 12), 0.01f, 0.7f, 0.22f, 2.2f, 5.0f, 0.008f);
    return t.finish("caught", 0.98f);
}

AudioClipPtr ClipSynth::enemyStep() const {
    // Heavier and lower than the player's, with a pause: the enemy replays it while walking.
    // The thump is felt on headphones; the board's knock and its grit are what a phone's speaker
    // plays, so they carry most of the power.
    Noise rng(seed_ * 31u + 37u);
    Track t(0.5f);
    t.tone(0.0f, 95.0f, 45.0f, 0.003f, 0.07f, 0.25f);
    t.tone(0.0f, 320.0f, 210.0f, 0.002f, 0.05f, 0.7f);
    t.noise(rng, 0.0f, 0.003f, 0.05f, 0.9f, 1400.0f, 180.0f);
    t.noise(rng, 0.06f, 0.004f, 0.03f, 0.3f, 2500.0f, 300.0f);
    return t.finish("enemyStep", 0.8f);
}

AudioClipPtr ClipSynth::music() const {
    // Background of a level, made to sound on a phone's speaker (its energy between 200 Hz and
    // 4 kHz): room tone, wind at the windows, a low chord that breathes and a few far-off bell
    // notes. 8 s.
    constexpr float kLoop = 8.0f;
    const std::uint32_t seed = seed_;
    Track t = MakeLoopInHalves(kLoop, [seed](Track& t) {
        Noise rng(seed * 31u + 47u);
        t.noise(rng, 0.0f, 0.0f, 1e6f, 0.35f, 1800.0f, 250.0f, kLoop + 0.5f);  // room tone
        t.wind(rng, 0.0f, kLoop + 0.5f, 0.05f, 380.0f, 1100.0f, 1.0f / kLoop * 2.0f);
        for (auto [freq, amp] : {std::pair{220.0f, 0.16f}, {220.5f, 0.12f}, {329.6f, 0.08f}, {440.0f, 0.05f}})
            t.tone(0.0f, FitLoop(freq, kLoop), FitLoop(freq, kLoop), 0.0f, 1e6f, amp, kLoop);
        t.pulse(1.0f / kLoop, 0.5f);
        const std::pair<float, int> bells[] = {{0.5f, 0}, {3.0f, 3}, {5.5f, -1}, {7.0f, 1}};
        for (auto [at, semis] : bells) {
            t.tone(at, Note(semis), Note(semis), 0.005f, 0.9f, 0.12f);
            t.tone(at, Note(semis) * 2.76f, Note(semis) * 2.76f, 0.005f, 0.4f, 0.05f);
        }
    });
    return t.finish("music", 0.35f, 0.05f);
}

AudioClipPtr ClipSynth::stinger() const {
    // The enemy has seen the player: a hit and a shrieking cluster that swells in at once.
    Noise rng(seed_ * 31u + 53u);
    Track t(1.6f);
    t.tone(0.0f, 180.0f, 70.0f, 0.002f, 0.12f, 0.45f);
    t.noise(rng, 0.0f, 0.001f, 0.08f, 0.6f, 3000.0f, 150.0f);
    for (int semis : {3, 4, 10}) t.saw(0.0f, Note(semis), 0.03f, 0.45f, 0.25f, 1.6f, 6.5f, 0.012f);
    return t.finish("stinger", 0.95f);
}

AudioClipPtr ClipSynth::heartbeat() const {
    // One beat, lub then dub: a dull knock over a low thump; the knock is what a small speaker
    // plays.
    Noise rng(seed_ * 31u + 59u);
    Track t(0.45f);
    for (auto [at, amp] : {std::pair{0.0f, 1.0f}, {0.16f, 0.7f}}) {
        t.tone(at, 95.0f, 55.0f, 0.004f, 0.05f, 0.4f * amp);
        t.tone(at, 300.0f, 220.0f, 0.003f, 0.035f, 0.7f * amp);
        t.noise(rng, at, 0.002f, 0.025f, 0.6f * amp, 1200.0f, 250.0f);
    }
    return t.finish("heartbeat", 0.8f);
}

AudioClipPtr ClipSynth::scream() const {
    // The catch: a voice tearing upward, rough and wavering, over a hit. 1.4 s.
    Noise rng(seed_ * 31u + 61u);
    Track t(1.4f);
    t.tone(0.0f, 120.0f, 45.0f, 0.001f, 0.15f, 1.0f);
    t.noise(rng, 0.0f, 0.001f, 0.06f, 0.9f, 5000.0f, 100.0f);
    for (auto [freq, amp] : {std::pair{620.0f, 0.3f}, {655.0f, 0.25f}, {930.0f, 0.2f}, {1240.0f, 0.12f}})
        t.saw(0.02f, freq, 0.06f, 0.45f, amp, 1.35f, 9.0f, 0.035f);
    t.noise(rng, 0.02f, 0.05f, 0.4f, 0.45f, 4500.0f, 1500.0f, 1.35f);  // breath torn through it
    return t.finish("scream", 0.98f);
}

AudioClipPtr ClipSynth::creak(int variant) const {
    // A board or a door somewhere in the house taking weight: a slow wavering groan.
    Noise rng(seed_ * 31u + 67u + static_cast<std::uint32_t>(variant) * 613u);
    const float length = rng.range(0.6f, 1.2f);
    Track t(length + 0.1f);
    const float f = rng.range(170.0f, 320.0f);
    t.saw(0.0f, f, 0.12f, length * 0.4f, 0.3f, length, rng.range(4.0f, 9.0f), rng.range(0.03f, 0.08f));
    t.noise(rng, 0.0f, 0.05f, length * 0.3f, 0.15f, 2500.0f, 400.0f, length);
    return t.finish("creak" + std::to_string(variant + 1), 0.6f);
}

AudioClipPtr ClipSynth::knock(int variant) const {
    // Two or three dull knocks behind a far wall.
    Noise rng(seed_ * 31u + 71u + static_cast<std::uint32_t>(variant) * 617u);
    Track t(1.0f);
    const int knocks = 2 + variant % 2;
    const float gap = rng.range(0.18f, 0.3f);
    for (int k = 0; k < knocks; ++k) {
        const float at = static_cast<float>(k) * gap;
        t.tone(at, 240.0f, 150.0f, 0.002f, 0.04f, 0.8f);
        t.noise(rng, at, 0.001f, 0.03f, 0.7f, 1400.0f, 200.0f);
    }
    return t.finish("knock" + std::to_string(variant + 1), 0.6f);
}

AudioClipPtr ClipSynth::winCue() const {
    // The day is won: a soft rising major arpeggio that rings out. 2.5 s.
    Track t(2.5f);
    const int notes[] = {-9, -5, -2, 3};
    for (int i = 0; i < 4; ++i) {
        const float at = 0.18f * static_cast<float>(i);
        t.tone(at, Note(notes[i]), Note(notes[i]), 0.01f, 0.7f, 0.3f);
        t.tone(at, Note(notes[i]) * 2.0f, Note(notes[i]) * 2.0f, 0.01f, 0.35f, 0.08f);
    }
    return t.finish("winCue", 0.6f);
}

AudioClipPtr ClipSynth::chaseMusic() const {
    // Pursuit: 160 beats a minute, a kick on every beat, a driving bass on every eighth, a
    // trembling high cluster over it. Loud on purpose. 8 beats = 3 s. A phone's speaker plays
    // little below 200 Hz: the kick has a beater's knock and the bass an octave above it, and
    // those carry more of the power than the low ends.
    constexpr float kBeat = 60.0f / 160.0f, kLoop = 8 * kBeat;
    Noise rng(seed_ * 31u + 41u);
    Track t(kLoop, true);
    for (int beat = 0; beat < 8; ++beat) {
        const float at = static_cast<float>(beat) * kBeat;
        t.tone(at, 160.0f, 45.0f, 0.002f, 0.07f, 0.55f, 0.3f);
        t.tone(at, 440.0f, 240.0f, 0.001f, 0.02f, 0.5f, 0.15f);                   // the beater
        t.noise(rng, at + kBeat * 0.5f, 0.001f, 0.02f, 0.35f, 9000.0f, 5000.0f);  // off-beat hat
    }
    for (int eighth = 0; eighth < 16; ++eighth) {
        const float at = static_cast<float>(eighth) * kBeat * 0.5f;
        const float root = eighth < 8 ? Note(-24) : Note(-23);  // A2, then a semitone up
        t.saw(at, root, 0.004f, 0.045f, 0.35f, kBeat * 0.5f);   // dies out before the next one
        t.saw(at, root * 2.0f, 0.004f, 0.045f, 0.5f, kBeat * 0.5f);
    }
    // Sines with whole cycles in the loop, so that the held cluster joins without a seam.
    for (int semis : {12, 13})
        for (int harmonic = 1; harmonic <= 3; ++harmonic) {
            const float f = FitLoop(Note(semis) * static_cast<float>(harmonic), kLoop);
            t.tone(0.0f, f, f, 0.0f, 1e6f, 0.2f / static_cast<float>(harmonic), kLoop);
        }
    t.pulse(16.0f / kLoop * 2.0f, 0.6f);  // the whole mix throbs on sixteenths
    return t.finish("chaseMusic", 0.98f);
}

AudioClipPtr ClipSynth::menuMusic() const {
    // A slow music-box arpeggio in A minor over a soft pad. 8 s.
    constexpr float kLoop = 8.0f;
    Track t = MakeLoopInHalves(kLoop, [](Track& t) {
        const int arpeggio[] = {0, 3, 7, 12, 7, 3, 0, -2, -5, 0, 3, 7, 5, 3, 2, -2};
        for (int i = 0; i < 16; ++i) {
            const float f = Note(arpeggio[i]);
            const float at = static_cast<float>(i) * 0.5f;
            t.tone(at, f, f, 0.003f, 0.5f, 0.25f);
            t.tone(at, f * 3.0f, f * 3.0f, 0.002f, 0.15f, 0.06f);
        }
        for (int semis : {-24, -17, -12})
            t.tone(0.0f, FitLoop(Note(semis), kLoop), FitLoop(Note(semis), kLoop), 0.0f, 1e6f, 0.06f, kLoop);
    });
    return t.finish("menuMusic", 0.6f, 0.1f);
}

AudioClipPtr ClipSynth::loadingMusic() const {
    // A held chord swelling twice a bar and a soft tick each second. 6 s.
    constexpr float kLoop = 6.0f;
    Noise rng(seed_ * 31u + 43u);
    Track t(kLoop, true);
    for (int semis : {-24, -17, -9, -5})
        t.tone(0.0f, FitLoop(Note(semis), kLoop), FitLoop(Note(semis), kLoop), 0.0f, 1e6f, 0.15f, kLoop);
    t.pulse(0.5f, 0.7f);
    for (int s = 0; s < 6; ++s) t.noise(rng, static_cast<float>(s), 0.001f, 0.01f, 0.2f, 7000.0f, 2500.0f);
    return t.finish("loadingMusic", 0.5f, 0.08f);
}

namespace {

// One step of making the set: a clip (or a clip's variants) into its place in the set, with
// the captions of what a player must hear (text keys of data/localisation.tsv).
struct ClipJob {
    bool longLoop;  // the four loops take nine tenths of the work
    void (*make)(const ClipSynth&, SynthSounds&);
};

// In the order a run first needs them: the menu's music, the loading screen's, then a level's.
// Every clip has its own generator, so the order does not change a sample.
constexpr ClipJob kClipJobs[] = {
    {true, [](const ClipSynth& c, SynthSounds& s) { s.menuMusic = c.menuMusic(); }},
    {true, [](const ClipSynth& c, SynthSounds& s) { s.loadingMusic = c.loadingMusic(); }},
    {false,
     [](const ClipSynth& c, SynthSounds& s) {
         for (int v = 0; v < ClipSynth::kFootstepVariants; ++v) s.footsteps.push_back(c.footstep(v));
     }},
    {false, [](const ClipSynth& c, SynthSounds& s) { s.jump = c.jump(); }},
    {false, [](const ClipSynth& c, SynthSounds& s) { s.land = c.land(); }},
    {false,
     [](const ClipSynth& c, SynthSounds& s) {
         s.doorOpen = c.doorOpen();
         s.doorOpen->setCaptions("caption.door_creaks");
     }},
    {false,
     [](const ClipSynth& c, SynthSounds& s) {
         s.doorClose = c.doorClose();
         s.doorClose->setCaptions("caption.door_shuts");
     }},
    {false, [](const ClipSynth& c, SynthSounds& s) { s.unlock = c.unlock(); }},
    {false, [](const ClipSynth& c, SynthSounds& s) { s.eat = c.eat(); }},
    {false, [](const ClipSynth& c, SynthSounds& s) { s.throwItem = c.throwItem(); }},
    {false,
     [](const ClipSynth& c, SynthSounds& s) {
         s.glassBreak = c.glassBreak();
         s.glassBreak->setCaptions("caption.glass_breaks");
     }},
    {false,
     [](const ClipSynth& c, SynthSounds& s) {
         s.caught = c.caught();
         s.caught->setCaptions("caption.caught");
     }},
    {false,
     [](const ClipSynth& c, SynthSounds& s) {
         s.enemyStep = c.enemyStep();
         s.enemyStep->setCaptions("caption.enemy_steps");
     }},
    {false, [](const ClipSynth& c, SynthSounds& s) { s.stinger = c.stinger(); }},
    {false, [](const ClipSynth& c, SynthSounds& s) { s.heartbeat = c.heartbeat(); }},
    {false, [](const ClipSynth& c, SynthSounds& s) { s.scream = c.scream(); }},
    {false,
     [](const ClipSynth& c, SynthSounds& s) {
         for (int v = 0; v < ClipSynth::kAmbientVariants; ++v) {
             s.creaks.push_back(c.creak(v));
             s.knocks.push_back(c.knock(v));
         }
     }},
    {false, [](const ClipSynth& c, SynthSounds& s) { s.winCue = c.winCue(); }},
    {true, [](const ClipSynth& c, SynthSounds& s) { s.music = c.music(); }},
    {true,
     [](const ClipSynth& c, SynthSounds& s) {
         s.chaseMusic = c.chaseMusic();
         s.chaseMusic->setCaptions("caption.chase_start", "caption.chase_end");
     }},
};

}  // namespace

SynthSounds ClipSynth::makeAll(bool concurrently) const {
    SynthSounds s;
    // Each long loop on a thread of its own while this one makes the short sounds; every job
    // fills members of its own.
    std::vector<std::future<void>> loops;
    for (const ClipJob& job : kClipJobs) {
        if (concurrently && job.longLoop)
            loops.push_back(std::async(std::launch::async, job.make, std::cref(*this), std::ref(s)));
        else job.make(*this, s);
    }
    for (auto& loop : loops) loop.get();
    return s;
}

SoundsInSteps::SoundsInSteps(std::uint32_t seed) : synth_(seed) {}

bool SoundsInSteps::done() const { return next_ == std::size(kClipJobs); }

bool SoundsInSteps::step() {
    if (done()) return false;
    kClipJobs[next_++].make(synth_, sounds_);
    return true;
}

AudioClipPtr SoundsInSteps::get(std::string_view name) {
    AudioClipPtr clip = sounds_.find(name);
    while (!clip && step()) clip = sounds_.find(name);
    return clip;
}

const SynthSounds& SoundsInSteps::finish() {
    while (step()) {}
    return sounds_;
}

std::vector<AudioClipPtr> SynthSounds::all() const {
    std::vector<AudioClipPtr> out = footsteps;
    for (const auto& c : {jump, land, doorOpen, doorClose, unlock, eat, throwItem, glassBreak, caught, enemyStep, music,
                          chaseMusic, menuMusic, loadingMusic, stinger, heartbeat, scream, winCue})
        out.push_back(c);
    out.insert(out.end(), creaks.begin(), creaks.end());
    out.insert(out.end(), knocks.begin(), knocks.end());
    return out;
}

AudioClipPtr SynthSounds::find(std::string_view name) const {
    for (const auto& c : all())
        if (c && c->assetName() == name) return c;
    return nullptr;
}

#ifdef __EMSCRIPTEN__
namespace {

// No threads: the frames make them a clip at a time (MakeGameSoundsStep), and whatever is asked
// for before its turn is made then.
SoundsInSteps& GameSoundSteps() {
    static SoundsInSteps steps(1);
    return steps;
}

}  // namespace

void PrepareGameSounds() {}

bool MakeGameSoundsStep() { return GameSoundSteps().step(); }

AudioClipPtr GameSound(std::string_view name) { return GameSoundSteps().get(name); }

const SynthSounds& GameSounds() { return GameSoundSteps().finish(); }
#else
namespace {

// Made once, on a worker, from the first call of either function below.
const std::shared_future<SynthSounds>& GameSoundsFuture() {
    static const std::shared_future<SynthSounds> sounds =
        std::async(std::launch::async, [] { return ClipSynth(1).makeAll(true); }).share();
    return sounds;
}

}  // namespace

void PrepareGameSounds() { GameSoundsFuture(); }

bool MakeGameSoundsStep() { return false; }

AudioClipPtr GameSound(std::string_view name) { return GameSounds().find(name); }

const SynthSounds& GameSounds() { return GameSoundsFuture().get(); }
#endif

}  // namespace hh
