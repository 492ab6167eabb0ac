#pragma once
// The first-run tutorial: step panels shown over a frozen game, each dismissed with a continue
// button; between them, pointers at the controls to try. Progress lives in the settings store,
// one key per step, and "Tutorial_ingame" = "1" once it is complete.
// Hooks elsewhere act only while tutorial_mode is set; a missing singleton makes
// next_tutorial calls through it do nothing.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "game/frontend/frontend_shared.h"

// Data on the first child of every step panel.
class next_tutorial_guide_continue_btn : public engine::Behaviour {
    NIMBUS_COMPONENT(next_tutorial_guide_continue_btn, engine::Behaviour)
  public:
    std::string save_key;  // settings key marking this step done
    // Pointer shown after this step's panel closes; on the last step an object named "complete".
    engine::Ref<engine::GameObject> guidence_object_in_canvas;
};

class Tutorial_ingame : public engine::Behaviour {
    NIMBUS_COMPONENT(Tutorial_ingame, engine::Behaviour)
  public:
    engine::Ref<engine::GameObject> main_tutorial_panel;  // frame holding the step panels
    std::vector<engine::Ref<engine::GameObject>> tuts;    // step panels, in tutorial order
    static inline bool& tutorial_mode = frontend_shared.tutorial_mode;  // while it runs
    // The mission system (Mission_Generic_System, a module above this one: reached through its
    // registered fields).
    engine::Ref<engine::Component> missions_system;
    engine::Ref<engine::GameObject> Next_Destination;  // first destination after the tutorial
    // The first instance created; later ones never replace it.
    static inline engine::Ref<Tutorial_ingame>& tutorial_ingame_script =
        frontend_shared.tutorial_ingame_script;

    void awake() override;
    void start() override;

    // Asks for the next step panel after `time` game seconds (stalls while time is frozen).
    void next_tutorial(float time);
    // Shows the first step panel whose key is still empty and freezes time.
    void game_start_delay_panel();
    // Continue buttons; `id` is the step's save_key.
    void continue_btn(const std::string& id);
    void continue_simple(const std::string& id);
};
