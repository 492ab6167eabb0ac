#pragma once
// Render-module internals shared between its files and the UI module (not for game code).
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <vector>

struct ImDrawData;

namespace engine::render::detail {

void mesh_destroyed(std::uint64_t id);
std::vector<std::uint64_t> take_destroyed_meshes();

// The UI module builds its draw data here each rendered frame (screen size in pixels,
// real seconds since the last frame); nullptr when there is nothing to draw.
using OverlayBuilder = std::function<ImDrawData*(int width_px, int height_px, float dt)>;
void set_overlay_builder(OverlayBuilder b);
const OverlayBuilder& overlay_builder();

// Sees every window event before the input layer (the inspector uses it).
using EventTap = std::function<void(const SDL_Event&)>;
void set_event_tap(EventTap t);
const EventTap& event_tap();

}  // namespace engine::render::detail
