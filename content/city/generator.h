#pragma once
// Internal to the city generator: the one pass that builds a CityLayout from CityParams, step by
// step (streets, buildings, paths, furniture), each step in its own file.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "content/city/city.h"
#include "content/city/rng.h"

namespace content::city::detail {

// Sub-stream names.
enum Stream : uint64_t { kSpecial = 1, kBuildings, kStyles, kFurniture, kLanes, kWalks };

inline constexpr float kFurnitureKerbOffset = 0.6f;  // centre of the kerb-side band from the kerb
inline constexpr float kFurnitureInnerOffset = 0.6f; // centre of the inner band from the lot edge

inline Color jitter(Rng& rng, Color c, float amount) {
    auto j = [&](float v) { return std::clamp(v + rng.uniform(-amount, amount), 0.0f, 1.0f); };
    return {j(c.r), j(c.g), j(c.b), 1.0f};
}

struct Generator {
    const CityParams& p;
    CityLayout& L;
    float rw = 0, bs = 0, sw = 0, kh = 0;
    int nx = 0, nz = 0;
    // Corner node indices of each block's own sidewalk loop: SW, SE, NE, NW.
    std::vector<std::array<int, 4>> corner_nodes;
    std::vector<int> park_blocks, plaza_blocks;

    Generator(const CityParams& params, CityLayout& layout) : p(params), L(layout) {}

    float bx0(int i) const { return L.line_x[i] + rw * 0.5f; }
    float bx1(int i) const { return L.line_x[i + 1] - rw * 0.5f; }
    float bz0(int j) const { return L.line_z[j] + rw * 0.5f; }
    float bz1(int j) const { return L.line_z[j + 1] - rw * 0.5f; }

    void add_area(AreaType t, float x0, float z0, float x1, float z1, float top, int block);
    void grid();

    // The park and the plaza sit near the middle, where the hero starts.
    void choose_special_blocks();
    void blocks_and_roads();
    void add_crossing(int junction, Arm arm, float x0, float z0, float x1, float z1, bool across_z);

    // ---------------------------------------------------------------- buildings

    void window_styles();
    void buildings();

    // ---------------------------------------------------------------- paths

    // Points from a to b (both included), no gap larger than `spacing`.
    static void sample(std::vector<Vec3>& out, Vec3 a, Vec3 b, float spacing);

    // A pedestrian loop on the sidewalk centre line around blocks [i0, i1] x [j0, j1], going
    // SW -> SE -> NE -> NW. Between blocks it hops over the crossings. Returns the loop index.
    int sidewalk_loop(int i0, int j0, int i1, int j1, const std::string& name, int block,
                      std::array<int, 4>* corners);

    // A car loop around blocks [i0, i1] x [j0, j1] in lane `lane` (from the driver's kerb).
    // With the rectangle on the driver's right it turns right at every corner, on the near
    // side of the road; otherwise it runs the far side and turns left. Corners are quarter
    // circles around the block corner, so they stay inside the junction.
    void lane_loop(int i0, int j0, int i1, int j1, bool on_right, int lane);
    void lanes();
    void sidewalks();

    // ---------------------------------------------------------------- furniture

    void place(FurnitureKind kind, Vec3 pos, float yaw, Vec3 half, float mass, Color colour, int block);

    struct Band {
        std::vector<std::pair<float, float>> used;
        bool free(float a0, float a1) const {
            for (auto& [u0, u1] : used)
                if (a0 < u1 + 0.4f && u0 < a1 + 0.4f) return false;
            return true;
        }
    };
    void sidewalk_furniture(int bi, Rng& rng);

    // A square promenade inset into the lot; returns its half size.
    float promenade(int bi, float inset, const char* prefix);

    // Benches facing the promenade from outside, lamps at its corners.
    void promenade_furniture(int bi, Rng& rng, float half, float out);
    void tree(int bi, Rng& rng, Vec3 pos);
    void furniture();
    void atmosphere_and_start();
    void run();
};

}  // namespace content::city::detail
