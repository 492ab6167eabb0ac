// The market screen for a phone held sideways (1280 x 720 reference pixels). Along the top: the
// three page tabs, the money, the rewarded-video money offer and the exit. The room's camera
// keeps the preview figure on the left; the pages fill the right: the guns page with a button
// per gun and one detail panel per gun (statistics with bars, price, the four upgrades, buy
// and equip), the melee page with a card per combo (preview, buy, equip), and the clothes page
// with a card per outfit (swatch, try on, buy, wear). Every target is at least 84 pixels high
// (about 7 mm on a 6-inch phone); the tabs and the exit are larger. It fits a 20:9 phone and a
// 4:3 tablet as well: the right-hand pieces hang from the right edge, the pages end above 644.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "content/market.h"
#include "content/ui_builders.h"
#include "engine/core/scene.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "game/hud/ui_manager.h"
#include "game/market/gun_on.h"
#include "game/market/market_clothes_start_texture_selection.h"
#include "game/market/stroreopen.h"
#include "game/market/ui_manager_market.h"
#include "game/player/player_tps_controller.h"

using engine::Color;
using engine::GameObject;
using engine::TextAlign;
using engine::Vec2;

namespace content {

namespace {

// Keeps a gun panel's statistics bars at the weapon's values over its caps.
class Market_gun_stat_bars : public engine::Behaviour {
    NIMBUS_COMPONENT(Market_gun_stat_bars, engine::Behaviour)
  public:
    std::string gun_name;
    engine::Ref<engine::Image> damage_bar, clipsize_bar, range_bar;

    void update() override {
        Player_Tps_Controller* hero = Player_Tps_Controller::tps_controller.get();
        if (hero == nullptr) return;
        for (const Guns& g : hero->firearms.guns) {
            const GameObject* model = g.Gun.get();
            if (model == nullptr || model->name() != gun_name) continue;
            fill(damage_bar, g.damage, g.max_damage_reach);
            fill(clipsize_bar, g.clip_size, g.max_clipsize_reach);
            fill(range_bar, g.gun_Range, g.max_gunrange_reach);
            return;
        }
    }

  private:
    static void fill(const engine::Ref<engine::Image>& bar, int value, int cap) {
        if (engine::Image* im = bar.get())
            im->set_fill_amount(cap > 0 ? static_cast<float>(value) / static_cast<float>(cap)
                                        : 0.0f);
    }
};

const Color kPanel{0.07f, 0.08f, 0.12f, 0.86f};
const Color kCard{0.12f, 0.14f, 0.2f, 0.92f};
const Color kTab{0.25f, 0.45f, 0.85f, 0.95f};
const Color kBuy{0.95f, 0.7f, 0.2f, 0.95f};
const Color kEquip{0.3f, 0.75f, 0.4f, 0.95f};
const Color kUpgrade{0.35f, 0.55f, 0.95f, 0.95f};
const Color kGold{1, 0.88f, 0.35f, 1};

// A rectangle placed from the parent's top-left corner (x right, y down).
GameObject* at(const std::string& name, GameObject* parent, float x, float y, float w, float h) {
    return ui::widget(name, parent, {0, 1}, {x, -y}, {w, h}, {0, 1});
}

// A rectangle placed from the parent's top-right corner: `x` from the right edge to its own.
GameObject* at_right(const std::string& name, GameObject* parent, float x, float y, float w, float h) {
    return ui::widget(name, parent, {1, 1}, {-x, -y}, {w, h}, {1, 1});
}

engine::Image* paint(GameObject* go, Color c, const std::string& texture = "") {
    auto* im = go->add_component<engine::Image>();
    im->color = c;
    im->texture = texture;
    return im;
}

engine::Text* text(GameObject* parent, const std::string& name, const std::string& s, float x,
                   float y, float w, float h, float size, TextAlign align = TextAlign::MiddleLeft,
                   Color c = Color::white()) {
    auto* t = at(name, parent, x, y, w, h)->add_component<engine::Text>();
    t->text = s;
    t->font_size = size;
    t->alignment = align;
    t->color = c;
    t->wrap = false;
    t->shadow = true;
    return t;
}

// A button calling `method` on `target` with `arg`; its caption is the child "Label".
engine::Button* button_on(GameObject* go, const std::string& caption, float w, float h, Color c,
                          GameObject* target, const std::string& method, const engine::CallArg& arg,
                          float size) {
    paint(go, c);
    auto* b = go->add_component<engine::Button>();
    if (target != nullptr) b->add_handler(target, method, arg);
    engine::Text* label = text(go, "Label", caption, 0, 0, w, h, size, TextAlign::MiddleCenter);
    ui::stretch(label->game_object());
    return b;
}

engine::Button* button(GameObject* parent, const std::string& name, const std::string& caption,
                       float x, float y, float w, float h, Color c, GameObject* target,
                       const std::string& method, const engine::CallArg& arg = {},
                       float size = 26) {
    return button_on(at(name, parent, x, y, w, h), caption, w, h, c, target, method, arg, size);
}

GameObject* find_in(engine::Scene& scene, const std::string& name) {
    GameObject* found = nullptr;
    scene.for_each_object([&](GameObject& o) {
        if (found == nullptr && !o.is_template() && o.name() == name) found = &o;
    });
    return found;
}

// "outfit_emerald" -> "Emerald".
std::string outfit_title(std::string texture) {
    if (texture.rfind("outfit_", 0) == 0) texture = texture.substr(7);
    std::replace(texture.begin(), texture.end(), '_', ' ');
    if (!texture.empty())
        texture[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(texture[0])));
    return texture;
}

std::string gun_title(std::string name) {
    std::replace(name.begin(), name.end(), '_', ' ');
    return name;
}

// The page area right of the preview figure, under the top bar.
// The pages hang from the top bar at the right edge, so a 4:3 tablet (1108 reference pixels
// wide) slides them over the figure instead of cutting off their right side, and they end
// above the bottom of a 20:9 phone (644 reference pixels high).
constexpr float kPageRight = 10, kPageY = 104, kPageW = 840, kPageH = 532;

GameObject* page(GameObject* market_ui, const std::string& name) {
    GameObject* p = at_right(name, market_ui, kPageRight, kPageY, kPageW, kPageH);
    return p;
}

// One gun's detail panel; its buy button is the last child (the gun buttons rely on that).
GameObject* gun_detail_panel(GameObject* parent, Guns& g, const WeaponStats& w,
                             GameObject* hero_object) {
    GameObject* panel = at(w.name + "_detail", parent, 220, 0, 620, kPageH);
    paint(panel, kPanel);
    const std::string& n = w.name;
    text(panel, "Title", gun_title(n), 24, 6, 360, 56, 38, TextAlign::MiddleLeft, kGold);
    g.gun_price_text = text(panel, "gun_price_text", std::to_string(w.price) + "$", 380, 6, 216,
                            56, 34, TextAlign::MiddleRight, kGold);

    auto* bars = panel->add_component<Market_gun_stat_bars>();
    bars->gun_name = n;
    struct Row {
        const char* stat;
        std::string value_text, max_text, cost_text, method;
        engine::Ref<engine::Text>*value, *max, *cost;
        engine::Ref<engine::Button>* upgrade;
        engine::Ref<engine::Image>* bar;
    };
    const std::vector<Row> rows = {
        {"damage", "Damage : " + std::to_string(w.damage),
         "(Max : " + std::to_string(w.max_damage) + ")", "+" + std::to_string(w.damage_cost) + "$",
         "damage_increment_store", &g.gun_damage_text_store, &g.gun_max_damage_text_store,
         &g.damage_increment_cost_text_store, &g.damage_increment_btn, &bars->damage_bar},
        {"clipsize", "ClipSize : " + std::to_string(w.clip) + " Bullets",
         "(Max : " + std::to_string(w.max_clip) + ")", "+" + std::to_string(w.clip_cost) + "$",
         "clipsize_increment_store", &g.gun_clipsize_text_store, &g.gun_max_clipsize_text_store,
         &g.clipsize_increment_cost_text_store, &g.clipsize_increment_btn, &bars->clipsize_bar},
        {"bullets", "Bullets : " + std::to_string(w.bullets), "",
         "+" + std::to_string(w.bullets_cost) + "$", "bullets_increment_store",
         &g.gun_bullets_text_store, nullptr, &g.bullets_increment_cost_text_store,
         &g.bullets_increment_btn, nullptr},
        {"range", "Range : " + std::to_string(w.range),
         "(Max : " + std::to_string(w.max_range) + ")", "+" + std::to_string(w.range_cost) + "$",
         "gunrange_increment_store", &g.gun_range_text_store, &g.gun_max_range_text_store,
         &g.range_increment_cost_text_store, &g.range_increment_btn, &bars->range_bar},
    };
    float y = 70;
    for (const Row& r : rows) {
        GameObject* row = at(std::string(r.stat) + "_row", panel, 16, y, 588, 88);
        paint(row, {1, 1, 1, 0.06f});
        *r.value = text(row, std::string("gun_") + r.stat + "_text_store", r.value_text, 14, 4, 330,
                        42, 26);
        if (r.max)
            *r.max = text(row, std::string("gun_max_") + r.stat + "_text_store", r.max_text, 250, 4,
                          160, 42, 20, TextAlign::MiddleRight, {0.75f, 0.8f, 0.9f, 1});
        if (r.bar) {
            GameObject* frame = at("bar_frame", row, 14, 54, 396, 20);
            paint(frame, {0, 0, 0, 0.6f});
            engine::Image* fill = paint(at("bar", frame, 2, 2, 392, 16), {0.4f, 0.8f, 1.0f, 1});
            fill->image_type = engine::ImageType::Filled;
            fill->fill_method = engine::FillMethod::Horizontal;
            *r.bar = fill;
        }
        engine::Button* up = button(row, std::string(r.stat) + "_increment_btn", "", 424, 2, 156,
                                    84, kUpgrade, hero_object, r.method, engine::CallArg(n), 28);
        *r.upgrade = up;
        *r.cost = up->game_object()->get_component_in_children<engine::Text>(true);
        (*r.cost)->set_text(r.cost_text);
        y += 92;
    }
    // Equip first, buy last: the buy button must be the panel's last child.
    engine::Button* eqp = button(panel, "Eqp_btn", "Equip", 16, 440, 588, 86, kEquip, hero_object,
                                 "Equipped", engine::CallArg(n), 32);
    g.Eqp_btn = eqp->game_object();
    eqp->game_object()->set_active(w.owned);
    engine::Button* buy = button(panel, "buy_btn", "Buy  " + std::to_string(w.price) + "$", 16, 440,
                                 588, 86, kBuy, hero_object, "Buy", engine::CallArg(n), 32);
    g.buy_btn = buy;
    buy->game_object()->set_active(!w.owned);
    return panel;
}

struct MarketPages {
    GameObject* guns = nullptr;
    GameObject* melee = nullptr;
    GameObject* clothes = nullptr;
    GameObject* pistol_btn_guidence = nullptr;
    GameObject* pistol_buy_guidence = nullptr;
    GameObject* money_guidence = nullptr;
};

// A tutorial pointer: a pulsing gold ring over a target, hidden until the tutorial shows it.
GameObject* pointer(GameObject* parent, const std::string& name, float x, float y) {
    GameObject* p = at(name, parent, x, y, 90, 90);
    paint(p, {1, 0.85f, 0.2f, 0.9f}, "hud_ring");
    auto* wa = p->add_component<engine::WidgetAnimator>();
    engine::WidgetAnimation pulse = engine::WidgetAnimation::pulse("pulse", 0.8f, 1.25f);
    pulse.loop = true;
    wa->add_state(pulse);
    wa->play("pulse");
    p->set_active(false);
    return p;
}

// Hangs a pointer from its parent's top-right corner, `x` from the right edge.
void place_right(GameObject* p, float x, float y) {
    if (p == nullptr) return;
    auto* rt = p->get_component<engine::RectTransform>();
    rt->anchor_min = rt->anchor_max = rt->pivot = {1, 1};
    rt->anchored_position = {-x, -y};
}

void build_guns_page(GameObject* pg, Player_Tps_Controller& c, GameObject* hero_object,
                     MarketPages& out) {
    std::vector<GameObject*> buttons, panels;
    const std::vector<WeaponStats>& stats = hero_weapons();
    for (std::size_t i = 0; i < stats.size() && i < c.firearms.guns.size(); ++i) {
        const WeaponStats& w = stats[i];
        engine::Button* b =
            button(pg, w.name, gun_title(w.name), 0, 8 + 148.0f * static_cast<float>(i), 204, 136,
                   kCard, nullptr, "");
        text(b->game_object(), "Price", w.price == 0 ? "Free" : std::to_string(w.price) + "$", 0,
             90, 204, 40, 22, TextAlign::MiddleCenter, kGold);
        b->game_object()->get_component_in_children<engine::Text>(true)->font_size = 28;
        b->add_handler(b->game_object(), "press");
        buttons.push_back(b->game_object());
        GameObject* panel = gun_detail_panel(pg, c.firearms.guns[i], w, hero_object);
        panel->set_active(i == 0);
        panels.push_back(panel);
    }
    out.pistol_btn_guidence = pointer(pg, "pistol_btn_guidence", 150, 30);
    out.money_guidence = pointer(pg->transform().parent()->game_object(), "money_guidence", 0, 0);
    place_right(out.money_guidence, 278, 5);  // on the money, which hangs from the right edge
    out.pistol_buy_guidence = pointer(pg, "pistol_buy_guidence", 740, 438);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        auto* on = buttons[i]->add_component<gun_on>();
        on->gun_detail = panels[i];
        for (std::size_t j = 0; j < panels.size(); ++j)
            if (j != i) on->other_gun_details.emplace_back(panels[j]);
        on->pistol_btn_guidence = out.pistol_btn_guidence;
        on->pistol_buy_guidence = out.pistol_buy_guidence;
        on->money_guidence = out.money_guidence;
    }
}

GameObject* find_icon(const Hero_Store& store, const std::string& name) {
    for (const auto& ref : store.instant_selection_icons)
        if (GameObject* go = ref.get(); go != nullptr && go->name() == name) return go;
    return nullptr;
}

void build_melee_page(GameObject* pg, Player_Tps_Controller& c, GameObject* hero_object,
                      GameObject* figure) {
    struct Card {
        const char* title;
        const char* subtitle;
        int price;
        const char *preview, *buy, *equip;
        engine::Ref<GameObject>*buy_ref, *equip_ref;
    };
    const Card cards[] = {
        {"Combo 1", "Eye laser", 0, "Show_Reel_combo1", nullptr, "fight_combo1_Equipped", nullptr,
         nullptr},
        {"Combo 2", "Kick storm", c.store.price_combo_2, "Show_Reel_combo2", "fight_combo2_Buy",
         "fight_combo2_Equipped", &c.store.buy_combo2_btn, &c.store.Equipped_combo2_btn},
        {"Combo 3", "Power punch", c.store.price_combo_3, "Show_Reel_combo3", "fight_combo3_Buy",
         "fight_combo3_Equipped", &c.store.buy_combo3_btn, &c.store.Equipped_combo3_btn},
    };
    float x = 0;
    int index = 1;
    for (const Card& k : cards) {
        GameObject* card =
            at(std::string("combo") + std::to_string(index) + "_card", pg, x, 8, 270, 520);
        paint(card, kCard);
        text(card, "Title", k.title, 0, 16, 270, 50, 36, TextAlign::MiddleCenter, kGold);
        text(card, "Subtitle", k.subtitle, 0, 66, 270, 40, 26, TextAlign::MiddleCenter);
        text(card, "Price", k.price == 0 ? "Free" : std::to_string(k.price) + "$", 0, 110, 270, 40,
             28, TextAlign::MiddleCenter, kGold);
        button(card, "preview_combo" + std::to_string(index), "Preview", 20, 170, 230, 110,
               kUpgrade, figure, k.preview, {}, 30);
        GameObject* icon = find_icon(c.store, std::string("Combo") + std::to_string(index));
        engine::Button* equip =
            button(card, "Equipped_combo" + std::to_string(index) + "_btn", "Equip", 20, 396, 230,
                   110, kEquip, hero_object, k.equip, engine::CallArg(icon), 30);
        if (k.buy != nullptr) {
            engine::Button* buy = button(card, "buy_combo" + std::to_string(index) + "_btn",
                                         "Buy  " + std::to_string(k.price) + "$", 20, 396, 230, 110,
                                         kBuy, hero_object, k.buy, {}, 28);
            *k.buy_ref = buy->game_object();
            *k.equip_ref = equip->game_object();
            equip->game_object()->set_active(false);
        }
        x += 285;
        ++index;
    }
}

void build_clothes_page(GameObject* pg, Player_Tps_Controller& c, GameObject* hero_object) {
    const std::size_t n = c.store.clothes_system.size();
    const float w =
        n > 0
            ? std::min(270.0f, (kPageW - 15.0f * static_cast<float>(n - 1)) / static_cast<float>(n))
            : 0;
    float x = 0;
    for (clothes_store_system& cl : c.store.clothes_system) {
        GameObject* card = at(cl.texture + "_card", pg, x, 8, w, 520);
        paint(card, kCard);
        text(card, "Title", outfit_title(cl.texture), 0, 10, w, 50, 32, TextAlign::MiddleCenter,
             kGold);
        const float side = std::min(150.0f, w - 20);
        GameObject* swatch = at("swatch", card, (w - side) / 2, 66, side, side);
        paint(swatch, Color::white(), cl.texture);
        text(card, "Price",
             cl.amount_to_buy_this_dress == 0 ? "Free"
                                              : std::to_string(cl.amount_to_buy_this_dress) + "$",
             0, 224, w, 44, 28, TextAlign::MiddleCenter, kGold);
        button(card, "try_" + cl.texture, "Try on", 14, 280, w - 28, 100, kUpgrade, hero_object,
               "just_show_reel_on_player", engine::CallArg(cl.texture), 28);
        engine::Button* wear =
            button(card, "wear_" + cl.texture, "Wear", 14, 396, w - 28, 110, kEquip, hero_object,
                   "change_material_texture", engine::CallArg(cl.texture), 30);
        // The price is on the card; a narrow card's button says only what it does.
        const std::string price = std::to_string(cl.amount_to_buy_this_dress);
        const std::string caption = cl.amount_to_buy_this_dress == 0 ? "Get"
                                    : w < 220                        ? "Buy"
                                                                     : "Buy " + price + "$";
        engine::Button* buy =
            button(card, "buy_" + cl.texture, caption, 14, 396, w - 28, 110, kBuy, hero_object,
                   "change_material_texture", engine::CallArg(cl.texture), 30);
        cl.buy_button = buy->game_object();
        cl.equipped_btn = wear->game_object();
        wear->game_object()->set_active(false);
        x += w + 15;
    }
}

}  // namespace

NIMBUS_REGISTER(Market_gun_stat_bars) {
    t.field("gun_name", &Market_gun_stat_bars::gun_name)
        .field("damage_bar", &Market_gun_stat_bars::damage_bar)
        .field("clipsize_bar", &Market_gun_stat_bars::clipsize_bar)
        .field("range_bar", &Market_gun_stat_bars::range_bar);
}

void build_market(engine::Scene& scene, const HeroObjects& hero, const CameraRigObjects& rig,
                  const HudObjects& hud) {
    auto* c = hero.root->get_component<Player_Tps_Controller>();
    if (c == nullptr) return;
    MarketRoomObjects room = build_market_room();
    c->store.Player_clone_render_market = room.figure_outfit;
    if (auto* sel = room.figure->get_component<market_clothes_start_texture_selection>()) {
        sel->clothes.clear();
        for (const clothes_store_system& cl : c->store.clothes_system)
            sel->clothes.push_back(cl.texture);
    }

    // The market's operations work on the HUD's UI_Manager and sit beside it on its object; the
    // pause panel, the settings panel and the play camera are already its own.
    GameObject* manager_object = find_in(scene, "UI_Manager");
    if (manager_object == nullptr) manager_object = GameObject::create("UI_Manager");
    auto* m = manager_object->get_component<UI_Manager>();
    if (m == nullptr) m = manager_object->add_component<UI_Manager>();
    manager_object->add_component<UI_Manager_Market>()->manager = m;
    if (!m->player_cam) m->player_cam = rig.camera->get_component<engine::Camera>();
    m->selection_ui = hud.player_control_ui;
    m->market_room_with_cam = room.root;

    // The market button on the play controls, under the health and stamina bars; the
    // quick-selection button sits right of it.
    button(hud.player_control_ui, "market_btn", "Market", 24, 112, 170, 86,
           {0.95f, 0.7f, 0.2f, 0.85f}, manager_object, "market_btn_click", {}, 30);
    m->market_button_guidence = pointer(hud.player_control_ui, "market_button_guidence", 60, 196);

    // The market screen.
    GameObject* market_ui = ui::widget("market_ui", hud.canvas, {0, 0}, {0, 0}, {0, 0});
    ui::stretch(market_ui);
    m->market_ui = market_ui;
    GameObject* bar = at("market_top_bar", market_ui, 0, 0, 1280, 100);
    ui::stretch(bar);
    {
        auto* rt = bar->get_component<engine::RectTransform>();
        rt->anchor_min = {0, 1};
        rt->pivot = {0.5f, 1};
        rt->size_delta = {0, 100};
    }
    paint(bar, {0.05f, 0.05f, 0.08f, 0.9f});
    // The middle of the top edge is left to the banner ad: the tabs end left of it and the
    // money, the offer and the exit, hung from the right edge, start right of it, also on a 4:3
    // tablet, where the banner spans 394 to 714.
    button(bar, "guns_btn", "Guns", 16, 8, 120, 84, kTab, manager_object, "guns_button_clicked", {},
           28);
    button(bar, "melee_btn", "Melee", 144, 8, 120, 84, kTab, manager_object,
           "Melee_Combat_button_clicked", {}, 28);
    button(bar, "clothes_btn", "Clothes", 272, 8, 120, 84, kTab, manager_object,
           "clothes_button_clicked", {}, 28);
    m->total_score_market = at_right("total_score_market", bar, 252, 8, 142, 84)->add_component<engine::Text>();
    m->total_score_market->text = "$0";
    m->total_score_market->font_size = 34;
    m->total_score_market->alignment = TextAlign::MiddleRight;
    m->total_score_market->color = kGold;
    m->total_score_market->wrap = false;
    m->total_score_market->shadow = true;
    engine::Button* offer = button_on(at_right("show_rewarded_to_collect_money", bar, 134, 8, 110, 84), "+0$",
                                      110, 84, {0.55f, 0.3f, 0.85f, 0.95f}, manager_object,
                                      "show_rewarded_to_collect_money", {}, 26);
    m->text_mesh_reward_money_decide_text_market =
        offer->game_object()->get_component_in_children<engine::Text>(true);
    button_on(at_right("Market_Exit_btn", bar, 16, 8, 110, 84), "Exit", 110, 84, {0.85f, 0.25f, 0.25f, 0.95f},
              manager_object, "Market_Exit_btn", {}, 30);
    m->Guns_selection_guidence = pointer(bar, "Guns_selection_guidence", 31, 4);
    m->market_exit_btn_guidence = pointer(bar, "market_exit_btn_guidence", 0, 0);
    place_right(m->market_exit_btn_guidence.get(), 26, 4);

    MarketPages pages;
    pages.guns = page(market_ui, "guns_system");
    pages.melee = page(market_ui, "melee_combat_system");
    pages.clothes = page(market_ui, "clothes_system");
    build_guns_page(pages.guns, *c, hero.root, pages);
    build_melee_page(pages.melee, *c, hero.root, room.figure);
    build_clothes_page(pages.clothes, *c, hero.root);
    pages.melee->set_active(false);
    pages.clothes->set_active(false);
    m->guns_system = pages.guns;
    m->melee_combat_system = pages.melee;
    m->clothes_system = pages.clothes;
    m->pistol_btn_guidence = pages.pistol_btn_guidence;
    c->store.exit_market_guidence = m->market_exit_btn_guidence;
    c->store.buy_gun_guidence_btn = pages.pistol_buy_guidence;
    market_ui->set_active(false);
}

}  // namespace content
