/*
 * Computes sound effects sample by sample. A generator fills a buffer with sine tones, smoothed
 * noise or both, often shaped by a decaying envelope, and hands it to finish, which fades the ends
 * if asked, scales the peak to 0.9 and registers the clip. Noise seeds are fixed or come from the
 * caller, so equal arguments give equal samples.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/audio/audio.h"

namespace engine::synth {

namespace {
constexpr float kTau = 6.2831853f;
// finish passes no rate to create, so buffers must be built at this default rate.
constexpr int kRate = AudioClip::kSampleRate;

struct Noise {
    std::uint32_t s;
    float next() {
        s = s * 1664525u + 1013904223u;
        // The top 24 bits run from 0 to 16777215; dividing by 8388607.5 gives 0 to 2, and
        // subtracting 1 gives -1 to 1.
        return static_cast<float>(s >> 8) / 8388607.5f - 1.0f;
    }
};

std::vector<float> buffer(float seconds) { return std::vector<float>(static_cast<std::size_t>(std::max(0.01f, seconds) * kRate), 0.0f); }

// Short fades at both ends so no clip starts or stops with a click.
void fade_ends(std::vector<float>& b, float seconds = 0.004f) {
    // Capped at half the buffer so the two ramps cannot overlap. The default 0.004 s is 176
    // samples.
    auto n = std::min<std::size_t>(b.size() / 2, static_cast<std::size_t>(seconds * kRate));
    for (std::size_t i = 0; i < n; ++i) {
        float g = static_cast<float>(i) / static_cast<float>(n);
        b[i] *= g;
        b[b.size() - 1 - i] *= g;
    }
}

void normalize(std::vector<float>& b, float peak = 0.9f) {
    float m = 0;
    for (float v : b) m = std::max(m, std::fabs(v));
    if (m > 0)
        for (float& v : b) v *= peak / m;
}

AudioClip* finish(const std::string& name, std::vector<float> b, bool fade = true) {
    // Fading comes first, so normalize measures the peak that will really be heard.
    if (fade) fade_ends(b);
    normalize(b);
    return AudioClip::create(name, std::move(b));
}
}  // namespace

AudioClip* thud(const std::string& name, float seconds, float hz) {
    auto b = buffer(seconds);
    Noise n{7};
    float phase = 0, lp = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        float env = std::exp(-t * 18.0f);
        // The phase is summed step by step because the frequency moves: with hz at 70 it falls
        // from 175 towards 70.
        phase += kTau * hz * (1.0f + 1.5f * std::exp(-t * 40.0f)) / kRate;
        // A one-pole low-pass: lp moves 5% of the way to each new noise value, which leaves the
        // dull, low part.
        lp += (n.next() - lp) * 0.05f;
        b[i] = (std::sin(phase) * 0.8f + lp * 0.6f) * env;
    }
    return finish(name, std::move(b));
}

AudioClip* swish(const std::string& name, float seconds) {
    auto b = buffer(seconds);
    Noise n{11};
    float lp = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        float u = static_cast<float>(i) / static_cast<float>(b.size());
        float env = std::sin(u * 3.14159f);
        // The filter opens and closes with the sweep.
        float k = 0.02f + 0.25f * env;
        lp += (n.next() - lp) * k;
        b[i] = lp * env;
    }
    return finish(name, std::move(b));
}

AudioClip* shot(const std::string& name, float seconds, float brightness) {
    auto b = buffer(seconds);
    Noise n{3};
    float lp = 0, phase = 0;
    // A higher k lets more treble through. Brightness 4 would give 1.2 and is held to 0.95.
    float k = std::clamp(0.3f * brightness, 0.02f, 0.95f);
    for (std::size_t i = 0; i < b.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        lp += (n.next() - lp) * k;
        phase += kTau * 90.0f / kRate;
        b[i] = lp * std::exp(-t * 14.0f) + std::sin(phase) * std::exp(-t * 25.0f) * 0.7f;
    }
    return finish(name, std::move(b));
}

AudioClip* engine_hum(const std::string& name, float seconds, float hz) {
    // Whole cycles of the base tone, so the loop point is seamless.
    float cycles = std::max(1.0f, std::round(seconds * hz));
    // The length follows the rounded cycle count: 0.5 s at 55 Hz is 27.5 cycles, rounded to 28, so
    // 22450 samples. hz must be above 0.
    auto b = std::vector<float>(static_cast<std::size_t>(cycles / hz * kRate));
    for (std::size_t i = 0; i < b.size(); ++i) {
        // Dividing by the buffer size, not the rate, keeps the base tone at whole cycles although
        // the length was cut to an integer.
        float ph = kTau * static_cast<float>(i) / static_cast<float>(b.size()) * cycles;
        b[i] = std::sin(ph) * 0.6f + std::sin(ph * 2) * 0.25f + std::sin(ph * 3) * 0.12f + (std::sin(ph * 0.5f) > 0 ? 0.05f : -0.05f);
    }
    return finish(name, std::move(b), false);
}

AudioClip* horn(const std::string& name, float seconds) {
    auto b = buffer(seconds);
    for (std::size_t i = 0; i < b.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        float v = 0;
        for (float f : {400.0f, 500.0f})
            for (int h = 1; h <= 5; h += 2) v += std::sin(kTau * f * h * t) / static_cast<float>(h);
        b[i] = v;
    }
    fade_ends(b, 0.02f);
    return finish(name, std::move(b));
}

AudioClip* siren(const std::string& name, float seconds) {
    auto b = buffer(seconds);
    double phase = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        float u = static_cast<float>(i) / static_cast<float>(b.size());
        // One full wail per clip: up and back down, so it loops.
        float f = 650.0f + 350.0f * (0.5f - 0.5f * std::cos(kTau * u));
        // f climbs from 650 to 1000 Hz at mid-clip and returns; a double keeps the growing sum
        // precise.
        phase += kTau * f / kRate;
        b[i] = static_cast<float>(std::sin(phase));
    }
    return finish(name, std::move(b), false);
}

AudioClip* footstep(const std::string& name, unsigned seed) {
    auto b = buffer(0.12f);
    Noise n{seed * 97u + 5u};
    float lp = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        lp += (n.next() - lp) * 0.12f;
        b[i] = lp * std::exp(-t * 45.0f);
    }
    return finish(name, std::move(b));
}

AudioClip* chime(const std::string& name, float seconds, float hz) {
    auto b = buffer(seconds);
    for (std::size_t i = 0; i < b.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        // The overtone at 2.76 is no whole multiple of hz, which gives a bell-like tone. It also
        // dies sooner, at rate 6 + 4 = 10 against 4.
        b[i] = (std::sin(kTau * hz * t) + 0.5f * std::sin(kTau * hz * 2.76f * t) * std::exp(-t * 6)) * std::exp(-t * 4.0f);
    }
    return finish(name, std::move(b));
}

AudioClip* click(const std::string& name) {
    auto b = buffer(0.03f);
    for (std::size_t i = 0; i < b.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        b[i] = std::sin(kTau * 2000.0f * t) * std::exp(-t * 200.0f);
    }
    return finish(name, std::move(b));
}

AudioClip* explosion(const std::string& name, float seconds) {
    auto b = buffer(seconds);
    Noise n{23};
    float lp = 0, lp2 = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        lp += (n.next() - lp) * 0.08f;
        // Filtering the first filter's output again leaves the deepest rumble, which is weighted
        // four times as heavily as lp below.
        lp2 += (lp - lp2) * 0.1f;
        b[i] = (lp * 0.5f + lp2 * 2.0f) * std::exp(-t * 2.5f);
    }
    return finish(name, std::move(b));
}

}  // namespace engine::synth
