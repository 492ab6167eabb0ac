// The shared random generator: bounds of the draws, reseeding, state, the algorithm.
#include "engine/math/random.h"
#include "tests/engine/math/math_testing.h"

#include <climits>
#include <set>
#include <vector>

using namespace engine;

namespace {
// Every test starts from a known point; the generator is process-wide.
class RandomTest : public ::testing::Test {
protected:
    void SetUp() override { random::seed(1234); }
};
}  // namespace

TEST_F(RandomTest, IntegerDrawsExcludeTheUpperBound) {
    const struct {
        int a, b;
    } cases[] = {{0, 10}, {-3, -1}, {5, 6}, {-100, 100}};
    for (const auto& c : cases) {
        std::set<int> seen;
        for (int i = 0; i < 20000; ++i) {
            int v = random::range(c.a, c.b);
            ASSERT_GE(v, c.a);
            ASSERT_LT(v, c.b);
            seen.insert(v);
        }
        EXPECT_EQ(static_cast<int>(seen.size()), c.b - c.a) << "every value in [a, b) appears";
    }
    // The widest span has no overflow.
    for (int i = 0; i < 1000; ++i) EXPECT_LT(random::range(INT_MIN, INT_MAX), INT_MAX);
}

TEST_F(RandomTest, EmptyIntegerRangeReturnsTheLowerBound) {
    EXPECT_EQ(random::range(20, 20), 20);
    EXPECT_EQ(random::range(5, 3), 5);
    EXPECT_EQ(random::range(-7, -7), -7);
    // Such a draw takes nothing from the sequence.
    random::State before = random::state();
    random::range(20, 20);
    EXPECT_TRUE(random::state() == before);
}

TEST_F(RandomTest, FloatDrawsIncludeBothEnds) {
    // value() has 2^23 + 1 outcomes, so a few tens of millions of draws meet both ends.
    // (-0.3, 0.9) is a pair where a + (b - a) rounds past b: the upper end must still be b.
    const float a = -0.3f, b = 0.9f;
    bool lo = false, hi = false;
    long draws = 0;
    for (; draws < 200000000L && !(lo && hi); ++draws) {
        float v = random::range(a, b);
        ASSERT_GE(v, a);
        ASSERT_LE(v, b);
        lo = lo || v == a;
        hi = hi || v == b;
    }
    EXPECT_TRUE(lo);
    EXPECT_TRUE(hi);
    // Reversed bounds draw from the same interval.
    for (int i = 0; i < 1000; ++i) {
        float v = random::range(5.0f, 2.0f);
        ASSERT_GE(v, 2.0f);
        ASSERT_LE(v, 5.0f);
    }
    EXPECT_EQ(random::range(3.5f, 3.5f), 3.5f);
}

TEST_F(RandomTest, ValueIsUniformOnZeroToOne) {
    int buckets[10] = {};
    const int n = 100000;
    for (int i = 0; i < n; ++i) {
        float v = random::value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        ++buckets[v == 1.0f ? 9 : static_cast<int>(v * 10)];
    }
    for (int c : buckets) EXPECT_NEAR(c, n / 10, n / 100);  // within 10% of even
}

TEST_F(RandomTest, ReseedingRepeatsTheSequenceForEveryCaller) {
    auto draw_mixed = [] {
        std::vector<float> out;
        for (int i = 0; i < 50; ++i) {
            out.push_back(random::value());
            out.push_back(static_cast<float>(random::range(0, 1000)));
            out.push_back(random::range(-5.0f, 5.0f));
            out.push_back(random::inside_unit_sphere().x);
        }
        return out;
    };
    random::seed(42);
    auto first = draw_mixed();
    random::seed(42);
    EXPECT_EQ(draw_mixed(), first);
    random::seed(43);
    EXPECT_NE(draw_mixed(), first);

    // State taken and restored resumes the same sequence.
    random::State s = random::state();
    auto after = draw_mixed();
    random::set_state(s);
    EXPECT_EQ(draw_mixed(), after);
    // An all-zero state would stick at zero; it is refused.
    random::set_state(random::State{});
    EXPECT_NE(random::next_u32() | random::next_u32(), 0u);
}

// The sequence is the documented xorshift128 with its seeding, so runs replay identically
// on every platform. This is an independent transcription of the algorithm in random.h.
TEST_F(RandomTest, FollowsTheDocumentedXorshift128) {
    for (int seed : {0, 1, -1, 987654321}) {
        std::uint32_t s[4];
        s[0] = static_cast<std::uint32_t>(seed);
        for (std::uint32_t i = 1; i < 4; ++i) s[i] = 1812433253u * (s[i - 1] ^ (s[i - 1] >> 30)) + i;
        random::seed(seed);
        for (int i = 0; i < 1000; ++i) {
            std::uint32_t t = s[0] ^ (s[0] << 11);
            s[0] = s[1];
            s[1] = s[2];
            s[2] = s[3];
            s[3] = s[3] ^ (s[3] >> 19) ^ t ^ (t >> 8);
            ASSERT_EQ(random::next_u32(), s[3]) << "seed " << seed << " draw " << i;
        }
    }
}

TEST_F(RandomTest, PointsInAndOnTheUnitShapes) {
    int outer = 0, inner = 0;
    Vec3 sum{};
    for (int i = 0; i < 20000; ++i) {
        Vec3 p = random::inside_unit_sphere();
        float m = p.magnitude();
        ASSERT_LE(p.sqr_magnitude(), 1.0f);
        outer += m > 0.9f;
        inner += m < 0.5f;
        sum += p;
        ASSERT_NEAR(random::on_unit_sphere().magnitude(), 1.0f, 1e-5f);
        ASSERT_LE(random::inside_unit_circle().sqr_magnitude(), 1.0f);
        Quat q = random::rotation();
        ASSERT_NEAR(dot(q, q), 1.0f, 1e-5f);
    }
    // Filled by volume: 27% of the points beyond 0.9, 12.5% inside 0.5.
    EXPECT_NEAR(outer / 20000.0, 0.271, 0.02);
    EXPECT_NEAR(inner / 20000.0, 0.125, 0.02);
    EXPECT_LT((sum / 20000.0f).magnitude(), 0.03f);
}
