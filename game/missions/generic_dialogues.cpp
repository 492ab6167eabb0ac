#include "game/missions/generic_dialogues.h"

#include "engine/physics/collider.h"
#include "engine/services/ad_sdk.h"
#include "game/foundation/vocabulary.h"
#include "game/frontend/pause_functionality.h"
#include "game/missions/mission_generic_system.h"

NIMBUS_REGISTER(Generic_Dialogues) {
    t.field("dialogue_destination", &Generic_Dialogues::dialogue_destination)
        .field("index", &Generic_Dialogues::index)
        .field("missions_system", &Generic_Dialogues::missions_system)
        .field("btn", &Generic_Dialogues::btn)
        .field("dialogues_bg_img", &Generic_Dialogues::dialogues_bg_img)
        .field("clicks", &Generic_Dialogues::clicks)
        .field("playing", &Generic_Dialogues::playing);
    t.method("Next_Dialogue", &Generic_Dialogues::Next_Dialogue)
        .method("show_interstetial", &Generic_Dialogues::show_interstetial)
        .routine("Type", &Generic_Dialogues::Type);
}

namespace {

// Bytes of the UTF-8 character that starts at s[i], so a line types whole characters.
std::size_t char_length(const std::string& s, std::size_t i) {
    // UTF-8 continuation bytes look like 10xxxxxx, so masking with 0xC0 leaves 0x80 for them: the
    // two bytes C3 A9 give 2, a plain letter gives 1. The size check ends the count at the end of
    // the string even if a character is cut short.
    std::size_t n = 1;
    while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
    return n;
}

}  // namespace

void Generic_Dialogues::start() {
    if (engine::Button* b = btn.get()) b->add_handler(game_object(), "Next_Dialogue");
}

engine::Text* Generic_Dialogues::text() const {
    Mission_Generic_System* m = missions_system.get();
    return m ? m->textmesh_display.get() : nullptr;
}

void Generic_Dialogues::show_button(bool shown) {
    if (engine::Button* b = btn.get()) b->game_object()->set_active(shown);
}

void Generic_Dialogues::on_trigger_enter(engine::Collider& other) {
    if (!other.compare_tag(tags::Player)) return;
    // With the sphere off, stepping out and back in during the dialogue does not start it again
    // from the first line.
    if (auto* sphere = get_component<engine::SphereCollider>()) sphere->set_enabled(false);
    // The counter alternates: an entry that finds 0 raises it to 1 and shows no ad, an entry that
    // finds 1 shows the interstitial and goes back to 0.
    if (clicks > 0) {
        show_interstetial();
        clicks = 0;
    } else {
        ++clicks;
    }
    for (dialogues_and_destinations& e : dialogue_destination) {
        if (e.destination_covered) continue;
        dialogues_selected = e.dialogues;
        index = 0;
        playing = true;
        // A line left by another point would never equal this one's first line.
        if (engine::Text* t = text()) t->set_text("");
        start_routine(Type());
        return;
    }
}

engine::Routine Generic_Dialogues::Type() {
    Pause_functionality::pause = true;
    if (engine::GameObject* bg = dialogues_bg_img.get()) bg->set_active(true);
    if (index < 0 || index >= static_cast<int>(dialogues_selected.size())) co_return;
    // A copy, because the routine is suspended between characters and must keep its own line even
    // if `index` or the selected lines change meanwhile.
    const std::string line = dialogues_selected[static_cast<std::size_t>(index)];
    for (std::size_t i = 0; i < line.size();) {
        const std::size_t n = char_length(line, i);
        engine::Text* t = text();
        if (t) {
            t->text += line.substr(i, n);
            // The button appears when the whole widget text equals the line, so anything left in
            // the widget beforehand would keep it hidden.
            if (t->text == line) show_button(true);
        }
        // Advances outside the null check, so the routine also ends when there is no text widget.
        i += n;
        co_await engine::next_frame();
    }
}

void Generic_Dialogues::Next_Dialogue() {
    if (!playing) return;  // the press belongs to another point on a shared button
    show_button(false);
    // The size is cast to int before the subtraction, so an empty list gives -1 instead of
    // wrapping to a huge value. With three lines, indexes 0 and 1 go on to the next line and index
    // 2 falls through to the closing steps.
    if (index < static_cast<int>(dialogues_selected.size()) - 1) {
        ++index;
        if (engine::Text* t = text()) t->set_text("");
        start_routine(Type());
        return;
    }
    Mission_Generic_System* m = missions_system.get();
    for (std::size_t i = 0; i < dialogue_destination.size(); ++i) {
        dialogues_and_destinations& e = dialogue_destination[i];
        // The first uncovered entry is the one on_trigger_enter selected, since entries are marked
        // covered only here; the break below limits each closing to that one entry.
        if (e.destination_covered) continue;
        e.destination_covered = true;
        engine::GameObject* next = e.Next_Destination.get();
        if (next) {
            next->set_active(true);
            if (m) {
                m->destiny_point_selected = next;
                m->show_marker(true);
            }
        }
        // Mission_Complete returns early when no mission is open, so the destination set just
        // above is cleared here too and the marker does not stay on the "Complete" object.
        if (i + 1 == dialogue_destination.size() && next && next->name() == kCompleteName && m) {
            m->Mission_Complete();
            m->clear_destination();
        }
        break;
    }
    playing = false;
    index = 0;
    Pause_functionality::pause = false;
    if (engine::GameObject* bg = dialogues_bg_img.get()) bg->set_active(false);
    show_button(false);
    if (engine::Text* t = text()) t->set_text("");
    game_object()->set_active(false);
}

void Generic_Dialogues::show_interstetial() {
    engine::services::ads().show_interstitial();
}
