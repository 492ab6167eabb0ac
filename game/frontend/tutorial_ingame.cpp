/*
 * Runs a chain of step panels with stored strings as its record of progress. A timed call picks
 * the first panel whose key is empty, shows it and freezes time; a continue handler then restarts
 * time, stores the key and closes the panels. `continue_simple` also schedules the next pick,
 * whereas `continue_btn` leaves that to a separate call of `next_tutorial`. When the active step's
 * pointer is named "complete", `continue_simple` ends the chain and hands over to the mission
 * system.
 */
#include "game/frontend/tutorial_ingame.h"

#include "engine/core/time.h"
#include "engine/ui/rect_transform.h"
#include "game/foundation/save_playerpref.h"

NIMBUS_REGISTER(next_tutorial_guide_continue_btn) {
    t.field("save_key", &next_tutorial_guide_continue_btn::save_key)
        .field("guidence_object_in_canvas",
               &next_tutorial_guide_continue_btn::guidence_object_in_canvas);
}

NIMBUS_REGISTER(Tutorial_ingame) {
    t.field("main_tutorial_panel", &Tutorial_ingame::main_tutorial_panel)
        .field("tuts", &Tutorial_ingame::tuts)
        .field("missions_system", &Tutorial_ingame::missions_system)
        .field("Next_Destination", &Tutorial_ingame::Next_Destination)
        .static_field("tutorial_mode", &Tutorial_ingame::tutorial_mode)
        .static_field("tutorial_ingame_script", &Tutorial_ingame::tutorial_ingame_script);
    t.method("next_tutorial", &Tutorial_ingame::next_tutorial)
        .method("game_start_delay_panel", &Tutorial_ingame::game_start_delay_panel)
        .method("continue_btn", &Tutorial_ingame::continue_btn)
        .method("continue_simple", &Tutorial_ingame::continue_simple);
}

namespace {
constexpr const char* kDoneKey = "Tutorial_ingame";

// The step data sits on the panel's first child.
next_tutorial_guide_continue_btn* step_of(engine::GameObject* panel) {
    // The child count is tested before child 0 is touched. Null also comes back when that child
    // lacks the step component, so callers must check the result.
    if (panel == nullptr || panel->transform().child_count() == 0) return nullptr;
    return panel->transform()
        .child(0)
        ->game_object()
        ->get_component<next_tutorial_guide_continue_btn>();
}
// The mission system lives in a module above this one, so it is reached through its registered
// fields: `destiny_point_selected` and `myRectTransform`.
const engine::FieldInfo* field_of(const engine::Component& c, const std::string& name) {
    // Null means no field of that name is registered; if two shared the name, the last one visited
    // would win.
    const engine::FieldInfo* found = nullptr;
    c.type().for_each_field([&](const engine::FieldInfo& f) {
        if (f.name == name) found = &f;
    });
    return found;
}

void point_missions_at(engine::Component* missions, engine::GameObject* destination) {
    if (missions == nullptr || destination == nullptr) return;
    // A missing field or accessor skips only its own half: the destination can be set even if no
    // marker is found, and the other way round.
    if (const engine::FieldInfo* f = field_of(*missions, "destiny_point_selected"); f && f->set)
        f->set(missions, engine::RefBase(destination));
    if (const engine::FieldInfo* f = field_of(*missions, "myRectTransform"); f && f->get) {
        const engine::FieldValue v = f->get(missions);
        // The marker field must hold a reference to a component; the object that component sits on
        // is what gets switched on.
        if (const auto* ref = std::get_if<engine::RefBase>(&v))
            if (auto* marker = dynamic_cast<engine::Component*>(ref->get_object()))
                marker->game_object()->set_active(true);
    }
}
}  // namespace

void Tutorial_ingame::awake() {
    if (!tutorial_ingame_script) tutorial_ingame_script = this;
}

void Tutorial_ingame::start() {
    // The mode is shared state, so it is set afresh from the store at each start instead of
    // keeping its last value.
    tutorial_mode = Save_Playerpref::Get_Save_string(kDoneKey).empty();
    if (tutorial_mode) invoke("game_start_delay_panel", 1.3f);
}

void Tutorial_ingame::next_tutorial(float time) {
    invoke("game_start_delay_panel", time);
}

void Tutorial_ingame::game_start_delay_panel() {
    engine::GameObject* pending = nullptr;
    for (const auto& ref : tuts) {
        engine::GameObject* panel = ref.get();
        next_tutorial_guide_continue_btn* step = step_of(panel);
        if (step == nullptr) continue;
        // The first empty key wins: with steps one and three stored but two empty, panel two is
        // shown. Any non-empty value counts as done.
        if (Save_Playerpref::Get_Save_string(step->save_key).empty()) {
            pending = panel;
            break;
        }
    }
    // Every step done but the tutorial not marked complete: show nothing rather than freeze
    // the game with no panel to dismiss.
    if (pending == nullptr) return;
    pending->set_active(true);
    if (engine::GameObject* frame = main_tutorial_panel.get()) frame->set_active(true);
    // Time stops only once a panel has been found and switched on; it stays stopped until a
    // continue handler runs.
    engine::time::set_time_scale(0.0f);
}

void Tutorial_ingame::continue_btn(const std::string& id) {
    engine::time::set_time_scale(1.0f);
    // The id serves as both key and value, so it must be non-empty and equal to the step's
    // `save_key`; otherwise the step still counts as open and its panel comes up again.
    Save_Playerpref::Save_string(id, id);
    for (const auto& ref : tuts) {
        engine::GameObject* panel = ref.get();
        // The step being closed is recognised by its active panel, so this search has to run
        // before the loop below hides them all.
        if (panel == nullptr || !panel->active_self()) continue;
        if (next_tutorial_guide_continue_btn* step = step_of(panel))
            if (engine::GameObject* pointer = step->guidence_object_in_canvas.get())
                pointer->set_active(true);
        break;
    }
    if (engine::GameObject* frame = main_tutorial_panel.get()) frame->set_active(false);
    for (const auto& ref : tuts)
        if (engine::GameObject* panel = ref.get()) panel->set_active(false);
}

void Tutorial_ingame::continue_simple(const std::string& id) {
    // Time has to run again before the next step is booked below, because that delay counts game
    // seconds.
    engine::time::set_time_scale(1.0f);
    Save_Playerpref::Save_string(id, id);
    bool complete = false;
    for (const auto& ref : tuts) {
        engine::GameObject* panel = ref.get();
        if (panel == nullptr || !panel->active_self()) continue;
        next_tutorial_guide_continue_btn* step = step_of(panel);
        engine::GameObject* pointer = step ? step->guidence_object_in_canvas.get() : nullptr;
        // The pointer's object name is the end marker here; the pointer itself is not shown by
        // this handler.
        if (pointer != nullptr && pointer->name() == "complete") {
            complete = true;
            break;
        }
    }
    if (complete) {
        // The stored value makes the next `start` skip the tutorial, while clearing the mode stops
        // the hooks in the current scene.
        Save_Playerpref::Save_string(kDoneKey, "1");
        tutorial_mode = false;
        if (engine::GameObject* frame = main_tutorial_panel.get()) frame->set_active(false);
        point_missions_at(missions_system.get(), Next_Destination.get());
        game_object()->set_active(false);
        return;
    }
    if (engine::GameObject* frame = main_tutorial_panel.get()) frame->set_active(false);
    for (const auto& ref : tuts)
        if (engine::GameObject* panel = ref.get()) panel->set_active(false);
    // Two game seconds pass before the next pick; if the done key is already stored, nothing more
    // is booked.
    if (Save_Playerpref::Get_Save_string(kDoneKey).empty()) next_tutorial(2.0f);
}
