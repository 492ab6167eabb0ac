/*
 * Pairs a trigger that freezes time under a hint panel with a close handler that undoes both and
 * retires the trigger.
 */
#include "game/frontend/small_tutorial.h"

#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "game/foundation/vocabulary.h"

NIMBUS_REGISTER(small_tutorial) {
    t.field("small_tutorial_panel", &small_tutorial::small_tutorial_panel);
    t.method("off_tutorial", &small_tutorial::off_tutorial);
}

void small_tutorial::on_trigger_enter(engine::Collider& other) {
    if (!other.compare_tag(tags::Player)) return;
    engine::GameObject* panel = small_tutorial_panel.get();
    // No panel, no freeze: nothing on screen could let the game run again.
    if (panel == nullptr) return;
    engine::time::set_time_scale(0.0f);
    panel->set_active(true);
}

void small_tutorial::off_tutorial() {
    // Time is restored before the panel is looked up, so the game runs on even if the panel is
    // gone by now.
    engine::time::set_time_scale(1.0f);
    if (engine::GameObject* panel = small_tutorial_panel.get()) panel->set_active(false);
    game_object()->set_active(false);
}
