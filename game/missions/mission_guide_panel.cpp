/*
 * Types a guide text while game time stands still: on_enable stops time and starts Type_writer,
 * and continue_btn undoes both. The show_guide functions set the text before activating the panel,
 * since on_enable reads it.
 */
#include "game/missions/mission_guide_panel.h"

#include "engine/core/time.h"

NIMBUS_REGISTER(Mission_Guide_panel) {
    t.field("guide_text", &Mission_Guide_panel::guide_text)
        .field("guide_show_text", &Mission_Guide_panel::guide_show_text);
    t.method("continue_btn", &Mission_Guide_panel::continue_btn)
        .routine("Type_writer", &Mission_Guide_panel::Type_writer);
}

void Mission_Guide_panel::on_enable() {
    engine::time::set_time_scale(0.0f);
    start_routine(Type_writer(guide_text));
}

// Takes the text by value, so the routine keeps its own copy across frames even if guide_text
// changes.
engine::Routine Mission_Guide_panel::Type_writer(std::string text) {
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = 1;
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
        if (engine::Text* t = guide_show_text.get()) t->text += text.substr(i, n);
        i += n;
        co_await engine::next_frame();
    }
}

void Mission_Guide_panel::continue_btn() {
    engine::time::set_time_scale(1.0f);
    // Type_writer only appends, so without this the next guide would follow the old text.
    if (engine::Text* t = guide_show_text.get()) t->set_text("");
    game_object()->set_active(false);
}

namespace missions {

void show_guide(Mission_Guide_panel* panel, const std::string& text) {
    if (!panel) return;
    panel->guide_text = text;
    panel->game_object()->set_active(true);
}

void show_guide(engine::GameObject* panel_object, const std::string& text) {
    if (!panel_object) return;
    // A missing component arrives as null in the other overload, which then does nothing.
    show_guide(panel_object->get_component<Mission_Guide_panel>(), text);
}

}  // namespace missions
