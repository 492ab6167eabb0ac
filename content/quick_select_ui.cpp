// The quick-selection panel, laid out on the 1280 x 720 reference for a phone held sideways:
// the open button under the bars at the top left, right of the market button and above the
// movement stick's area, and a centred panel with the weapons on the upper row and the laser
// and the two combos below. Every target is at least 140 reference pixels. Weapons and combos
// not owned stay greyed: opening the panel makes the owned ones usable.
#include "content/quick_select_ui.h"

#include <string>
#include <vector>

#include "content/first_scene.h"
#include "content/ui_builders.h"
#include "engine/render/mesh.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "game/player/player_tps_controller.h"

using engine::Color;
using engine::GameObject;
using engine::Vec2;

namespace content {

namespace {

using ui::widget;

// Centre of the open button from the top-left corner: x 220 to 360, y 112 to 252, clear of
// the market button (x 24 to 194) and of the movement stick (from 370 down).
constexpr Vec2 kOpenAt{290, -182};

// A choice not owned yet reads as locked: its silhouette greys with its button.
class Quick_select_choice : public engine::Behaviour {
    NIMBUS_COMPONENT(Quick_select_choice, engine::Behaviour)
public:
    engine::Ref<engine::Button> button;
    engine::Ref<engine::Image> icon;
    Color tint;

    void update() override {
        engine::Button* b = button.get();
        engine::Image* i = icon.get();
        if (b && i) i->color = b->interactable ? tint : Color{0.4f, 0.4f, 0.45f, 0.6f};
    }
};

// A silhouette drawn as filled rectangles on a 64 x 64 grid, y up from the bottom.
struct Icon_rect {
    int x0, y0, x1, y1;
};
struct Icon_art {
    const char* name;  // the selection's name: a weapon's, or Combo1 to Combo3
    const char* title;
    Color tint;
    std::vector<Icon_rect> shape;
};

const std::vector<Icon_art>& icon_arts() {
    static const std::vector<Icon_art> arts{
        {.name = "Pistol",
         .title = "Pistol",
         .tint = {0.95f, 0.85f, 0.45f, 1},
         .shape = {{10, 36, 50, 46}, {12, 16, 24, 38}, {24, 30, 30, 36}, {46, 44, 50, 48}}},
        {.name = "Rifle",
         .title = "Rifle",
         .tint = {0.6f, 0.9f, 0.55f, 1},
         .shape = {{2, 30, 18, 40}, {18, 34, 58, 40}, {58, 35, 63, 38}, {26, 20, 32, 34},
                   {36, 24, 42, 34}, {28, 40, 40, 44}}},
        {.name = "Heavy_Rifle",
         .title = "Heavy",
         .tint = {0.95f, 0.55f, 0.4f, 1},
         .shape = {{2, 28, 16, 42}, {16, 30, 54, 44}, {54, 33, 63, 41}, {22, 16, 30, 30},
                   {34, 20, 44, 30}, {24, 44, 44, 50}}},
        {.name = "Combo1",
         .title = "Laser",
         .tint = {1.0f, 0.35f, 0.3f, 1},
         .shape = {{4, 28, 24, 38}, {8, 24, 20, 42}, {24, 31, 63, 35}, {24, 22, 63, 25},
                   {24, 41, 63, 44}}},
        {.name = "Combo2",
         .title = "Combo 2",
         .tint = {0.45f, 0.75f, 1.0f, 1},
         .shape = {{14, 18, 46, 42}, {18, 42, 26, 50}, {28, 42, 36, 52}, {38, 42, 46, 50},
                   {46, 24, 52, 36}, {20, 8, 40, 18}}},
        {.name = "Combo3",
         .title = "Combo 3",
         .tint = {0.8f, 0.55f, 1.0f, 1},
         .shape = {{20, 24, 32, 60}, {20, 12, 52, 24}, {44, 8, 56, 18}, {14, 8, 24, 16}}},
    };
    return arts;
}

std::string icon_texture(const Icon_art& a) {
    return std::string("quick_icon_") + a.name;
}

void add_icon_textures() {
    constexpr int kSize = 64;
    for (const Icon_art& a : icon_arts()) {
        const std::string name = icon_texture(a);
        if (engine::textures::find(name)) continue;
        std::vector<std::uint8_t> px(kSize * kSize * 4, 255);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                bool on = false;
                for (const Icon_rect& r : a.shape)
                    on = on || (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1);
                const std::size_t i = (static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)) * 4;
                px[i + 3] = on ? 255 : 0;
            }
        engine::textures::add(name, kSize, kSize, std::move(px));
    }
}

engine::Image* image(GameObject* go, Color c, const std::string& texture = "") {
    auto* im = go->add_component<engine::Image>();
    im->color = c;
    im->texture = texture;
    im->preserve_aspect = !texture.empty();
    return im;
}

engine::Text* caption(GameObject* parent, const std::string& text, float size, Vec2 pos, Vec2 box) {
    GameObject* go = widget("Label", parent, {0.5f, 0.5f}, pos, box);
    auto* t = go->add_component<engine::Text>();
    t->text = text;
    t->font_size = size;
    t->alignment = engine::TextAlign::MiddleCenter;
    t->shadow = true;
    t->wrap = false;
    return t;
}

// A square choice button: the silhouette over its title.
engine::Button* choice_button(GameObject* panel, const Icon_art& a, Vec2 pos, GameObject* hero,
                              const std::string& method, const engine::CallArg& arg) {
    constexpr float kSide = 170;
    GameObject* go = widget(std::string("instant_btn_") + a.name, panel, {0.5f, 0.5f}, pos, {kSide, kSide});
    image(go, {0.18f, 0.2f, 0.28f, 0.95f});
    auto* b = go->add_component<engine::Button>();
    b->add_handler(hero, method, arg);
    auto* look = go->add_component<Quick_select_choice>();
    look->button = b;
    look->icon = image(widget("Icon", go, {0.5f, 0.5f}, {0, 18}, {110, 110}), a.tint, icon_texture(a));
    look->tint = a.tint;
    caption(go, a.title, 24, {0, -58}, {kSide, 40});
    return b;
}

// A tutorial pointer: a bright ring around a target, hidden until the tutorial shows it.
GameObject* pointer(const std::string& name, GameObject* parent, Vec2 anchor, Vec2 pos, float size) {
    GameObject* go = widget(name, parent, anchor, pos, {size, size});
    image(go, {1, 0.9f, 0.2f, 0.9f}, "quick_pointer_ring");
    go->set_active(false);
    return go;
}

void add_pointer_texture() {
    constexpr int kSize = 64;
    if (engine::textures::find("quick_pointer_ring")) return;
    std::vector<std::uint8_t> px(kSize * kSize * 4, 255);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float dx = (x + 0.5f) / kSize * 2 - 1, dy = (y + 0.5f) / kSize * 2 - 1;
            const float r = dx * dx + dy * dy;
            px[(static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)) * 4 + 3] =
                r > 0.72f && r < 1.0f ? 255 : 0;
        }
    engine::textures::add("quick_pointer_ring", kSize, kSize, std::move(px));
}

}  // namespace

NIMBUS_REGISTER(Quick_select_choice) {
    t.field("button", &Quick_select_choice::button)
        .field("icon", &Quick_select_choice::icon)
        .field("tint", &Quick_select_choice::tint);
}

void build_quick_select(GameObject* hero, GameObject* hud_root, GameObject* canvas) {
    add_icon_textures();
    add_pointer_texture();
    auto* c = hero->get_component<Player_Tps_Controller>();
    Hero_Store& store = c->store;
    const std::vector<Icon_art>& arts = icon_arts();
    auto art = [&](const std::string& name) -> const Icon_art& {
        for (const Icon_art& a : arts)
            if (name == a.name) return a;
        return arts.front();
    };

    // The open button, showing the icon of what the hero carries (the laser at first).
    GameObject* open = widget("Instant_action", hud_root, {0, 1}, kOpenAt, {140, 140});
    image(open, {0.15f, 0.17f, 0.24f, 0.75f}, "hud_disc");
    open->add_component<engine::Button>()->add_handler(hero, "Instant_action");
    for (const Icon_art& a : arts) {
        GameObject* icon = widget(a.name, open, {0.5f, 0.5f}, {0, 0}, {96, 96});
        image(icon, a.tint, icon_texture(a));
        icon->set_active(std::string(a.name) == "Combo1");
        store.instant_selection_icons.emplace_back(icon);
    }
    auto icon_of = [&](const char* name) -> GameObject* {
        for (const auto& i : store.instant_selection_icons)
            if (i->name() == name) return i.get();
        return nullptr;
    };

    // The panel.
    GameObject* panel = widget("instant_action_gun_combo_panel", canvas, {0.5f, 0.5f}, {0, 0}, {0, 0});
    ui::stretch(panel);
    image(panel, {0, 0, 0, 0.45f});
    panel->add_component<engine::Button>();  // takes the presses meant for the controls under it
    // Opening the panel shows the native ad view at the left edge (360 wide): the frame sits a
    // little right of centre, clear of it and of the Fly button at the top right.
    GameObject* frame = widget("Frame", panel, {0.5f, 0.5f}, {100, 0}, {760, 560});
    image(frame, {0.07f, 0.08f, 0.12f, 0.92f});
    caption(frame, "Quick select", 34, {0, 222}, {600, 56});

    const std::vector<std::string>& guns = hero_gun_names();
    for (std::size_t i = 0; i < guns.size(); ++i) {
        const float x = (static_cast<float>(i) - 1.0f) * 200.0f;
        engine::Button* b = choice_button(frame, art(guns[i]), {x, 90}, hero,
                                          "Equipped_guns_for_instant_action", guns[i]);
        b->set_interactable(false);  // opening the panel enables the owned ones
        store.instant_gun_buttons.emplace_back(b);
    }
    const char* combos[3][2] = {{"Combo1", "fight_combo1_Equipped"},
                                {"Combo2", "fight_combo2_Equipped"},
                                {"Combo3", "fight_combo3_Equipped"}};
    for (int i = 0; i < 3; ++i) {
        engine::Button* b = choice_button(frame, art(combos[i][0]), {(i - 1) * 200.0f, -120}, hero,
                                          combos[i][1], engine::CallArg(icon_of(combos[i][0])));
        if (i == 1) store.Combo_2_instant_btn = b;
        if (i == 2) store.Combo_3_instant_btn = b;
        if (i > 0) b->set_interactable(false);  // the laser is always there
    }
    // In the frame's corner, beside the top row rather than over its last button.
    GameObject* close = widget("cross_instant_action_panel", frame, {1, 1}, {-14, -14}, {84, 84}, {1, 1});
    image(close, {0.7f, 0.25f, 0.25f, 0.95f}, "hud_disc");
    close->add_component<engine::Button>()->add_handler(hero, "cross_instant_action_panel");
    caption(close, "X", 38, {0, 0}, {84, 84});
    panel->set_active(false);
    store.instant_action_gun_combo_panel = panel;

    // The tutorial's pointers at the open button and at the pistol in the panel.
    store.instant_selection_guidence = pointer("instant_selection_guidence", hud_root, {0, 1}, kOpenAt, 180);
    store.instant_pistol_selection_guidence =
        pointer("instant_pistol_selection_guidence", frame, {0.5f, 0.5f}, {-200, 90}, 210);
}

}  // namespace content
