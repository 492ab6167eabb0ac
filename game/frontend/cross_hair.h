#pragma once
// The aim point: an object placed 70 metres in front of the main camera through the screen
// centre. The hero's spine and shots aim at it.
#include <string>

#include "engine/core/component.h"
#include "engine/render/camera.h"

class CrossHair : public engine::Behaviour {
    NIMBUS_COMPONENT(CrossHair, engine::Behaviour)
  public:
    static inline constexpr float kDepth = 70.0f;  // metres in front of the camera

    std::string image;                // texture name; scene value, not read
    int size = 0;                     // scene value, not read
    engine::Ref<engine::Camera> cam;  // the main camera, taken when first active

    // First activation: take the main camera, place the cross-hair, and turn its topmost
    // ancestor 180 degrees about its own vertical axis (once only). With no main camera it
    // does neither.
    void start() override;
    // Places it again (no turn); called when aiming ends, a clip runs empty, recoil settles.
    void resetpos_crosshair();

  private:
    void place();
};
