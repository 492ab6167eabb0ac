/*
 * Registers an obstacle with its scene's NavMeshWorld when enabled and withdraws it when disabled.
 * The cutting and the avoidance are the world's work; this component supplies the shape and holds
 * the handles the world gave it.
 */
#include "engine/navigation/nav_mesh_obstacle.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/navigation/nav_mesh_world.h"

namespace engine {

NIMBUS_REGISTER(NavMeshObstacle) {
    t.field("shape", &NavMeshObstacle::shape)
        .field("center", &NavMeshObstacle::center)
        .field("size", &NavMeshObstacle::size)
        .field("radius", &NavMeshObstacle::radius)
        .field("height", &NavMeshObstacle::height)
        .field("carve", &NavMeshObstacle::carve)
        .field("carve_move_threshold", &NavMeshObstacle::carve_move_threshold);
}

// Copies the shape and carve settings only. The handles keep their defaults, since two obstacles
// sharing one cut or crowd slot would release it twice.
NavMeshObstacle::NavMeshObstacle(const NavMeshObstacle& o)
    : Behaviour(o),
      shape(o.shape),
      center(o.center),
      size(o.size),
      radius(o.radius),
      height(o.height),
      carve(o.carve),
      carve_move_threshold(o.carve_move_threshold) {}

NavMeshObstacle::~NavMeshObstacle() = default;

void NavMeshObstacle::on_enable() {
    GameObject* go = game_object();
    if (Scene* s = go ? go->scene() : nullptr) s->system<NavMeshWorld>().add_obstacle(*this);
}

void NavMeshObstacle::on_disable() {
    GameObject* go = game_object();
    Scene* s = go ? go->scene() : nullptr;
    if (NavMeshWorld* w = s ? s->find_system<NavMeshWorld>() : nullptr) w->remove_obstacle(*this);
    // Cleared after remove_obstacle, which may need the handles; enabling again then starts with
    // no cut and no proxy.
    carve_ref_ = 0;
    proxy_index_ = -1;
}

}  // namespace engine
