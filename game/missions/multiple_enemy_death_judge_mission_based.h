#pragma once
// The "kill them all" judge: each death report of one of its enemies counts, and once every
// enemy is down the mission passes 2 seconds later with its own message.
//
// A report counts a person: an enemy already counted (a corpse reported again, or a second
// report of one death) adds nothing, so three reports of one man never pass a "kill three",
// and once all are counted no report schedules another pass: the judge passes its mission once.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/ui/widgets.h"

class Mission_Generic_System;
class Generic_Health_System;

class multiple_enemy_death_judge_mission_based : public engine::Behaviour {
    NIMBUS_COMPONENT(multiple_enemy_death_judge_mission_based, engine::Behaviour)
  public:
    static constexpr const char* kPassedMessage =
        "Congratulations \n Mission Passed \n LVL +1\n You are now in a threat of 'GANGSTER BRO' "
        "\n "
        "Story will be continue from here \n Wait for the second part\n Dont forget to say some "
        "words "
        "about this game session \n Thankyou for playing this game :)\n";

    int count = 0;  // enemies counted dead
    std::vector<engine::Ref<Generic_Health_System>> enemy_health;
    engine::Ref<Mission_Generic_System> mission;
    engine::Ref<engine::Text> win_text;
    engine::Ref<engine::GameObject> kill_people_text_off;
    std::vector<engine::Ref<Generic_Health_System>> counted;  // the enemies already counted

    void mission_pass();
    void little_late();
};
