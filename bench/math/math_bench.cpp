// Per-call cost of the math helpers that run many times a frame.
#include "engine/math/mat4.h"
#include "engine/math/mathf.h"
#include "engine/math/random.h"

#include <benchmark/benchmark.h>

using namespace engine;

// Times single calls of matrix, rotation, smoothing, random and noise functions, each in its own
// loop. Passing an input through DoNotOptimize makes the compiler assume it may have changed, so
// the call can't be computed once and reused; passing the result keeps the call from being
// dropped. The random and noise loops need no such input, since their state or argument moves on
// with each call.
static void BM_Mat4Multiply(benchmark::State& st) {
    Mat4 a = Mat4::trs({1, 2, 3}, Quat::euler(10, 20, 30), {1, 2, 1});
    Mat4 b = Mat4::perspective(60, 1.5f, 0.3f, 1000);
    for (auto _ : st) {
        benchmark::DoNotOptimize(a);
        Mat4 r = b * a;
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_Mat4Multiply);

static void BM_Mat4TrsInverse(benchmark::State& st) {
    Vec3 p{1, 2, 3};
    Quat q = Quat::euler(10, 20, 30);
    for (auto _ : st) {
        benchmark::DoNotOptimize(p);
        // Building the matrix and inverting it are timed together, so the figure is the sum of
        // both.
        Mat4 r = Mat4::trs(p, q, Vec3::one()).inverse();
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_Mat4TrsInverse);

static void BM_Slerp(benchmark::State& st) {
    Quat a = Quat::euler(0, 10, 0), b = Quat::euler(30, 170, 5);
    float t = 0.3f;
    for (auto _ : st) {
        benchmark::DoNotOptimize(t);
        benchmark::DoNotOptimize(slerp(a, b, t));
    }
}
BENCHMARK(BM_Slerp);

static void BM_EulerReadBack(benchmark::State& st) {
    Quat q = Quat::euler(20, 135, 10);
    for (auto _ : st) {
        benchmark::DoNotOptimize(q);
        benchmark::DoNotOptimize(q.euler_angles());
    }
}
BENCHMARK(BM_EulerReadBack);

static void BM_SmoothDampAngle(benchmark::State& st) {
    float v = 0, a = 0;
    for (auto _ : st) {
        // The angle and the velocity v both carry over to the next call. The smoothing time is 0.3
        // s, or 18 steps, so in a long run most calls work on an angle already close to its
        // target.
        a = smooth_damp_angle(a, 270.0f, v, 0.3f, 1.0f / 60);
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(BM_SmoothDampAngle);

static void BM_RandomValue(benchmark::State& st) {
    // A fixed seed gives each run the same sequence of numbers.
    random::seed(1);
    for (auto _ : st) benchmark::DoNotOptimize(random::value());
}
BENCHMARK(BM_RandomValue);

static void BM_RandomInsideUnitSphere(benchmark::State& st) {
    random::seed(1);
    for (auto _ : st) benchmark::DoNotOptimize(random::inside_unit_sphere());
}
BENCHMARK(BM_RandomInsideUnitSphere);

static void BM_PerlinNoise(benchmark::State& st) {
    float x = 0.5f;
    for (auto _ : st) {
        // Moves the sample point so that successive calls do not repeat the same input.
        x += 0.01f;
        benchmark::DoNotOptimize(perlin_noise(x, 3.7f));
    }
}
BENCHMARK(BM_PerlinNoise);
BENCHMARK_MAIN();
