#pragma once
// The market: a room with its own camera and a preview figure of the hero on a turntable
// (market_room.cpp), and the market screen with its guns, melee and clothes pages
// (market_ui.cpp). Units: metres, degrees; UI in reference pixels of 1280 x 720.
#include "content/first_scene.h"
#include "engine/animation/controller.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"

namespace engine {
class Scene;
}

namespace content {

// Far above the city, so the room's camera sees nothing of the street and the street's
// cameras never see the room.
inline constexpr engine::Vec3 kMarketRoomPosition{0, 400, 0};

struct MarketRoomObjects {
    engine::GameObject* root = nullptr;             // market_room_with_cam, inactive
    engine::Camera* camera = nullptr;               // the room's own camera
    engine::GameObject* figure = nullptr;           // the preview figure (its animator's object)
    engine::MeshRenderer* figure_outfit = nullptr;  // the renderer wearing the outfit
};
// The preview figure's animator: idle, and the bools "Combo1" to "Combo3" playing the combo
// clips (combo 1 is the eye-laser stance; 2 and 3 are the hero's own combo clips).
engine::ControllerPtr market_preview_controller();
MarketRoomObjects build_market_room();

// The market screen under the HUD's canvas, with the market button on the play controls and
// the UI manager's market half; wires the hero's store widgets. Built after the hero is wired.
// The HUD's pause and settings panels and its UI_Manager object are found by name in `scene`
// when they are there.
void build_market(engine::Scene& scene, const HeroObjects& hero, const CameraRigObjects& rig,
                  const HudObjects& hud);

}  // namespace content
