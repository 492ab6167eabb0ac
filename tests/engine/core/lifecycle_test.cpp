// Hook order, activation and copies.
#include "core_fixture.h"

using namespace engine;
using namespace coretest;

namespace {
// A record inside an array that holds a reference. visit_refs() shows the visitor the one
// reference, model; damage is a plain value and is not shown.
struct Entry {
    Ref<GameObject> model;
    int damage = 0;
    void visit_refs(const RefVisitor& v) { v(model); }
};
class Armoury : public Behaviour {
    NIMBUS_COMPONENT(Armoury, Behaviour)
public:
    std::vector<Entry> entries;
};
NIMBUS_REGISTER(Armoury) { t.field("entries", &Armoury::entries); }

// Looks up a probe among its children when it wakes (as a camera rig finds its camera), and
// may switch one child off right there.
class ChildFinder : public Behaviour {
    NIMBUS_COMPONENT(ChildFinder, Behaviour)
public:
    // Stays null until awake() has run, so a null after activation means that no active child had
    // a probe.
    Probe* found = nullptr;
    bool child_active_at_awake = false;
    Ref<GameObject> hide_in_awake;
    void awake() override {
        found = get_component_in_children<Probe>();
        // Only the first direct child is checked, and its flag is read while this awake is still
        // running.
        if (Transform* t = transform().child(0)) child_active_at_awake = t->game_object()->active_in_hierarchy();
        // The hiding comes after the search, so the search still sees every child as it was
        // activated.
        if (GameObject* h = hide_in_awake.get()) h->set_active(false);
    }
};
NIMBUS_REGISTER(ChildFinder) {}

class LifecycleTest : public CoreTest {
protected:
    // Builds a scene with `fn` and makes it active (hooks run as for a loaded scene).
    template <class F>
    void build(F&& fn) {
        // The running test's name serves as the scene name, which keeps the scenes of different
        // tests apart.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The scene keeps a copy of fn, but what fn captured by reference are locals of the test,
        // so the scene must not be loaded again once the test has returned.
        scenes::register_scene(name, [fn](Scene&) { fn(); });
        ASSERT_TRUE(scenes::load_now(name));
    }
};
}  // namespace

// Hooks go component by component: a1 gets both awake and enable before a2 wakes, and the parent's
// components come before the child's. All starts wait for the next frame.
TEST_F(LifecycleTest, SceneObjectsGetAwakeAndEnablePerObjectThenStartBeforeFirstUpdate) {
    Probe* b = nullptr;
    build([&] {
        GameObject* a = GameObject::create("a");
        probe("a1", a);
        probe("a2", a);
        GameObject* kid = GameObject::create("kid");
        kid->transform().set_parent(&a->transform());
        b = probe("kid", kid);
        GameObject* off = GameObject::create("off");
        off->set_active(false);
        // This probe must be missing from the first trace, since its object is already inactive
        // when the scene's hooks run.
        probe("off", off);
    });
    EXPECT_EQ(trace.joined(), "a1.awake a1.enable a2.awake a2.enable kid.awake kid.enable");
    EXPECT_EQ(b->updates, 0);
    trace.clear();
    // One frame runs the pending starts and then a full update and late update, so both counters
    // go from 0 to 1.
    frames(1);
    EXPECT_EQ(trace.joined(), "a1.start a2.start kid.start");
    EXPECT_EQ(b->updates, 1);
    EXPECT_EQ(b->late_updates, 1);

    // The inactive object is created late: awake on its first activation, start after.
    trace.clear();
    GameObject::find_objects_with_tag("Untagged");  // finds skip inactive objects
    GameObject* off = nullptr;
    // The walk over the scene also visits inactive objects, which makes it the way to reach "off"
    // here.
    scenes::active().for_each_object([&](GameObject& g) {
        if (g.name() == "off") off = &g;
    });
    ASSERT_NE(off, nullptr);
    off->set_active(true);
    // Awake and enable run inside set_active() itself; only start is left for the frame.
    EXPECT_EQ(trace.joined(), "off.awake off.enable");
    frames(1);
    EXPECT_EQ(trace.joined(), "off.awake off.enable off.start");
}

// Activation marks the whole subtree active before any hook runs, so a parent's awake finds
// its children, as the camera rig relies on; a child switched off in that awake gets no hooks.
TEST_F(LifecycleTest, AHookSeesTheChildrenActivatedWithIt) {
    ChildFinder* at_load = nullptr;
    ChildFinder* later = nullptr;
    GameObject* group = nullptr;
    build([&] {
        GameObject* rig = GameObject::create("rig");
        GameObject* pivot = GameObject::create("pivot");
        pivot->transform().set_parent(&rig->transform());
        GameObject* cam = GameObject::create("cam");
        cam->transform().set_parent(&pivot->transform());
        probe("cam", cam);
        // The finder sits on the rig and the probe two levels below it, so the search has to go
        // deeper than direct children.
        at_load = rig->add_component<ChildFinder>();

        group = GameObject::create("group");
        // Switched off while the scene is built, so the finder on this group does not wake at load
        // but in the set_active(true) below.
        group->set_active(false);
        GameObject* shown = GameObject::create("shown");
        shown->transform().set_parent(&group->transform());
        probe("shown", shown);
        GameObject* hidden = GameObject::create("hidden");
        hidden->transform().set_parent(&group->transform());
        probe("hidden", hidden);
        later = group->add_component<ChildFinder>();
        later->hide_in_awake = hidden;
    });
    ASSERT_NE(at_load->found, nullptr);
    EXPECT_EQ(at_load->found->label, "cam");
    EXPECT_TRUE(at_load->child_active_at_awake);

    trace.clear();
    // The group's own awake runs first: it finds "shown", the first child, and switches "hidden"
    // off before the hooks reach the children. The finder writes no trace lines, so only the
    // probes appear.
    group->set_active(true);
    ASSERT_NE(later->found, nullptr);
    EXPECT_EQ(later->found->label, "shown");
    EXPECT_EQ(trace.joined(), "shown.awake shown.enable") << "the hidden child never woke";
    EXPECT_FALSE(GameObject::find("hidden"));
}

TEST_F(LifecycleTest, DeactivatingInsideStartStillCountsAsStarted) {
    Probe* p = nullptr;
    build([&] {
        p = probe("s");
        p->deactivate_in_start = true;
    });
    // start() switches its own object off, so the disable line is written from inside start, and
    // this frame gives the probe no update.
    frames(1);
    EXPECT_EQ(trace.joined(), "s.awake s.enable s.start s.disable");
    trace.clear();
    p->game_object()->set_active(true);
    frames(2);
    // No second start; updates resume.
    EXPECT_EQ(trace.joined(), "s.enable");
    // Two frames ran after the reactivation and the count is exactly 2, which also shows that the
    // first frame added none.
    EXPECT_EQ(p->updates, 2);
}

TEST_F(LifecycleTest, CopyDeactivatedAtOnceStartsWhenFirstActivated) {
    GameObject* tmpl = nullptr;
    build([&] {
        tmpl = GameObject::create_template("driver");
        probe("d", tmpl);
    });
    EXPECT_EQ(trace.joined(), "");  // templates get no hooks
    GameObject* copy = instantiate(*tmpl);
    // The copy wakes inside instantiate(), before this line can switch it off, hence the enable
    // and disable pair. Its start is still owed.
    copy->set_active(false);
    EXPECT_EQ(trace.joined(), "d.awake d.enable d.disable");
    // An owed start does not run while the object is inactive, however many frames pass.
    frames(3);
    EXPECT_EQ(trace.joined(), "d.awake d.enable d.disable");
    copy->set_active(true);
    // The second activation adds enable but no second awake, and the owed start comes in this
    // frame.
    frames(1);
    EXPECT_EQ(trace.joined(), "d.awake d.enable d.disable d.enable d.start");
}

TEST_F(LifecycleTest, InactiveTemplateGivesInactiveCopyWithNoHooksUntilActivated) {
    GameObject* tmpl = nullptr;
    build([&] {
        tmpl = GameObject::create_template("pooled");
        // The own flag is part of what is copied, so the copy is born inactive and instantiate()
        // runs no hooks.
        tmpl->set_active(false);
        probe("pool", tmpl);
        GameObject* inner = GameObject::create("inner");
        inner->transform().set_parent(&tmpl->transform());
        probe("inner", inner);
    });
    GameObject* copy = instantiate(*tmpl, Vec3{1, 2, 3}, Quat::identity());
    EXPECT_FALSE(copy->active_self());
    EXPECT_FALSE(copy->active_in_hierarchy());
    // The requested position is applied even though the copy is inactive.
    EXPECT_TRUE(copy->transform().position().exactly(Vec3{1, 2, 3}));
    EXPECT_EQ(trace.joined(), "");
    // Activating a group runs the hooks of everything inside it.
    copy->set_active(true);
    // The inner object kept its own flag on, so activating the root is enough to wake it, after
    // the root's own probe.
    EXPECT_EQ(trace.joined(), "pool.awake pool.enable inner.awake inner.enable");
}

TEST_F(LifecycleTest, HidingAParentHidesTheSubtreeAndOwnFlagsAreKept) {
    GameObject *parent = nullptr, *child = nullptr;
    build([&] {
        parent = GameObject::create("parent");
        child = GameObject::create("child");
        child->transform().set_parent(&parent->transform());
        probe("child", child);
    });
    // Only the parent's own flag changes. The child keeps its flag and counts as inactive because
    // an ancestor is off, so it returns without being switched on itself.
    parent->set_active(false);
    EXPECT_TRUE(child->active_self());
    EXPECT_FALSE(child->active_in_hierarchy());
    EXPECT_EQ(GameObject::find("child"), nullptr);
    parent->set_active(true);
    EXPECT_TRUE(child->active_in_hierarchy());
    EXPECT_EQ(GameObject::find("child"), child);
}

TEST_F(LifecycleTest, EnablingRunsOnEnableAndDisabledBehavioursGetNoFrameCalls) {
    Probe* p = nullptr;
    build([&] { p = probe("e"); });
    frames(1);
    // The three frames that follow must leave both counters at 1, their value after the first
    // frame.
    p->set_enabled(false);
    frames(3);
    EXPECT_EQ(p->updates, 1);
    EXPECT_EQ(p->late_updates, 1);
    p->set_enabled(true);
    frames(1);
    // Enabling again brings a second enable but no second start.
    EXPECT_EQ(trace.joined(), "e.awake e.enable e.start e.disable e.enable");
    EXPECT_EQ(p->updates, 2);
}

// A reference to something inside the copied tree must lead to its counterpart in the copy, and
// one to anything outside must stay as it is. So links {door, outside} becomes {copied door,
// outside}.
TEST_F(LifecycleTest, CopyRemapsInternalReferencesAndKeepsOutsideOnes) {
    GameObject *tmpl = nullptr, *outside = nullptr;
    build([&] {
        outside = GameObject::create("outside");
        tmpl = GameObject::create_template("car");
        tmpl->set_tag("AI_Cars");
        tmpl->set_layer(9);
        GameObject* door = GameObject::create("door");
        door->transform().set_parent(&tmpl->transform());
        Probe* root = probe("root", tmpl);
        Probe* d = probe("door", door);
        root->link = door;
        root->links = {Ref<GameObject>(door), Ref<GameObject>(outside)};
        // The root and the door point at each other, so the copy has to deal with a cycle and with
        // references both up and down the tree.
        root->peer = d;
        d->link = outside;
        d->peer = root;
    });
    GameObject* copy = instantiate(*tmpl);
    // The door is the template's only child, so child 0 of the copy is its counterpart.
    GameObject* door_copy = copy->transform().child(0)->game_object();
    Probe* root = copy->get_component<Probe>();
    Probe* d = door_copy->get_component<Probe>();
    EXPECT_EQ(copy->tag(), "AI_Cars");
    EXPECT_EQ(copy->layer(), 9);
    EXPECT_EQ(root->label, "root");
    EXPECT_EQ(root->link.get(), door_copy);
    EXPECT_EQ(root->links[0].get(), door_copy);
    EXPECT_EQ(root->links[1].get(), outside);
    EXPECT_EQ(root->peer.get(), d);
    EXPECT_EQ(d->peer.get(), root);
    EXPECT_EQ(d->link.get(), outside);
    // The template itself is untouched.
    EXPECT_NE(tmpl->get_component<Probe>()->link.get(), door_copy);
}

TEST_F(LifecycleTest, DestroyIsDeferredAndHandlesReadEmpty) {
    Probe* p = nullptr;
    GameObject* go = nullptr;
    build([&] {
        go = GameObject::create("victim");
        p = probe("v", go);
    });
    frames(1);
    // The raw pointers go and p must not be used once the object is gone; the handles can still be
    // asked and then read as empty.
    Ref<GameObject> h(go);
    Ref<Probe> hp(p);
    destroy(go);
    EXPECT_TRUE(h);  // still there until the end of the frame
    frames(1);
    EXPECT_FALSE(h);
    EXPECT_FALSE(hp);
    EXPECT_EQ(h.get(), nullptr);
    // A destroyed object that was active gets disable first and then destroy.
    EXPECT_EQ(trace.joined(), "v.awake v.enable v.start v.disable v.destroy");
}

TEST_F(LifecycleTest, DestroyAfterDelayUsesGameTime) {
    GameObject* go = nullptr;
    build([&] { go = GameObject::create("later"); });
    Ref<GameObject> h(go);
    destroy(go, 0.5f);
    // The test checks 29 frames (0.483 s) and 31 frames (0.517 s) and leaves out the 30th, which
    // falls on the 0.5 s limit where rounding could decide.
    frames(29);  // 0.483 s
    EXPECT_TRUE(h);
    frames(2);
    EXPECT_FALSE(h);
}

TEST_F(LifecycleTest, SendMessageReachesEveryComponentAndNoReceiverDoesNoHarm) {
    GameObject* go = nullptr;
    build([&] {
        go = GameObject::create("m");
        probe("one", go);
        probe("two", go);
    });
    // Drops the awake and enable lines from the load, so that only the messages are compared.
    trace.clear();
    // The result is the number of components that took the call: two probes on this object, so 2.
    // A message without a receiver gives 0.
    EXPECT_EQ(go->send_message("say", CallArg(std::string("hi"))), 2);
    EXPECT_EQ(go->send_message("nobody_has_this"), 0);
    EXPECT_EQ(trace.joined(), "one.say:hi two.say:hi");
}

TEST_F(LifecycleTest, TagsAreExactAndCaseSensitive) {
    build([&] {
        GameObject::create("hero")->set_tag("Player");
        GameObject::create("impostor")->set_tag("player");
    });
    ASSERT_NE(GameObject::find_with_tag("Player"), nullptr);
    EXPECT_EQ(GameObject::find_with_tag("Player")->name(), "hero");
    EXPECT_EQ(GameObject::find_objects_with_tag("Player").size(), 1u);
    // Neither "Player" nor "player" matches, so the search does not fall back to ignoring case.
    EXPECT_EQ(GameObject::find_with_tag("PLAYER"), nullptr);
}

TEST_F(LifecycleTest, TagSearchesFindObjectsInCreationOrderThroughRetagsCopiesAndDestroys) {
    GameObject* tmpl = nullptr;
    build([&] {
        for (const char* n : {"a", "b", "c"}) GameObject::create(n)->set_tag("Cop");
        tmpl = GameObject::create_template("spare");
        // The template carries the same tag as the three objects, so a search that looked at
        // templates would give a fourth name.
        tmpl->set_tag("Cop");
    });
    const auto names = [](const char* tag) {
        std::string out;
        for (GameObject* g : GameObject::find_objects_with_tag(tag)) out += g->name();
        return out;
    };
    EXPECT_EQ(names("Cop"), "abc") << "the template is never found";
    // Results come in creation order a, b, c, so index 1 is b.
    GameObject* b = GameObject::find_objects_with_tag("Cop")[1];
    b->set_tag("Civilian");
    EXPECT_EQ(names("Cop"), "ac");
    EXPECT_EQ(names("Civilian"), "b");
    b->set_tag("Cop");
    EXPECT_EQ(names("Cop"), "abc") << "back in its place of creation, not last";
    EXPECT_EQ(names("Civilian"), "");
    // The tag comes along with the copy, while the new name is set afterwards. The copy is the
    // newest object and so stands last: "abc" followed by "copy".
    instantiate(*tmpl)->set_name("copy");
    EXPECT_EQ(names("Cop"), "abccopy");
    GameObject* a = GameObject::find_with_tag("Cop");
    destroy(a);
    // Destruction waits for the end of the frame, so the searches are checked only after one has
    // run.
    frames(1);
    EXPECT_EQ(GameObject::find_with_tag("Cop")->name(), "b");
    EXPECT_EQ(names("Cop"), "bccopy");
    b->set_active(false);
    // An inactive object drops out of tag searches but keeps its tag, leaving "c" followed by
    // "copy".
    EXPECT_EQ(names("Cop"), "ccopy");
    b->set_active(true);
    b->set_tag("Untagged");
    EXPECT_EQ(names("Cop"), "ccopy");
    const std::vector<GameObject*> plain = GameObject::find_objects_with_tag("Untagged");
    EXPECT_NE(std::find(plain.begin(), plain.end(), b), plain.end()) << "the default tag is found by a walk";

    // Names: the same upkeep, every name included.
    const auto named = [&](const char* name) {
        std::string out;
        // The objects found all share one name, so their tags are joined instead to tell them
        // apart.
        for (GameObject* g : eng.active_scene().objects_named(name)) out += g->tag() + ";";
        return out;
    };
    EXPECT_EQ(named("c"), "Cop;");
    // The last result is the newest object, which is the copy.
    GameObject* copy = GameObject::find_objects_with_tag("Cop").back();
    copy->set_name("c");
    b->set_name("c");
    // b was renamed last but created before c, so it comes first, and it is the one that now has
    // the default tag.
    EXPECT_EQ(named("c"), "Untagged;Cop;Cop;") << "b, then c, then the copy: the order they were made in";
    EXPECT_EQ(named("copy"), "");
    destroy(copy);
    frames(1);
    EXPECT_EQ(named("c"), "Untagged;Cop;");
}

TEST_F(LifecycleTest, ComponentLookupsWorkOnInactiveObjects) {
    GameObject* root = nullptr;
    build([&] {
        root = GameObject::create("root");
        GameObject* first = GameObject::create("first");
        first->transform().set_parent(&root->transform());
        first->set_active(false);
        probe("limb", first);
    });
    GameObject* first = root->transform().child(0)->game_object();
    EXPECT_NE(first->get_component<Probe>(), nullptr);
    // A search through children skips inactive objects unless true is passed, while
    // get_component() on the object itself ignores the flag.
    EXPECT_EQ(root->get_component_in_children<Probe>(), nullptr);
    EXPECT_NE(root->get_component_in_children<Probe>(true), nullptr);
    // The search through parents begins with the object itself, so it gives the object's own
    // probe.
    EXPECT_EQ(first->get_component_in_parent<Probe>(), first->get_component<Probe>());
}

TEST_F(LifecycleTest, PooledCopyUnderAHiddenParentIsActiveSelfButNotInTheScene) {
    GameObject *weapon = nullptr, *flash = nullptr;
    build([&] {
        weapon = GameObject::create("Pistol");
        flash = GameObject::create_template("flash");
    });
    weapon->set_active(false);
    // The copy takes its own flag from the active template, but its new parent is hidden, so the
    // two answers differ until the weapon is shown.
    GameObject* copy = instantiate(*flash, &weapon->transform());
    // The pool reads the own flag: this copy is not free for reuse although nothing shows it.
    EXPECT_TRUE(copy->active_self());
    EXPECT_FALSE(copy->active_in_hierarchy());
    weapon->set_active(true);
    EXPECT_TRUE(copy->active_in_hierarchy());
}

TEST_F(LifecycleTest, DisabledBehaviourGetsNoPhysicsStepCalls) {
    Probe* p = nullptr;
    build([&] { p = probe("f"); });
    frames(6);
    int steps = p->fixed_updates;
    // How many physics steps fit into six frames depends on the step length, so the test only asks
    // for at least one and then for no more after disabling.
    EXPECT_GT(steps, 0);
    p->set_enabled(false);
    frames(6);
    EXPECT_EQ(p->fixed_updates, steps);
}

TEST_F(LifecycleTest, CopyRemapsReferencesInsideArraysOfRecords) {
    GameObject *tmpl = nullptr, *outside = nullptr;
    build([&] {
        outside = GameObject::create("outside");
        tmpl = GameObject::create_template("hero");
        GameObject* pistol = GameObject::create("Pistol");
        pistol->transform().set_parent(&tmpl->transform());
        auto* a = tmpl->add_component<Armoury>();
        // One record points into the template's tree and the other outside it, so both rules for
        // copying references are tried within one array.
        a->entries = {{Ref<GameObject>(pistol), 25}, {Ref<GameObject>(outside), 60}};
    });
    GameObject* copy = instantiate(*tmpl);
    auto* a = copy->get_component<Armoury>();
    // The first record now leads to the copy's own pistol, its only child; the damage value of 25
    // came over unchanged.
    EXPECT_EQ(a->entries[0].model.get(), copy->transform().child(0)->game_object());
    EXPECT_EQ(a->entries[0].damage, 25);
    EXPECT_EQ(a->entries[1].model.get(), outside);
}
