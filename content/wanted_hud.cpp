// The wanted level's star strip: one texture of five stars in a row, drawn twice, dim beneath
// and lit above, the lit copy filled from the left by the level (a fifth per star). It is shown
// with the street's controls, on foot or in a car, and not over the market room, whose top bar
// it would stick out from.
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "content/police.h"
#include "content/ui_builders.h"
#include "engine/core/component.h"
#include "engine/render/mesh.h"

using engine::GameObject;

namespace content {

namespace {

// Shows `strip` exactly while one of `views` (the play controls, the driving controls) is.
class Shown_with_play_view : public engine::Behaviour {
    NIMBUS_COMPONENT(Shown_with_play_view, engine::Behaviour)
public:
    engine::Ref<GameObject> strip;
    std::vector<engine::Ref<GameObject>> views;

    void update() override {
        GameObject* s = strip.get();
        if (!s) return;
        bool want = false;
        for (const auto& v : views)
            if (const GameObject* g = v.get()) want = want || g->active_self();
        if (s->active_self() != want) s->set_active(want);
    }
};

constexpr const char* kStarsTexture = "hud_five_stars";
constexpr int kStarCell = 64;  // texture pixels per star

// Whether (x, y), in a cell's unit square centred on 0, lies inside a five-pointed star.
bool inside_star(float x, float y) {
    constexpr float kPi = 3.14159265f;
    constexpr float kOuter = 0.48f, kInner = 0.19f;
    std::array<float, 20> p{};  // ten corners, point up
    for (int i = 0; i < 10; ++i) {
        const float r = i % 2 == 0 ? kOuter : kInner;
        const float a = kPi / 2 + static_cast<float>(i) * kPi / 5;
        p[static_cast<std::size_t>(2 * i)] = r * std::cos(a);
        p[static_cast<std::size_t>(2 * i + 1)] = r * std::sin(a) - 0.03f;  // optical centre
    }
    bool in = false;  // even-odd rule over the ten edges
    for (int i = 0, j = 9; i < 10; j = i++) {
        const float xi = p[static_cast<std::size_t>(2 * i)], yi = p[static_cast<std::size_t>(2 * i + 1)];
        const float xj = p[static_cast<std::size_t>(2 * j)], yj = p[static_cast<std::size_t>(2 * j + 1)];
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
}

void make_stars_texture() {
    if (engine::textures::find(kStarsTexture)) return;
    constexpr int kW = kStarCell * 5, kH = kStarCell, kSamples = 3;  // 3 x 3 samples soften the edges
    std::vector<std::uint8_t> px(static_cast<std::size_t>(kW * kH * 4), 255);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            int hits = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const float u = (static_cast<float>(x % kStarCell) + (sx + 0.5f) / kSamples) / kStarCell - 0.5f;
                    const float v = (static_cast<float>(y) + (sy + 0.5f) / kSamples) / kStarCell - 0.5f;
                    hits += inside_star(u, v) ? 1 : 0;
                }
            px[(static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x)) * 4 + 3] =
                static_cast<std::uint8_t>(hits * 255 / (kSamples * kSamples));
        }
    engine::textures::add(kStarsTexture, kW, kH, std::move(px));
}

engine::Image* star_image(GameObject* parent, const char* name, engine::Color c) {
    GameObject* go = ui::widget(name, parent, {0.5f, 0.5f}, {0, 0}, {0, 0});
    ui::stretch(go);
    auto* im = go->add_component<engine::Image>();
    im->texture = kStarsTexture;
    im->color = c;
    return im;
}

}  // namespace

NIMBUS_REGISTER(Shown_with_play_view) {
    t.field("strip", &Shown_with_play_view::strip).field("views", &Shown_with_play_view::views);
}

engine::Image* build_wanted_strip(GameObject* canvas) {
    make_stars_texture();
    // Top centre, between the bars on the left and the money on the right, under the banner
    // ad's 50 px; 5 x 52 px stars.
    GameObject* strip = ui::widget("police_star_strip", canvas, {0.5f, 1}, {0, -62}, {260, 52}, {0.5f, 1});
    star_image(strip, "police_star_back", {0.9f, 0.9f, 0.95f, 0.3f});  // seen on sky and walls alike
    engine::Image* lit = star_image(strip, "police_star_img", {1.0f, 0.82f, 0.18f, 1});
    lit->image_type = engine::ImageType::Filled;
    lit->fill_method = engine::FillMethod::Horizontal;
    lit->set_fill_amount(0);
    auto* follow = canvas->add_component<Shown_with_play_view>();
    follow->strip = strip;
    for (const char* view : {"player_control_ui", "drive_car_ui"})
        if (engine::Transform* v = canvas->transform().find(view)) follow->views.emplace_back(v->game_object());
    return lit;
}

}  // namespace content
