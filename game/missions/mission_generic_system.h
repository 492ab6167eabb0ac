#pragma once
// The story: the missions in order, their records, the pass, and the HUD's destination
// pointer. One per play scene, reached through scene references (there is no static).
//
// A mission's content group is switched on while it is open and off once it is passed, when
// the next one's group is switched on. Each mission has a record file named after it from the
// first run on; a passed mission never reopens.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/render/camera.h"
#include "engine/services/review.h"
#include "engine/ui/widgets.h"

// One mission, edited in the scene.
struct Missions {
    std::string mission_name;  // also the name of its record file
    bool mission_cleared = false;
    int mission_clear_reward = 0;
    engine::Ref<engine::GameObject> current_misssion_gameobject;  // off once passed
    engine::Ref<engine::GameObject> Next_misssion_gameobject;     // on once passed; may be empty
    void visit_refs(const engine::RefVisitor& v) {
        v(current_misssion_gameobject);
        v(Next_misssion_gameobject);
    }
};

class Mission_Generic_System : public engine::Behaviour {
    NIMBUS_COMPONENT(Mission_Generic_System, engine::Behaviour)
  public:
    static constexpr const char* kDefaultPassedMessage = "Congratulations \n Mission Passed \n";

    std::vector<Missions> missions;
    engine::Ref<engine::GameObject> mission_pass_panel;
    engine::Ref<engine::Text> mission_pass_things_text;
    engine::Ref<engine::Text> textmesh_display;  // the dialogue line, written by the dialogues
    std::string mission_passed_message;          // replaces the default when not empty
    engine::Ref<engine::GameObject> destiny_point_selected;  // the destination's object, or none
    int getting_score = 0;                                   // the balance after the last reward
    engine::Ref<engine::Text> distance_to_destination;
    engine::Vec3 distance_between_two_objects;
    float distance_measure = 0;   // squared metres
    float sqr_root_distance = 0;  // metres
    engine::Ref<engine::RectTransform>
        myRectTransform;  // the marker; shown while there is a destination
    engine::Ref<engine::Camera> mainCamera;
    engine::Vec3 offset;  // added to the destination before projecting
    bool loaded = false;
    std::shared_ptr<engine::services::ReviewOperation> _reviewManager;

    void awake() override;
    void late_update() override;

    void Load(const std::string& filename);
    void Save_ALL(const std::string& filename, bool get_mission_cleared);
    // Passes the first open mission; nothing when all are passed.
    void Mission_Complete();
    engine::Routine reviewGame();

    // The current mission (the first open one), or nullptr when the story is done.
    const Missions* current_mission() const;
    int missions_passed() const;
    // Shows or hides the marker's object.
    void show_marker(bool shown);
    // Clears the destination and hides the marker.
    void clear_destination();

  private:
    void switch_contents(Missions& m);
};
