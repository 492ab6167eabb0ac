#pragma once
// The story of the scene "first": its missions as data, the dialogue lines, and the objects
// that carry them (the mission system, the dialogue and guide widgets, the pass panel, the
// distance text and the marker, each mission's content group). Units: metres, seconds.
#include <string>
#include <vector>

#include "content/city/city.h"
#include "engine/core/game_object.h"

class Mission_Generic_System;

namespace content {

// One dialogue point's lines and where it sends the hero next.
struct DialogueScript {
    std::string speaker;             // the point's object name
    std::vector<std::string> lines;  // in order; none is empty
};

// The lines of the story (dialogue_lines.cpp).
const DialogueScript& fixer_meeting();
const DialogueScript& fixer_tip();
const DialogueScript& fixer_cars();
const DialogueScript& fixer_buyer();
const DialogueScript& buyer_marco();
const DialogueScript& fixer_after_lookouts();
const DialogueScript& fixer_soldier();

// The guide pop-ups' texts and the pass message of the story (dialogue_lines.cpp).
struct StoryTexts {
    std::string delivery_by_car;   // arriving at the buyer's corner in the car
    std::string lookouts;          // the lookouts spring out
    std::string after_lookouts;    // both down: back to Dario
    std::string army_post;         // at the soldier's post
    std::string hideout;           // at Bro's hideout
};
const StoryTexts& story_texts();

// One mission of the story as a designer edits it.
struct MissionData {
    std::string name;  // the record file's name
    int reward = 0;
    float ahead = 0;  // the first two: metres from the hero's start, along the story's street,
                      // of the first point (the later ones place their own, missions_kit.h)
};
const std::vector<MissionData>& story_missions();

struct MissionObjects {
    engine::GameObject* system_object = nullptr;
    Mission_Generic_System* system = nullptr;
    std::vector<engine::GameObject*> content;  // one group per mission, in story order
};
// `canvas` is the play HUD's canvas.
MissionObjects build_missions(const content::city::CityLayout& layout, engine::GameObject* canvas);

}  // namespace content
