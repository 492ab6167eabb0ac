#pragma once
// The guide pop-up: on activation it freezes game time and types its text one character per
// rendered frame (frames go on at time scale 0); its continue button lets time run again and
// closes it, which ends the typing.
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/ui/widgets.h"

class Mission_Guide_panel : public engine::Behaviour {
    NIMBUS_COMPONENT(Mission_Guide_panel, engine::Behaviour)
  public:
    std::string guide_text;  // set by whoever opens the panel
    engine::Ref<engine::Text> guide_show_text;

    void on_enable() override;
    engine::Routine Type_writer(std::string text);
    void continue_btn();
};

namespace missions {
// Sets the panel's text and switches it on; nothing without a panel.
void show_guide(engine::GameObject* panel_object, const std::string& text);
void show_guide(Mission_Guide_panel* panel, const std::string& text);
}  // namespace missions
