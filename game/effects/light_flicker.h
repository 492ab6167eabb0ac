#pragma once
// A light whose intensity wanders between two bounds along a noise curve, each light on its
// own stretch of the curve. Intensities are the engine light's multipliers.
#include "engine/core/component.h"
#include "engine/render/mesh_renderer.h"

class Lightflicker : public engine::Behaviour {
    NIMBUS_COMPONENT(Lightflicker, engine::Behaviour)
  public:
    float minFlickerIntensity = 0.5f;
    float maxFlickerIntensity = 2.5f;
    engine::Ref<engine::Light> mylight;  // the light on this object, taken every frame
    float randomintensity = 0.0f;        // where on the noise curve this light reads, 0 to 6

    void start() override;
    void update() override;
};
