// The template-copy check itself: a sound copy passes; a reference whose registration was
// forgotten, or one a copy hook bends the wrong way, fails it with the component named.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "support/template_copy_check.h"

namespace {

using engine::GameObject;
using engine::Ref;

// Builds a small lamp template and runs template_copy_faults over it. The fixture sets up a sound
// template, and each test then changes at most one reference or flag. Lamp mixes registered and
// unregistered references, pointing inside and outside the template's tree, so both kinds of fault
// can be provoked.
class Lamp : public engine::Behaviour {
    NIMBUS_COMPONENT(Lamp, engine::Behaviour)
  public:
    Ref<GameObject> bulb;                // registered
    Ref<GameObject> switch_;             // registration forgotten
    std::vector<Ref<GameObject>> wires;  // registered
    Ref<GameObject> street;              // registered; points outside
    bool misdirect = false;              // awake points the bulb outside the copy
    void awake() override {
        // Overwrites a registered reference from within the hook, so registration alone cannot
        // keep it right.
        if (misdirect) bulb = street;
    }
};

NIMBUS_REGISTER(Lamp) {
    t.field("bulb", &Lamp::bulb).field("wires", &Lamp::wires).field("street", &Lamp::street);
}

struct CopyCheck : ::testing::Test {
    engine::Engine eng;
    GameObject* street = nullptr;
    GameObject* tmpl = nullptr;
    Lamp* lamp = nullptr;
    CopyCheck() {
        engine::log::set_echo(false);
        street = GameObject::create("street");
        tmpl = GameObject::create_template("lamp");
        GameObject* bulb = GameObject::create("bulb");
        // Parenting puts the bulb inside the copied tree; street gets no parent and stays outside.
        bulb->transform().set_parent(&tmpl->transform());
        lamp = tmpl->add_component<Lamp>();
        lamp->bulb = bulb;
        // One entry inside the tree and one outside, so the list's elements need different
        // treatment.
        lamp->wires = {bulb, street};
        lamp->street = street;
    }
};

bool mentions(const std::vector<std::string>& faults, const std::string& what) {
    return std::any_of(faults.begin(), faults.end(),
                       [&](const std::string& f) { return f.find(what) != std::string::npos; });
}

TEST_F(CopyCheck, ASoundCopyPasses) {
    const auto faults = testsupport::template_copy_faults(*tmpl);
    // The streamed message is evaluated only on failure, so front() is not called on an empty
    // list.
    EXPECT_TRUE(faults.empty()) << faults.front();
}

TEST_F(CopyCheck, AForgottenRegistrationFails) {
    GameObject* sw = GameObject::create("switch");
    // The switch must be in the tree: only then does the copy have its own, making the old
    // reference a fault.
    sw->transform().set_parent(&tmpl->transform());
    lamp->switch_ = sw;
    const auto faults = testsupport::template_copy_faults(*tmpl);
    // Stops the test before faults[0] could read an empty list.
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_TRUE(
        mentions(faults, "Lamp on lamp: an unregistered reference still names object switch"))
        << faults[0];
}

TEST_F(CopyCheck, ARegisteredReferenceLeavingTheCopyFails) {
    lamp->misdirect = true;
    const auto faults = testsupport::template_copy_faults(*tmpl);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_TRUE(
        mentions(faults, "Lamp on lamp.bulb: points at object street, expected object bulb"))
        << faults[0];
}

// Same unregistered field as the forgotten registration, but street has no counterpart in the
// copy, so sharing it is correct.
TEST_F(CopyCheck, AnUnregisteredReferenceOutsideTheTreeIsNoFault) {
    lamp->switch_ = street;  // not remapped, and need not be
    EXPECT_TRUE(testsupport::template_copy_faults(*tmpl).empty());
}

}  // namespace
