#pragma once
// A dialogue point: a sphere trigger in the city. The player walking in pauses the moving
// objects and types the point's lines one character per rendered frame (whatever the time
// scale) into the mission system's dialogue text; the "next" button shows when a line is
// whole. After the last line the entry's next destination is switched on and becomes the
// HUD's destination; a last destination named "Complete" passes the mission.
//
// Points may share one "next" button: each point's handler stays on it for good, so a press
// acts only on the point that is playing.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/ui/widgets.h"

class Mission_Generic_System;

struct dialogues_and_destinations {
    std::vector<std::string> dialogues;                // the lines, in order
    engine::Ref<engine::GameObject> Next_Destination;  // may be empty except in the last entry
    bool destination_covered = false;                  // played
    void visit_refs(const engine::RefVisitor& v) { v(Next_Destination); }
};

class Generic_Dialogues : public engine::Behaviour {
    NIMBUS_COMPONENT(Generic_Dialogues, engine::Behaviour)
  public:
    static constexpr const char* kCompleteName = "Complete";

    std::vector<dialogues_and_destinations> dialogue_destination;
    int index = 0;  // the line being shown
    engine::Ref<Mission_Generic_System> missions_system;
    engine::Ref<engine::Button> btn;  // "next"
    engine::Ref<engine::GameObject> dialogues_bg_img;
    int clicks = 0;  // interstitial counter
    std::vector<std::string> dialogues_selected;
    bool playing = false;  // between the trigger entry and the last press

    void start() override;
    void on_trigger_enter(engine::Collider& other) override;
    engine::Routine Type();
    void Next_Dialogue();
    void show_interstetial();

  private:
    engine::Text* text() const;
    void show_button(bool shown);
};
