#pragma once
// A one-off hint on a trigger volume: the hero walking in stops the game under the hint panel;
// its close button lets the game run again and switches the trigger off for this scene load.
// Only the hero counts: cars and people passing through change nothing.
#include "engine/core/component.h"
#include "engine/core/game_object.h"

class small_tutorial : public engine::Behaviour {
    NIMBUS_COMPONENT(small_tutorial, engine::Behaviour)
  public:
    engine::Ref<engine::GameObject> small_tutorial_panel;  // scene: the hint panel

    void on_trigger_enter(engine::Collider& other) override;
    // The hint panel's close button.
    void off_tutorial();
};
