#pragma once
// The hero's weapon records: one "<weapon name>.dat" per weapon, loaded at start-up and
// written from the scene's statistics when there is none yet.
#include <string>
#include <vector>

#include "game/player/hero_firearms.h"

class Hero_Records {
  public:
    bool loaded = false;  // result of the last Load

    // Every entry of `guns` named `filename` takes the record's six values and shows them on
    // its market labels; `loaded` says whether there was a readable record.
    void Load(const std::string& filename, std::vector<Guns>& guns);
    void Save_ALL(const std::string& filename, int gun_prize, int total_bullets_count,
                  int clip_size, int damage, int gun_range, bool equipped);
    // Start-up: each weapon's record loaded; a missing one written from the scene's values
    // and read back, so a fresh installation starts with the scene's statistics.
    void load_all(std::vector<Guns>& guns);
};
