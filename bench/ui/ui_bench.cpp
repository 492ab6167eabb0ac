// Building the draw lists of 200 active widgets (images, fills, texts, buttons).
#include <benchmark/benchmark.h>
#include <imgui.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/ui/draw.h"
#include "engine/ui/widgets.h"

using namespace engine;

namespace {

void BM_Draw200Widgets(benchmark::State& state) {
    Engine eng;
    render::set_screen_size(1280, 720);
    GameObject* canvas = GameObject::create("Canvas");
    canvas->add_component<Canvas>();
    canvas->add_component<RectTransform>();
    for (int i = 0; i < 200; ++i) {
        GameObject* go = GameObject::create("W");
        go->transform().set_parent(&canvas->transform(), false);
        auto* rt = go->add_component<RectTransform>();
        rt->anchor_min = rt->anchor_max = {0, 0};
        // A grid of 20 columns by 10 rows: i = 199 lands in column 19, row 9, at (1140, 630). The
        // 60 by 70 pitch exceeds the 56 by 60 size, so widgets never overlap.
        rt->anchored_position = {static_cast<float>(i % 20) * 60, static_cast<float>(i / 20) * 70};
        rt->size_delta = {56, 60};
        switch (i % 4) {
            case 0: go->add_component<Image>(); break;
            case 1: {
                auto* img = go->add_component<Image>();
                img->image_type = ImageType::Filled;
                // In this case i % 8 is either 1 or 5, so the 50 filled images split evenly: 25
                // radial, 25 horizontal.
                img->fill_method = i % 8 == 1 ? FillMethod::Radial : FillMethod::Horizontal;
                img->set_fill_amount(0.6f);
                break;
            }
            // Each label is different but five characters long, from $1002 to $1198, so the text
            // load is even.
            case 2: go->add_component<Text>()->text = "$" + std::to_string(1000 + i); break;
            case 3:
                go->add_component<Image>();
                go->add_component<Button>();
                break;
        }
    }
    // An untimed first build keeps one-time work out of the measured loop.
    ui::build_draw_data(1280, 720);
    for (auto _ : state) {
        ImDrawData* dd = ui::build_draw_data(1280, 720);
        benchmark::DoNotOptimize(dd);
    }
    // These describe the last build only, which stands for the others because nothing in the scene
    // changes between iterations.
    state.counters["widgets"] = ui::last_draw_stats().widgets_drawn;
    state.counters["vertices"] = ui::last_draw_stats().vertices;
}
BENCHMARK(BM_Draw200Widgets)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
