// The benchmark "five_stars": the city at the best quality with its pools filling up, the
// wanted level raised straight to five stars by scripted calls, and two minutes of the hero
// running, fighting with his fists, picking up a gun and shooting, flying and landing, and
// taking a traffic car (held for him by a staging call) and driving it through the traffic while
// officers, soldiers and police cars chase him. Its timeline is data: a timeline document
// as --input reads it.
//
// The player in it answers the game as a player would, so the city stays busy however long
// the run (a soak plays the timeline over and over): every few seconds the revival button on
// the defeat panel is pressed (from the first time the officers can have felled the hero) and
// so is a dialogue's Next (a line types out in well under that), each doing nothing while
// its panel is not up; and each pass starts with a rested hero at his starting point, as the
// first does, since an emptied stamina bar leaves the game paused on its refill offer.
#include "content/five_stars_bench.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "content/first_scene.h"
#include "engine/runtime/runtime.h"

namespace content {

namespace {

constexpr const char* kTimeline = R"({"timeline": [
  {"at": 0, "axes": {"Vertical": 1}, "held": ["Run"]},
  {"at": 0.5, "call": {"component": "AI_Manager", "method": "star_change_fifth"}},
  {"at": 0.5, "set": {"component": "Player_Tps_Controller", "field": "player_stamina", "value": 100}},
  {"at": 0.5, "call": {"component": "Player_Tps_Controller", "method": "Restart"}},
  {"at": 3, "axes": {"Horizontal": 0.5}, "sticks": {"move": true, "action": true}},
  {"at": 6, "call": {"component": "AI_Manager", "method": "hold_nearest_car_for_player"}},
  {"at": 6},
  {"at": 6.5, "keys": [101]},
  {"at": 6.6},
  {"at": 10, "held": ["Race"]},
  {"at": 12, "held": ["Race", "Left"]},
  {"at": 13, "held": ["Race"]},
  {"at": 14.5, "held": ["Race", "Right"]},
  {"at": 15.3, "held": ["Race"]},
  {"at": 17, "held": ["Brake"]},
  {"at": 18, "keys": [101]},
  {"at": 18.1, "sticks": {"move": false, "action": true}},
  {"at": 24, "axes": {"Vertical": 1, "Mouse X": -0.3}, "held": ["Run"]},
  {"at": 28, "keys": [103]},
  {"at": 29, "axes": {"Vertical": 1, "Mouse X": 0.4}},
  {"at": 32, "keys": [103]},
  {"at": 33, "sticks": {"move": false, "action": true}},
  {"at": 36, "axes": {"Horizontal": -0.6, "Vertical": 1}, "sticks": {"move": true, "action": false}},
  {"at": 42, "call": {"component": "AI_Manager", "method": "star_change_fifth"}},
  {"at": 42, "sticks": {"move": false, "action": true}},
  {"at": 50, "axes": {"Vertical": 1}, "held": ["Run"]},
  {"at": 56, "keys": [103]},
  {"at": 57, "axes": {"Vertical": 1, "Mouse X": 0.5}},
  {"at": 64, "keys": [103]},
  {"at": 66, "sticks": {"move": false, "action": true}},
  {"at": 74, "axes": {"Vertical": 1, "Mouse X": 0.2}, "held": ["Run"]},
  {"at": 80, "call": {"component": "AI_Manager", "method": "star_change_fifth"}},
  {"at": 80, "sticks": {"move": false, "action": true}},
  {"at": 90, "axes": {"Horizontal": 0.4, "Vertical": 1}, "sticks": {"move": true, "action": false}},
  {"at": 96, "sticks": {"move": false, "action": true}},
  {"at": 104, "axes": {"Vertical": 1}, "held": ["Run"]},
  {"at": 110, "sticks": {"move": false, "action": true}},
  {"at": 118}
]})";

// The defeat panel's revival button and the dialogue's Next, pressed at these run times of
// every pass.
nlohmann::json with_answers(nlohmann::json doc) {
    nlohmann::json& tl = doc["timeline"];
    for (int at = 20; at < 120; at += 5)
        tl.push_back({{"at", at}, {"call", {{"component", "Player_Tps_Controller"}, {"method", "Retrieve_With_Rewarded_video"}}}});
    for (int at = 3; at < 120; at += 3)
        tl.push_back({{"at", at}, {"call", {{"object", "Dialogue_next"}, {"method", "click"}}}});
    std::stable_sort(tl.begin(), tl.end(), [](const nlohmann::json& a, const nlohmann::json& b) {
        return a.at("at").get<double>() < b.at("at").get<double>();
    });
    return doc;
}

}  // namespace

void register_five_stars_bench() {
    if (engine::runtime::find_bench("five_stars")) return;
    engine::runtime::BenchScenario b;
    b.description = "the city at five stars: two minutes of running, fists, shooting and flight with the police after the hero";
    b.scene = kFirstScene;
    b.seconds = 120;
    b.script = with_answers(nlohmann::json::parse(kTimeline));
    b.quality = 0;
    b.settings = {{"Tutorial_ingame", "1"}};  // a returning player: no tutorial
    engine::runtime::register_bench("five_stars", std::move(b));
}

}  // namespace content
