#pragma once
// The mission-passed panel's freeze: the first time the panel shows, the game stops until its
// continue button is pressed. Once per component lifetime: a later showing in the same scene
// load does not freeze.
#include "engine/core/component.h"
#include "engine/core/game_object.h"

class False_object : public engine::Behaviour {
    NIMBUS_COMPONENT(False_object, engine::Behaviour)
  public:
    engine::Ref<engine::GameObject> mission_pass_panel;  // scene

    void start() override;
    // The continue button: time runs again, the panel and the native ad view are hidden.
    void Continue_btn();
};
