// The minimap: a drawn map of the city's blocks around the hero, north up, at the bottom between
// the hero's figure and the right stick's area, clear of the stick on a 4:3 tablet too (the top
// left under the bars holds the market and quick-selection buttons), with the hero, the mission's
// destination and the officers after him as dots. Each dot follows a world marker
// (`Clamped_inside_minimap`, a child of what it marks), so a far destination or officer clings
// to the map's ring in its direction.
#include <algorithm>
#include <string>
#include <vector>

#include "content/first_scene.h"
#include "content/ui_builders.h"
#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "game/frontend/minimap.h"
#include "game/missions/mission_generic_system.h"
#include "game/traffic/ai_manager.h"

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace content {

namespace {

using ui::widget;

// Metres from the hero to the map's ring, and reference pixels from its centre to the ring.
constexpr float kMapMetres = 120.0f;
constexpr float kMapHalfPixels = 95.0f;
// Markers ride about a metre up, where the map's centre is, so the clamp works in the plane.
constexpr float kMarkerHeight = 1.0f;

struct BlockLook {
    city::BlockKind kind;
    Color color;
};
constexpr BlockLook kBlockLooks[] = {
    {city::BlockKind::Buildings, {0.55f, 0.58f, 0.66f, 0.85f}},
    {city::BlockKind::Park, {0.3f, 0.6f, 0.32f, 0.95f}},
    {city::BlockKind::Plaza, {0.72f, 0.66f, 0.52f, 0.95f}},
};

Color block_color(city::BlockKind k) {
    for (const BlockLook& l : kBlockLooks)
        if (l.kind == k) return l.color;
    return {0.5f, 0.5f, 0.5f, 1};
}

GameObject* dot(GameObject* parent, const std::string& name, Color c, float size) {
    GameObject* go = widget(name, parent, {0.5f, 0.5f}, {0, 0}, {size, size});
    auto* im = go->add_component<engine::Image>();
    im->color = c;
    im->texture = "hud_disc";
    im->preserve_aspect = true;
    return go;
}

// A marker child on `thing`, clamped around `hero`.
GameObject* world_marker(GameObject* thing, GameObject* hero, float local_height) {
    GameObject* m = GameObject::create("minimap_marker");
    m->transform().set_parent(&thing->transform(), false);
    m->transform().set_local_position({0, local_height, 0});
    auto* c = m->add_component<Clamped_inside_minimap>();
    c->player = hero;
    c->MinimapSize = kMapMetres;
    return m;
}

// Places the map's pieces each frame: the blocks around the hero and a dot per marker.
class Minimap_view : public engine::Behaviour {
    NIMBUS_COMPONENT(Minimap_view, engine::Behaviour)
public:
    engine::Ref<GameObject> player;             // the hero
    engine::Ref<GameObject> blocks_layer;       // parent of the block rectangles
    engine::Ref<GameObject> dots_layer;         // parent of the dots
    engine::Ref<GameObject> destination_holder; // follows the mission's destination
    engine::Ref<GameObject> destination_dot;

    struct Block {
        float min_x, min_z, max_x, max_z;
        engine::Ref<GameObject> image;
    };
    struct Dot {
        engine::Ref<GameObject> marker;
        engine::Ref<GameObject> image;
    };
    std::vector<Block> blocks;
    std::vector<Dot> dots;

    void update() override {
        follow_destination();
        if (!officers_marked_) mark_officers();
    }

    void late_update() override {
        GameObject* hero = player.get();
        if (!hero) return;
        const Vec3 c = Clamped_inside_minimap::centre_of(*hero);
        const float s = kMapHalfPixels / kMapMetres;
        for (Block& b : blocks) {
            GameObject* im = b.image.get();
            if (!im) continue;
            const float x0 = std::max(-kMapHalfPixels, (b.min_x - c.x) * s);
            const float x1 = std::min(kMapHalfPixels, (b.max_x - c.x) * s);
            const float y0 = std::max(-kMapHalfPixels, (b.min_z - c.z) * s);
            const float y1 = std::min(kMapHalfPixels, (b.max_z - c.z) * s);
            const bool inside = x1 > x0 && y1 > y0;
            if (im->active_self() != inside) im->set_active(inside);
            if (!inside) continue;
            auto* rt = im->get_component<engine::RectTransform>();
            rt->anchored_position = {(x0 + x1) * 0.5f, (y0 + y1) * 0.5f};
            rt->size_delta = {x1 - x0, y1 - y0};
        }
        for (Dot& d : dots) {
            GameObject* im = d.image.get();
            if (!im) continue;
            GameObject* m = d.marker.get();
            const bool shown = m && m->active_in_hierarchy();
            if (im->active_self() != shown) im->set_active(shown);
            if (!shown) continue;
            const Vec3 p = m->transform().position();
            im->get_component<engine::RectTransform>()->anchored_position = {(p.x - c.x) * s, (p.z - c.z) * s};
        }
    }

private:
    void follow_destination() {
        GameObject* holder = destination_holder.get();
        if (!holder) return;
        if (!missions_) {
            if (GameObject* go = GameObject::find("Mission_Generic_System"))
                missions_ = go->get_component<Mission_Generic_System>();
        }
        const Mission_Generic_System* sys = missions_.get();
        GameObject* target = sys ? sys->destiny_point_selected.get() : nullptr;
        const bool on = target != nullptr && target->active_in_hierarchy();
        if (holder->active_self() != on) holder->set_active(on);
        if (on) holder->transform().set_position(target->transform().position());
    }

    // The officers come from the population manager's pool, made at its start: each copy gets
    // a marker of its own, shown while the officer is out.
    void mark_officers() {
        const AI_Manager* m = AI_Manager::ai_manager_singleton.get();
        if (!m || m->all_ai_police_characters_spawned.empty()) return;
        officers_marked_ = true;
        GameObject* layer = dots_layer.get();
        GameObject* hero = player.get();
        if (!layer || !hero) return;
        for (const engine::Ref<GameObject>& o : m->all_ai_police_characters_spawned)
            if (GameObject* officer = o.get())
                dots.push_back({world_marker(officer, hero, kMarkerHeight),
                                dot(layer, "minimap_officer", {0.25f, 0.5f, 1, 1}, 16)});
        // The destination and the hero stay on top of the officers.
        for (const char* top : {"minimap_destination", "minimap_hero"})
            for (const Dot& d : dots)
                if (GameObject* im = d.image.get(); im && im->name() == top) im->transform().set_as_last_sibling();
    }

    engine::Ref<Mission_Generic_System> missions_;
    bool officers_marked_ = false;
};

}  // namespace

NIMBUS_REGISTER(Minimap_view) {
    t.field("player", &Minimap_view::player)
        .field("blocks_layer", &Minimap_view::blocks_layer)
        .field("dots_layer", &Minimap_view::dots_layer)
        .field("destination_holder", &Minimap_view::destination_holder)
        .field("destination_dot", &Minimap_view::destination_dot);
}

void build_minimap(const city::CityLayout& layout, const HudObjects& hud, GameObject* hero) {
    const float size = kMapHalfPixels * 2;
    GameObject* frame = widget("minimap", hud.player_control_ui, {0.5f, 0}, {100, 16}, {size + 8, size + 8}, {0.5f, 0});
    frame->add_component<engine::Image>()->color = {0, 0, 0, 0.6f};
    GameObject* map = widget("minimap_area", frame, {0.5f, 0.5f}, {0, 0}, {size, size});
    map->add_component<engine::Image>()->color = {0.16f, 0.17f, 0.2f, 0.75f};  // the streets
    GameObject* blocks = widget("minimap_blocks", map, {0.5f, 0.5f}, {0, 0}, {size, size});
    GameObject* ring = widget("minimap_ring", map, {0.5f, 0.5f}, {0, 0}, {size, size});
    {
        auto* im = ring->add_component<engine::Image>();
        im->color = {1, 1, 1, 0.35f};
        im->texture = "hud_ring";
        im->preserve_aspect = true;
    }
    GameObject* dots = widget("minimap_dots", map, {0.5f, 0.5f}, {0, 0}, {size, size});

    auto* view = map->add_component<Minimap_view>();
    view->player = hero;
    view->blocks_layer = blocks;
    view->dots_layer = dots;
    for (const city::Block& b : layout.blocks) {
        GameObject* im = widget("minimap_block", blocks, {0.5f, 0.5f}, {0, 0}, {0, 0});
        im->add_component<engine::Image>()->color = block_color(b.kind);
        view->blocks.push_back({b.kerb.min.x, b.kerb.min.z, b.kerb.max.x, b.kerb.max.z, im});
    }

    GameObject* holder = GameObject::create("minimap_destination_holder");
    holder->set_active(false);
    view->destination_holder = holder;
    view->destination_dot = dot(dots, "minimap_destination", {1, 0.8f, 0.2f, 1}, 22);
    view->dots.push_back({world_marker(holder, hero, kMarkerHeight), view->destination_dot});
    view->dots.push_back({world_marker(hero, hero, kMarkerHeight), dot(dots, "minimap_hero", {1, 1, 1, 1}, 20)});
}

}  // namespace content
