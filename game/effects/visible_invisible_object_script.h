#pragma once
// A sleeping prop group: a trigger volume around a group of physics props (the children of
// `dynamic_objects` tagged "props"). The hero's wake-up volume entering shows the group; anything
// leaving puts every knocked-loose prop back in its place, upright and kinematic, and hides the
// group again, so a resting group costs nothing.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/math/vector.h"
#include "engine/physics/rigidbody.h"

class visible_invisible_object_script : public engine::Behaviour {
    NIMBUS_COMPONENT(visible_invisible_object_script, engine::Behaviour)
  public:
    engine::Ref<engine::GameObject> dynamic_objects;  // scene: the group's root
    engine::Ref<engine::GameObject> objects;          // working value
    engine::Ref<engine::Rigidbody> rb;                // working value
    // Index-aligned: each prop, its body and its local position when first active.
    std::vector<engine::Ref<engine::GameObject>> all_child;
    std::vector<engine::Vec3> all_child_tansform;
    std::vector<engine::Ref<engine::Rigidbody>> all_childs_rigid;

    void start() override;
    void on_trigger_enter(engine::Collider& other) override;
    void on_trigger_exit(engine::Collider& other) override;
};
