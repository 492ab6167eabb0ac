// Settings reads (the money balance is read by several components every frame: goal under
// 100 ns), a durable settings write, and a durable record write.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/log.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/record_file.h"
#include "engine/storage/settings.h"

namespace {
namespace st = engine::storage;
using st::nrbf::Member;
using st::nrbf::Primitive;

// The six-element arrays v below line up with this order: v[1] is total_bullets_data, and the
// closing 1 fills the Boolean equipped_or_not. Reordering the members shifts what those numbers
// mean.
constexpr Member kMembers[] = {
    {"gun_prize_data", Primitive::Int32}, {"total_bullets_data", Primitive::Int32},
    {"clip_size_data", Primitive::Int32}, {"damage_data", Primitive::Int32},
    {"gun_range_data", Primitive::Int32}, {"equipped_or_not", Primitive::Boolean}};
constexpr st::nrbf::Schema kWeapon{"serialized_objects", kMembers};

// A data folder on the same disk the game would use (the temp folder), with a store of
// realistic size: the listed keys plus outfits and tutorial steps.
struct Folder {
    std::string path;
    Folder() {
        engine::log::set_echo(false);
        std::string p = (std::filesystem::temp_directory_path() / "nimbus-bench-XXXXXX").string();
        // mkdtemp overwrites the X's in p's own buffer and returns that buffer, so p must be
        // mutable and path keeps its own copy.
        path = mkdtemp(p.data());
        // Has to come before the first set call, so that the seeded keys land in the temporary
        // folder.
        st::set_data_folder(path);
        auto& s = st::settings();
        s.set_int(st::SettingKey::null_key(), 160000);
        for (const char* k : {"health", "stamina", "health_inc_price", "stamina_inc_price", "Reward"})
            s.set_int(k, 500);
        for (int i = 0; i < 40; ++i) s.set_string("outfit_" + std::to_string(i), "outfit");
        for (int i = 0; i < 20; ++i) s.set_string("tutorial_step_" + std::to_string(i), "done");
    }
    ~Folder() {
        st::set_data_folder("");
        std::filesystem::remove_all(path);
    }
};
// The static is built on the first call and shared by every benchmark, so the seeding runs once
// however often the library re-enters a function. Each benchmark calls this before its loop to
// keep that cost out of the timing.
Folder& folder() {
    static Folder f;
    return f;
}

void BM_SettingsReadMoney(benchmark::State& state) {
    folder();
    // Built outside the loop, so only the lookup is timed.
    const std::optional<std::string> money_key;  // the unassigned key
    for (auto _ : state) benchmark::DoNotOptimize(st::settings().get_int(money_key));
}
BENCHMARK(BM_SettingsReadMoney);

void BM_SettingsReadNamedInt(benchmark::State& state) {
    folder();
    for (auto _ : state) benchmark::DoNotOptimize(st::settings().get_int("stamina_inc_price"));
}
BENCHMARK(BM_SettingsReadNamedInt);

void BM_SettingsReadString(benchmark::State& state) {
    folder();
    for (auto _ : state) benchmark::DoNotOptimize(st::settings().get_string("tutorial_step_7").size());
}
BENCHMARK(BM_SettingsReadString);

void BM_SettingsDurableWrite(benchmark::State& state) {
    folder();
    int v = 0;
    // Incrementing makes each value differ from the one before it, so no write repeats what is
    // already stored. This replaces the seeded 160000 under the null key.
    for (auto _ : state) st::settings().set_int(st::SettingKey::null_key(), ++v);
}
// Wall-clock time is used because waiting for the disk hardly shows up in CPU time.
BENCHMARK(BM_SettingsDurableWrite)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_RecordDurableWrite(benchmark::State& state) {
    folder();
    std::int32_t v[6] = {500, 120, 12, 25, 60, 1};
    for (auto _ : state) {
        ++v[1];
        st::save_record("Pistol", kWeapon, "NimbusCity", v);
    }
}
BENCHMARK(BM_RecordDurableWrite)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_RecordRead(benchmark::State& state) {
    folder();
    std::int32_t v[6] = {500, 120, 12, 25, 60, 1};
    // Saved once, untimed, under its own name, so the loads find a record even when the write
    // benchmark is filtered out.
    st::save_record("Rifle", kWeapon, "NimbusCity", v);
    for (auto _ : state) {
        benchmark::DoNotOptimize(st::load_record("Rifle", kWeapon, "NimbusCity", v));
    }
}
BENCHMARK(BM_RecordRead)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
