/*
 * Starts a background load that is barred from activating, then steps the bar once a frame from a
 * routine until the load is done. The bar step itself lifts the bar on activation.
 */
#include "game/frontend/change_scene_loading_bar.h"

#include <algorithm>

#include "engine/core/time.h"

NIMBUS_REGISTER(Change_Scene_Loading_bar) {
    t.field("loadingProgbar", &Change_Scene_Loading_bar::loadingProgbar)
        .field("timer", &Change_Scene_Loading_bar::timer);
}

void Change_Scene_Loading_bar::start() {
    sceneAO = engine::scenes::load_async(kPlayScene);
    // Without this the scene could switch in as soon as it was loaded, ahead of the bar.
    sceneAO->allow_scene_activation = false;
    start_routine(load_progress());
}

engine::Routine Change_Scene_Loading_bar::load_progress() {
    apply_bar();
    co_await engine::next_frame();
    for (;;) {
        timer += engine::time::delta_time();
        if (sceneAO->is_done) co_return;
        apply_bar();
        co_await engine::next_frame();
    }
}

void Change_Scene_Loading_bar::apply_bar() {
    engine::Image* bar = loadingProgbar.get();
    if (bar == nullptr) return;
    const float p = sceneAO->progress;
    // With progress 0.9, a timer of 1 gives 0.5 x 0.9 = 0.45; a timer of 2 gives 0.9, which meets
    // the threshold below.
    const float fill = p <= 0 ? bar->fill_amount() + 0.02f : std::clamp(timer * 0.5f, 0.0f, 1.0f) * p;
    bar->set_fill_amount(fill);
    if (bar->fill_amount() >= LOAD_READY_PERCENTAGE) {
        sceneAO->allow_scene_activation = true;
        bar->set_fill_amount(1);
    }
}
