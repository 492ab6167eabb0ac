/*
 * Flattens the objects below a path into the node list that traffic cars follow, and draws the
 * same objects as debug lines. The driving list is filled at start, or earlier when a car needs
 * it, while the drawing refills a separate list each time. Paths join a shared registry in awake
 * and leave it in on_destroy, and draw_overlay walks that registry.
 */
#include "game/traffic/path_maker.h"

#include <algorithm>
#include <cmath>

#include "engine/math/mathf.h"
#include "engine/render/renderer.h"
#include "engine/ui/inspector.h"

namespace {
// Live paths for the overlay; a path adds itself when it first exists and leaves when destroyed.
std::vector<engine::Ref<Path_maker>>& live_paths() {
    // Built on first use, so it exists by the time the first path registers.
    static std::vector<engine::Ref<Path_maker>> paths;
    return paths;
}
}  // namespace

NIMBUS_REGISTER(Path_maker) {
    t.field("line_color", &Path_maker::line_color)
        .field("nodes", &Path_maker::nodes)
        .field("optimized_list_of_nodes", &Path_maker::optimized_list_of_nodes);
}

void Path_maker::awake() { live_paths().emplace_back(this); }

void Path_maker::on_destroy() {
    auto& paths = live_paths();
    // Also sweeps out references that have already gone dead.
    paths.erase(std::remove_if(paths.begin(), paths.end(),
                               [this](const engine::Ref<Path_maker>& p) { return !p || p.get() == this; }),
                paths.end());
}

void Path_maker::start() { collect_nodes(); }

void Path_maker::collect_nodes() {
    // Cleared first, because a car may have collected the nodes before start does, and a second
    // pass would list each node twice.
    optimized_list_of_nodes.clear();
    transform().for_each_descendant(
        [this](engine::Transform& t) { optimized_list_of_nodes.emplace_back(t.game_object()); });
}

void Path_maker::drawing(std::vector<engine::Vec3>& pairs) {
    using engine::Vec3;
    nodes.clear();
    transform().for_each_descendant([this](engine::Transform& t) { nodes.emplace_back(t.game_object()); });
    const std::size_t n = nodes.size();
    for (std::size_t i = 0; i < n; ++i) {
        const engine::GameObject* node = nodes[i].get();
        if (!node) continue;
        const Vec3 here = node->transform().position();
        Vec3 before;
        if (i > 0) {
            if (const engine::GameObject* b = nodes[i - 1].get()) before = b->transform().position();
        } else if (n > 1) {
            if (const engine::GameObject* b = nodes[n - 1].get()) before = b->transform().position();
        }
        pairs.push_back(before);
        pairs.push_back(here);
        // The wire sphere: three circles of 12 segments.
        constexpr int kSegments = 12;
        constexpr float kRadius = 0.3f;
        for (int axis = 0; axis < 3; ++axis)
            for (int s = 0; s < kSegments; ++s) {
                auto at = [&](int k) {
                    // Step 3 of 12 is 90 degrees, and step 12 comes back to the start and closes
                    // the circle.
                    const float a = static_cast<float>(k) / kSegments * 2.0f * engine::kPi;
                    const float c = std::cos(a) * kRadius, d = std::sin(a) * kRadius;
                    return axis == 0 ? here + Vec3{0, c, d} : axis == 1 ? here + Vec3{c, 0, d} : here + Vec3{c, d, 0};
                };
                pairs.push_back(at(s));
                pairs.push_back(at(s + 1));
            }
    }
}

void Path_maker::draw_overlay() {
    if (!engine::render::debug_overlay_enabled(kOverlay)) return;
    for (const auto& r : live_paths()) {
        Path_maker* p = r.get();
        if (!p || !p->game_object()->active_in_hierarchy()) continue;
        std::vector<engine::Vec3> pairs;
        p->drawing(pairs);
        if (!pairs.empty()) engine::render::add_debug_lines(std::move(pairs), p->line_color);
    }
}
