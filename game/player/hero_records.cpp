/*
 * Loads and writes weapon records by handing the work to the records helpers, and at start-up
 * creates a record for each listed weapon whose own could not be loaded.
 */
#include "game/player/hero_records.h"

#include "game/foundation/records.h"
#include "game/player/hero_store.h"

void Hero_Records::Load(const std::string& filename, std::vector<Guns>& guns) {
    records::load_weapon(filename, loaded, guns, Hero_Store::refresh_weapon_labels);
}

void Hero_Records::Save_ALL(const std::string& filename, int gun_prize, int total_bullets_count,
                            int clip_size, int damage, int gun_range, bool equipped) {
    records::save_weapon_record(filename, gun_prize, total_bullets_count, clip_size, damage,
                                gun_range, equipped);
}

void Hero_Records::load_all(std::vector<Guns>& guns) {
    for (std::size_t i = 0; i < guns.size(); ++i) {
        engine::GameObject* gun = guns[i].Gun.get();
        if (!gun) continue;
        const std::string name = gun->name();
        Load(name, guns);
        // Each Load overwrites the flag, so it is tested at once, while it still speaks for this
        // weapon.
        if (loaded) continue;
        const Guns& g = guns[i];
        Save_ALL(name, g.gun_prize, g.total_bullets, g.clip_size, g.damage, g.gun_Range,
                 g.equipped_gun_bool);
        // Going through Load again sends the new record down the same label-refreshing path.
        Load(name, guns);
    }
}
