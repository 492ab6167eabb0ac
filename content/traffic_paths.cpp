// The path network of "first": the city's lane and sidewalk loops made into paths whose nodes
// the population manager's searches find, and the layers of the streets.
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "content/traffic.h"
#include "engine/core/layers.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "game/traffic/path_maker.h"

namespace content {

namespace cc = content::city;
using engine::GameObject;
using engine::Vec3;

namespace {

// Keeps only the path nodes near its object in the physics world. Every node search is centred
// on the population manager and reaches at most its largest creation radius, so nodes farther
// than `reach` are never found; out of the world they cost the physics sync nothing (a few
// thousand static triggers would otherwise be walked at every query after a move).
class Path_node_window : public engine::Behaviour {
    NIMBUS_COMPONENT(Path_node_window, engine::Behaviour)
public:
    float reach = 110;         // metres: the largest creation radius (90) and 20 to move in
    float interval = 0.5f;     // seconds between updates
    float wait = 0;
    std::vector<engine::Ref<engine::Collider>> nodes;

    void start() override { refresh(); }
    void update() override {
        wait -= engine::time::delta_time();
        if (wait > 0) return;
        wait = interval;
        refresh();
    }
    // The nodes never move once the network is laid: their places are read once, into one
    // array, so a refresh does not work out thousands of world positions.
    void refresh() {
        if (places_.size() != nodes.size()) {
            places_.clear();
            for (const auto& n : nodes) {
                const engine::Collider* c = n.get();
                places_.push_back(c ? c->transform().position() : Vec3{});
            }
        }
        const Vec3 here = transform().position();
        const float r2 = reach * reach;
        for (std::size_t i = 0; i < places_.size(); ++i)
            if (engine::Collider* c = nodes[i].get()) {
                const float dx = places_[i].x - here.x, dz = places_[i].z - here.z;
                const bool near = dx * dx + dz * dz <= r2;
                if (c->enabled() != near) c->set_enabled(near);
            }
    }

private:
    std::vector<Vec3> places_;
};

}  // namespace

NIMBUS_REGISTER(Path_node_window) {
    t.field("reach", &Path_node_window::reach).field("interval", &Path_node_window::interval).field("nodes", &Path_node_window::nodes);
    t.method("refresh", &Path_node_window::refresh);
}

void keep_path_nodes_near(GameObject& follower, const PathNetwork& network) {
    auto* w = follower.add_component<Path_node_window>();
    for (const auto& c : network.node_colliders) w->nodes.push_back(c);
}

void define_traffic_layers() {
    engine::layers::define(traffic_layers::Cars, "Cars");
    engine::layers::define(traffic_layers::PathForward, "PathForward");
    engine::layers::define(traffic_layers::PathBackward, "PathBackward");
    engine::layers::define(traffic_layers::PathHuman, "PathHuman");
    // Nodes are only ever searched for: they touch nothing, so thousands of them cost the
    // simulation nothing.
    for (int path : {traffic_layers::PathForward, traffic_layers::PathBackward, traffic_layers::PathHuman})
        for (int other = 0; other < engine::layers::kCount; ++other) engine::physics::set_layer_collision(path, other, false);
}

int car_node_layer(const std::vector<Vec3>& nodes, std::size_t i) {
    const Vec3 d = nodes[(i + 1) % nodes.size()] - nodes[i];
    const float along = std::fabs(d.x) >= std::fabs(d.z) ? d.x : d.z;
    return along >= 0 ? traffic_layers::PathForward : traffic_layers::PathBackward;
}

PathNetwork build_path_network(const cc::CityLayout& L, GameObject* paths) {
    PathNetwork out;
    out.root = paths;
    if (!paths) return out;
    std::vector<GameObject*> nodes;
    for (const cc::PathLoop& loop : L.loops) {
        engine::Transform* t = paths->transform().find(loop.name);
        if (!t || t->child_count() != static_cast<int>(loop.nodes.size())) continue;
        GameObject* path = t->game_object();
        auto* pm = path->get_component<Path_maker>();
        if (!pm) pm = path->add_component<Path_maker>();
        const bool lane = loop.kind == cc::PathKind::Lane;
        pm->line_color = lane ? engine::Color{1.0f, 0.55f, 0.1f, 1} : engine::Color{0.2f, 0.85f, 1.0f, 1};
        (lane ? out.car_paths : out.pedestrian_paths)++;
        for (int i = 0; i < t->child_count(); ++i) {
            GameObject* node = t->child(i)->game_object();
            node->set_layer(lane ? car_node_layer(loop.nodes, static_cast<std::size_t>(i)) : traffic_layers::PathHuman);
            if (!node->get_component<engine::SphereCollider>()) nodes.push_back(node);
            ++out.nodes;
        }
    }
    // The node searches walk colliders in creation order and take the first that suits, so
    // the nodes get theirs in a shuffled order: otherwise every car would start on the loop
    // built first.
    std::uint64_t h = L.params.seed | 1;
    for (std::size_t i = nodes.size(); i > 1; --i) {
        h ^= h << 13, h ^= h >> 7, h ^= h << 17;
        std::swap(nodes[i - 1], nodes[static_cast<std::size_t>(h % i)]);
    }
    // The trigger sits just under the surface: ground probes and shots include triggers, and
    // must meet the road or the pavement first.
    for (GameObject* node : nodes) {
        auto* s = node->add_component<engine::SphereCollider>();
        s->set_radius(0.5f);
        s->set_center({0, -1.2f, 0});
        s->set_trigger(true);
        out.node_colliders.emplace_back(s);
    }
    return out;
}

}  // namespace content
