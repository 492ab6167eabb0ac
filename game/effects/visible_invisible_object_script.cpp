/*
 * Records the tagged children of a root object once at start, with their bodies and local
 * positions. The trigger callbacks then show the root, or use those records to put moved props
 * back before hiding it. A prop added to the root later is not in the records and is not reset.
 */
#include "game/effects/visible_invisible_object_script.h"

#include "engine/physics/collider.h"
#include "game/foundation/vocabulary.h"

NIMBUS_REGISTER(visible_invisible_object_script) {
    using V = visible_invisible_object_script;
    t.field("dynamic_objects", &V::dynamic_objects)
        .field("objects", &V::objects)
        .field("rb", &V::rb)
        .field("all_child", &V::all_child)
        .field("all_child_tansform", &V::all_child_tansform)
        .field("all_childs_rigid", &V::all_childs_rigid);
}

void visible_invisible_object_script::start() {
    engine::GameObject* root = dynamic_objects.get();
    if (root == nullptr) return;
    engine::Transform& group = root->transform();
    for (int i = 0; i < group.child_count(); ++i) {
        engine::Transform* child = group.child(i);
        if (!child->game_object()->compare_tag(tags::props)) continue;
        objects = child->game_object();
        rb = child->game_object()->get_component<engine::Rigidbody>();
        all_child.push_back(objects);
        all_childs_rigid.push_back(rb);
        // The three lists grow together for each prop, so one index reads them all; a push left
        // out would pair props with the wrong places.
        all_child_tansform.push_back(child->local_position());
    }
}

void visible_invisible_object_script::on_trigger_enter(engine::Collider& other) {
    if (!other.compare_tag(tags::dynamic_obj_player)) return;
    if (engine::GameObject* root = dynamic_objects.get()) root->set_active(true);
}

void visible_invisible_object_script::on_trigger_exit(engine::Collider& /*other*/) {
    engine::GameObject* root = dynamic_objects.get();
    if (root == nullptr) return;
    for (std::size_t i = 0; i < all_child.size(); ++i) {
        engine::Rigidbody* body = all_childs_rigid[i].get();
        // A kinematic body counts as still in its place and is left alone.
        engine::GameObject* prop = all_child[i].get();
        // Every prop carries a body; one that lost it (or its object) has nothing to reset.
        if (body == nullptr || prop == nullptr || body->is_kinematic()) continue;
        // The parent comes first because the stored position is local to the root; under another
        // parent the same numbers would mean a different place.
        prop->transform().set_parent(&root->transform(), true);
        prop->transform().set_local_position(all_child_tansform[i]);
        prop->transform().set_rotation(engine::Quat::identity());
        // Marks the prop as resting, so the next exit skips it unless its body has been made
        // non-kinematic again.
        body->set_kinematic(true);
    }
    root->set_active(false);
}
