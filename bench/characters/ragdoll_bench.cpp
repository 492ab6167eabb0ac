// Ragdolls in the city: the scene "first" headless with 30 animated people on its street, and
// 10 more knocked down at once beside them, every limb body falling and settling together.
// Goal on this machine: the physics step of a frame stays within 2 ms (mean and 95th
// percentile over the two seconds after the fall).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/bench_data_folder.h"
#include "content/traffic.h"
#include "content/characters.h"
#include "content/register.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/math/random.h"
#include "engine/render/renderer.h"
#include "engine/storage/data_folder.h"
#include "game/characters/character_shared_state.h"
#include "game/characters/enemy_subscribe.h"
#include "game/traffic/ai_manager.h"
#include "game/characters/ragdoll_helper.h"

namespace {

constexpr int kAnimated = 30;
constexpr int kFallen = 10;
constexpr int kWarmupFrames = 120;
constexpr int kTimedFrames = 120;  // two seconds from the fall
constexpr double kGoalMs = 2.0;

struct Run {
    double physics_mean_ms = 0, physics_p95_ms = 0;
    int animated = 0, fallen = 0;
};

Run run_scene() {
    content::StreetSettings& s = content::street_settings();
    s.civilians = kAnimated * 6 / 10;
    s.police = s.gangsters = s.thugs = s.soldiers = kAnimated / 10;
    s.drivers = 0;
    s.radius = 80;
    reset_character_shared_state();
    engine::Engine eng;
    engine::log::set_echo(false);
    engine::storage::set_data_folder(bench_support::data_folder("ragdolls"));
    engine::random::seed(7);
    eng.system<engine::Input>();
    engine::render::install(eng, nullptr);
    engine::audio::install(eng, true);
    // The street alone: the traffic's pools would add their own people and cars.
    content::population_settings() = {.cars_pool = 0, .pedestrians_pool = 0, .officers_pool = 0,
                                      .parked_cars = 0};
    content::register_scenes();
    engine::scenes::load_now("first");
    // The best preset's rest radius keeps the whole street in play.
    if (AI_Manager* m = AI_Manager::ai_manager_singleton.get()) m->apply_population_preset(0);
    eng.run_frames(kWarmupFrames, 1.0f / 60.0f);

    Run r;
    std::vector<EnemySubscribe*> walking;
    eng.active_scene().for_each_object([&](engine::GameObject& go) {
        if (go.is_template() || !go.active_in_hierarchy()) return;
        if (auto* b = go.get_component<EnemySubscribe>()) walking.push_back(b);
    });
    r.animated = static_cast<int>(walking.size());

    // Ten more people in a row in front of the hero, knocked over together.
    engine::GameObject* hero = engine::GameObject::find_with_tag(tags::Player);
    const engine::Vec3 at = hero ? hero->transform().position() : engine::Vec3{};
    engine::GameObject* money = content::build_money_template();
    const content::CharacterEffects fx = content::build_character_effects();
    engine::GameObject* t = content::build_character_template(
        content::CharacterKind::Civilian, content::character_looks(content::CharacterKind::Civilian)[0], "fallen",
        money, fx);
    t->get_component<EnemySubscribe>()->mission_enemy = true;  // stays out
    std::vector<RagdollHelper*> fallen;
    for (int i = 0; i < kFallen; ++i) {
        engine::GameObject* c = engine::instantiate(*t, at + engine::Vec3{-4.5f + static_cast<float>(i), 0, 3},
                                                    engine::Quat::identity());
        fallen.push_back(c->get_component<RagdollHelper>());
    }
    eng.run_frames(2, 1.0f / 60.0f);
    for (RagdollHelper* f : fallen) {
        f->ragdolled = true;
        for (auto& rb : f->components) rb->set_velocity({0, 1, 4});
    }
    r.fallen = static_cast<int>(fallen.size());

    std::vector<double> physics;
    for (int i = 0; i < kTimedFrames; ++i) {
        eng.run_frames(1, 1.0f / 60.0f);
        physics.push_back(eng.last_frame_stats().physics_ms);
    }
    double sum = 0;
    for (double p : physics) sum += p;
    r.physics_mean_ms = sum / static_cast<double>(physics.size());
    std::sort(physics.begin(), physics.end());
    r.physics_p95_ms = physics[physics.size() * 95 / 100];
    engine::storage::set_data_folder("");
    return r;
}

void BM_TenRagdollsBesideThirtyPeople(benchmark::State& state) {
    Run r;
    for (auto _ : state) r = run_scene();
    state.counters["physics_ms_mean"] = r.physics_mean_ms;
    state.counters["physics_ms_p95"] = r.physics_p95_ms;
    state.counters["animated_people"] = r.animated;
    state.counters["ragdolls"] = r.fallen;
    state.SetLabel(r.physics_p95_ms <= kGoalMs ? "physics goal met" : "physics goal NOT met");
    if (r.animated < kAnimated) state.SkipWithError("fewer than 30 animated people");
}
BENCHMARK(BM_TenRagdollsBesideThirtyPeople)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
