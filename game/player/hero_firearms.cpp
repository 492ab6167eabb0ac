#include "game/player/hero_firearms.h"

#include "game/foundation/vocabulary.h"
#include "game/player/hero_aiming.h"
#include "game/player/hero_movement.h"

using namespace engine;
using player_detail::is_active;
using player_detail::set_active;

void Hero_Firearms::fill_pools() {
    pool::fill(all_blood_impacts_spawned, blood_impact, blood_impact_amount_for_pooling,
               parent_object_in_which_blood_impact_spawned);
    pool::fill(all_muzzle_flash_spawned, Muzzle_Flashes1, muzzle_flas_amount_for_pooling,
               parent_defined_for_taking_muzzle_flashes);
}

void Hero_Firearms::fire_laser(const Hero_Parts& p, Hero_Movement& movement, Hero_Aiming& view) {
    if (movement.player_stamina_functionality(0.2f, p, lazer_object) <= 0.0f) return;
    if (Tutorial_ingame::tutorial_mode && is_active(view.overview_joystick_guide)) {
        if (Text* hint = view.overview_joystick_guide->get_component_in_children<Text>())
            hint->set_text("");
        player_detail::tutorial_hint_done(view.overview_joystick_guide, 4);
    }
    player_detail::enable(laser_audio, true);
    view.offset_X_selected = lazer_character_spine_rotation_x;
    view.offset_y_selected = lazer_character_spine_rotation_y;
    view.offset_Z_selected = lazer_character_spine_rotation_z;
    view.lock_rotation(p);
    view.camera_zoom();
    set_active(lazer_object, true);
}

void Hero_Firearms::stop_laser() {
    set_active(lazer_object, false);
    player_detail::enable(laser_audio, false);
}

void Hero_Firearms::lower_gun(const Hero_Parts& p) {
    gun_active_check = false;
    player_detail::set_bool(p.animator, gun_name_selected, false);
    player_detail::set_bool(p.animator, anim::has_gun, false);
}
