// Player_Tps_Controller: the weapon records (one "<weapon name>.dat" per weapon).
#include "game/foundation/records.h"
#include "game/player/player_tps_controller.h"

void Player_Tps_Controller::Load(const std::string& filename) {
    records::load_weapon(filename, loaded, guns, [](Guns&) {
        // The store labels of the entry are refreshed by the store work; nothing shows them
        // yet.
    });
}

void Player_Tps_Controller::Save_ALL(const std::string& filename, int gun_prize,
                                     int total_bullets_count, int clip_size, int damage,
                                     int gun_range, bool equipped) {
    records::save_weapon_record(filename, gun_prize, total_bullets_count, clip_size, damage,
                                gun_range, equipped);
}
