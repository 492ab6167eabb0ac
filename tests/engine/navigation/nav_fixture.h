#pragma once
// The small scene most navigation tests walk on: a 20 m x 20 m walkable plane at y = 0 with a
// 4 m x 2 m x 4 m building (a blocker) in the middle.
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/nav_mesh_obstacle.h"
#include "engine/navigation/nav_mesh_source.h"
#include "engine/navigation/nav_mesh_world.h"

namespace navtest {

inline engine::NavMeshSource* add_plane(float half, engine::NavArea area = engine::NavArea::Ground,
                                        engine::Vec3 at = {}) {
    auto* go = engine::GameObject::create("ground");
    go->transform().set_position(at);
    auto* s = go->add_component<engine::NavMeshSource>();
    s->set_mesh({{-half, 0, -half}, {half, 0, -half}, {half, 0, half}, {-half, 0, half}},
                {0, 3, 2, 0, 2, 1});
    s->area = area;
    return s;
}

inline engine::NavMeshSource* add_building(engine::Vec3 center, engine::Vec3 size) {
    auto* go = engine::GameObject::create("building");
    go->transform().set_position(center);
    auto* s = go->add_component<engine::NavMeshSource>();
    s->set_box({}, size);
    s->walkable = false;
    return s;
}

inline void build_fixture() {
    add_plane(10);
    add_building({0, 1, 0}, {4, 2, 4});
}

inline engine::NavMeshAgent* add_agent(engine::Vec3 at, float speed = 3.5f) {
    auto* go = engine::GameObject::create("agent");
    go->transform().set_position(at);
    auto* a = go->add_component<engine::NavMeshAgent>();
    a->speed = speed;
    return a;
}

inline engine::NavMeshWorld& world() {
    return engine::Engine::current().active_scene().system<engine::NavMeshWorld>();
}

}  // namespace navtest
