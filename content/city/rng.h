#pragma once
// The city's own random streams (splitmix64). The city must come out the same on every
// platform and standard library, so no std distributions here.
#include <cstdint>

namespace content::city {

inline uint64_t mix64(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    // An independent stream for one purpose (a, b name it), so that sub-generators do not
    // shift each other's draws.
    static Rng stream(uint64_t seed, uint64_t a, uint64_t b = 0) {
        return Rng(mix64(mix64(seed ^ 0x6a09e667f3bcc909ull) + a * 0x9e3779b97f4a7c15ull) + b);
    }
    uint64_t next() {
        state_ += 0x9e3779b97f4a7c15ull;
        return mix64(state_);
    }
    // [0, 1)
    float uniform() { return static_cast<float>(next() >> 40) * (1.0f / 16777216.0f); }
    float uniform(float lo, float hi) { return lo + (hi - lo) * uniform(); }
    // [lo, hi); lo when the range is empty.
    int range(int lo, int hi) {
        if (hi <= lo) return lo;
        return lo + static_cast<int>(next() % static_cast<uint64_t>(hi - lo));
    }
    bool chance(float p) { return uniform() < p; }

private:
    uint64_t state_;
};

}  // namespace content::city
