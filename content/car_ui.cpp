// The driving controls for a phone held sideways (1280 x 720 reference): steering under the
// left thumb (Left, Right), the pedals under the right thumb (Race, the largest, in the corner;
// Brake beside it), and the exit button at the top right, away from both thumbs. Each control
// is a held button for one of the driving buttons the car reads; touch targets are at least
// 130 reference pixels. Like the on-foot sticks they hide while the keyboard or a gamepad
// drives, and come back at the next touch.
#include <string>
#include <vector>

#include "content/car_ui.h"
#include "content/ui_builders.h"
#include "engine/input/input.h"
#include "engine/input/touch_controls.h"
#include "engine/ui/widgets.h"

using engine::Color;
using engine::GameObject;
using engine::Vec2;

namespace content {

namespace {

// The driving controls, shown for touch and hidden for keys and pads.
class Car_touch_controls : public engine::Behaviour {
    NIMBUS_COMPONENT(Car_touch_controls, engine::Behaviour)
public:
    std::vector<engine::Ref<GameObject>> controls;
    bool shown = true;

    void on_enable() override { show(engine::input::touch_controls_visible()); }
    void update() override {
        const bool want = engine::input::touch_controls_visible();
        if (want != shown) show(want);
    }
    void show(bool want) {
        shown = want;
        for (const engine::Ref<GameObject>& c : controls)
            if (GameObject* go = c.get()) go->set_active(want);
    }
};

struct Pedal {
    const char* name;    // the object's name and the driving button it holds
    const char* caption;
    Vec2 anchor;         // bottom-left or bottom-right corner
    Vec2 pos;
    float size;
    Color colour;
};

// Reads like the layout: the left thumb steers, the right thumb drives.
const Pedal kPedals[] = {
    {.name = "Left", .caption = "<", .anchor = {0, 0}, .pos = {120, 150}, .size = 170,
     .colour = {0.85f, 0.85f, 0.9f, 0.55f}},
    {.name = "Right", .caption = ">", .anchor = {0, 0}, .pos = {320, 150}, .size = 170,
     .colour = {0.85f, 0.85f, 0.9f, 0.55f}},
    {.name = "Race", .caption = "Race", .anchor = {1, 0}, .pos = {-130, 160}, .size = 190,
     .colour = {0.35f, 0.85f, 0.45f, 0.6f}},
    {.name = "Brake", .caption = "Brake", .anchor = {1, 0}, .pos = {-340, 130}, .size = 150,
     .colour = {0.95f, 0.35f, 0.3f, 0.6f}},
};

}  // namespace

NIMBUS_REGISTER(Car_touch_controls) {
    t.field("controls", &Car_touch_controls::controls).field("shown", &Car_touch_controls::shown);
}

void build_car_ui(GameObject* drive_car_ui) {
    if (!drive_car_ui) return;
    auto* touch = drive_car_ui->add_component<Car_touch_controls>();
    for (const Pedal& p : kPedals) {
        GameObject* go = ui::widget(p.name, drive_car_ui, p.anchor, p.pos, {p.size, p.size});
        auto* im = go->add_component<engine::Image>();
        im->color = p.colour;
        im->texture = "hud_disc";
        im->preserve_aspect = true;
        go->add_component<engine::input::TouchButton>()->button = p.name;
        GameObject* label = ui::widget("Label", go, {0.5f, 0.5f}, {0, 0}, {p.size, p.size});
        auto* t = label->add_component<engine::Text>();
        t->text = p.caption;
        t->font_size = 30;
        t->alignment = engine::TextAlign::MiddleCenter;
        t->shadow = true;
        t->wrap = false;
        touch->controls.emplace_back(go);
    }
}

}  // namespace content
