#pragma once
// The hero's health and money: the stored maximum health, the bar, the money displays refreshed
// from the settings store, the defeat panel's pieces, and the revival flag cleared at the start of
// a visit of the play scene.
#include <cstdint>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/math/vector.h"
#include "engine/ui/widgets.h"

class Hero_Health {
  public:
    using GameObjectRef = engine::Ref<engine::GameObject>;

    float player_health = 0;                           // scene start value
    std::int32_t default_saved_health = 0;             // maximum; stored under "health"
    engine::Ref<engine::Text> total_health_text_show;  // scene: the maximum and "%"
    engine::Ref<engine::Image> player_health_bar;      // scene
    std::vector<GameObjectRef> money_informer_text;    // scene: floating money notices
    GameObjectRef lose_panel;                          // scene: the defeat panel
    engine::Ref<engine::Button> retrieve_money_btn;    // scene: revive for money
    engine::Vec3 player_default_home_pos;      // the hero's position at start-up; revival returns
    std::int32_t how_much_person_can_pay = 0;  // money of the last defeated character
    std::int32_t getting_score = 0;            // working copy of the money balance
    engine::Ref<engine::Text> total_score_market, total_score_gameplay;  // scene

    // Start-up: where a revival returns to, the stored maximum or the scene's start value
    // truncated (shown with "%"). A revival in progress when the last visit ended is over.
    void start_visit(engine::Vec3 home);
    // Both money displays show "$" and the stored balance (every frame: a purchase anywhere
    // shows on the next one).
    void show_score_or_money();
};
