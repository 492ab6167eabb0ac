// The small street of the scene "first": people of every kind walking the pedestrian loops near
// the hero's start (the sidewalk rings and the plaza's promenade), and a driver resting on a bench. Their templates are copied once when the
// scene is built; `Street_people` hands each resting copy back to its loop, on a node near the
// camera, the way the population pools will (it writes the rest radius and keeps the wander
// counter in step as they do).
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "content/characters.h"
#include "engine/core/component.h"
#include "engine/core/time.h"
#include "engine/math/random.h"
#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "game/characters/enemy_subscribe.h"
#include "game/traffic/ai_manager.h"
#include "game/traffic/path_maker.h"

namespace content {

namespace {

using engine::GameObject;
using engine::Vec3;
namespace cc = content::city;

// The rest radius the pools copy from the best quality preset.
constexpr int kRestRadius = 80;

class Street_people : public engine::Behaviour {
    NIMBUS_COMPONENT(Street_people, engine::Behaviour)
public:
    std::vector<engine::Ref<GameObject>> people;
    std::vector<int> first_nodes;       // where each starts on its loop
    float check_every = 1.0f;           // seconds between passes
    float next_check = 0;
    bool placed_once = false;

    void start() override {
        if (EnemySubscribe::radius_to_destroy_human == 0) EnemySubscribe::radius_to_destroy_human = kRestRadius;
    }

    void update() override {
        next_check -= engine::time::delta_time();
        if (next_check > 0) return;
        next_check = check_every;
        const engine::Camera* cam = engine::Camera::main();
        for (std::size_t i = 0; i < people.size(); ++i) {
            GameObject* p = people[i].get();
            if (!p || p->active_self()) continue;
            EnemySubscribe* brain = p->get_component<EnemySubscribe>();
            if (!brain || !brain->start_method_has_passed) continue;
            place(*p, *brain, placed_once ? -1 : first_nodes[i], cam);
        }
        placed_once = true;
    }

    // Back on its loop: on `node`, or on a random node within the rest radius of the camera.
    void place(GameObject& person, EnemySubscribe& brain, int node, const engine::Camera* cam) {
        GameObject* path_object = brain.path_ref.get();
        Path_maker* path = path_object ? path_object->get_component<Path_maker>() : nullptr;
        if (!path || path->optimized_list_of_nodes.empty()) return;
        const auto& nodes = path->optimized_list_of_nodes;
        if (node < 0) {
            const Vec3 eye = cam ? cam->transform().position() : person.transform().position();
            const float reach = static_cast<float>(EnemySubscribe::radius_to_destroy_human) * 0.8f;
            std::vector<int> near;
            for (std::size_t k = 0; k < nodes.size(); ++k)
                if (GameObject* n = nodes[k].get(); n && (n->transform().position() - eye).magnitude() < reach)
                    near.push_back(static_cast<int>(k));
            if (near.empty()) return;
            node = near[static_cast<std::size_t>(engine::random::range(0, static_cast<int>(near.size())))];
        }
        GameObject* n = nodes[static_cast<std::size_t>(node) % nodes.size()].get();
        if (!n) return;
        person.transform().set_position(n->transform().position());
        brain.currentnode = node;
        person.set_active(true);
        if (AI_Manager::count >= 2) AI_Manager::count = 0;
    }

    // Alarms the person nearest the hero against the hero, as a blow would (radius 30).
    void alarm_street() {
        GameObject* hero = GameObject::find_with_tag(tags::Player);
        if (!hero) return;
        EnemySubscribe* nearest = nullptr;
        float best = std::numeric_limits<float>::infinity();
        for (const auto& r : people) {
            GameObject* p = r.get();
            if (!p || !p->active_in_hierarchy()) continue;
            const float d = (p->transform().position() - hero->transform().position()).sqr_magnitude();
            if (d < best) {
                best = d;
                nearest = p->get_component<EnemySubscribe>();
            }
        }
        if (nearest) nearest->which_action_behaviour_should_perform_next(hero, 30);
    }
};

// Pedestrian loops of single blocks (sidewalk rings and the promenades of parks and plazas)
// whose nearest node lies within `radius` of `near`, nearest first.
std::vector<int> loops_near(const cc::CityLayout& L, Vec3 near, float radius) {
    std::vector<std::pair<float, int>> found;
    std::vector<int> candidates = L.loops_of(cc::PathKind::Sidewalk);
    for (int i : L.loops_of(cc::PathKind::Promenade)) candidates.push_back(i);
    for (int i : candidates) {
        const cc::PathLoop& loop = L.loops[static_cast<std::size_t>(i)];
        if (loop.block < 0) continue;
        float best = std::numeric_limits<float>::infinity();
        for (const Vec3& n : loop.nodes) best = std::min(best, (n - near).magnitude());
        if (best <= radius) found.emplace_back(best, i);
    }
    std::sort(found.begin(), found.end());
    std::vector<int> out;
    for (const auto& f : found) out.push_back(f.second);
    return out;
}

// The node of `loop` nearest to `near`.
int nearest_node(const cc::PathLoop& loop, Vec3 near) {
    int best = 0;
    float d = std::numeric_limits<float>::infinity();
    for (std::size_t k = 0; k < loop.nodes.size(); ++k) {
        const float dk = (loop.nodes[k] - near).magnitude();
        if (dk < d) {
            d = dk;
            best = static_cast<int>(k);
        }
    }
    return best;
}

}  // namespace

NIMBUS_REGISTER(Street_people) {
    t.field("people", &Street_people::people)
        .field("check_every", &Street_people::check_every)
        .field("placed_once", &Street_people::placed_once);
    t.method("alarm_street", &Street_people::alarm_street);
}

StreetSettings& street_settings() {
    static StreetSettings s;
    return s;
}

GameObject* build_street(const cc::CityLayout& L, GameObject* paths, Vec3 near) {
    const StreetSettings& cfg = street_settings();
    GameObject* street = GameObject::create("Street");
    auto* helper = street->add_component<Street_people>();
    const std::vector<int> loops = loops_near(L, near, cfg.radius);
    if (loops.empty() || !paths) return street;

    GameObject* money = build_money_template();
    const CharacterEffects effects = build_character_effects();
    GameObject* templates = GameObject::create_template("People_templates");
    auto path_object = [&](int loop) -> GameObject* {
        engine::Transform* t = paths->transform().find(L.loops[static_cast<std::size_t>(loop)].name);
        if (!t) return nullptr;
        if (!t->game_object()->get_component<Path_maker>()) t->game_object()->add_component<Path_maker>();
        return t->game_object();
    };

    struct Group {
        CharacterKind kind;
        int count;
    };
    const Group groups[] = {{CharacterKind::Civilian, cfg.civilians}, {CharacterKind::Police, cfg.police},
                            {CharacterKind::Gangster, cfg.gangsters}, {CharacterKind::Thug, cfg.thugs},
                            {CharacterKind::Soldier, cfg.soldiers}};
    int placed = 0;
    for (const Group& g : groups) {
        const std::vector<CharacterLook>& looks = character_looks(g.kind);
        std::vector<GameObject*> kind_templates;
        for (std::size_t i = 0; i < looks.size() && static_cast<int>(i) < g.count; ++i) {
            GameObject* t = build_character_template(
                g.kind, looks[i], std::string(character_kind_name(g.kind)) + "_" + std::to_string(i), money, effects);
            t->transform().set_parent(&templates->transform(), false);
            kind_templates.push_back(t);
        }
        for (int i = 0; i < g.count; ++i, ++placed) {
            // People spread over the nearest loops, and along each loop from the node nearest
            // the start onwards, a few nodes apart.
            const int loop = loops[static_cast<std::size_t>(placed) % std::min<std::size_t>(loops.size(), 3)];
            const cc::PathLoop& pl = L.loops[static_cast<std::size_t>(loop)];
            const int n = static_cast<int>(pl.nodes.size());
            const int node = (nearest_node(pl, near) + (placed / 3) * 2 + (placed % 2) * n / 2) % n;
            GameObject* copy = engine::instantiate(*kind_templates[static_cast<std::size_t>(i) % kind_templates.size()],
                                                   pl.nodes[static_cast<std::size_t>(node)], engine::Quat::identity());
            copy->set_name(std::string(character_kind_name(g.kind)) + "_" + std::to_string(i));
            EnemySubscribe* brain = copy->get_component<EnemySubscribe>();
            brain->path_ref = path_object(loop);
            brain->currentnode = node;
            helper->people.emplace_back(copy);
            helper->first_nodes.push_back(node);
        }
    }

    // A driver waiting on a bench at the edge of the nearest block (no car yet to sit in).
    if (cfg.drivers > 0) {
        const cc::PathLoop& pl = L.loops[static_cast<std::size_t>(loops.front())];
        const Vec3 node = pl.nodes[static_cast<std::size_t>(nearest_node(pl, near))];
        const Vec3 lot = L.blocks[static_cast<std::size_t>(pl.block)].lot.centre();
        Vec3 inward = Vec3{lot.x - node.x, 0, lot.z - node.z}.normalized();
        // Beside a sidewalk ring the bench stands on the lot's side; beside a promenade, on its
        // outer side, out of the plaza's middle.
        if (pl.kind == cc::PathKind::Promenade) inward = inward * -1.0f;
        const Vec3 seat = node + inward * 1.6f;
        const float yaw = std::atan2(-inward.x, -inward.z) * engine::kRad2Deg;
        GameObject* bench = GameObject::create("Bench");
        bench->transform().set_position(seat + Vec3{0, 0.22f, 0});
        bench->transform().set_euler_angles({0, yaw, 0});
        bench->transform().set_local_scale({1.4f, 0.44f, 0.45f});
        auto* mr = bench->add_component<engine::MeshRenderer>();
        mr->mesh = engine::meshes::unit_box();
        mr->material.color = {0.45f, 0.3f, 0.18f, 1};
        GameObject* t = build_character_template(CharacterKind::Driver, character_looks(CharacterKind::Driver)[0],
                                                 "driver_0", money, effects);
        t->transform().set_parent(&templates->transform(), false);
        GameObject* driver = engine::instantiate(*t, seat + Vec3{0, 0.02f, -0.05f}, engine::Quat::euler(0, yaw, 0));
        driver->set_name("driver_0");
    }
    return street;
}

}  // namespace content
