// A 5,000-object scene at 1280 x 720 through the GL path (run under a display, e.g. Xvfb).
// Reports frames per second and draw calls per frame.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"

using namespace engine;

namespace {

void build_scene(int objects, bool batch_static) {
    GameObject* cam = GameObject::create("Camera");
    cam->set_tag("MainCamera");
    cam->add_component<Camera>()->far_clip_plane = 400;
    cam->transform().set_position({0, 40, -60});
    cam->transform().look_at({0, 0, 60});
    GameObject* sun = GameObject::create("Sun");
    sun->add_component<Light>();
    sun->transform().set_rotation(Quat::euler(50, 30, 0));
    render::environment().fog = true;
    const MeshPtr shapes[] = {meshes::unit_box(), meshes::unit_sphere(), meshes::unit_capsule(), meshes::unit_cylinder()};
    GameObject* city = GameObject::create("City");
    // Half static city props, half moving things (cars, people), spread over a 200 m square.
    for (int i = 0; i < objects; ++i) {
        GameObject* go = GameObject::create("Thing");
        bool is_static = i % 2 == 0;
        if (is_static) go->transform().set_parent(&city->transform());
        auto* mr = go->add_component<MeshRenderer>();
        mr->mesh = shapes[i % 4];
        mr->is_static = is_static;
        mr->material.color = {0.3f + (i % 7) * 0.1f, 0.5f, 0.4f + (i % 3) * 0.2f, 1};
        int gx = i % 71, gz = i / 71;
        go->transform().set_position({gx * 3.0f - 105, 0.5f, gz * 3.0f - 10});
    }
    if (batch_static) render::static_batch(*city);
}

void BM_Render5000(benchmark::State& state) {
    const bool gles = state.range(0) != 0;
    const bool batch = state.range(1) != 0;
    WindowConfig cfg;
    cfg.gles = gles;
    cfg.hidden = true;
    std::string err;
    std::unique_ptr<Window> window = std::getenv("DISPLAY") ? Window::open(cfg, &err) : nullptr;
    if (!window) {
        state.SkipWithError(("no display: " + err).c_str());
        return;
    }
    {
        Engine eng;
        render::install(eng, window.get());
        build_scene(5000, batch);
        eng.run_frames(3);
        for (auto _ : state) eng.frame(1.0f / 60.0f);
        state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
        state.counters["draw_calls"] = render::last_stats().draw_calls;
        state.counters["visible"] = render::last_stats().renderers_visible;
        state.counters["culled"] = render::last_stats().renderers_culled;
    }
    render::clear_static_batches();
}
BENCHMARK(BM_Render5000)->ArgNames({"gles", "static_batch"})->Args({0, 1})->Args({1, 1})->Args({0, 0})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
