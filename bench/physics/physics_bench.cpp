// The same busy world stepped twice: with direct Bullet calls (Raw) and through the engine's
// physics module (Engine). 2,000 static boxes, 300 dynamic bodies of which 10 ragdolls of 11
// limbs, 24 trigger zones, and per step 500 rays, 100 sphere overlaps, trigger and contact
// dispatch, and kicks that keep some bodies awake. Also the cost of one ray and one overlap.
//
// awake:60 is the street: a fifth of the bodies keep being kicked (what the player and the
// traffic disturb), the rest come to rest and sleep, as props do. awake:300 kicks every body
// in turn, so nothing ever sleeps: the worst case. Both sides use the same Bullet paths: the
// broadphase with bounds refreshed for awake objects only, and rays and sphere overlaps as
// broadphase walks decided by the exact shape tests of shape_queries.h, and both read what a
// game needs from the results (a ray's point, normal, distance and object; the objects a
// sphere touches, collected). The engine's world refreshes bounds only for awake dynamic
// bodies (sync places everything else and refreshes what it places); the raw world refreshes
// them for every awake object, Bullet's way, so static triggers there are touched each step.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/detail/shape_queries.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/ragdoll.h"
#include "engine/physics/rigidbody.h"

using namespace engine;

namespace {

constexpr float kStep = 0.02f;
constexpr int kStatic = 2000, kLoose = 190, kRagdolls = 10, kZones = 24;
constexpr int kRays = 500, kOverlaps = 100;
// Untimed steps before measuring: everything lands, and what is not kicked falls asleep
// (Bullet puts a body to sleep after 2 s below its thresholds).
constexpr int kSettleSteps = 300;

// Which bodies are kicked at step `n` (each kicked one gets +2 m/s up every tenth step, about
// what gravity takes away in that time): every fifth body, or all of them, in turn.
template <class F>
void for_each_kick(int n, int awake, int bodies, F&& f) {
    const int stride = awake >= bodies ? 1 : bodies / awake;
    const int per_step = awake / 10;
    for (int i = 0; i < per_step; ++i) f(((n * per_step + i) % awake) * stride % bodies);
}

// ---- the layout both worlds are built from

struct StaticBox {
    Vec3 pos, half;
};
struct Loose {
    Vec3 pos;
    int kind;  // 0 box, 1 sphere, 2 capsule
};
struct Limb {
    Vec3 from, to;  // bone start and end, world
    float radius;
    float mass;
    int parent;     // index within the ragdoll, -1 for the hips
    bool hinge;
};
struct Layout {
    std::vector<StaticBox> statics;
    std::vector<Loose> loose;
    std::vector<Vec3> ragdolls;
    std::vector<StaticBox> zones;
    std::vector<Limb> limbs;  // one ragdoll at the origin
};

const Layout& layout() {
    static Layout l = [] {
        Layout l;
        std::uint32_t seed = 7;
        auto rnd = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) / float(1 << 24);
        };
        // Street furniture on a 45 x 45 grid, 4 m apart, around the origin.
        for (int i = 0; i < kStatic; ++i) {
            int gx = i % 45, gz = i / 45;
            Vec3 half{0.3f + rnd() * 0.7f, 0.3f + rnd() * 1.2f, 0.3f + rnd() * 0.7f};
            l.statics.push_back({{(gx - 22) * 4.0f, half.y, (gz - 22) * 4.0f}, half});
        }
        for (int i = 0; i < kLoose; ++i)
            l.loose.push_back({{(rnd() - 0.5f) * 80.0f, 3.0f + rnd() * 6.0f, (rnd() - 0.5f) * 80.0f}, i % 3});
        for (int i = 0; i < kRagdolls; ++i)
            l.ragdolls.push_back({(rnd() - 0.5f) * 60.0f + 2.0f, 2.0f, (rnd() - 0.5f) * 60.0f + 2.0f});
        for (int i = 0; i < kZones; ++i)
            l.zones.push_back({{(rnd() - 0.5f) * 80.0f, 1.5f, (rnd() - 0.5f) * 80.0f}, {3, 1.5f, 3}});
        // hips, chest, head, arms, legs: bone start, end, radius, mass share.
        auto limb = [&](Vec3 a, Vec3 b, float r, float m, int p, bool h) {
            l.limbs.push_back({a, b, r, m * 70.0f, p, h});
        };
        limb({0, 1.0f, 0}, {0, 1.3f, 0}, 0.14f, 0.16f, -1, false);            // 0 hips
        limb({0, 1.3f, 0}, {0, 1.6f, 0}, 0.15f, 0.22f, 0, false);             // 1 chest
        limb({0, 1.6f, 0}, {0, 1.8f, 0}, 0.11f, 0.08f, 1, false);             // 2 head
        limb({-0.2f, 1.5f, 0}, {-0.45f, 1.5f, 0}, 0.07f, 0.035f, 1, false);   // 3
        limb({-0.45f, 1.5f, 0}, {-0.7f, 1.5f, 0}, 0.06f, 0.025f, 3, true);    // 4
        limb({0.2f, 1.5f, 0}, {0.45f, 1.5f, 0}, 0.07f, 0.035f, 1, false);     // 5
        limb({0.45f, 1.5f, 0}, {0.7f, 1.5f, 0}, 0.06f, 0.025f, 5, true);      // 6
        limb({-0.1f, 0.95f, 0}, {-0.1f, 0.5f, 0}, 0.1f, 0.12f, 0, false);     // 7
        limb({-0.1f, 0.5f, 0}, {-0.1f, 0.08f, 0}, 0.09f, 0.09f, 7, true);     // 8
        limb({0.1f, 0.95f, 0}, {0.1f, 0.5f, 0}, 0.1f, 0.12f, 0, false);       // 9
        limb({0.1f, 0.5f, 0}, {0.1f, 0.08f, 0}, 0.09f, 0.09f, 9, true);       // 10
        return l;
    }();
    return l;
}

// Ray and overlap positions for step `n`, from a body's current position.
Vec3 probe_offset(int i) { return {float(i % 7) - 3.0f, 0.5f, float(i % 5) - 2.0f}; }

// ---- raw Bullet

struct RawWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btTypedConstraint>> joints;
    std::vector<std::pair<const void*, const void*>> pairs, scratch;
    long long events = 0;

    btCollisionShape* keep(btCollisionShape* s) {
        shapes.emplace_back(s);
        return s;
    }
    btCollisionObject* add_static(btCollisionShape* s, btVector3 at, bool trigger) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(s);
        o->setUserPointer(o.get());  // stands for the game's own record of the object
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        if (trigger) o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        o->forceActivationState(trigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                                 btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        objects.push_back(std::move(o));
        return objects.back().get();
    }
    btRigidBody* add_body(btCollisionShape* s, float mass, const btTransform& t) {
        btVector3 inertia(0, 0, 0);
        s->calculateLocalInertia(mass, inertia);
        auto b = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(mass, nullptr, s, inertia));
        b->setWorldTransform(t);
        b->setUserPointer(b.get());
        b->setSleepingThresholds(0.2f, 0.2f);
        b->setDamping(0, 0.05f);
        world.addRigidBody(b.get());
        bodies.push_back(std::move(b));
        return bodies.back().get();
    }

    RawWorld() {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
        const Layout& l = layout();
        add_static(keep(new btBoxShape(btVector3(200, 0.5f, 200))), btVector3(0, -0.5f, 0), false);
        for (const StaticBox& s : l.statics)
            add_static(keep(new btBoxShape(btVector3(s.half.x, s.half.y, s.half.z))),
                       btVector3(s.pos.x, s.pos.y, s.pos.z), false);
        for (const StaticBox& z : l.zones)
            add_static(keep(new btBoxShape(btVector3(z.half.x, z.half.y, z.half.z))),
                       btVector3(z.pos.x, z.pos.y, z.pos.z), true);
        for (const Loose& b : l.loose) {
            btCollisionShape* s = b.kind == 0 ? keep(new btBoxShape(btVector3(0.4f, 0.4f, 0.4f)))
                                 : b.kind == 1 ? keep(new btSphereShape(0.4f))
                                               : keep(new btCapsuleShape(0.3f, 1.2f));
            add_body(s, 20, btTransform(btQuaternion::getIdentity(), btVector3(b.pos.x, b.pos.y, b.pos.z)));
        }
        for (Vec3 at : l.ragdolls) {
            std::vector<btRigidBody*> limbs;
            for (const Limb& m : l.limbs) {
                Vec3 a = m.from + at, b = m.to + at;
                Vec3 d = b - a;
                float len = d.magnitude();
                btCollisionShape* s;
                // Limbs run along one axis here: pick the capsule's axis.
                if (std::fabs(d.x) > std::fabs(d.y)) s = keep(new btCapsuleShapeX(m.radius, std::max(0.0f, len - m.radius)));
                else s = keep(new btCapsuleShape(m.radius, std::max(0.0f, len - m.radius)));
                Vec3 c = (a + b) * 0.5f;
                limbs.push_back(add_body(s, m.mass, btTransform(btQuaternion::getIdentity(), btVector3(c.x, c.y, c.z))));
            }
            for (std::size_t i = 0; i < l.limbs.size(); ++i) {
                const Limb& m = l.limbs[i];
                if (m.parent < 0) continue;
                btRigidBody* child = limbs[i];
                btRigidBody* parent = limbs[std::size_t(m.parent)];
                Vec3 p = m.from + at;
                btTransform frame(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
                btTransform fa = child->getWorldTransform().inverse() * frame;
                btTransform fb = parent->getWorldTransform().inverse() * frame;
                btTypedConstraint* j;
                if (m.hinge) {
                    auto* h = new btHingeConstraint(*child, *parent, fa, fb);
                    h->setLimit(-2.0f, 0.0f);
                    j = h;
                } else {
                    auto* c = new btConeTwistConstraint(*child, *parent, fa, fb);
                    c->setLimit(0.7f, 0.7f, 0.35f);
                    j = c;
                }
                world.addConstraint(j, true);
                joints.emplace_back(j);
            }
        }
    }

    // Closest hit along a ray: broadphase candidates, then the exact test.
    struct ClosestRay : btBroadphaseRayCallback {
        btVector3 from, to, normal;
        btScalar fraction = 1;
        const btCollisionObject* hit = nullptr;
        bool process(const btBroadphaseProxy* proxy) override {
            auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (engine::physics::detail::ray_touches(*o->getCollisionShape(), o->getWorldTransform(), from, to,
                                                     &fraction, &normal, o))
                hit = o;
            return true;
        }
    };
    // What a game reads from a hit: where, which way the surface faces, how far, and whose
    // object it was (the user pointer a game keeps on its objects).
    struct RayHit {
        btVector3 point, normal;
        btScalar distance = 0;
        const void* owner = nullptr;
    };
    RayHit last_hit;
    bool ray(const btVector3& from, const btVector3& to) {
        ClosestRay cb;
        cb.from = from;
        cb.to = to;
        engine::physics::detail::prepare_ray(cb, from, to);
        world.getBroadphase()->rayTest(from, to, cb);
        if (!cb.hit) return false;
        last_hit.point = from.lerp(to, cb.fraction);
        last_hit.normal = cb.normal.length2() > 0 ? cb.normal.normalized() : cb.normal;
        last_hit.distance = cb.fraction * (to - from).length();
        last_hit.owner = cb.hit->getUserPointer();
        benchmark::DoNotOptimize(last_hit);
        return true;
    }

    // Objects touching a sphere: broadphase candidates, then the exact test; a game collects
    // whose objects they are.
    struct SphereHits : btBroadphaseAabbCallback {
        btVector3 centre;
        btScalar radius = 2.0f;
        std::vector<const void*>* found = nullptr;
        bool process(const btBroadphaseProxy* proxy) override {
            auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (engine::physics::detail::sphere_touches(*o->getCollisionShape(), o->getWorldTransform(),
                                                        centre, radius))
                found->push_back(o->getUserPointer());
            return true;
        }
    };
    std::vector<const void*> found;
    int overlap(const btVector3& centre, btScalar radius) {
        found.clear();
        SphereHits cb;
        cb.centre = centre;
        cb.radius = radius;
        cb.found = &found;
        btVector3 min, max;
        engine::physics::detail::sphere_query_box(centre, radius, min, max);
        world.getBroadphase()->aabbTest(min, max, cb);
        return static_cast<int>(found.size());
    }

    void queries(int n, long long& sink) {
        const int count = static_cast<int>(bodies.size());
        for (int i = 0; i < kRays; ++i) {
            const btVector3& p = bodies[std::size_t((i + n) % count)]->getWorldTransform().getOrigin();
            Vec3 o = probe_offset(i);
            btVector3 from = p + btVector3(o.x, o.y + 1.0f, o.z);
            btVector3 to = i < 400 ? from - btVector3(0, 3, 0) : from + btVector3(50, 0, 0);
            sink += ray(from, to);
        }
        for (int i = 0; i < kOverlaps; ++i) {
            const btVector3& p = bodies[std::size_t((i * 3 + n) % count)]->getWorldTransform().getOrigin();
            sink += overlap(p, 2.0f);
        }
    }

    void kick(int n, int awake) {
        for_each_kick(n, awake, static_cast<int>(bodies.size()), [this](int k) {
            btRigidBody* b = bodies[std::size_t(k)].get();
            b->setLinearVelocity(b->getLinearVelocity() + btVector3(0, 2, 0));
            b->activate(true);
        });
    }

    int awake_bodies() const {
        int n = 0;
        for (const auto& b : bodies) n += b->isActive();
        return n;
    }

    void step() {
        world.stepSimulation(kStep, 0);
        // Touching pairs this step against the last: the dispatch a game needs.
        scratch.clear();
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            if (m->getNumContacts() == 0) continue;
            const void* a = m->getBody0();
            const void* b = m->getBody1();
            if (a > b) std::swap(a, b);
            scratch.emplace_back(a, b);
        }
        std::sort(scratch.begin(), scratch.end());
        scratch.erase(std::unique(scratch.begin(), scratch.end()), scratch.end());
        std::vector<std::pair<const void*, const void*>> changed;
        std::set_symmetric_difference(pairs.begin(), pairs.end(), scratch.begin(), scratch.end(),
                                      std::back_inserter(changed));
        events += static_cast<long long>(changed.size());
        pairs.swap(scratch);
    }
};

// ---- through the engine

class Counter : public Behaviour {
    NIMBUS_COMPONENT(Counter, Behaviour)
public:
    static inline long long calls = 0;
    void on_trigger_enter(Collider&) override { ++calls; }
    void on_trigger_exit(Collider&) override { ++calls; }
    void on_collision_enter(const Collision&) override { ++calls; }
};
NIMBUS_REGISTER(Counter) {}

struct EngineWorld {
    Engine eng;
    std::vector<Rigidbody*> bodies;
    std::vector<Transform*> body_transforms;
    std::vector<Collider*> found;

    EngineWorld() {
        log::set_echo(false);
        time::set_fixed_delta_time(kStep);
        const Layout& l = layout();
        auto box = [](const char* name, Vec3 pos, Vec3 half, bool trigger) {
            GameObject* g = GameObject::create(name);
            g->transform().set_position(pos);
            auto* c = g->add_component<BoxCollider>();
            c->set_size(half * 2.0f);
            c->set_trigger(trigger);
            return g;
        };
        box("ground", {0, -0.5f, 0}, {200, 0.5f, 200}, false);
        for (const StaticBox& s : l.statics) box("furniture", s.pos, s.half, false);
        for (const StaticBox& z : l.zones) box("zone", z.pos, z.half, true)->add_component<Counter>();
        for (const Loose& b : l.loose) {
            GameObject* g = GameObject::create("prop");
            g->transform().set_position(b.pos);
            if (b.kind == 0) g->add_component<BoxCollider>()->set_size({0.8f, 0.8f, 0.8f});
            else if (b.kind == 1) g->add_component<SphereCollider>()->set_radius(0.4f);
            else {
                auto* c = g->add_component<CapsuleCollider>();
                c->set_radius(0.3f);
                c->set_height(1.8f);
            }
            auto* rb = g->add_component<Rigidbody>();
            rb->set_mass(20);
            g->add_component<Counter>();
        }
        for (Vec3 at : l.ragdolls) {
            GameObject* root = GameObject::create("person");
            root->transform().set_position(at);
            GameObject* arm = GameObject::create("Armature");
            arm->transform().set_parent(&root->transform(), false);
            std::vector<Transform*> bones;
            for (const Limb& m : l.limbs) {
                GameObject* b = GameObject::create("bone");
                b->transform().set_parent(m.parent < 0 ? &arm->transform() : bones[std::size_t(m.parent)], false);
                b->transform().set_position(m.from + at);
                bones.push_back(&b->transform());
            }
            GameObject* lh = GameObject::create("l_hand");
            lh->transform().set_parent(bones[4], false);
            lh->transform().set_position(l.limbs[4].to + at);
            GameObject* rh = GameObject::create("r_hand");
            rh->transform().set_parent(bones[6], false);
            rh->transform().set_position(l.limbs[6].to + at);
            GameObject* lf = GameObject::create("l_foot");
            lf->transform().set_parent(bones[8], false);
            lf->transform().set_position(l.limbs[8].to + at);
            GameObject* rf = GameObject::create("r_foot");
            rf->transform().set_parent(bones[10], false);
            rf->transform().set_position(l.limbs[10].to + at);
            physics::RagdollBones rb;
            rb.hips = bones[0];
            rb.chest = bones[1];
            rb.head = bones[2];
            rb.left_upper_arm = bones[3];
            rb.left_lower_arm = bones[4];
            rb.right_upper_arm = bones[5];
            rb.right_lower_arm = bones[6];
            rb.left_upper_leg = bones[7];
            rb.left_lower_leg = bones[8];
            rb.right_upper_leg = bones[9];
            rb.right_lower_leg = bones[10];
            rb.left_hand = &lh->transform();
            rb.right_hand = &rh->transform();
            rb.left_foot = &lf->transform();
            rb.right_foot = &rf->transform();
            physics::build_ragdoll(rb);
            physics::RagdollLimbs limbs;
            limbs.collect(*arm);
            limbs.set_kinematic(false);
            bones[0]->game_object()->add_component<Counter>();
        }
        eng.active_scene().for_each_object([this](GameObject& g) {
            if (auto* rb = g.get_component<Rigidbody>()) {
                bodies.push_back(rb);
                body_transforms.push_back(&g.transform());
            }
        });
    }

    void queries(int n, long long& sink) {
        const int count = static_cast<int>(bodies.size());
        physics::RaycastHit hit;
        for (int i = 0; i < kRays; ++i) {
            Vec3 p = body_transforms[std::size_t((i + n) % count)]->position();
            Vec3 from = p + probe_offset(i) + Vec3{0, 1, 0};
            bool h = i < 400 ? physics::raycast(from, Vec3::down(), &hit, 3.0f)
                             : physics::raycast(from, Vec3::right(), &hit, 50.0f);
            sink += h;
        }
        for (int i = 0; i < kOverlaps; ++i) {
            Vec3 p = body_transforms[std::size_t((i * 3 + n) % count)]->position();
            sink += physics::overlap_sphere(p, 2.0f, found);
        }
    }

    void kick(int n, int awake) {
        for_each_kick(n, awake, static_cast<int>(bodies.size()), [this](int k) {
            bodies[std::size_t(k)]->add_force({0, 2, 0}, ForceMode::VelocityChange);
        });
    }

    int awake_bodies() const {
        int n = 0;
        for (const Rigidbody* b : bodies) n += !b->is_sleeping();
        return n;
    }

    void step() { eng.frame(kStep); }

    // Bodies Bullet sees as compounds (the rest hold their one collider's shape).
    int compound_bodies() {
        btDiscreteDynamicsWorld& w = eng.active_scene().system<PhysicsWorld>().bullet();
        int n = 0;
        for (int i = 0; i < w.getNumCollisionObjects(); ++i) {
            const btCollisionObject* o = w.getCollisionObjectArray()[i];
            n += btRigidBody::upcast(o) && o->getCollisionShape()->isCompound();
        }
        return n;
    }
};

template <class World>
int settle(World& w, int awake) {
    int n = 0;
    for (; n < kSettleSteps; ++n) {
        w.kick(n, awake);
        w.step();
    }
    return n;
}

template <class World>
void run_busy_world(benchmark::State& state) {
    const int awake = static_cast<int>(state.range(0));
    World w;
    long long sink = 0;
    int n = settle(w, awake);
    for (auto _ : state) {
        w.kick(n, awake);
        w.queries(n, sink);
        w.step();
        ++n;
    }
    benchmark::DoNotOptimize(sink);
    state.counters["awake_bodies"] = w.awake_bodies();
    if constexpr (std::is_same_v<World, EngineWorld>) state.counters["compound_bodies"] = w.compound_bodies();
}

void BM_PhysicsStepRaw(benchmark::State& state) { run_busy_world<RawWorld>(state); }
void BM_PhysicsStepEngine(benchmark::State& state) { run_busy_world<EngineWorld>(state); }
BENCHMARK(BM_PhysicsStepRaw)->ArgName("awake")->Arg(60)->Arg(300)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_PhysicsStepEngine)->ArgName("awake")->Arg(60)->Arg(300)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// One ray and one overlap in the same world, after it has landed.
void BM_OneRayRaw(benchmark::State& state) {
    RawWorld w;
    settle(w, 60);
    int i = 0;
    long long sink = 0;
    for (auto _ : state) {
        const btVector3& p = w.bodies[std::size_t(i++ % 300)]->getWorldTransform().getOrigin();
        btVector3 from = p + btVector3(0, 1.5f, 0), to = from - btVector3(0, 3, 0);
        sink += w.ray(from, to);
    }
    benchmark::DoNotOptimize(sink);
}
void BM_OneRayEngine(benchmark::State& state) {
    EngineWorld w;
    settle(w, 60);
    int i = 0;
    long long sink = 0;
    physics::RaycastHit hit;
    for (auto _ : state) {
        Vec3 from = w.body_transforms[std::size_t(i++ % 300)]->position() + Vec3{0, 1.5f, 0};
        sink += physics::raycast(from, Vec3::down(), &hit, 3.0f);
    }
    benchmark::DoNotOptimize(sink);
}
// A character's turn between steps: its transform written, then a ground ray below it. The
// ray pays for bringing the world in line with that one write.
void BM_WriteThenRayEngine(benchmark::State& state) {
    EngineWorld w;
    settle(w, 60);
    GameObject* walker = GameObject::create("walker");
    walker->add_component<CapsuleCollider>();
    walker->add_component<Rigidbody>()->set_kinematic(true);
    w.step();
    int i = 0;
    long long sink = 0;
    physics::RaycastHit hit;
    for (auto _ : state) {
        const Vec3 p{static_cast<float>(i++ % 200) * 0.5f - 50.0f, 1.0f, 3.0f};
        walker->transform().set_position(p);
        sink += physics::raycast(p, Vec3::down(), &hit, 3.0f);
    }
    benchmark::DoNotOptimize(sink);
}
// A car's four wheel rays, short and a car's width apart: one by one, and as one batch.
template <bool kBatch>
void BM_FourWheelRaysEngine(benchmark::State& state) {
    EngineWorld w;
    settle(w, 60);
    int i = 0;
    long long sink = 0;
    std::vector<physics::Ray> rays(4);
    std::vector<physics::RaycastHit> hits(4);
    const Vec3 corners[4] = {{-0.8f, 0, 1.3f}, {0.8f, 0, 1.3f}, {-0.8f, 0, -1.3f}, {0.8f, 0, -1.3f}};
    for (auto _ : state) {
        const Vec3 car = w.body_transforms[std::size_t(i++ % 300)]->position() + Vec3{0, 0.5f, 0};
        for (int k = 0; k < 4; ++k) rays[std::size_t(k)] = {car + corners[k], Vec3::down(), 0.5f};
        if constexpr (kBatch) {
            sink += physics::raycast_batch(rays, hits);
        } else {
            for (const physics::Ray& r : rays) sink += physics::raycast(r.origin, r.direction, &hits[0], r.max_distance);
        }
    }
    benchmark::DoNotOptimize(sink);
}
void BM_OneOverlapRaw(benchmark::State& state) {
    RawWorld w;
    settle(w, 60);
    int i = 0;
    long long sink = 0;
    for (auto _ : state) sink += w.overlap(w.bodies[std::size_t(i++ % 300)]->getWorldTransform().getOrigin(), 2.0f);
    benchmark::DoNotOptimize(sink);
}
void BM_OneOverlapEngine(benchmark::State& state) {
    EngineWorld w;
    settle(w, 60);
    int i = 0;
    long long sink = 0;
    for (auto _ : state)
        sink += physics::overlap_sphere(w.body_transforms[std::size_t(i++ % 300)]->position(), 2.0f, w.found);
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_OneRayRaw);
BENCHMARK(BM_OneRayEngine);
BENCHMARK(BM_WriteThenRayEngine);
BENCHMARK(BM_FourWheelRaysEngine<false>)->Name("BM_FourWheelRaysEngine/one_by_one");
BENCHMARK(BM_FourWheelRaysEngine<true>)->Name("BM_FourWheelRaysEngine/batch");
BENCHMARK(BM_OneOverlapRaw);
BENCHMARK(BM_OneOverlapEngine);

}  // namespace

BENCHMARK_MAIN();
