// The living streets over the real scene "first": traffic drives the lanes on the right side
// without leaving the road, pedestrians keep to the pavements, pooled objects rest beyond their
// radius and come back on nodes, and nothing pooled is ever destroyed.
#include <cmath>
#include <set>

#include "content/traffic.h"
#include "first_scene_fixture.h"
#include "support/template_copy_check.h"
#include "game/traffic/ai_manager.h"
#include "game/traffic/main_car_ai_script.h"
#include "game/traffic/path_maker.h"

namespace {
using content::testing::FirstScene;
using engine::GameObject;
using engine::Vec3;
namespace cc = content::city;

bool in_junction(const cc::CityLayout& L, Vec3 p, float grow) {
    for (const cc::Junction& j : L.junctions)
        if (j.box.contains_xz(p.x, p.z, -grow)) return true;
    return false;
}

// Distance from p to the nearest road centre line running the way the car goes, signed so
// that the driver's right is positive.
float right_of_centre(const cc::CityLayout& L, Vec3 p, Vec3 v) {
    if (std::fabs(v.z) >= std::fabs(v.x)) {
        float best = 1e9f;
        for (float cx : L.line_x)
            if (std::fabs(p.x - cx) < std::fabs(best)) best = p.x - cx;
        return v.z > 0 ? best : -best;  // heading +Z, the right is +X
    }
    float best = 1e9f;
    for (float cz : L.line_z)
        if (std::fabs(p.z - cz) < std::fabs(best)) best = p.z - cz;
    return v.x > 0 ? -best : best;  // heading +X, the right is -Z
}

struct Drive {
    int samples = 0, off_road = 0, wrong_side = 0, max_active = 0, seen = 0;
    int rested = 0;  // cars that went to rest
    int walker_samples = 0, walkers_off_pavement = 0, max_walkers = 0;
    int limit = 0;
    bool objects_flat = false;
};

// 30 s of the scene at the default quality, a look at every active pooled car each half second.
Drive drive_for_30_seconds() {
    Drive out;
    FirstScene s;
    EXPECT_TRUE(s.loaded);
    const cc::CityLayout& L = content::first_city();
    AI_Manager* m = AI_Manager::ai_manager_singleton.get();
    if (!m) {
        ADD_FAILURE() << "no manager";
        return out;
    }
    s.frames(1);  // start-up copies the pools
    EXPECT_EQ(static_cast<int>(m->all_cars_spawned.size()), content::population_settings().cars_pool);
    out.limit = m->cars + 1;
    const std::size_t objects_at_start = s.eng.active_scene().object_count();

    int& samples = out.samples;
    int& off_road = out.off_road;
    int& wrong_side = out.wrong_side;
    int& max_active = out.max_active;
    std::set<const GameObject*> seen, was_active;
    for (int step = 0; step < 60; ++step) {  // 30 s, a look every half second
        s.frames(30);
        int active = 0;
        for (const auto& r : m->all_cars_spawned) {
            GameObject* c = r.get();
            if (!c) {
                ADD_FAILURE() << "a pooled car was destroyed";
                return out;
            }
            if (!c->active_in_hierarchy()) {
                if (was_active.erase(c)) ++out.rested;
                continue;
            }
            was_active.insert(c);
            ++active;
            auto* ai = c->get_component<main_car_ai_script>();
            const Vec3 p = c->transform().position();
            const Vec3 v = ai->car_rigidbody->velocity();
            seen.insert(c);
            ++samples;
            const cc::WalkArea* a = L.area_at(p.x, p.z);
            if (!a || (a->type != cc::AreaType::Road && a->type != cc::AreaType::Crossing) || p.y > 1.0f) ++off_road;
            if (v.magnitude() > 3 && !in_junction(L, p, 2) && right_of_centre(L, p, v) < 0.5f) ++wrong_side;
        }
        max_active = std::max(max_active, active);
        int walkers = 0;
        for (const auto& r : m->all_ai_characters_spawned) {
            GameObject* w = r.get();
            if (!w) {
                ADD_FAILURE() << "a pooled pedestrian was destroyed";
                return out;
            }
            if (!w->active_in_hierarchy()) continue;
            ++walkers;
            ++out.walker_samples;
            const Vec3 p = w->transform().position();
            const cc::WalkArea* a = L.area_at(p.x, p.z);
            if (!a || a->type == cc::AreaType::Road) ++out.walkers_off_pavement;
        }
        out.max_walkers = std::max(out.max_walkers, walkers);
    }
    out.seen = static_cast<int>(seen.size());
    out.objects_flat = s.eng.active_scene().object_count() == objects_at_start;
    return out;
}

TEST(TrafficScene, AtTheDefaultQualityCarsDriveTheLanesOnTheRightWithoutLeavingTheRoad) {
    const Drive d = drive_for_30_seconds();
    EXPECT_GE(d.seen, 5);
    EXPECT_GE(d.max_active, 2);
    EXPECT_LE(d.max_active, d.limit);
    EXPECT_LE(d.off_road, d.samples / 50) << d.samples << " samples";
    EXPECT_LE(d.wrong_side, d.samples / 50) << d.samples << " samples";
    // Cars rest beyond their radius (the pool tests show them placed again).
    EXPECT_GE(d.rested, 1);
    // Pedestrians walk the pavements around the hero.
    EXPECT_GE(d.max_walkers, 2);
    EXPECT_LE(d.walkers_off_pavement, d.walker_samples / 20) << d.walker_samples << " samples";
    // Nothing is made or destroyed while the pools work.
    EXPECT_TRUE(d.objects_flat);
}

// Every pooled template, and the drivers the cars copy, copies with its references inside the
// copy: a car's wheels, seat, door, sensor and wreck parts, a person's own components.
TEST(TrafficScene, EveryCarAndCharacterTemplateCopiesSoundly) {
    FirstScene s;
    ASSERT_TRUE(s.loaded);
    AI_Manager* m = AI_Manager::ai_manager_singleton.get();
    ASSERT_NE(m, nullptr);
    std::vector<GameObject*> originals;
    for (const auto* list : {&m->cars_ai, &m->police_cars_ai, &m->humans_ai, &m->police_humans_ai})
        for (const auto& r : *list) originals.push_back(r.get());
    ASSERT_GE(m->cars_ai.size(), 4u);
    ASSERT_FALSE(m->humans_ai.empty());
    for (const auto& d : m->cars_ai.front()->get_component<main_car_ai_script>()->Drivers) originals.push_back(d.get());
    for (GameObject* o : originals) {
        ASSERT_NE(o, nullptr);
        SCOPED_TRACE(o->name());
        for (const std::string& fault : testsupport::template_copy_faults(*o)) ADD_FAILURE() << fault;
    }
}

}  // namespace
