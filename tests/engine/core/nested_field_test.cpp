// Fields registered from a part of a component keep their flat names, show the part's values,
// and take part in copies like any other field.
#include <gtest/gtest.h>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/type_info.h"

namespace {

using engine::GameObject;
using engine::Ref;

// One concern of a larger component: plain data with its own handles.
struct Aim_Part {
    float fov = 38.0f;
    Ref<GameObject> pivot;
    std::vector<Ref<GameObject>> marks;
};

class Split_Hero : public engine::Behaviour {
    NIMBUS_COMPONENT(Split_Hero, engine::Behaviour)
  public:
    int health = 100;
    Aim_Part aim;
};

NIMBUS_REGISTER(Split_Hero) {
    t.field("health", &Split_Hero::health)
        .field("fov", &Split_Hero::aim, &Aim_Part::fov)
        .field("pivot", &Split_Hero::aim, &Aim_Part::pivot)
        .field("marks", &Split_Hero::aim, &Aim_Part::marks);
}

const engine::FieldInfo* field_named(const engine::TypeInfo& t, const std::string& name) {
    const engine::FieldInfo* found = nullptr;
    t.for_each_field([&](const engine::FieldInfo& f) {
        if (f.name == name) found = &f;
    });
    return found;
}

TEST(NestedField, RegistersFlatNamesWithTheirKindsAndShowsThePartsValues) {
    engine::Engine eng;
    const engine::TypeInfo* t = engine::find_type("Split_Hero");
    ASSERT_NE(t, nullptr);
    struct Row {
        const char* name;
        engine::FieldKind kind;
    };
    for (Row r : {Row{"health", engine::FieldKind::Int}, Row{"fov", engine::FieldKind::Float},
                  Row{"pivot", engine::FieldKind::Ref}, Row{"marks", engine::FieldKind::RefList}}) {
        const engine::FieldInfo* f = field_named(*t, r.name);
        ASSERT_NE(f, nullptr) << r.name;
        EXPECT_EQ(f->kind, r.kind) << r.name;
    }
    EXPECT_EQ(field_named(*t, "aim"), nullptr);

    auto* h = GameObject::create("hero")->add_component<Split_Hero>();
    h->aim.fov = 52.5f;
    EXPECT_EQ(field_named(*t, "fov")->show(*h), "52.5");
    EXPECT_EQ(field_named(*t, "pivot")->show(*h), "none");
    h->aim.pivot = GameObject::create("pivot");
    EXPECT_EQ(field_named(*t, "pivot")->show(*h), "ref");

    // Scripts read and write the part's value under the flat name.
    const engine::FieldInfo* fov = field_named(*t, "fov");
    ASSERT_TRUE(fov->get && fov->set);
    EXPECT_EQ(std::get<float>(fov->get(h)), 52.5f);
    EXPECT_TRUE(fov->set(h, engine::FieldValue{40.0f}));
    EXPECT_EQ(h->aim.fov, 40.0f);
}

// A copy points a nested reference at the copy's own part where the template's pointed inside
// the template, and keeps one that pointed outside.
TEST(NestedField, CopiesRemapNestedReferences) {
    engine::Engine eng;
    GameObject* outside = GameObject::create("outside");
    GameObject* tmpl = GameObject::create_template("hero");
    GameObject* pivot = GameObject::create("pivot");
    pivot->transform().set_parent(&tmpl->transform());
    auto* h = tmpl->add_component<Split_Hero>();
    h->aim.pivot = pivot;
    h->aim.marks = {pivot, outside};

    GameObject* copy = engine::instantiate(*tmpl);
    auto* c = copy->get_component<Split_Hero>();
    ASSERT_NE(c, nullptr);
    GameObject* copied_pivot = copy->transform().find("pivot")->game_object();
    EXPECT_EQ(c->aim.pivot.get(), copied_pivot);
    ASSERT_EQ(c->aim.marks.size(), 2u);
    EXPECT_EQ(c->aim.marks[0].get(), copied_pivot);
    EXPECT_EQ(c->aim.marks[1].get(), outside);
    EXPECT_FLOAT_EQ(c->aim.fov, 38.0f);
}

}  // namespace
