#pragma once
// Where the HUD's destination marker goes for a destination's screen position: over it when
// it is in front of the camera and strictly inside the screen, otherwise on the border of a
// rectangle at 90 % of the half-screen around the centre, in the destination's direction.
// Pixels from the bottom left; z is the depth in front of the camera (negative behind it).
#include "engine/math/vector.h"

namespace missions {

// Strictly inside: a point exactly on x = 0, x = width, y = 0 or y = height is off screen.
bool on_screen(engine::Vec3 p, engine::Vec2 screen);

// The marker's position (z = 0 when placed on the edge).
engine::Vec3 marker_position(engine::Vec3 p, engine::Vec2 screen);

}  // namespace missions
