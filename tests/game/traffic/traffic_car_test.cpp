// The city car: path following with its turns, braking and the horn chain, the front sensor,
// the player's input, the police chase and the officer getting out.
#include <cmath>

#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "traffic_fixture.h"

namespace {
using namespace traffic_testing;

// A block-sized loop driven with right turns: corners are quarter circles of radius `r` around
// the block corner, sampled like the city's lanes.
std::vector<Vec3> block_loop(float half, float r) {
    std::vector<Vec3> pts;
    const Vec3 corners[4] = {{-half, 0, -half}, {-half, 0, half}, {half, 0, half}, {half, 0, -half}};
    for (int k = 0; k < 4; ++k) {
        const Vec3 a = corners[k], b = corners[(k + 1) % 4], c = corners[(k + 2) % 4];
        const Vec3 d = (b - a).normalized(), dn = (c - b).normalized();
        for (float t = r; t < (b - a).magnitude() - r; t += 15) pts.push_back(a + d * t);
        const Vec3 centre = b - d * r + dn * r;
        for (int m = 0; m < 2; ++m) {
            const float t = static_cast<float>(m) / 2 * engine::kPi * 0.5f;
            pts.push_back(centre - dn * (r * std::cos(t)) + d * (r * std::sin(t)));
        }
    }
    return pts;
}

float distance_to_polyline(const std::vector<Vec3>& pts, Vec3 p) {
    float best = 1e9f;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const Vec3 a = pts[i], b = pts[(i + 1) % pts.size()];
        const Vec3 ab = b - a;
        const float t = engine::clamp01(engine::dot(p - a, ab) / std::max(1e-6f, ab.sqr_magnitude()));
        best = std::min(best, (a + ab * t - p).magnitude());
    }
    return best;
}

TEST_F(Street, ATrafficCarFollowsItsLoopRoundTheCorners) {
    for (float r : {2.0f, 6.0f}) {
        const std::vector<Vec3> pts = block_loop(40, r);
        GameObject* path = make_path(pts);
        Car c = make_car({}, 0);
        place(c, path, 0);
        float worst = 0;
        int laps_nodes = 0, last = c.ai->currentnode;
        for (int i = 0; i < 60 * 60; ++i) {
            frames(1);
            Vec3 p = c.root->transform().position();
            p.y = 0;
            worst = std::max(worst, distance_to_polyline(pts, p));
            if (c.ai->currentnode != last) {
                ++laps_nodes;
                last = c.ai->currentnode;
            }
        }
        EXPECT_GT(laps_nodes, static_cast<int>(pts.size())) << "radius " << r;
        EXPECT_LT(worst, 3.5f) << "radius " << r;
        engine::destroy(c.root);
        engine::destroy(path);
        frames(1);
    }
}

}  // namespace
