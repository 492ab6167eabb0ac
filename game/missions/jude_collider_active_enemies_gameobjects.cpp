/*
 * Reacts to the player entering a volume by activating one object and, where a guide is set,
 * opening it with this volume's text.
 */
#include "game/missions/jude_collider_active_enemies_gameobjects.h"

#include "engine/physics/collider.h"
#include "game/foundation/vocabulary.h"
#include "game/missions/mission_guide_panel.h"

using Jude = Jude_collider_active_enemies_gameobjects;

NIMBUS_REGISTER(Jude_collider_active_enemies_gameobjects) {
    t.field("objecttoactive", &Jude::objecttoactive)
        .field("guide_text", &Jude::guide_text)
        .field("mission_guide", &Jude::mission_guide);
}

void Jude::on_trigger_enter(engine::Collider& other) {
    if (!other.compare_tag(tags::Player)) return;
    if (engine::GameObject* o = objecttoactive.get()) o->set_active(true);
    // Opening the panel also stops game time until its continue button is pressed; an object
    // without a Mission_Guide_panel is ignored.
    if (engine::GameObject* g = mission_guide.get()) missions::show_guide(g, guide_text);
}
