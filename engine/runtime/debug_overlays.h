#pragma once
// The developer inspector's overlays ("navigation mesh", "physics shapes", "trigger volumes"),
// its animator read-out and its console (calls and sets by registered name), joined up here
// because the inspector (engine/ui) knows neither navigation, physics, animation nor scripts.
#include <functional>
#include <string>

#include "engine/core/engine.h"

namespace engine::runtime {

// Adds a system that, while an overlay is ticked, hands its lines to the renderer each frame,
// the animator's lines (state, parameters, layer weights) to the inspector, and the console.
void install_debug_overlays(Engine& engine);

// One frame's lines: the walkable triangles' edges coloured by area, agents' paths and
// obstacle outlines; every enabled collider's world box (triggers in their own colour).
void add_navigation_lines();
void add_physics_lines(const Scene& scene);
// Every enabled trigger (dialogue points, mission volumes, sensors) in its own shape: a box
// turned with its object, a sphere as three great circles.
void add_trigger_lines(const Scene& scene);

// An overlay of a module above the engine: while `name` is ticked, `add` hands this frame's
// lines to the renderer after the late update. Offering a name again replaces its function.
void offer_overlay(const std::string& name, std::function<void(const Scene&)> add);

}  // namespace engine::runtime
