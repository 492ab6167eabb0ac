// 5,000-object scenes at 1280 x 720 through the GL path (run under a display, e.g. Xvfb).
// Reports frames per second, draw calls and triangles per frame, and how many renderers
// were drawn, culled by the frustum or skipped as wholly fogged.
//
// Two scenes: "grid", an overview of 5,000 mixed shapes (half static props, half moving
// things) from 40 m up, and "street", a city at street level as the follow camera sees it:
// blocks of buildings, street furniture and trees, people and cars, with the game's far clip
// and fog.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "bench_window.h"

using namespace engine;

namespace {

MeshRenderer* thing(GameObject* parent, const MeshPtr& mesh, Vec3 pos, Color c, bool is_static) {
    GameObject* go = GameObject::create("Thing");
    if (is_static) go->transform().set_parent(&parent->transform());
    go->transform().set_position(pos);
    auto* mr = go->add_component<MeshRenderer>();
    mr->mesh = mesh;
    mr->is_static = is_static;
    mr->material.color = c;
    return mr;
}

GameObject* camera(Vec3 pos, Vec3 target, float far_clip) {
    GameObject* cam = GameObject::create("Camera");
    cam->set_tag("MainCamera");
    auto* c = cam->add_component<Camera>();
    c->far_clip_plane = far_clip;
    c->background = render::environment().fog_color;
    cam->transform().set_position(pos);
    cam->transform().look_at(target);
    return cam;
}

void sun() {
    GameObject* sun = GameObject::create("Sun");
    sun->add_component<Light>();
    sun->transform().set_rotation(Quat::euler(50, 30, 0));
}

int build_grid(bool batch_static) {
    render::environment().fog = true;
    render::environment().fog_start = 50;
    render::environment().fog_end = 300;
    camera({0, 40, -60}, {0, 0, 60}, 400);
    sun();
    const MeshPtr shapes[] = {meshes::unit_box(), meshes::unit_sphere(), meshes::unit_capsule(), meshes::unit_cylinder()};
    GameObject* city = GameObject::create("City");
    // Half static city props, half moving things (cars, people), spread over a 200 m square.
    for (int i = 0; i < 5000; ++i) {
        int gx = i % 71, gz = i / 71;
        thing(city, shapes[i % 4], {gx * 3.0f - 105, 0.5f, gz * 3.0f - 10},
              {0.3f + (i % 7) * 0.1f, 0.5f, 0.4f + (i % 3) * 0.2f, 1}, i % 2 == 0);
    }
    return batch_static ? render::static_batch(*city) : 0;
}

int build_street(bool batch_static) {
    auto& env = render::environment();
    env.fog = true;
    env.fog_start = 120;
    env.fog_end = 420;
    sun();
    textures::noise("bench_concrete", {0.75f, 0.74f, 0.72f, 1}, 0.08f);
    GameObject* city = GameObject::create("City");
    std::uint32_t seed = 7;
    auto rnd = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    // 15 x 15 blocks on a 48 m pitch (36 m lots, 12 m streets) around the origin.
    constexpr int kBlocks = 15;
    constexpr float kPitch = 48, kLot = 36;
    const float origin = -kPitch * (kBlocks - 1) * 0.5f;
    std::vector<MeshPtr> block_meshes;
    for (int f = 2; f <= 12; f += 2)
        block_meshes.push_back(meshes::city_block({kLot, 0, kLot}, f, 3.2f, {0.8f, 0.78f, 0.74f, 1}, {0.25f, 0.35f, 0.5f, 1}));
    const MeshPtr bench_seat = meshes::box({1.8f, 0.5f, 0.6f}), crate = meshes::box({0.8f, 0.8f, 0.8f});
    const MeshPtr post = meshes::cylinder(0.08f, 5, 10), bin = meshes::cylinder(0.3f, 0.9f, 12);
    const MeshPtr trunk = meshes::cylinder(0.15f, 3, 10), crown = meshes::sphere(1.4f, 14);
    const MeshPtr body = meshes::capsule(0.3f, 1.5f, 12), head = meshes::sphere(0.13f, 12);
    const MeshPtr car = meshes::box({1.9f, 0.8f, 4.2f}), cabin = meshes::box({1.7f, 0.6f, 2.2f});
    int made = 0;
    for (int bx = 0; bx < kBlocks; ++bx)
        for (int bz = 0; bz < kBlocks; ++bz) {
            Vec3 c{origin + bx * kPitch, 0, origin + bz * kPitch};
            auto* mr = thing(city, block_meshes[(bx * 7 + bz * 3) % block_meshes.size()], c, Color::white(), true);
            mr->material.set_main_texture("bench_concrete");
            ++made;
            // Two kerbs per block: a lamp post, a tree, a bench or a crate, and a bin.
            for (int side = 0; side < 2; ++side) {
                float o = kLot * 0.5f + 1.5f;
                Vec3 p = c + (side == 0 ? Vec3{0, 0, -o} : Vec3{-o, 0, 0});
                thing(city, post, p + Vec3{0, 2.5f, 0}, {0.2f, 0.2f, 0.22f, 1}, true);
                thing(city, trunk, p + Vec3{1.5f, 1.5f, 1.5f}, {0.4f, 0.3f, 0.2f, 1}, true);
                thing(city, crown, p + Vec3{1.5f, 3.8f, 1.5f}, {0.2f, 0.5f + rnd() * 0.2f, 0.2f, 1}, true);
                thing(city, side == 0 ? bench_seat : crate, p + Vec3{-1.2f, 0.3f, -1.2f}, {0.5f, 0.35f, 0.2f, 1}, true);
                thing(city, bin, p + Vec3{0.8f, 0.45f, -0.8f}, {0.3f, 0.4f, 0.3f, 1}, true);
                made += 5;
            }
        }
    // People on the sidewalks (body and head) and cars in the streets: the moving half.
    GameObject* movers = GameObject::create("Movers");
    const float span = kPitch * kBlocks * 0.5f;
    while (made + 2 <= 5000) {
        float along = (rnd() * 2 - 1) * span;
        float street = origin + kPitch * (static_cast<int>(rnd() * (kBlocks - 1)) + 0.5f);
        bool x_street = rnd() < 0.5f;
        if (rnd() < 0.6f) {
            float off = (rnd() < 0.5f ? -1 : 1) * (kPitch - kLot) * 0.5f * 0.8f;
            Vec3 p = x_street ? Vec3{along, 0, street + off} : Vec3{street + off, 0, along};
            thing(movers, body, p + Vec3{0, 0.75f, 0}, {rnd(), rnd(), rnd(), 1}, false);
            thing(movers, head, p + Vec3{0, 1.65f, 0}, {0.9f, 0.75f, 0.6f, 1}, false);
        } else {
            float lane = (rnd() < 0.5f ? -1.8f : 1.8f);
            Vec3 p = x_street ? Vec3{along, 0, street + lane} : Vec3{street + lane, 0, along};
            Quat yaw = Quat::euler(0, x_street ? 90.0f : 0.0f, 0);
            thing(movers, car, p + Vec3{0, 0.6f, 0}, {rnd(), rnd(), rnd(), 1}, false)->transform().set_rotation(yaw);
            thing(movers, cabin, p + Vec3{0, 1.3f, -0.3f}, {0.2f, 0.25f, 0.3f, 1}, false)->transform().set_rotation(yaw);
        }
        made += 2;
    }
    if (made < 5000) thing(city, crate, {origin, 0.4f, origin - kPitch * 0.5f}, {0.5f, 0.35f, 0.2f, 1}, true);
    // The follow camera: 4 m up and 6 m behind the hero, in a street, looking along it.
    const float street_z = origin + kPitch * 7.5f;
    camera({-30, 4, street_z}, {0, 1.5f, street_z + 2}, 600);
    return batch_static ? render::static_batch(*city) : 0;
}

void BM_Render5000(benchmark::State& state) {
    const bool street = state.range(0) != 0;
    const bool gles = state.range(1) != 0;
    const bool batch = state.range(2) != 0;
    std::unique_ptr<Window> window = benchwindow::open(gles, state);
    if (!window) return;
    const render::Environment saved = render::environment();
    {
        Engine eng;
        render::install(eng, window.get());
        int cells = street ? build_street(batch) : build_grid(batch);
        eng.run_frames(3);
        for (auto _ : state) eng.frame(1.0f / 60.0f);
        const render::RenderStats& s = render::last_stats();
        state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
        state.counters["draw_calls"] = s.draw_calls;
        state.counters["triangles"] = s.triangles;
        state.counters["visible"] = s.renderers_visible;
        state.counters["culled"] = s.renderers_culled;
        state.counters["fogged"] = s.renderers_fogged;
        state.counters["cells"] = cells;
        state.counters["cells_drawn"] = s.static_batches_drawn;
    }
    render::clear_static_batches();
    render::environment() = saved;
}
BENCHMARK(BM_Render5000)->ArgNames({"street", "gles", "static_batch"})
    ->Args({0, 0, 1})->Args({0, 1, 1})->Args({1, 0, 1})->Args({1, 1, 1})->Args({0, 0, 0})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
