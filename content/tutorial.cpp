// The first-run tutorial of the scene "first": a frame of step panels over the HUD, each with its
// continue button; pointers that ring the real controls while the player tries them; and two
// one-off hints on trigger volumes near the start. The steps are data below: a designer edits a
// line of text or the order there. Steps whose controls are not in the scene are left out, so
// the chain never waits for a press that cannot come.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "content/tutorial.h"
#include "content/ui_builders.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/ui/pointer.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "game/foundation/save_playerpref.h"
#include "game/frontend/small_tutorial.h"
#include "game/frontend/tutorial_ingame.h"
#include "game/missions/generic_dialogues.h"
#include "game/missions/mission_generic_system.h"

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace content {

namespace {

// Words for the player's hands: the on-screen controls' (touch, and the mouse as a finger), or
// the keyboard's once a key or a pad is used and the sticks hide. A text a hook has cleared
// stays clear.
class Tutorial_device_text : public engine::Behaviour {
    NIMBUS_COMPONENT(Tutorial_device_text, engine::Behaviour)
  public:
    engine::Ref<engine::Text> label;
    std::string touch;
    std::string keys;  // empty: the touch words serve both

    void late_update() override {
        engine::Text* t = label.get();
        if (!t || keys.empty()) return;
        const bool on_screen = engine::input::touch_controls_visible();
        const std::string& want = on_screen ? touch : keys;
        const std::string& other = on_screen ? keys : touch;
        if (t->text == other) t->set_text(want);
    }
};

// Keeps a pointer ringed around its control wherever the control is laid out (HUD, quick
// panel, market page), and its caption where it can be read: above the ring, else below, to
// either side or inside a large ring, whichever first stays on screen clear of the HUD's
// other widgets. While the keyboard hides the control the ring goes and the caption stands
// in its place. A pointer with no control stays where it was placed.
class Tutorial_pointer : public engine::Behaviour {
    NIMBUS_COMPONENT(Tutorial_pointer, engine::Behaviour)
  public:
    engine::Ref<GameObject> control;
    engine::Ref<GameObject> caption;  // the caption widget, a child of the pointer
    engine::Ref<GameObject> hud;      // the widgets a caption keeps clear of
    float margin = 36;                // reference pixels around the control
    static constexpr float kCaptionWidth = 340;  // reference pixels at the most

    void on_enable() override {
        if (auto* beat = get_component<engine::WidgetAnimator>()) beat->play("beat");
    }
    void late_update() override {
        GameObject* c = control.get();
        auto* own = get_component<engine::RectTransform>();
        auto* rt = c ? c->get_component<engine::RectTransform>() : nullptr;
        if (!rt || !own) return;
        const engine::Rect r = rt->screen_rect();
        const engine::Rect parent = own->parent_screen_rect();
        const float k = engine::ui::scale_factor();
        if (k <= 0) return;
        own->anchor_min = own->anchor_max = {0, 0};
        own->anchored_position = {(r.center().x - parent.x) / k, (r.center().y - parent.y) / k};
        const float side = std::max(r.w, r.h) / k + margin;
        own->size_delta = {side, side};
        const bool shown = c->active_in_hierarchy();
        if (auto* ring = get_component<engine::Image>(); ring && ring->enabled() != shown) ring->set_enabled(shown);
        place_caption(r.center(), side * k, parent, shown ? c : nullptr);
    }

  private:
    void place_caption(engine::Vec2 centre, float ring, const engine::Rect& screen, GameObject* c) {
        GameObject* cap = caption.get();
        auto* crt = cap ? cap->get_component<engine::RectTransform>() : nullptr;
        auto* label = cap ? cap->get_component<engine::Text>() : nullptr;
        if (!crt || !label) return;
        const float k = engine::ui::scale_factor();
        // A caption is one line; its glyphs run about half the font size wide.
        const float w = std::min(kCaptionWidth, 0.5f * label->font_size * static_cast<float>(label->text.size()) + 12) * k;
        const float h = crt->size_delta.y * k;
        const float gap = 6 * k, half = ring * 0.5f;
        auto rect_at = [&](engine::Vec2 m) { return engine::Rect{m.x - w / 2, m.y - h / 2, w, h}; };
        auto clamp_x = [&](engine::Vec2 m) {
            m.x = std::clamp(m.x, screen.x + w / 2, std::max(screen.x + w / 2, screen.x + screen.w - w / 2));
            return m;
        };
        std::vector<engine::Vec2> spots;
        if (c == nullptr) {
            spots.push_back(centre);  // the control is hidden: the caption takes its place
        } else {
            spots.push_back(clamp_x({centre.x, centre.y + half + gap + h / 2}));  // above
            spots.push_back(clamp_x({centre.x, centre.y - half - gap - h / 2}));  // below
            for (float dy : {0.0f, -0.6f * h, 0.6f * h}) {  // left and right, level, lower, higher
                spots.push_back({centre.x - half - gap - w / 2, centre.y + dy});
                spots.push_back({centre.x + half + gap + w / 2, centre.y + dy});
            }
            // The corners on the side of the screen's middle.
            const float in = centre.x > screen.x + screen.w / 2 ? -1.0f : 1.0f;
            spots.push_back(clamp_x({centre.x + in * (half + w / 2), centre.y + half + gap + h / 2}));
            spots.push_back(clamp_x({centre.x + in * (half + w / 2), centre.y - half - gap - h / 2}));
            if (ring > 4 * h) spots.push_back({centre.x, centre.y + half * 0.55f});  // inside, top
        }
        const std::vector<Seen> others = hud_rects(c);
        engine::Vec2 best = spots.front();
        float best_cost = -1;
        for (engine::Vec2 m : spots) {
            const engine::Rect a = rect_at(m);
            const bool on_screen = a.x >= screen.x - 0.5f && a.y >= screen.y - 0.5f &&
                                   a.x + a.w <= screen.x + screen.w + 0.5f &&
                                   a.y + a.h <= screen.y + screen.h + 0.5f;
            float cost = on_screen ? 0.0f : w * h;
            for (const Seen& b : others) cost += overlap(a, b.rect) * b.weight;
            if (best_cost < 0 || cost < best_cost) best = m, best_cost = cost;
            if (cost == 0) break;
        }
        crt->anchor_min = crt->anchor_max = {0.5f, 0.5f};
        crt->anchored_position = {(best.x - centre.x) / k, (best.y - centre.y) / k};
        crt->size_delta.x = w / k;
    }

    static float overlap(const engine::Rect& a, const engine::Rect& b) {
        const float x = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
        const float y = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
        return x > 0 && y > 0 ? x * y : 0.0f;
    }

    // The HUD's shown widgets, buttons, texts and pictures smaller than a third of the
    // screen, but for the ringed control itself. Covering a button costs more than covering
    // a text or a picture: the player may be about to press it.
    struct Seen {
        engine::Rect rect;
        float weight = 1;
    };
    std::vector<Seen> hud_rects(const GameObject* ringed) const {
        std::vector<Seen> out;
        const GameObject* root = hud.get();
        if (!root || !root->active_in_hierarchy()) return out;
        const engine::Rect screen = root->get_component<engine::RectTransform>()
                                        ? root->get_component<engine::RectTransform>()->screen_rect()
                                        : engine::Rect{};
        root->transform().for_each_descendant([&](engine::Transform& t) {
            const GameObject* go = t.game_object();
            if (!go->active_in_hierarchy()) return;
            if (ringed && t.is_child_of(ringed->transform())) return;
            const auto* rt = go->get_component<engine::RectTransform>();
            if (!rt) return;
            const auto* text = go->get_component<engine::Text>();
            const bool button = go->get_component<engine::Button>() != nullptr;
            const bool seen = button || go->get_component<engine::Image>() || (text && !text->text.empty());
            if (!seen) return;
            const engine::Rect r = rt->screen_rect();
            if (r.w * r.h * 3 > screen.w * screen.h) return;
            out.push_back({r, button ? 4.0f : 1.0f});
        });
        return out;
    }
};

// On the move pointer: walking by the keys or a pad's stick does what a touch of the move stick
// does (which the keys never give, the stick being hidden while they are in use).
class Tutorial_keys_walk : public engine::Behaviour {
    NIMBUS_COMPONENT(Tutorial_keys_walk, engine::Behaviour)
  public:
    void late_update() override {
        if (!Tutorial_ingame::tutorial_mode || engine::input::touch_controls_visible()) return;
        if (engine::input::get_axis_raw("Horizontal") == 0 && engine::input::get_axis_raw("Vertical") == 0) return;
        game_object()->set_active(false);
        if (Tutorial_ingame* t = Tutorial_ingame::tutorial_ingame_script.get()) t->next_tutorial(2);
    }
};

// The hints belong to the first run: on a finished tutorial their triggers are off.
// A hint waits while a step panel is up, so the two never stand one on the other: its trigger
// is off until the panel closes, and a hero standing in it then sees the hint at once. A step
// that comes while a hint is open puts the hint aside until the step is done.
class Tutorial_hints : public engine::Behaviour {
    NIMBUS_COMPONENT(Tutorial_hints, engine::Behaviour)
  public:
    engine::Ref<GameObject> steps_frame;              // the frame of the step panels
    std::vector<engine::Ref<GameObject>> panels;      // the hints' panels
    std::vector<engine::Ref<GameObject>> set_aside;   // open hints a step has covered

    void awake() override {
        if (!Save_Playerpref::Get_Save_string("Tutorial_ingame").empty()) game_object()->set_active(false);
    }
    void start() override {
        for (engine::BoxCollider* box : game_object()->get_components_in_children<engine::BoxCollider>())
            triggers.emplace_back(box);
    }
    void late_update() override {
        const GameObject* frame = steps_frame.get();
        const bool free = frame == nullptr || !frame->active_in_hierarchy();
        for (const engine::Ref<engine::BoxCollider>& t : triggers)
            if (engine::BoxCollider* box = t.get(); box && box->enabled() != free) box->set_enabled(free);
        if (!free) {
            for (const engine::Ref<GameObject>& p : panels)
                if (GameObject* panel = p.get(); panel && panel->active_self()) {
                    panel->set_active(false);
                    set_aside.push_back(p);
                }
        } else if (!set_aside.empty()) {
            for (const engine::Ref<GameObject>& p : set_aside)
                if (GameObject* panel = p.get()) panel->set_active(true);
            set_aside.clear();
            engine::time::set_time_scale(0.0f);  // the hint's own freeze, as when it opened
        }
    }

  private:
    std::vector<engine::Ref<engine::BoxCollider>> triggers;
};

// Which pointer a step's panel leads on to.
enum class Lead { None, Move, Look, Run, Flash, Fly, Action, QuickPanel, Market, Complete };

struct Step {
    const char* save_key;  // the settings key that marks the step done
    const char* title;
    const char* body;
    Lead lead = Lead::None;
    const char* keys_body = nullptr;  // for the keyboard and mouse, when it differs
    const char* button = "Got it!";
};

// In tutorial order. A step that leads on to a pointer waits for the pointed-at action; one
// with no pointer simply follows on, two seconds later.
const std::vector<Step>& tutorial_steps() {
    static const std::vector<Step> steps{
        {.save_key = "tutorial_welcome",
         .title = "Welcome to Nimbus City",
         .body = "The streets need a hero, and today that's you.\n"
                 "A few quick moves and the city is yours.",
         .button = "Let's go!"},
        {.save_key = "tutorial_move",
         .title = "Walk",
         .body = "Put your left thumb on the stick and drag it\nto walk. Go on, take a few steps!",
         .lead = Lead::Move,
         .keys_body = "Walk with W A S D or the arrow keys.\nGo on, take a few steps!"},
        {.save_key = "tutorial_look",
         .title = "Look around",
         .body = "Drag the right stick left or right\nto swing the camera around you.",
         .lead = Lead::Look,
         .keys_body = "Hold the right mouse button and drag\nto swing the camera around you."},
        {.save_key = "tutorial_run",
         .title = "Run",
         .body = "Hold Run to sprint. Running burns stamina\n(the blue bar); stand still to get it back.",
         .lead = Lead::Run,
         .keys_body = "Hold Shift to sprint. Running burns stamina\n(the blue bar); stand still to get it back."},
        {.save_key = "tutorial_flash",
         .title = "Flash run",
         .body = "Hold Flash to run faster than anything in town.\nThe whole world slows down around you!",
         .lead = Lead::Flash,
         .keys_body = "Hold F to run faster than anything in town.\nThe whole world slows down around you!"},
        {.save_key = "tutorial_fly",
         .title = "Take off",
         .body = "Tap Fly to leave the ground, then drag the left\nstick to soar where you look. Land brings you down.",
         .lead = Lead::Fly,
         .keys_body = "Press G to leave the ground, then walk with W A S D\nto soar where you look. G again brings you down."},
        {.save_key = "tutorial_laser",
         .title = "Attack",
         .body = "Hold the right stick to attack. Empty-handed you burn\nwith your eye laser; with a gun in hand, you shoot.",
         .lead = Lead::Action,
         .keys_body = "Hold the left mouse button to attack. Empty-handed\nyou burn with your eye laser; with a gun, you shoot."},
        {.save_key = "tutorial_quick_pistol",
         .title = "Quick draw",
         .body = "Your pistol is ready. Tap the weapons button,\npick the pistol, then hold the right stick to shoot.",
         .lead = Lead::QuickPanel,
         .keys_body = "Your pistol is ready. Click the weapons button,\npick the pistol, then hold the left button to shoot."},
        {.save_key = "tutorial_market",
         .title = "The market",
         .body = "Guns, moves and outfits, all for sale.\nOpen the market: the first cash is on us!",
         .lead = Lead::Market},
        {.save_key = "tutorial_complete",
         .title = "You're ready",
         .body = "That's the basics, hero. Follow the yellow marker\nto meet your first contact. Good luck out there!",
         .lead = Lead::Complete,
         .button = "Play!"},
    };
    return steps;
}

struct Hint {
    const char* name;
    float ahead, side;  // metres from the hero's start along his facing, and to his right
    Vec3 half_extents;
    const char* title;
    const char* body;
    const char* keys_body = nullptr;  // for the keyboard and mouse, when it differs
};

const std::vector<Hint>& hints() {
    static const std::vector<Hint> h{
        {.name = "Hint_weapons",
         .ahead = 5.0f,
         .side = 0.0f,
         .half_extents = {7.0f, 1.5f, 1.0f},
         .title = "Weapons!",
         .body = "Walk over a gun to pick it up. Then hold\nthe right stick to aim and fire.",
         .keys_body = "Walk over a gun to pick it up. Then hold\nthe left mouse button to aim and fire."},
        {.name = "Hint_crates",
         .ahead = 13.0f,
         .side = -9.0f,
         .half_extents = {3.0f, 1.5f, 3.0f},
         .title = "Loose crates",
         .body = "Flash-run into the crates and send them flying.\nThey stack themselves again once you move on."},
    };
    return h;
}

constexpr Color kCard{0.07f, 0.1f, 0.17f, 0.94f};
constexpr Color kAccent{1.0f, 0.82f, 0.25f, 1.0f};
constexpr Color kButton{0.3f, 0.78f, 0.42f, 0.95f};

using ui::widget;

engine::Text* text(GameObject* go, const std::string& s, float size, engine::TextAlign align, Color c = Color::white()) {
    auto* t = go->add_component<engine::Text>();
    t->text = s;
    t->font_size = size;
    t->alignment = align;
    t->color = c;
    t->shadow = true;
    return t;
}

GameObject* button(GameObject* parent, const std::string& name, Vec2 pos, const std::string& caption,
                   GameObject* target, const std::string& method, const engine::CallArg& arg = {}) {
    GameObject* go = widget(name, parent, {0.5f, 0}, pos, {260, 84});
    go->add_component<engine::Image>()->color = kButton;
    go->add_component<engine::Button>()->add_handler(target, method, arg);
    text(widget("Label", go, {0.5f, 0.5f}, {0, 0}, {250, 80}), caption, 32, engine::TextAlign::MiddleCenter);
    return go;
}

// A dimmed layer over the whole screen that takes every press, so nothing under a panel is
// pressed while the game stands still.
GameObject* modal_backdrop(GameObject* parent, const std::string& name) {
    GameObject* go = widget(name, parent, {0.5f, 0.5f}, {0, 0}, {0, 0});
    ui::stretch(go);
    go->add_component<engine::Image>()->color = {0, 0, 0, 0.45f};
    go->add_component<engine::ui::PointerReceiver>();
    return go;
}

// A card in the middle of the screen; the caller adds its button first, then the texts.
GameObject* card(GameObject* parent, const std::string& name) {
    GameObject* go = widget(name, parent, {0.5f, 0.5f}, {0, 20}, {820, 380});
    go->add_component<engine::Image>()->color = kCard;
    return go;
}

void card_texts(GameObject* go, const std::string& title, const std::string& body,
                const std::string& keys_body = "") {
    text(widget("Title", go, {0.5f, 1}, {0, -60}, {760, 70}), title, 44, engine::TextAlign::MiddleCenter, kAccent);
    GameObject* b = widget("Body", go, {0.5f, 0.5f}, {0, 15}, {760, 170});
    engine::Text* t = text(b, body, 30, engine::TextAlign::MiddleCenter);
    if (keys_body.empty()) return;
    auto* words = b->add_component<Tutorial_device_text>();
    words->label = t;
    words->touch = body;
    words->keys = keys_body;
}

// A pulsing ring with a caption by it, hidden until the tutorial shows it.
GameObject* pointer(GameObject* overlay, const std::string& name, GameObject* control, const std::string& caption,
                    const std::string& keys_caption, GameObject* hud) {
    GameObject* go = widget(name, overlay, {0.5f, 0.5f}, {0, 0}, {160, 160});
    auto* ring = go->add_component<engine::Image>();
    ring->color = kAccent;
    ring->texture = "hud_ring";
    ring->preserve_aspect = true;
    auto* anim = go->add_component<engine::WidgetAnimator>();
    engine::WidgetAnimation beat = engine::WidgetAnimation::pulse("beat", 0.9f, 1.18f);
    beat.loop = true;
    anim->add_state(beat);
    anim->use_unscaled_time = true;
    auto* follow = go->add_component<Tutorial_pointer>();
    follow->control = control;
    follow->hud = hud;
    if (!caption.empty()) {
        GameObject* label = widget("Caption", go, {0.5f, 1}, {0, 34}, {340, 50});
        engine::Text* t = text(label, caption, 30, engine::TextAlign::MiddleCenter, kAccent);
        follow->caption = label;
        if (!keys_caption.empty()) {
            auto* words = label->add_component<Tutorial_device_text>();
            words->label = t;
            words->touch = caption;
            words->keys = keys_caption;
        }
    }
    go->set_active(false);
    return go;
}

// The first button in the scene whose press calls `method` (with `arg`, when given).
GameObject* find_button(engine::Scene& scene, const std::string& method, const std::string& arg = "") {
    GameObject* found = nullptr;
    scene.for_each_object([&](GameObject& go) {
        if (found || go.is_template()) return;
        auto* b = go.get_component<engine::Button>();
        if (!b) return;
        for (const engine::ButtonHandler& h : b->on_click)
            if (h.method == method && (arg.empty() || h.argument.as_string() == arg)) found = &go;
    });
    return found;
}

// The market's pistol item: the button on an object named after the weapon that is not the
// quick panel's.
GameObject* find_item(engine::Scene& scene, const std::string& name) {
    GameObject* found = nullptr;
    scene.for_each_object([&](GameObject& go) {
        if (found || go.is_template() || go.name() != name) return;
        auto* b = go.get_component<engine::Button>();
        if (!b) return;
        for (const engine::ButtonHandler& h : b->on_click)
            if (h.method == "Equipped_guns_for_instant_action") return;
        found = &go;
    });
    return found;
}

// Hands a pointer to every component in the scene with a field of that name: the hooks live
// in the hero, the camera and the market, each naming its own pointers.
int wire(engine::Scene& scene, const std::string& field, GameObject* pointer_object) {
    int n = 0;
    scene.for_each_object([&](GameObject& go) {
        if (go.is_template()) return;
        for (const auto& c : go.components()) {
            c->type().for_each_field([&](const engine::FieldInfo& f) {
                if (f.name != field || f.is_static || !f.set) return;
                if (f.set(c.get(), engine::RefBase(pointer_object))) ++n;
            });
        }
    });
    return n;
}

// The pointer a component of the scene already names under that field (a builder that lays
// out its own control may ring it itself), or nullptr.
GameObject* wired(engine::Scene& scene, const std::string& field) {
    GameObject* found = nullptr;
    scene.for_each_object([&](GameObject& go) {
        if (found || go.is_template()) return;
        for (const auto& c : go.components()) {
            c->type().for_each_field([&](const engine::FieldInfo& f) {
                if (found || f.name != field || f.is_static || !f.get) return;
                const engine::FieldValue v = f.get(c.get());
                if (const auto* ref = std::get_if<engine::RefBase>(&v))
                    found = dynamic_cast<GameObject*>(ref->get_object());
            });
        }
    });
    return found;
}

// The pointer for the hooks that name it under these fields: one already made for the
// control, else a new one ringing `control`; every field named is given it.
GameObject* pointer_for(engine::Scene& scene, GameObject* overlay, std::initializer_list<const char*> fields,
                        GameObject* control, const std::string& caption, const std::string& keys_caption,
                        GameObject* hud) {
    GameObject* p = nullptr;
    for (const char* f : fields)
        if (!p) p = wired(scene, f);
    if (!p) p = pointer(overlay, *fields.begin(), control, caption, keys_caption, hud);
    for (const char* f : fields) wire(scene, f, p);
    return p;
}

GameObject* hint_trigger(const Hint& h, Vec3 start, Vec3 forward, Vec3 right, float yaw_degrees,
                         GameObject* overlay) {
    GameObject* volume = GameObject::create(h.name);
    volume->transform().set_position(start + forward * h.ahead + right * h.side + Vec3{0, h.half_extents.y, 0});
    volume->transform().set_euler_angles({0, yaw_degrees, 0});
    auto* box = volume->add_component<engine::BoxCollider>();
    box->set_size(h.half_extents * 2.0f);
    box->set_trigger(true);
    auto* hint = volume->add_component<small_tutorial>();

    GameObject* panel = modal_backdrop(overlay, std::string(h.name) + "_panel");
    GameObject* hint_card = card(panel, "card");
    button(hint_card, "Hint_close", {0, 60}, "OK!", volume, "off_tutorial");
    card_texts(hint_card, h.title, h.body, h.keys_body ? h.keys_body : "");
    panel->set_active(false);
    hint->small_tutorial_panel = panel;
    return volume;
}

}  // namespace

NIMBUS_REGISTER(Tutorial_hints) {
    t.field("steps_frame", &Tutorial_hints::steps_frame)
        .field("panels", &Tutorial_hints::panels)
        .field("set_aside", &Tutorial_hints::set_aside);
}

NIMBUS_REGISTER(Tutorial_pointer) {
    t.field("control", &Tutorial_pointer::control)
        .field("caption", &Tutorial_pointer::caption)
        .field("hud", &Tutorial_pointer::hud)
        .field("margin", &Tutorial_pointer::margin);
}

NIMBUS_REGISTER(Tutorial_device_text) {
    t.field("label", &Tutorial_device_text::label)
        .field("touch", &Tutorial_device_text::touch)
        .field("keys", &Tutorial_device_text::keys);
}

NIMBUS_REGISTER(Tutorial_keys_walk) {}

void build_tutorial(engine::Scene& scene, const content::city::CityLayout& layout, const HudObjects& hud,
                    const MissionObjects& missions) {
    GameObject* canvas = GameObject::create("Tutorial_canvas");
    canvas->add_component<engine::Canvas>()->sort_order = 5;  // over the HUD and mission panels
    canvas->add_component<engine::RectTransform>();
    ui::stretch(canvas);
    GameObject* overlay = widget("Tutorial_pointers", canvas, {0.5f, 0.5f}, {0, 0}, {0, 0});
    ui::stretch(overlay);

    // The controls each pointer rings. The quick panel and the market come from their own
    // builders; they are found by the method their buttons call.
    GameObject* quick_open = find_button(scene, "Instant_action");
    GameObject* quick_pistol = find_button(scene, "Equipped_guns_for_instant_action", "Pistol");
    GameObject* market_open = find_button(scene, "market_btn_click");
    const bool quick_steps = quick_open && quick_pistol;
    const bool market_steps = market_open != nullptr;

    auto ring = [&](std::initializer_list<const char*> fields, GameObject* control, const char* caption,
                    const char* keys_caption = "") {
        return pointer_for(scene, overlay, fields, control, caption, keys_caption, hud.canvas);
    };
    GameObject* move = ring({"move_joystick_guide"}, hud.move, "Drag to walk", "W A S D to walk");
    move->add_component<Tutorial_keys_walk>();
    GameObject* look = ring({"rotate_cam_guide"}, hud.camera_rotate, "Drag to look", "Right-drag to look");
    GameObject* run = ring({"run_joystick_guide"}, hud.run_btn, "Hold to run", "Hold Shift to run");
    GameObject* flash = ring({"jump_joystick_guide"}, hud.flash_btn, "Hold to flash", "Hold F to flash");
    GameObject* fly = ring({"fly_btn_guide"}, hud.flyon_btn, "Tap to fly", "Press G to fly");
    GameObject* action = ring({"overview_joystick_guide"}, hud.camera_rotate, "Hold to attack",
                              "Hold the left button");

    GameObject* quick = nullptr;
    if (quick_steps) {
        quick = ring({"instant_selection_guidence"}, quick_open, "Tap for weapons");
        ring({"instant_pistol_selection_guidence"}, quick_pistol, "Pick the pistol");
    }
    GameObject* market = nullptr;
    if (market_steps) {
        market = ring({"market_button_guidence"}, market_open, "Open the market");
        ring({"Guns_selection_guidence"}, find_button(scene, "guns_button_clicked"), "Guns");
        ring({"pistol_btn_guidence"}, find_item(scene, "Pistol"), "Look at the pistol");
        // The market shows the balance at the top, where the HUD has it.
        ring({"money_guidence"}, hud.money_text, "Your cash");
        // The hero's buy and exit pointers are the market's own buy and exit pointers.
        ring({"pistol_buy_guidence", "buy_gun_guidence_btn"}, find_button(scene, "Buy", "Pistol"), "Buy it");
        ring({"market_exit_btn_guidence", "exit_market_guidence"}, find_button(scene, "Market_Exit_btn"),
             "Back to the street");
    }

    // ---- the tutorial and its step panels
    GameObject* tutorial_go = GameObject::create("Tutorial_ingame");
    tutorial_go->set_active(false);
    auto* tut = tutorial_go->add_component<Tutorial_ingame>();
    GameObject* frame = modal_backdrop(canvas, "main_tutorial_panel");
    tut->main_tutorial_panel = frame;

    GameObject* complete = GameObject::create("complete");
    complete->transform().set_parent(&overlay->transform(), false);
    complete->set_active(false);

    for (const Step& s : tutorial_steps()) {
        GameObject* lead = nullptr;
        switch (s.lead) {
            case Lead::None: break;
            case Lead::Move: lead = move; break;
            case Lead::Look: lead = look; break;
            case Lead::Run: lead = run; break;
            case Lead::Flash: lead = flash; break;
            case Lead::Fly: lead = fly; break;
            case Lead::Action: lead = action; break;
            case Lead::QuickPanel: lead = quick; break;
            case Lead::Market: lead = market; break;
            case Lead::Complete: lead = complete; break;
        }
        if (s.lead != Lead::None && lead == nullptr) continue;
        GameObject* panel = card(frame, s.save_key);
        // The step's data sits on the panel's first child: its continue button.
        const bool simple = s.lead == Lead::None || s.lead == Lead::Complete;
        GameObject* go_on = button(panel, "continue", {0, 60}, s.button, tutorial_go,
                                   simple ? "continue_simple" : "continue_btn", s.save_key);
        auto* step = go_on->add_component<next_tutorial_guide_continue_btn>();
        step->save_key = s.save_key;
        step->guidence_object_in_canvas = lead;
        card_texts(panel, s.title, s.body, s.keys_body ? s.keys_body : "");
        panel->set_active(false);
        tut->tuts.emplace_back(panel);
    }
    frame->set_active(false);

    tut->missions_system = missions.system;
    if (!missions.content.empty())
        if (auto* first = missions.content.front()->get_component_in_children<Generic_Dialogues>(true))
            tut->Next_Destination = first->game_object();

    // ---- the one-off hints near the start
    const float yaw = layout.hero_start_yaw_degrees * 3.14159265f / 180.0f;
    const Vec3 forward{std::sin(yaw), 0, std::cos(yaw)};
    const Vec3 right{forward.z, 0, -forward.x};
    GameObject* hint_group = GameObject::create("Tutorial_hints");
    std::vector<GameObject*> volumes;
    for (const Hint& h : hints()) {
        volumes.push_back(hint_trigger(h, layout.hero_start, forward, right, layout.hero_start_yaw_degrees, overlay));
        volumes.back()->transform().set_parent(&hint_group->transform(), true);
    }
    auto* waits = hint_group->add_component<Tutorial_hints>();
    waits->steps_frame = frame;
    for (GameObject* v : volumes)
        if (auto* h = v->get_component<small_tutorial>()) waits->panels.emplace_back(h->small_tutorial_panel.get());

    tutorial_go->set_active(true);
}

}  // namespace content
