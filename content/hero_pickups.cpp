// Weapon pickups lying in the city near the hero's start, one of each weapon: a turning model
// on a trigger named after the weapon (the hero's trigger selects the weapon of that name and
// hides the pickup's parent).
#include <cmath>

#include "content/first_scene.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "game/foundation/vocabulary.h"

namespace content {

namespace {

constexpr float kSpacing = 4.0f;   // metres between pickups
constexpr float kAhead = 7.0f;     // metres in front of the hero's start

}  // namespace

void place_weapon_pickups(engine::Vec3 hero_start, float yaw_degrees) {
    const float yaw = yaw_degrees * 3.14159265f / 180.0f;
    const engine::Vec3 forward{std::sin(yaw), 0, std::cos(yaw)};
    const engine::Vec3 right{forward.z, 0, -forward.x};
    const auto& weapons = hero_weapons();
    for (std::size_t i = 0; i < weapons.size(); ++i) {
        const WeaponStats& w = weapons[i];
        const float side = (static_cast<float>(i) - 0.5f * static_cast<float>(weapons.size() - 1)) * kSpacing;
        engine::GameObject* lying = engine::GameObject::create("pickup_" + w.name);
        lying->transform().set_position(hero_start + forward * kAhead + right * side + engine::Vec3{0, 0.5f, 0});
        engine::GameObject* trigger = engine::GameObject::create(w.name);
        trigger->transform().set_parent(&lying->transform(), false);
        trigger->set_tag(w.rifle ? tags::Pickable_Rifles : tags::Pickable_guns);
        auto* box = trigger->add_component<engine::BoxCollider>();
        box->set_size({0.8f, 1.0f, 0.8f});
        box->set_trigger(true);
        engine::GameObject* look = engine::GameObject::create("look");
        look->transform().set_parent(&lying->transform(), false);
        auto* mr = look->add_component<engine::MeshRenderer>();
        mr->mesh = engine::meshes::unit_box();
        mr->material.color = w.rifle ? engine::Color{0.35f, 0.3f, 0.2f, 1} : engine::Color{0.2f, 0.2f, 0.25f, 1};
        look->transform().set_local_scale({0.12f, 0.12f, w.rifle ? 0.8f : 0.3f});
    }
}

}  // namespace content
