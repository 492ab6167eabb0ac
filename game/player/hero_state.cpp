/*
 * Builds a JSON snapshot from the live controller, its static flags, the saved money and the
 * weapon list. The time scale is written before the controller is looked up, so it is reported
 * either way. With a controller, the hero's values are gathered first and the weapons after them.
 */
#include "game/player/hero_state.h"

#include "engine/core/time.h"
#include "game/foundation/enum_save_var.h"
#include "game/foundation/save_playerpref.h"
#include "game/frontend/pause_functionality.h"
#include "game/player/player_tps_controller.h"

nlohmann::json hero_state() {
    using P = Player_Tps_Controller;
    nlohmann::json out;
    out["time_scale"] = engine::time::time_scale();
    P* c = P::tps_controller.get();
    if (!c) {
        out["hero"] = nullptr;
        out["weapons"] = nullptr;
        return out;
    }
    engine::Vec3 p = c->transform().position();
    nlohmann::json hero;
    hero["position"] = {p.x, p.y, p.z};
    hero["health"] = c->health.player_health;
    hero["stamina"] = c->movement.player_stamina;
    // Money comes from the saved settings, not from a field of the hero.
    hero["money"] = Save_Playerpref::Get_Save_int(Enum_save_var::score);
    hero["gun_name_selected"] = c->firearms.gun_name_selected;
    hero["weapon"] = {{"name", c->firearms.gun_name_selected},
                      {"clip", c->firearms.bullets_in_clip},
                      {"reserve", c->firearms.total_bullets_selected}};
    // Shifted to count from one: a selection value of 0 is reported as 1, and 2 as 3.
    hero["combo"] = static_cast<int>(c->melee.melee_combo_selected) + 1;  // combo 1 is the laser
    hero["defeated"] = c->health.defeated();
    hero["crimes"] = P::crimes_reported;
    hero["flags"] = {
        {"isflying", P::isflying},
        {"run_player", P::run_player},
        {"flash_mode", P::flash_mode},
        {"shoot_pressed", P::shoot_pressed},
        {"not_allowed_to_walk", P::not_allowed_to_walk},
        {"switch_camera_towards_car", P::switch_camera_towards_car},
        {"retrieve_now", P::retrieve_now},
        {"Drive", c->car.Drive},
        {"melee_attack", c->melee.melee_attack},
        {"pause", Pause_functionality::pause},
    };
    out["hero"] = std::move(hero);

    // Made an object explicitly, because a default json value is null: an empty weapon list must
    // not look like a missing controller.
    nlohmann::json weapons = nlohmann::json::object();
    for (const Guns& g : c->firearms.guns) {
        engine::GameObject* gun = g.Gun.get();
        if (!gun) continue;
        // Keyed by object name, so of two weapons sharing a name the later one is reported.
        weapons[gun->name()] = {
            {"gun_prize", g.gun_prize}, {"total_bullets", g.total_bullets},
            {"clip_size", g.clip_size}, {"damage", g.damage},
            {"gun_Range", g.gun_Range}, {"equipped_gun_bool", g.equipped_gun_bool},
        };
    }
    out["weapons"] = std::move(weapons);
    return out;
}
