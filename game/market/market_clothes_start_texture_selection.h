#pragma once
// The clothes preview on the market's figure: when the figure is first shown it wears the
// outfit the player wears ("Clothes_save"). A stored name that matches none of `clothes`
// leaves the figure's own look.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/mesh_renderer.h"

class market_clothes_start_texture_selection : public engine::Behaviour {
    NIMBUS_COMPONENT(market_clothes_start_texture_selection, engine::Behaviour)
  public:
    std::vector<std::string> clothes;                // outfit texture names, in store order
    engine::Ref<engine::MeshRenderer> player_clone;  // the figure's outfit renderer

    void start() override;
    // Receiver of the hero's hit and sound events on the preview figure.
    void ignore_event() {}
};
