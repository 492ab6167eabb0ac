#include "engine/math/random.h"

#include <cmath>

namespace engine::random {
namespace {

State make_state(std::uint32_t seed) {
    State st;
    st.s[0] = seed;
    for (std::uint32_t i = 1; i < 4; ++i)
        st.s[i] = 1812433253u * (st.s[i - 1] ^ (st.s[i - 1] >> 30)) + i;
    return st;
}

State& g() {
    static State st = make_state(0);
    return st;
}

}  // namespace

void seed(int s) { g() = make_state(static_cast<std::uint32_t>(s)); }

State state() { return g(); }

void set_state(const State& s) {
    if (s.s[0] == 0 && s.s[1] == 0 && s.s[2] == 0 && s.s[3] == 0)
        g() = make_state(0);
    else
        g() = s;
}

std::uint32_t next_u32() {
    State& st = g();
    std::uint32_t t = st.s[0] ^ (st.s[0] << 11);
    st.s[0] = st.s[1];
    st.s[1] = st.s[2];
    st.s[2] = st.s[3];
    st.s[3] = st.s[3] ^ (st.s[3] >> 19) ^ t ^ (t >> 8);
    return st.s[3];
}

namespace {
// Unbiased integer in [0, span), span > 0: words below 2^32 mod span are refused, so every
// residue has the same number of accepted words.
std::uint32_t below(std::uint32_t span) {
    std::uint32_t limit = static_cast<std::uint32_t>(0u - span) % span;
    std::uint32_t r;
    do {
        r = next_u32();
    } while (r < limit);
    return r % span;
}
}  // namespace

float value() {
    // k / 2^23 for k uniform in [0, 2^23]: every value is exact in float, 0 and 1 included.
    return static_cast<float>(below(8388609u)) * (1.0f / 8388608.0f);
}

int range(int a, int b) {
    if (b <= a) return a;
    std::uint32_t span = static_cast<std::uint32_t>(static_cast<std::int64_t>(b) - a);
    return static_cast<int>(static_cast<std::int64_t>(a) + below(span));
}

float range(float a, float b) {
    float v = value();
    if (v == 1.0f) return b;
    float r = a + (b - a) * v;
    float lo = a < b ? a : b, hi = a < b ? b : a;
    return r < lo ? lo : (r > hi ? hi : r);
}

Vec3 inside_unit_sphere() {
    for (;;) {
        Vec3 p{value() * 2.0f - 1.0f, value() * 2.0f - 1.0f, value() * 2.0f - 1.0f};
        if (p.sqr_magnitude() <= 1.0f) return p;
    }
}

Vec3 on_unit_sphere() {
    for (;;) {
        Vec3 p = inside_unit_sphere();
        float sq = p.sqr_magnitude();
        if (sq > 1e-4f) return p / std::sqrt(sq);
    }
}

Vec2 inside_unit_circle() {
    for (;;) {
        Vec2 p{value() * 2.0f - 1.0f, value() * 2.0f - 1.0f};
        if (p.sqr_magnitude() <= 1.0f) return p;
    }
}

Quat rotation() {
    // Uniform on the 4-sphere: rejection inside the unit 4-ball, then normalise.
    for (;;) {
        Quat q{value() * 2.0f - 1.0f, value() * 2.0f - 1.0f, value() * 2.0f - 1.0f,
               value() * 2.0f - 1.0f};
        float sq = dot(q, q);
        if (sq > 1e-4f && sq <= 1.0f) return q.normalized();
    }
}

}  // namespace engine::random
