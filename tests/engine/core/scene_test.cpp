// Scenes, hierarchy, singletons.
#include "core_fixture.h"
#include "engine/core/layers.h"

using namespace engine;
using namespace coretest;

namespace {
// First instance wins, held weakly so a reloaded scene registers afresh.
class Keeper : public Behaviour {
    NIMBUS_COMPONENT(Keeper, Behaviour)
public:
    // Static, so it outlives scenes and engines. Being a Ref, it tests false once the component it
    // names is destroyed.
    static inline Ref<Keeper> instance;
    static inline int statics_survive = 0;
    void awake() override {
        // Only an empty or dead reference is taken over: k2 wakes while k1 lives and leaves it
        // alone, but k3 registers once k1 has gone.
        if (!instance) instance = this;
    }
};
NIMBUS_REGISTER(Keeper) {}

class SceneTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // The static would otherwise carry over from the test before.
        Keeper::instance = nullptr;
        // Creation order matters here: k1 gets its Keeper first and so becomes the instance.
        scenes::register_scene("one", [](Scene&) {
            GameObject::create("k1")->add_component<Keeper>();
            GameObject::create("k2")->add_component<Keeper>();
        });
        scenes::register_scene("two", [](Scene&) {
            GameObject::create("k3")->add_component<Keeper>();
        });
    }
};
}  // namespace

TEST_F(SceneTest, SingletonIsFirstInCreationOrderAndRegistersAfreshAfterReload) {
    ASSERT_TRUE(scenes::load_now("one"));
    ASSERT_TRUE(Keeper::instance);
    EXPECT_EQ(Keeper::instance->game_object()->name(), "k1");
    Keeper::statics_survive = 42;
    time::set_time_scale(0.5f);
    // Unlike load_now, load only queues the change, so the old scene's objects can still be used
    // until the frame ends.
    scenes::load("two");
    EXPECT_EQ(Keeper::instance->game_object()->name(), "k1");  // takes effect at frame end
    frames(1);
    ASSERT_TRUE(Keeper::instance);
    EXPECT_EQ(Keeper::instance->game_object()->name(), "k3");
    // Neither statics nor the time scale belong to a scene, so a load leaves both as they were.
    EXPECT_EQ(Keeper::statics_survive, 42);
    EXPECT_EQ(time::time_scale(), 0.5f);
}

TEST_F(SceneTest, BackgroundLoadHoldsAtNineTenthsUntilActivationIsAllowed) {
    ASSERT_TRUE(scenes::load_now("one"));
    auto op = scenes::load_async("two");
    // Cleared before any frame runs, so the load cannot activate first.
    op->allow_scene_activation = false;
    EXPECT_FALSE(op->is_done);
    frames(3);
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_FALSE(op->is_done);
    EXPECT_EQ(scenes::active().name(), "one");
    EXPECT_EQ(Keeper::instance->game_object()->name(), "k1");
    op->allow_scene_activation = true;
    frames(1);
    EXPECT_TRUE(op->is_done);
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
    EXPECT_EQ(scenes::active().name(), "two");
    EXPECT_EQ(Keeper::instance->game_object()->name(), "k3");
}

TEST_F(SceneTest, UnloadRunsDisableThenDestroyForTheOldScene) {
    scenes::register_scene("probe", [](Scene&) {
        GameObject::create("a")->add_component<Probe>()->label = "a";
    });
    ASSERT_TRUE(scenes::load_now("probe"));
    frames(1);
    // Drops the lines from waking and starting, so that what remains comes from the unload alone.
    trace.clear();
    ASSERT_TRUE(scenes::load_now("two"));
    EXPECT_EQ(trace.joined(), "a.disable a.destroy");
    EXPECT_FALSE(scenes::load_now("missing"));
    EXPECT_TRUE(log::contains("no scene named 'missing'"));
}

TEST_F(SceneTest, HierarchyQueries) {
    GameObject* root = GameObject::create("root");
    GameObject* a = GameObject::create("a");
    GameObject* b = GameObject::create("b");
    GameObject* a1 = GameObject::create("a1");
    a->transform().set_parent(&root->transform());
    b->transform().set_parent(&root->transform());
    a1->transform().set_parent(&a->transform());
    Transform& r = root->transform();
    EXPECT_EQ(r.child_count(), 2);
    EXPECT_EQ(r.child(1), &b->transform());
    EXPECT_EQ(r.child(2), nullptr);
    EXPECT_EQ(a1->transform().root().game_object(), root);
    EXPECT_EQ(a1->transform().parent()->parent(), &r);
    EXPECT_EQ(b->transform().sibling_index(), 1);
    EXPECT_TRUE(a1->transform().is_child_of(r));
    EXPECT_FALSE(r.is_child_of(a1->transform()));
    EXPECT_EQ(r.find("a/a1"), &a1->transform());
    std::vector<std::string> order;
    // Depth first, each parent before its children, in sibling order: a1 comes between a and b.
    for (Transform* t : r.descendants()) order.push_back(t->game_object()->name());
    EXPECT_EQ(order, (std::vector<std::string>{"a", "a1", "b"}));
    b->transform().set_as_first_sibling();
    EXPECT_EQ(r.child(0), &b->transform());
    // A parent cannot become its own descendant's child.
    r.set_parent(&a1->transform());
    EXPECT_EQ(r.parent(), nullptr);
}

TEST_F(SceneTest, ReparentingKeepsTheWorldPlacement) {
    GameObject* seat = GameObject::create("seat");
    seat->transform().set_position({10, 0, 5});
    seat->transform().set_rotation(Quat::euler(0, 90, 0));
    GameObject* hero = GameObject::create("hero");
    hero->transform().set_position({11, 1, 5});
    // The world position stays, so the local one is worked out from the seat's turned frame.
    hero->transform().set_parent(&seat->transform());
    EXPECT_TRUE(approx_equal(hero->transform().position(), Vec3{11, 1, 5}));
    // Moving the parent carries the child along.
    seat->transform().set_position({0, 0, 0});
    // The hero stood (1, 1, 0) from the seat in world axes. The seat keeps its rotation when it
    // moves to the origin, so the same offset becomes the hero's world position.
    EXPECT_TRUE(approx_equal(hero->transform().position(), Vec3{1, 1, 0}));
    hero->transform().set_parent(nullptr);
    EXPECT_TRUE(approx_equal(hero->transform().position(), Vec3{1, 1, 0}));
    // Its world rotation was kept through both changes of parent.
    EXPECT_TRUE(approx_equal(hero->transform().rotation(), Quat::identity()));
}

TEST_F(SceneTest, LayersMapNamesToIndicesAndMasksAndChildrenKeepTheirs) {
    layers::define(8, "Enemy");
    layers::define(9, "Player");
    EXPECT_EQ(layers::index_of("Enemy"), 8);
    EXPECT_EQ(layers::index_of("nope"), -1);
    // The unknown name adds no bit, so the mask is 256 + 512 = 768.
    EXPECT_EQ(layers::mask({"Enemy", "Player", "nope"}), (1u << 8) | (1u << 9));
    GameObject* p = GameObject::create("p");
    GameObject* c = GameObject::create("c");
    c->transform().set_parent(&p->transform());
    p->set_layer(8);
    // Setting a parent's layer does not reach down; the child stays on the layer it was created
    // with.
    EXPECT_EQ(c->layer(), 0);
}

// Asking for the engine when none exists is a fault of the caller: it stops the program with a
// message instead of making a hidden engine that outlives everything it touches.
TEST(EngineDeathTest, CurrentWithoutAnEngineFailsLoudly) {
    { Engine gone; }
    // The engine in the inner block is destroyed at its closing brace, which leaves no current
    // one.
    EXPECT_EQ(Engine::current_or_null(), nullptr);
    // EXPECT_DEATH runs the statement in a child process and matches the pattern against its error
    // output, so this test carries on afterwards.
    EXPECT_DEATH(Engine::current(), "no engine instance");
    EXPECT_DEATH(GameObject::create("orphan"), "no engine instance");
}
