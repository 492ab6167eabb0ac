/*
 * Bakes the fixture scene and checks that a path across it bends around the building.
 */
#include <gtest/gtest.h>

#include "nav_fixture.h"

using namespace engine;
using namespace navtest;

TEST(NavPath, GoesAroundTheBox) {
    Engine eng;
    build_fixture();
    ASSERT_TRUE(world().bake());
    std::vector<Vec3> corners;
    ASSERT_TRUE(world().calculate_path({-6, 0, 0}, {6, 0, 0}, navigation::kAllAreas, &corners));
    ASSERT_GE(corners.size(), 3u);  // a straight line would be two points
    float length = 0;
    for (std::size_t i = 1; i < corners.size(); ++i) length += distance(corners[i - 1], corners[i]);
    // Straight through is 12 m; touching the building's corners at z = 2 already takes 4.47 + 4 +
    // 4.47 = 12.94 m.
    EXPECT_GT(length, 12.5f);
}
