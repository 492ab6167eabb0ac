// The people's sounds, synthesized once per process: shouts when they turn to fight, screams
// when they flee, footsteps, and the swing, impact and gun sounds their combat uses.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "content/characters.h"
#include "engine/audio/audio.h"

namespace content {

namespace {

constexpr float kTau = 6.2831853f;
constexpr int kRate = engine::AudioClip::kSampleRate;

// A voiced cry: a glottal pulse train whose pitch glides from `hz0` to `hz1`, shaped by two
// vowel formants (resonators), with breath noise and a swell-and-fade envelope. Shouts are low
// and short with a falling pitch; screams high, long and rising then falling.
struct Voice {
    float seconds = 0.6f;
    float hz0 = 180, hz1 = 140;   // pitch glide
    float f1 = 700, f2 = 1200;    // vowel formants ("ah")
    float vibrato = 0;            // relative depth at 6 Hz
    float breath = 0.15f;
    float attack = 0.05f;         // seconds to full level
    unsigned seed = 1;
};

// A two-pole resonator (band pass) at `hz` with bandwidth `bw`.
struct Resonator {
    float a1 = 0, a2 = 0, g = 0, y1 = 0, y2 = 0;
    Resonator(float hz, float bw) {
        const float r = std::exp(-kTau * bw / kRate);
        a1 = 2 * r * std::cos(kTau * hz / kRate);
        a2 = -r * r;
        g = 1 - r;
    }
    float step(float x) {
        const float y = g * x + a1 * y1 + a2 * y2;
        y2 = y1;
        y1 = y;
        return y;
    }
};

engine::AudioClip* cry(const std::string& name, const Voice& v) {
    std::vector<float> b(static_cast<std::size_t>(v.seconds * kRate));
    Resonator r1(v.f1, 90), r2(v.f2, 120);
    std::uint32_t noise = v.seed * 2654435761u + 1;
    float phase = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float u = t / v.seconds;
        const float hz = (v.hz0 + (v.hz1 - v.hz0) * u) * (1 + v.vibrato * std::sin(kTau * 6 * t));
        phase += hz / kRate;
        if (phase >= 1) phase -= 1;
        // A sharp pulse once per period, softened: the buzz of the vocal folds.
        const float pulse = std::exp(-phase * 12.0f) - 0.08f;
        noise = noise * 1664525u + 1013904223u;
        const float n = static_cast<float>(noise >> 8) / 8388607.5f - 1.0f;
        const float src = pulse + n * v.breath;
        const float env = std::min(1.0f, t / v.attack) * std::pow(1 - u, 0.6f);
        b[i] = (r1.step(src) * 1.0f + r2.step(src) * 0.6f) * env;
    }
    float peak = 0;
    for (float s : b) peak = std::max(peak, std::fabs(s));
    if (peak > 0)
        for (float& s : b) s *= 0.85f / peak;
    return engine::AudioClip::create(name, std::move(b));
}

}  // namespace

const CharacterSounds& character_sounds() {
    static const CharacterSounds s = [] {
        using namespace engine::synth;
        CharacterSounds c;
        c.shout1 = cry("people_shout_1", {.seconds = 0.45f, .hz0 = 170, .hz1 = 120, .f1 = 750, .f2 = 1150, .seed = 1});
        c.shout2 = cry("people_shout_2", {.seconds = 0.55f, .hz0 = 150, .hz1 = 110, .f1 = 550, .f2 = 900, .seed = 2});
        c.shout3 = cry("people_shout_3", {.seconds = 0.4f, .hz0 = 200, .hz1 = 150, .f1 = 650, .f2 = 1700, .seed = 3});
        c.scream1 = cry("people_scream_1", {.seconds = 0.9f, .hz0 = 420, .hz1 = 560, .f1 = 850, .f2 = 1300,
                                             .vibrato = 0.03f, .breath = 0.25f, .attack = 0.08f, .seed = 4});
        c.scream2 = cry("people_scream_2", {.seconds = 1.1f, .hz0 = 520, .hz1 = 380, .f1 = 800, .f2 = 2200,
                                             .vibrato = 0.04f, .breath = 0.3f, .attack = 0.1f, .seed = 5});
        c.scream3 = cry("people_scream_3", {.seconds = 0.8f, .hz0 = 330, .hz1 = 470, .f1 = 700, .f2 = 1100,
                                             .vibrato = 0.05f, .breath = 0.2f, .attack = 0.06f, .seed = 6});
        c.step1 = footstep("people_step_1", 11);
        c.step2 = footstep("people_step_2", 12);
        c.swing = swish("people_swing", 0.25f);
        c.hit = thud("people_hit", 0.2f, 85);
        c.near_miss = swish("people_near_miss", 0.15f);
        c.pistol = shot("people_pistol", 0.3f, 0.9f);
        c.rifle = shot("people_rifle", 0.4f, 0.7f);
        c.reload = click("people_reload");
        c.kick = thud("people_kick", 0.25f, 65);
        c.struck = thud("people_struck", 0.45f, 48);
        return c;
    }();
    return s;
}

}  // namespace content
