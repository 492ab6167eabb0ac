// The engine's demo scene: enough to see the runner, the input layer and the UI work before
// the city exists.
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/runtime/runtime.h"

namespace engine::runtime {

namespace {
void build_demo(Scene&) {
    GameObject* ground = GameObject::create("Ground");
    ground->transform().set_local_scale({40, 1, 40});
    for (int i = 0; i < 3; ++i) {
        GameObject* box = GameObject::create("Box" + std::to_string(i + 1));
        box->transform().set_position({-3.0f + 3.0f * static_cast<float>(i), 0.5f, 6});
    }
    GameObject* cam = GameObject::create("Main Camera");
    cam->set_tag("MainCamera");
    cam->transform().set_position({0, 3, -6});
    cam->transform().set_euler_angles({15, 0, 0});
    GameObject* sun = GameObject::create("Sun");
    sun->transform().set_euler_angles({50, -30, 0});
    GameObject* canvas = GameObject::create("Canvas");
    GameObject* button = GameObject::create("DemoButton");
    button->transform().set_parent(&canvas->transform());
}
}  // namespace

void register_demo_scene() {
    if (!scenes::has_scene("demo")) scenes::register_scene("demo", build_demo);
}

}  // namespace engine::runtime
