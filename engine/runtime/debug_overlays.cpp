/*
 * Turns navigation, physics and trigger data into coloured line lists for the renderer, and
 * connects the inspector to the animator and the script console. Installing it registers a system
 * that, after each late update, asks which overlays are ticked and runs the matching functions.
 * Every list holds points in pairs, two to a segment. Overlays offered by other modules sit in one
 * process-wide list that the system walks after the three built-in ones.
 */
#include "engine/runtime/debug_overlays.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/animation/animation_system.h"
#include "engine/animation/animator.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/system.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/collider.h"
#include "engine/render/renderer.h"
#include "engine/runtime/script_actions.h"
#include "engine/runtime/script_console.h"
#include "engine/ui/inspector.h"

namespace engine::runtime {

namespace {

Color area_color(NavArea a) {
    switch (a) {
        case NavArea::Road: return {0.35f, 0.45f, 1.0f, 1};
        case NavArea::Sidewalk: return {0.2f, 0.95f, 0.9f, 1};
        case NavArea::Grass: return {0.3f, 1.0f, 0.3f, 1};
        default: return {1.0f, 0.85f, 0.3f, 1};
    }
}

// Appends the 12 edges of an axis-aligned box as 24 points. Corners 0 to 3 go round the bottom and
// 4 to 7 lie directly above them, so each pass adds a bottom edge, a top edge and an upright. For
// i = 3, j wraps to 0, giving 3-0, 7-4 and 3-7.
void box_edges(const physics::Bounds& b, std::vector<Vec3>& out) {
    const Vec3 lo = b.min, hi = b.max;
    const std::array<Vec3, 8> c = {Vec3{lo.x, lo.y, lo.z}, Vec3{hi.x, lo.y, lo.z}, Vec3{hi.x, lo.y, hi.z},
                                   Vec3{lo.x, lo.y, hi.z}, Vec3{lo.x, hi.y, lo.z}, Vec3{hi.x, hi.y, lo.z},
                                   Vec3{hi.x, hi.y, hi.z}, Vec3{lo.x, hi.y, hi.z}};
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        for (auto [a, b2] : {std::pair{i, j}, std::pair{i + 4, j + 4}, std::pair{i, i + 4}}) {
            out.push_back(c[static_cast<std::size_t>(a)]);
            out.push_back(c[static_cast<std::size_t>(b2)]);
        }
    }
}

}  // namespace

void add_navigation_lines() {
    const NavDebugGeometry g = navigation::debug_geometry();
    // Triangle edges, one list per area colour (a few colours, so a few draw lists).
    std::array<std::vector<Vec3>, 5> by_area;
    const Vec3 lift{0, 0.05f, 0};  // just above the ground it lies on
    // Three consecutive points make a triangle; one or two left over at the end are ignored.
    for (std::size_t t = 0; t + 2 < g.triangles.size(); t += 3) {
        // A triangle without an area entry counts as plain ground.
        const auto area = t / 3 < g.triangle_areas.size() ? g.triangle_areas[t / 3] : NavArea::Ground;
        // An area value past the end of the array shares the last list instead of indexing out of
        // range.
        auto& out = by_area[std::min<std::size_t>(static_cast<std::size_t>(area), by_area.size() - 1)];
        // The modulo closes the triangle: edges 0-1, 1-2 and 2-0. An edge shared by two triangles
        // is added once for each.
        for (int e = 0; e < 3; ++e) {
            out.push_back(g.triangles[t + static_cast<std::size_t>(e)] + lift);
            out.push_back(g.triangles[t + static_cast<std::size_t>((e + 1) % 3)] + lift);
        }
    }
    for (std::size_t a = 0; a < by_area.size(); ++a)
        if (!by_area[a].empty()) render::add_debug_lines(std::move(by_area[a]), area_color(static_cast<NavArea>(a)));
    if (!g.path_lines.empty()) render::add_debug_lines(g.path_lines, {1.0f, 0.3f, 1.0f, 1});
    if (!g.obstacle_lines.empty()) render::add_debug_lines(g.obstacle_lines, {1.0f, 0.2f, 0.2f, 1});
}

void add_physics_lines(const Scene& scene) {
    std::vector<Vec3> solid, triggers;
    scene.for_each_object([&](const GameObject& go) {
        // Templates and inactive objects are left out, so the overlay shows only what is live in
        // the scene.
        if (go.is_template() || !go.active_in_hierarchy()) return;
        for (Collider* c : go.get_components<Collider>())
            if (c->enabled()) box_edges(c->bounds(), c->is_trigger() ? triggers : solid);
    });
    if (!solid.empty()) render::add_debug_lines(std::move(solid), {0.3f, 1.0f, 0.3f, 1});
    if (!triggers.empty()) render::add_debug_lines(std::move(triggers), {1.0f, 0.9f, 0.2f, 1});
}

void add_trigger_lines(const Scene& scene) {
    std::vector<Vec3> lines;
    auto segment = [&](Vec3 a, Vec3 b) {
        lines.push_back(a);
        lines.push_back(b);
    };
    scene.for_each_object([&](const GameObject& go) {
        if (go.is_template() || !go.active_in_hierarchy()) return;
        const Transform& t = go.transform();
        for (Collider* c : go.get_components<Collider>()) {
            if (!c->enabled() || !c->is_trigger()) continue;
            if (auto* box = dynamic_cast<BoxCollider*>(c)) {
                // The twelve edges of the box as it is turned and scaled with its object.
                const Vec3 h = box->size() * 0.5f, o = box->center();
                // The bits of `i` choose the side on x, y and z: i = 5 (binary 101) is +x, -y, +z.
                // The offset is applied in local space, and transform_point then carries it into
                // the world.
                auto corner = [&](int i) {
                    return t.transform_point(o + Vec3{i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y,
                                                      i & 4 ? h.z : -h.z});
                };
                // An edge joins two corners that differ in one bit. Starting only from the corner
                // where that bit is clear yields each edge once: 8 corners times 3 bits, halved,
                // is 12.
                for (int i = 0; i < 8; ++i)
                    for (int bit : {1, 2, 4})
                        if (!(i & bit)) segment(corner(i), corner(i | bit));
            } else if (auto* sphere = dynamic_cast<SphereCollider*>(c)) {
                // Three great circles, one about each axis.
                const Vec3 sc = t.lossy_scale();
                // A sphere stays round under uneven scale by taking the largest axis, with the
                // sign dropped: radius 0.5 under scale (1, -3, 2) is drawn as 1.5.
                const float r = sphere->radius() *
                                std::max({std::abs(sc.x), std::abs(sc.y), std::abs(sc.z)});
                const Vec3 centre = t.transform_point(sphere->center());
                constexpr int kSteps = 24;
                for (int axis = 0; axis < 3; ++axis)
                    for (int k = 0; k < kSteps; ++k) {
                        auto at = [&](int step) {
                            // With 24 steps each segment spans 15 degrees, and step 24 comes back
                            // round to the angle of step 0, closing the circle.
                            const float a = 6.2831853f * static_cast<float>(step) / kSteps;
                            const float u = std::cos(a) * r, v = std::sin(a) * r;
                            return centre + (axis == 0   ? Vec3{0, u, v}
                                             : axis == 1 ? Vec3{u, 0, v}
                                                         : Vec3{u, v, 0});
                        };
                        segment(at(k), at(k + 1));
                    }
            } else {
                // Other collider kinds are shown by their bounds, which do not turn with the
                // object.
                box_edges(c->bounds(), lines);
            }
        }
    });
    if (!lines.empty()) render::add_debug_lines(std::move(lines), {1.0f, 0.45f, 0.85f, 1});
}

namespace {

// The list is built on first use, so a module may offer an overlay during static initialisation. A
// vector keeps the overlays in the order they were offered.
std::vector<std::pair<std::string, std::function<void(const Scene&)>>>& offered() {
    static std::vector<std::pair<std::string, std::function<void(const Scene&)>>> list;
    return list;
}

}  // namespace

void offer_overlay(const std::string& name, std::function<void(const Scene&)> add) {
    auto& list = offered();
    // Replacing a function returns before the overlay is reset below, so its tick in the inspector
    // and its place in the list are kept.
    for (auto& [n, f] : list)
        if (n == name) {
            f = std::move(add);
            return;
        }
    list.emplace_back(name, std::move(add));
    render::set_debug_overlay(name, false);  // known to the inspector, unticked
}

namespace {

// Adds the lines of the overlays ticked in the inspector after the late update, so that the
// render of the same frame draws them.
class DebugOverlaySystem : public System {
public:
    explicit DebugOverlaySystem(Engine& engine) : engine_(engine) {}
    void after_late_update() override {
        if (render::debug_overlay_enabled("navigation mesh")) add_navigation_lines();
        if (render::debug_overlay_enabled("physics shapes")) add_physics_lines(engine_.active_scene());
        if (render::debug_overlay_enabled("trigger volumes")) add_trigger_lines(engine_.active_scene());
        // This walks the live list, so an overlay function must not offer a new name while it
        // runs: growing the vector would invalidate the loop. An empty function is skipped, which
        // lets a module withdraw its lines by offering the name again with none.
        for (const auto& [name, add] : offered())
            if (add && render::debug_overlay_enabled(name)) add(engine_.active_scene());
    }
    int order() const override { return 1000; }

private:
    Engine& engine_;
};

}  // namespace

void install_debug_overlays(Engine& engine) {
    engine.system<DebugOverlaySystem>(engine);
    // The static_cast relies on the describer being registered under Animator's own type name.
    ui::inspector::set_describer(Animator::static_type().name, [](const Component& c) {
        return animator_inspector_lines(static_cast<const Animator&>(c));
    });
    ui::inspector::set_console(console_command);
}

}  // namespace engine::runtime
