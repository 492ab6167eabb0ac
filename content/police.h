#pragma once
// The police of "first": the star strip on the HUD, police cars called to the hero's streets
// from three stars on, their light bar and siren, and the periodic interstitial whose call puts
// the wanted level at one star.
#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/ui/widgets.h"

namespace content {

// The star strip at the top centre of `canvas`: five dim stars with the lit ones over them,
// drawn as a horizontal fill from the left (0: none lit, 1: all five). Returns the lit image,
// the wanted level's `police_star_img` (wanted_hud.cpp).
engine::Image* build_wanted_strip(engine::GameObject* canvas);

// Hooks the police onto the population manager's object `manager` (made by build_traffic) and
// the HUD's `canvas` (police.cpp).
void build_police(engine::GameObject* manager, engine::GameObject* canvas);

// For the run report: police cars on the streets (their roots; the body shell shares the tag),
// and `wanted_level`, `wanted_countdown` (seconds) and `wanted_crimes` (the crime counter)
// added to `state`.
int police_cars_on_streets();
void add_wanted_state(nlohmann::json& state);

}  // namespace content
