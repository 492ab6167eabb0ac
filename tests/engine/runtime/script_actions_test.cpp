// Scripted calls, sets and watches: a timeline reaching components by their registered names,
// what it refuses before the first frame, and the inspector's console over the same path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/runtime/runtime.h"
#include "engine/runtime/script_actions.h"
#include "engine/runtime/script_console.h"
#include "engine/runtime/timeline.h"
#include "support/temp_dir.h"

using namespace engine;
using namespace engine::runtime;
using nlohmann::json;

namespace {

// Plays JSON timelines against a small street of lamps and checks where each call and set lands,
// what is refused and with which message. The text passes parse_script, which checks names and
// value types against the registered components, then check_script, which looks for the targets in
// the loaded scene, then play_script and engine frames; run does the same from files. Console
// tests reach the same lamps with typed text. Lamp methods leave marks in trace so the order of
// calls can be read back, and its statics outlive a scene, so they are reset before a test reads
// them.
class Lamp : public Behaviour {
    NIMBUS_COMPONENT(Lamp, Behaviour)
  public:
    static inline int switched_on = 0;  // a shared static, registered with the class
    static inline bool blackout = false;
    int level = 0;
    float brightness = 1;
    bool lit = false;
    std::string trace;
    Vec3 spot;
    Quat facing;
    Ref<GameObject> target;
    Ref<Lamp> twin;
    std::vector<Ref<GameObject>> wires;
    int run_frames = 0;  // frames the "Run" button was held

    // Counts frames rather than time, so a test can tell whether the held button was dropped for
    // even one frame of the run.
    void update() override { run_frames += input::get_button("Run") ? 1 : 0; }
    // Leaves three marks: lit on this lamp, one more in the shared count, and a word in trace. A
    // test can so tell that a call happened from which lamp took it.
    void switch_on() {
        lit = true;
        ++switched_on;
        trace += "on;";
    }
    // Subtracts, so the result depends on whether a set of level came before or after it: 7 then
    // dim 2 gives 5, the other order would leave 7.
    void dim(int steps) {
        level -= steps;
        trace += "dim:" + std::to_string(steps) + ";";
    }
    // std::to_string prints a float with six decimals, so an argument of 2 shows in trace as
    // "fade:2.000000;".
    void fade(float seconds) { trace += "fade:" + std::to_string(seconds) + ";"; }
    void rename(std::string s) { trace += "rename:" + s + ";"; }
    // A script passes this argument as an object's name, which is turned into the pointer before
    // the call.
    void point_at(GameObject* go) { target = go; }
    // Takes a component pointer, which has no form in a script. It is registered so that the
    // refusal of such a method can be tested.
    void pair(Lamp* other) { twin = other; }
    // Destroys the lamp's own object, so a later entry aimed at that object by name finds nothing
    // to call.
    void retire() { destroy(game_object()); }
    // A coroutine without a wait: its mark appears in trace once the routine has been started,
    // which shows that a script can start routines as well as plain methods.
    Routine flicker() {
        trace += "flicker;";
        co_return;
    }
};

// The strings given here are the names that timelines, watches and the console use. A member left
// out cannot be reached by them, and renaming one breaks the JSON texts below. The fields twin and
// wires are registered although a script cannot set them, because the tests expect that particular
// refusal.
NIMBUS_REGISTER(Lamp) {
    t.field("level", &Lamp::level)
        .field("brightness", &Lamp::brightness)
        .field("lit", &Lamp::lit)
        .field("trace", &Lamp::trace)
        .field("spot", &Lamp::spot)
        .field("facing", &Lamp::facing)
        .field("target", &Lamp::target)
        .field("twin", &Lamp::twin)
        .field("wires", &Lamp::wires)
        .field("run_frames", &Lamp::run_frames)
        .static_field("switched_on", &Lamp::switched_on)
        .static_field("blackout", &Lamp::blackout);
    // Methods and routines share one set of names for a "call", but a coroutine is registered
    // through routine instead of method.
    t.method("switch_on", &Lamp::switch_on)
        .method("dim", &Lamp::dim)
        .method("fade", &Lamp::fade)
        .method("rename", &Lamp::rename)
        .method("point_at", &Lamp::point_at)
        .method("pair", &Lamp::pair)
        .method("retire", &Lamp::retire)
        .routine("flicker", &Lamp::flicker);
}

// Registered, but never placed in the test scene.
class Siren : public Behaviour {
    // Being registered lets a script that names Siren pass parse_script, so the refusal has to
    // come from check_script, which finds none in the scene.
    NIMBUS_COMPONENT(Siren, Behaviour)
  public:
    // Empty, since the one script that names it is refused before it plays.
    void wail() {}
};
NIMBUS_REGISTER(Siren) {
    t.method("wail", &Siren::wail);
}

// Scene order: an inactive lamp first, so "the first active instance" is the porch's.
void build_street(Scene&) {
    // Has no Lamp, so it serves both as a plain object to point at and as a named target whose
    // component, method or field is missing.
    GameObject::create("Ground");
    GameObject* cellar = GameObject::create("Cellar");
    cellar->add_component<Lamp>();
    // Inactive but still in the scene: a target given by component alone passes over this lamp,
    // while one given by the object's name reaches it.
    cellar->set_active(false);
    GameObject::create("Porch")->add_component<Lamp>();
    GameObject::create("Hall")->add_component<Lamp>();
}

// Finds a lamp by its object's name, inactive ones included, and gives null when there is no such
// object or it has no Lamp. The walk does not stop at a match, so with two objects of one name the
// later one would count; the street keeps its names distinct.
Lamp* lamp(const std::string& object) {
    Lamp* found = nullptr;
    scenes::active().for_each_object([&](const GameObject& go) {
        if (go.name() == object) found = go.get_component<Lamp>();
    });
    return found;
}

// Gives each test a live engine with the street loaded and nothing yet played. The engine is a
// member, so it is built before SetUp loads the scene into it.
struct StreetScene : ::testing::Test {
    void SetUp() override {
        // Loading the scene again makes new lamps with fresh fields, but statics belong to the
        // class and would carry over from the test before.
        Lamp::switched_on = 0;
        Lamp::blackout = false;
        log::set_echo(false);
        log::clear();
        scenes::register_scene("street", build_street);
        // An assertion, because the tests dereference what lamp() returns and would crash on a
        // street that did not load.
        ASSERT_TRUE(scenes::load_now("street"));
    }
    Engine eng;
};

}  // namespace

// --------------------------------------------------------------- reaching the target

// The whole path through the headless runner: the report's watches, in the final state and in
// every snapshot, show each call and set landing at its time on the target it names.
TEST(ScriptedRun, CallsSetsAndWatchesReachTheirTargets) {
    testsupport::TempDir d("script");
    log::set_echo(false);
    // This test does not use the fixture, so it resets the shared statics itself before the run
    // starts counting.
    Lamp::switched_on = 0;
    Lamp::blackout = false;
    scenes::register_scene("street", build_street);
    Options o;
    o.headless = true;
    o.scene = "street";
    o.seconds = 2;
    // Half-second reports over two seconds give four snapshots, at 0.5, 1, 1.5 and 2 s. Three of
    // those moments are also times of entries, which shows whether a snapshot comes before or
    // after the entry.
    o.report_every = 0.5;
    o.data_dir = d.path.string();
    o.report_file = d.file("report.json");
    // Both "call" and "set" accept one object or a list. A target is given by component, by
    // object, or by both. Messages number the entries from 1, so the call at 1.8 s is entry 6.
    o.input_file = d.file("t.json", R"({
      "watch": ["Lamp.level", "Lamp.switched_on", "Lamp.blackout", "Lamp.trace", "Lamp.target",
                "Lamp.run_frames", "Lamp.wires"],
      "timeline": [
        {"at": 0, "held": ["Run"]},
        {"at": 0.5, "call": {"component": "Lamp", "method": "switch_on"}},
        {"at": 1, "call": {"component": "Lamp", "method": "dim", "arg": 2},
                  "set": [{"component": "Lamp", "field": "level", "value": 7},
                          {"object": "Hall", "field": "spot", "value": [1, 2, 3]}]},
        {"at": 1.5, "call": [{"object": "Porch", "method": "point_at", "arg": "Ground"},
                             {"component": "Lamp", "method": "flicker"},
                             {"object": "Hall", "method": "rename", "arg": "hall"}],
                    "set": {"component": "Lamp", "field": "blackout", "value": true}},
        {"at": 1.7, "call": {"object": "Hall", "method": "retire"}},
        {"at": 1.8, "call": {"object": "Hall", "method": "switch_on"}}
      ]})");
    // The call at 1.8 s has lost its target by then, yet the run still ends with status 0: a
    // target that vanishes during play is logged and does not stop the run.
    ASSERT_EQ(run(o), 0);

    std::ifstream f(o.report_file);
    const json r = json::parse(f);
    const json& w = r.at("state").at("watch");
    EXPECT_EQ(w.at("Lamp.switched_on"), 1);  // the call at 1.8 s found its object gone
    EXPECT_EQ(w.at("Lamp.level"), 5);        // the entry's set landed before its call
    EXPECT_EQ(w.at("Lamp.blackout"), true);
    EXPECT_EQ(w.at("Lamp.trace"),
              "on;dim:2;flicker;");  // the porch's lamp, not the inactive cellar's
    EXPECT_EQ(w.at("Lamp.target"), "Ground");
    EXPECT_EQ(w.at("Lamp.wires"), "[0]");  // a list shows as its size
    // Entries made only of calls and sets leave "Run" held: every frame of the run saw it.
    EXPECT_EQ(w.at("Lamp.run_frames"), 120);

    const json& tl = r.at("timeline");
    ASSERT_EQ(tl.size(), 4u);
    EXPECT_EQ(tl[0]["state"]["watch"]["Lamp.switched_on"],
              0);  // snapshot at 0.5 s, before the call
    // At 1 s the call from 0.5 s shows, while the set and the dim due at this same moment do not,
    // so level is still 0 on the next line.
    EXPECT_EQ(tl[1]["state"]["watch"]["Lamp.switched_on"], 1);
    EXPECT_EQ(tl[1]["state"]["watch"]["Lamp.level"], 0);
    // At 1.5 s the entry from 1 s has landed, 7 - 2 = 5, but blackout, due at 1.5 s, turns true
    // only in the last snapshot.
    EXPECT_EQ(tl[2]["state"]["watch"]["Lamp.level"], 5);
    EXPECT_EQ(tl[2]["state"]["watch"]["Lamp.blackout"], false);
    EXPECT_EQ(tl[3]["state"]["watch"]["Lamp.blackout"], true);

    // Searches every log line, since the run writes others too and the position of this one is not
    // fixed.
    bool gone = false;
    for (const json& line : r.at("log"))
        gone |= line.get<std::string>().find(
                    "timeline entry 6: call Hall.switch_on: no object named \"Hall\"") !=
                std::string::npos;
    EXPECT_TRUE(gone) << r["log"].dump();
}

// Puts several kinds of target and value into one entry, so a single frame has to resolve them
// all.
TEST_F(StreetScene, ObjectsByNameRoutinesAndStaticsInOneFrame) {
    Script s;
    std::string err;
    // With "object" alone the method is looked up on that object's components; with "component"
    // alone the first active lamp takes it, here the porch's. The whole numbers for fade and
    // brightness have to convert to float.
    ASSERT_TRUE(parse_script(json::parse(R"({"timeline": [
        {"at": 0, "call": [{"object": "Hall", "method": "dim", "arg": 3},
                           {"object": "Cellar", "component": "Lamp", "method": "rename", "arg": "down"},
                           {"component": "Lamp", "method": "fade", "arg": 2}],
                  "set": [{"object": "Hall", "field": "facing", "value": [0, 90, 0]},
                          {"component": "Lamp", "field": "switched_on", "value": 9},
                          {"object": "Porch", "field": "target", "value": "Hall"},
                          {"component": "Lamp", "field": "brightness", "value": 3}]}]})"),
                             s, err))
        << err;
    // The parse knew only the registered types. This second pass needs the loaded scene, because
    // it looks up the objects Hall, Cellar and Porch.
    ASSERT_TRUE(check_script(s, eng.active_scene(), err)) << err;
    play_script(eng, s);
    // One frame is enough, because the entry is due at time 0.
    eng.frame(1.0f / 60);
    // A fresh lamp has level 0, so dim 3 leaves -3. The porch's lamp has no "dim" in its trace,
    // which shows that the call went to the hall alone.
    EXPECT_EQ(lamp("Hall")->level, -3);
    // Three numbers set a rotation as Euler angles in degrees. Reading them back goes through the
    // quaternion, hence the tolerance.
    EXPECT_NEAR(lamp("Hall")->facing.euler_angles().y, 90, 1e-3);
    EXPECT_EQ(lamp("Cellar")->trace,
              "rename:down;");  // an inactive object is still reached by name
    EXPECT_EQ(lamp("Porch")->trace, "fade:2.000000;");  // an int argument to a float method
    // The string "Hall" became a reference to the object itself, not a stored name.
    EXPECT_EQ(lamp("Porch")->target.get(), lamp("Hall")->game_object());
    EXPECT_EQ(lamp("Porch")->brightness, 3.0f);
    EXPECT_EQ(Lamp::switched_on, 9);

    json state = json::object();
    Script watching;
    ASSERT_TRUE(parse_script(
        json::parse(
            R"({"watch": ["Lamp.spot", "Lamp.facing", "Lamp.brightness"], "timeline": []})"),
        watching, err));
    // Hands over the new watch list. add_watches takes no script, so it reads the list left by the
    // latest play_script, and no frame has to run in between.
    play_script(eng, watching);
    add_watches(state);
    EXPECT_EQ(state["watch"]["Lamp.spot"], json::parse("[0.0, 0.0, 0.0]"));
    EXPECT_EQ(state["watch"]["Lamp.brightness"], 3.0);
    // With no active instance a watch reads null; a static still reads.
    lamp("Porch")->game_object()->set_active(false);
    // The cellar's lamp was inactive from the start, so with these two switched off the street
    // still holds three lamps but no active one.
    lamp("Hall")->game_object()->set_active(false);
    Watch w;
    ASSERT_TRUE(parse_watch("Lamp.level", w, err));
    EXPECT_TRUE(watch_value(w, eng.active_scene()).is_null());
    ASSERT_TRUE(parse_watch("Lamp.switched_on", w, err));
    // The 9 was set by the script above. A static needs no instance, so it reads the same with
    // every lamp inactive.
    EXPECT_EQ(watch_value(w, eng.active_scene()), 9);
}

// --------------------------------------------------------------- refused before the first frame

struct ScriptFault {
    // JSON text: a whole timeline file for the parse tests, but just the body of one entry for the
    // scene tests, which wrap it themselves.
    const char* doc;
    // A part of the expected message, searched for inside it, so a case may leave out the
    // beginning or the end.
    const char* error;
};

class ScriptFaults : public ::testing::TestWithParam<ScriptFault> {};

// Loads no scene, so each refusal here rests on the shape of the JSON and on the registered names
// and types alone.
TEST_P(ScriptFaults, NameTheEntryAndTheField) {
    Script s;
    std::string err;
    EXPECT_FALSE(parse_script(json::parse(GetParam().doc), s, err));
    EXPECT_NE(err.find(GetParam().error), std::string::npos) << "got: " << err;
}

// Joins string literals, so x must be one. The harmless entry in front makes the faulty one number
// 2, which shows that the message counts entries instead of always saying 1.
#define LAMP_CALL(x) "{\"timeline\": [{\"at\": 0}, {\"at\": 1, \"call\": " x "}]}"
// Has a single entry, so messages about a set name entry 1.
#define LAMP_SET(x) "{\"timeline\": [{\"at\": 1, \"set\": " x "}]}"
// The numbers sit just past what the types hold: 2147483648 is one more than the largest 32-bit
// int, and 1e39 fits a double but not a float, whose limit is about 3.4e38. A field is no method
// and a method is no field, so calling "level" and watching "dim" both fail. Wrong names such as
// "Lanp" must be quoted back in the message, so that the writer of the file can find them.
INSTANTIATE_TEST_SUITE_P(
    Registry, ScriptFaults,
    ::testing::Values(
        ScriptFault{LAMP_CALL("5"), "timeline entry 2: field \"call\": must be {\"component\""},
        ScriptFault{LAMP_CALL("[]"),
                    "timeline entry 2: field \"call\": an empty list does nothing"},
        ScriptFault{LAMP_CALL(R"({"component": "Lamp", "method": "switch_on", "args": 1})"),
                    "field \"call\": unknown key \"args\""},
        ScriptFault{LAMP_CALL(R"({"component": "Lamp"})"), "field \"call.method\": missing"},
        ScriptFault{LAMP_CALL(R"({"method": "switch_on"})"), "field \"call\": needs \"component\""},
        ScriptFault{LAMP_CALL(R"({"component": "", "method": "switch_on"})"),
                    "field \"call.component\": must be a name"},
        ScriptFault{LAMP_CALL(R"({"component": "Lanp", "method": "switch_on"})"),
                    "timeline entry 2: field \"call.component\": no registered component \"Lanp\""},
        ScriptFault{LAMP_CALL(R"({"component": "Lamp", "method": "switch_of"})"),
                    "field \"call.method\": Lamp has no method \"switch_of\""},
        ScriptFault{LAMP_CALL(R"({"component": "Lamp", "method": "level"})"),
                    "Lamp has no method \"level\""},
        ScriptFault{LAMP_CALL(R"({"component": "Lamp", "method": "switch_on", "arg": 1})"),
                    "field \"call.arg\": Lamp.switch_on takes no argument"},
        ScriptFault{LAMP_CALL(R"({"component": "Lamp", "method": "dim"})"),
                    "field \"call.arg\": missing: Lamp.dim takes a whole number"},
        ScriptFault{LAMP_CALL(R"({"component": "Lamp", "method": "dim", "arg": 1.5})"),
                    "Lamp.dim takes a whole number"},
        ScriptFault{LAMP_CALL(R"({"component": "Lamp", "method": "dim", "arg": 2147483648})"),
                    "Lamp.dim takes a whole number"},
        ScriptFault{LAMP_CALL(R"({"component": "Lamp", "method": "fade", "arg": "slow"})"),
                    "Lamp.fade takes a number"},
        ScriptFault{LAMP_CALL(R"({"component": "Lamp", "method": "fade", "arg": 1e39})"),
                    "Lamp.fade takes a number"},
        ScriptFault{LAMP_CALL(R"({"component": "Lamp", "method": "rename", "arg": 3})"),
                    "Lamp.rename takes a string"},
        ScriptFault{LAMP_CALL(R"({"component": "Lamp", "method": "point_at", "arg": ""})"),
                    "Lamp.point_at takes an object's name"},
        ScriptFault{LAMP_CALL(R"({"component": "Lamp", "method": "pair", "arg": "Hall"})"),
                    "Lamp.pair takes an argument only code can pass"},
        ScriptFault{LAMP_SET(R"({"component": "Lamp", "field": "levle", "value": 1})"),
                    "timeline entry 1: field \"set.field\": Lamp has no field \"levle\""},
        ScriptFault{LAMP_SET(R"({"component": "Lamp", "field": "level"})"),
                    "field \"set.value\": missing"},
        ScriptFault{LAMP_SET(R"({"component": "Lamp", "field": "level", "value": 2.5})"),
                    "field \"set.value\": Lamp.level needs a whole number"},
        ScriptFault{LAMP_SET(R"({"component": "Lamp", "field": "lit", "value": 1})"),
                    "Lamp.lit needs true or false"},
        ScriptFault{LAMP_SET(R"({"component": "Lamp", "field": "trace", "value": null})"),
                    "Lamp.trace needs a string"},
        ScriptFault{LAMP_SET(R"({"component": "Lamp", "field": "brightness", "value": 1e39})"),
                    "Lamp.brightness needs a number"},
        ScriptFault{LAMP_SET(R"({"component": "Lamp", "field": "spot", "value": [1, 2]})"),
                    "Lamp.spot needs [x, y, z]"},
        ScriptFault{LAMP_SET(R"({"component": "Lamp", "field": "target", "value": 4})"),
                    "Lamp.target needs an object's name or null"},
        ScriptFault{LAMP_SET(R"({"component": "Lamp", "field": "wires", "value": []})"),
                    "field \"set.field\": Lamp.wires cannot be set"},
        ScriptFault{LAMP_SET(R"({"component": "Lamp", "field": "twin", "value": "Hall"})"),
                    "Lamp.twin cannot be set"},
        ScriptFault{LAMP_SET(R"({"component": "Lamp", "method": "dim", "value": 1})"),
                    "unknown key \"method\""},
        ScriptFault{R"({"watch": "Lamp.level", "timeline": []})",
                    "field \"watch\": must be a list"},
        ScriptFault{R"({"watch": ["Lamp.level", "Lamp"], "timeline": []})",
                    "field \"watch\": item 2: must be a list of \"Component.field\" names"},
        ScriptFault{R"({"watch": ["Lanp.level"], "timeline": []})",
                    "item 1: no registered component \"Lanp\""},
        ScriptFault{R"({"watch": ["Lamp.dim"], "timeline": []})",
                    "item 1: Lamp has no field \"dim\""}));
#undef LAMP_CALL
#undef LAMP_SET

// Each script here is well formed and has to pass parse_script; the refusal comes from
// check_script, which compares it with the loaded street.
TEST_F(StreetScene, TargetsTheSceneDoesNotHoldAreRefusedBeforeTheFirstFrame) {
    // When the target is given by object alone, its component is not known until the scene is
    // there, so even a wrong argument type, as for Porch.dim, is found at this stage and named by
    // the object.
    const ScriptFault cases[] = {
        {R"({"call": {"object": "Nowhere", "method": "switch_on"}})",
         "timeline entry 1: field \"call.object\": no object named \"Nowhere\" in scene "
         "\"street\""},
        {R"({"call": {"object": "Ground", "component": "Lamp", "method": "switch_on"}})",
         "field \"call.component\": object \"Ground\" has no component Lamp"},
        {R"({"call": {"object": "Ground", "method": "switch_on"}})",
         "field \"call.method\": object \"Ground\" has no method \"switch_on\""},
        {R"({"set": {"object": "Ground", "field": "level", "value": 1}})",
         "field \"set.field\": object \"Ground\" has no field \"level\""},
        {R"({"call": {"object": "Porch", "method": "dim", "arg": "x"}})",
         "field \"call.arg\": Porch.dim takes a whole number"},
        {R"({"set": {"object": "Porch", "field": "wires", "value": 1}})",
         "Porch.wires cannot be set"},
        {R"({"call": {"component": "Lamp", "method": "point_at", "arg": "Nowhere"}})",
         "field \"call.arg\": no object named \"Nowhere\""},
        {R"({"set": {"component": "Lamp", "field": "target", "value": "Nowhere"}})",
         "field \"set.value\": no object named \"Nowhere\""},
        {R"({"call": {"component": "Siren", "method": "wail"}})",
         "field \"call.component\": no Siren in scene \"street\""},
    };
    for (const ScriptFault& c : cases) {
        Script s;
        std::string err;
        // Splices the case into an entry with a time: c.doc + 1 skips the opening brace, so
        // {"set": X} becomes {"at": 0, "set": X}, and the case's own last brace closes the entry.
        const std::string doc = std::string(R"({"timeline": [{"at": 0, )") + (c.doc + 1) + "]}";
        ASSERT_TRUE(parse_script(json::parse(doc), s, err)) << err;
        EXPECT_FALSE(check_script(s, eng.active_scene(), err)) << c.doc;
        EXPECT_NE(err.find(c.error), std::string::npos) << "got: " << err;
    }
    // Clicks keep the numbers of their entries when entries of calls come first.
    Script s;
    std::string err;
    ASSERT_TRUE(parse_script(
        json::parse(
            R"({"timeline": [{"at": 0, "call": {"component": "Lamp", "method": "switch_on"}},
                                                          {"at": 1, "click": "Nope"}]})"),
        s, err));
    // "Nope" passes the parse, because a click target is looked up in the scene. The valid call in
    // entry 1 must not shift the number in the message.
    EXPECT_FALSE(check_script(s, eng.active_scene(), err));
    EXPECT_NE(err.find("timeline entry 2: field \"click\": no object named \"Nope\""),
              std::string::npos)
        << err;
}

// Entries aimed at a later scene of the run: checked when they play, in that scene; elsewhere
// they only warn. An unknown scene name is refused up front.
TEST_F(StreetScene, EntriesForALaterSceneAreCheckedWhenTheyPlayThere) {
    // Registered before the parse, which refuses a scene name it does not know. The attic has no
    // "Hatch", and still the click on it is not refused up front.
    scenes::register_scene("attic", [](Scene&) { GameObject::create("Skylight")->add_component<Lamp>(); });
    Script s;
    std::string err;
    ASSERT_TRUE(parse_script(json::parse(R"({"timeline": [
        {"at": 0, "scene": "attic", "call": {"object": "Skylight", "method": "dim", "arg": 2}},
        {"at": 0, "scene": "attic", "click": "Hatch"},
        {"at": 0.05, "scene": "attic", "call": {"object": "Skylight", "method": "dim", "arg": 5}}]})"),
                             s, err))
        << err;
    // Passes although the street has neither Skylight nor Hatch, because entries that name another
    // scene are left until they play.
    ASSERT_TRUE(check_script(s, eng.active_scene(), err)) << err;
    play_script(eng, s);
    // Plays both entries due at 0 while the street is still loaded, so they are passed over with a
    // warning.
    eng.frame(1.0f / 60);
    EXPECT_TRUE(log::contains("timeline entry 1: call Skylight.dim: not in scene \"attic\" now"));
    ASSERT_TRUE(scenes::load_now("attic"));
    // Four frames after the first bring the clock to 5/60 s, about 0.083, past the entry due at
    // 0.05 s.
    eng.run_frames(4, 1.0f / 60);
    // -5 and not -7: the entry passed over in the street was not kept for the attic.
    EXPECT_EQ(lamp("Skylight")->level, -5) << "the later entry ran in the attic";

    Script bad;
    EXPECT_FALSE(parse_script(json::parse(R"({"timeline": [{"at": 0, "scene": "moon"}]})"), bad, err));
    EXPECT_NE(err.find("timeline entry 1: field \"scene\": must name a scene of the game"), std::string::npos)
        << err;
}

// The bad entry is due at 3 s, but the run must end at once with its own status, not fail halfway
// through.
TEST(ScriptedRun, AnUnknownTargetStopsTheRunWithStatusTwo) {
    testsupport::TempDir d("script");
    scenes::register_scene("street", build_street);
    Options o;
    o.headless = true;
    o.scene = "street";
    o.data_dir = d.path.string();
    o.report_file = d.file("never.json");
    o.input_file =
        d.file("t.json",
               R"({"timeline": [{"at": 3, "call": {"object": "Garage", "method": "switch_on"}}]})");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run(o), 2);
    // The message has to reach stderr, since a run refused this early leaves no report to read it
    // from.
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("timeline entry 1: field \"call.object\": no object named \"Garage\""),
              std::string::npos)
        << err;
    // A leftover report could be taken for the result of a run, so a refused script must not
    // create one.
    EXPECT_FALSE(std::filesystem::exists(o.report_file));
}

// --------------------------------------------------------------- the console

TEST_F(StreetScene, ConsoleCallsSetsAndShowsByTypedName) {
    EXPECT_EQ(console_command("Lamp.switch_on"), "called Lamp.switch_on");
    EXPECT_TRUE(lamp("Porch")->lit);
    // Blanks around the command are dropped, and the answer shows the command as it was
    // understood.
    EXPECT_EQ(console_command("  Lamp.dim 2 "), "called Lamp.dim 2");
    // A field's name alone shows its value, here 0 - 2 = -2 after the dim above. With "=" it sets
    // the field and answers with the new value.
    EXPECT_EQ(console_command("Lamp.level"), "Lamp.level = -2");
    EXPECT_EQ(console_command("Lamp.level = 4"), "Lamp.level = 4");
    EXPECT_EQ(lamp("Porch")->level, 4);
    // Everything after the first blank is one argument, so a text of several words needs no
    // quotes; the answer adds them.
    EXPECT_EQ(console_command("Lamp.rename two words"), "called Lamp.rename \"two words\"");
    EXPECT_EQ(lamp("Porch")->trace, "on;dim:2;rename:two words;");
    EXPECT_EQ(console_command("Lamp.blackout=true"), "Lamp.blackout = true");
    EXPECT_TRUE(Lamp::blackout);
    EXPECT_EQ(console_command("Lamp.switched_on"), "Lamp.switched_on = 1");
    EXPECT_EQ(console_command("Lanp.switch_on"), "no registered component \"Lanp\"");
    // A name that is neither a field nor a method is reported as a missing method, with the same
    // wording a timeline gets.
    EXPECT_EQ(console_command("Lamp.nothing"),
              "field \"call.method\": Lamp has no method \"nothing\"");
    EXPECT_EQ(console_command("Lamp.level = high"),
              "field \"set.value\": Lamp.level needs a whole number");
    EXPECT_NE(console_command("switch_on").find("type Component.method"), std::string::npos);
    // Pressing return on an empty line is not an error and gives no answer.
    EXPECT_EQ(console_command(""), "");
}

// --------------------------------------------------------------- the file itself

TEST(TimelineFile, EveryFaultOfTheFileIsRefusedWithAMessage) {
    testsupport::TempDir d("script");
    // Far longer than a message may be, so an error that quoted it whole would break the length
    // limits below.
    const std::string long_name(100000, 'x');
    // The path is a std::string because the files are written while the table is built. 1e400 and
    // 400 nines are beyond a double. The padding alone fills the size limit, so the text around it
    // goes over, and /dev/zero has no end, so the limit has to hold while reading.
    struct Case {
        std::string path;
        const char* error;
    } cases[] = {
        {d.path.string(), "is a directory"},
        {d.file("at.json", R"({"timeline": [{"at": 1e400}]})"),
         "not valid JSON: [json.exception.out_of_range.406]"},
        {d.file("digits.json", "{\"timeline\": [{\"at\": " + std::string(400, '9') + "}]}"),
         "number overflow"},
        {d.file("axis.json", R"({"timeline": [{"at": 0, "axes": {"Vertical": 1e400}}]})"),
         "number overflow"},
        {d.file("big.json",
                "{\"timeline\": [], \"pad\": \"" + std::string(kMaxTimelineBytes, ' ') + "\"}"),
         "larger than 4 MB"},
        {"/dev/zero", "larger than 4 MB"},
        {d.file("name.json", "{\"timeline\": [{\"at\": 0, \"held\": [\"" + long_name + "\"]}]}"),
         "unknown button \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\" (100000 bytes)"},
    };
    for (const Case& c : cases) {
        Script s;
        std::string err;
        EXPECT_FALSE(load_script(c.path, s, err)) << c.path;
        // Prints at most 300 characters, so a failure does not flood the test output with the long
        // name.
        EXPECT_NE(err.find(c.error), std::string::npos) << "got: " << err.substr(0, 300);
        EXPECT_LT(err.size(), 400u) << c.path;  // never the offending text whole
    }
    // A long string inside nlohmann's own message is cut too.
    Script s;
    std::string err;
    // The string, the list and the document are all left open, so the parser fails while it still
    // holds the long token.
    EXPECT_FALSE(load_script(d.file("open.json", "{\"timeline\": [\"" + long_name), s, err));
    EXPECT_LT(err.size(), 400u);
}
