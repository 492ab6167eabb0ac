// The runtime: command line, timeline files, run reports, the headless runner end to end,
// benchmark scenarios and app lifecycle observers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/runtime/report.h"
#include "engine/runtime/runtime.h"
#include "engine/runtime/timeline.h"
#include "support/temp_dir.h"

using namespace engine;
using namespace engine::runtime;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

struct TempDir : testsupport::TempDir {
    TempDir() : testsupport::TempDir("runtime") {}
};

json read_json(const std::string& path) {
    std::ifstream f(path);
    return json::parse(f);
}

}  // namespace

// --------------------------------------------------------------- options

struct OptionCase {
    std::vector<std::string> args;
    std::string error;  // substring; empty = accepted
};

class OptionParsing : public ::testing::TestWithParam<OptionCase> {};

TEST_P(OptionParsing, AcceptsGoodLinesAndNamesTheFault) {
    const OptionCase& c = GetParam();
    ParseResult r = parse_options(c.args);
    if (c.error.empty()) {
        EXPECT_TRUE(r.ok()) << r.error;
    } else {
        EXPECT_FALSE(r.ok());
        EXPECT_NE(r.error.find(c.error), std::string::npos) << "got: " << r.error;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, OptionParsing,
    ::testing::Values(
        OptionCase{{}, ""}, OptionCase{{"--headless", "--seconds", "2.5", "--seed", "-7"}, ""},
        OptionCase{{"--window=800x600", "--gles", "--fullscreen", "--quality", "0"}, ""},
        OptionCase{{"--screenshot", "a.png", "--at", "0"}, ""},
        OptionCase{{"--bench", "demo_idle", "--seconds", "1"}, ""},
        OptionCase{{"--ads", "fill=0.5,fail=0.1"}, ""},
        OptionCase{{"--bogus"}, "unknown option '--bogus'"},
        OptionCase{{"stray"}, "unexpected argument 'stray'"},
        OptionCase{{"--seconds"}, "--seconds needs a positive number of seconds"},
        OptionCase{{"--scene", "--headless"}, "--scene needs a scene name"},
        OptionCase{{"--seconds", "abc"}, "--seconds: 'abc' is not"},
        OptionCase{{"--seconds", "0"}, "--seconds: '0' is not"},
        OptionCase{{"--frames", "1.5"}, "--frames: '1.5' is not a positive whole number"},
        OptionCase{{"--seed", "99999999999"}, "--seed: '99999999999'"},
        OptionCase{{"--quality", "4"}, "--quality: '4' is not a level from 0 to 3"},
        OptionCase{{"--window", "800"}, "--window: '800' is not a size"},
        OptionCase{{"--help=yes"}, "--help takes no value"},
        OptionCase{{"--seconds", "1", "--frames", "3"}, "not both"},
        OptionCase{{"--screenshot", "a.png"}, "--screenshot needs --at"},
        OptionCase{{"--at", "2"}, "--at needs --screenshot"},
        OptionCase{{"--headless", "--screenshot", "a.png", "--at", "1"}, "needs a window"},
        OptionCase{{"--report-every", "1"}, "--report-every needs --report"},
        OptionCase{{"--bench", "demo_idle", "--scene", "demo"}, "--bench picks its own scene"}));

TEST(Options, ValuesLandInTheirFields) {
    ParseResult r = parse_options({"--headless", "--scene", "first", "--frames", "90", "--input=a.json",
                                   "--report", "r.json", "--report-every", "0.5", "--data-dir", "/x",
                                   "--seed", "7", "--quality", "3", "--window", "640x360", "--ads", "s"});
    ASSERT_TRUE(r.ok()) << r.error;
    const Options& o = r.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.scene, "first");
    EXPECT_EQ(o.frames, 90);
    EXPECT_EQ(o.input_file, "a.json");
    EXPECT_EQ(o.report_file, "r.json");
    EXPECT_EQ(o.report_every, 0.5);
    EXPECT_EQ(o.data_dir, "/x");
    EXPECT_TRUE(o.seed_set);
    EXPECT_EQ(o.seed, 7);
    EXPECT_EQ(o.quality, 3);
    EXPECT_EQ(o.width, 640);
    EXPECT_EQ(o.height, 360);
    EXPECT_EQ(o.ads, "s");
    EXPECT_TRUE(parse_options({"--help"}).options.help);
}

// --------------------------------------------------------------- timelines

struct TimelineCase {
    const char* doc;
    const char* error;
};

class TimelineFaults : public ::testing::TestWithParam<TimelineCase> {};

TEST_P(TimelineFaults, NameTheEntryAndTheField) {
    std::vector<input::ScriptEntry> out;
    std::string err;
    EXPECT_FALSE(parse_timeline(json::parse(GetParam().doc), out, err));
    EXPECT_NE(err.find(GetParam().error), std::string::npos) << "got: " << err;
}

INSTANTIATE_TEST_SUITE_P(
    Files, TimelineFaults,
    ::testing::Values(
        TimelineCase{R"([])", "expected an object {\"timeline\""},
        TimelineCase{R"({"timeline": {}})", "expected an object {\"timeline\""},
        TimelineCase{R"({"timeline": [], "extra": 1})", "unknown top-level field \"extra\""},
        TimelineCase{R"({"timeline": [{"at": 0, "call": {"component": "Button", "method": "click"}}]})",
                     "has calls, sets or watches, which only a whole script plays"},
        TimelineCase{R"({"timeline": [3]})", "timeline entry 1: must be an object"},
        TimelineCase{R"({"timeline": [{"axes": {}}]})", "timeline entry 1: field \"at\": missing"},
        TimelineCase{R"({"timeline": [{"at": -1}]})", "timeline entry 1: field \"at\": must be"},
        TimelineCase{R"({"timeline": [{"at": "0"}]})", "timeline entry 1: field \"at\""},
        TimelineCase{R"({"timeline": [{"at": 2}, {"at": 1}]})", "timeline entry 2: field \"at\": is 1"},
        TimelineCase{R"({"timeline": [{"at": 0}, {"at": 1, "axes": {"Horizontall": 1}}]})",
                     "timeline entry 2: field \"axes\": unknown axis \"Horizontall\""},
        TimelineCase{R"({"timeline": [{"at": 0, "axes": {"Vertical": "up"}}]})",
                     "field \"axes\": axis \"Vertical\" needs a number"},
        TimelineCase{R"({"timeline": [{"at": 0, "held": ["Run", "Fly"]}]})",
                     "timeline entry 1: field \"held\": unknown button \"Fly\""},
        TimelineCase{R"({"timeline": [{"at": 0, "pressed": "Jump"}]})",
                     "field \"pressed\": must be a list of button names"},
        TimelineCase{R"({"timeline": [{"at": 0, "sticks": {"camera": true}}]})",
                     "field \"sticks\": unknown stick \"camera\""},
        TimelineCase{R"({"timeline": [{"at": 0, "sticks": {"move": 1}}]})",
                     "field \"sticks\": stick \"move\" needs true or false"},
        TimelineCase{R"({"timeline": [{"at": 0, "axes": {"Mouse X": 1e39}}]})",
                     "timeline entry 1: field \"axes\": axis \"Mouse X\" needs a number from -1000 to 1000"},
        TimelineCase{R"({"timeline": [{"at": 0, "axes": {"Horizontal": -1000.5}}]})", "axis \"Horizontal\" needs a number"},
        TimelineCase{R"({"timeline": [{"at": 0, "keys": ["c"]}]})", "field \"keys\": must be a list of key codes"},
        TimelineCase{R"({"timeline": [{"at": 0, "keys": [99, -1]}]})", "field \"keys\": must be a list of key codes"},
        TimelineCase{R"({"timeline": [{"at": 0, "keys": [2147483648]}]})", "field \"keys\": must be a list of key codes"},
        TimelineCase{R"({"timeline": [{"at": 0, "keys": [99.5]}]})", "field \"keys\": must be a list of key codes"},
        TimelineCase{R"({"timeline": [{"at": 0, "click": 5}]})", "field \"click\""},
        TimelineCase{R"({"timeline": [{"at": 0, "click": ""}]})", "field \"click\": must be a button object's name"},
        TimelineCase{R"({"timeline": [{"at": 0, "click": ["A", ""]}]})", "field \"click\": must be a button object's name"},
        TimelineCase{R"({"timeline": [{"at": 0}, {"at": 0, "hold": ["Run"]}]})",
                     "timeline entry 2: field \"hold\": unknown field"}));

TEST(Timeline, ParsesEveryField) {
    std::vector<input::ScriptEntry> out;
    std::string err;
    ASSERT_TRUE(parse_timeline(json::parse(R"({"timeline": [
        {"at": 0},
        {"at": 0.5, "axes": {"Horizontal": -0.5, "Mouse Y": 2}, "held": ["Run", "Left"],
         "pressed": ["Jump"], "sticks": {"move": true, "action": false}, "keys": [99],
         "click": ["A", "B"]},
        {"at": 0.5, "click": "C"}]})"),
                               out, err))
        << err;
    ASSERT_EQ(out.size(), 3u);
    const input::ScriptState& s = out[1].state;
    EXPECT_EQ(out[1].at, 0.5);
    EXPECT_EQ(s.axes[0], -0.5f);
    EXPECT_EQ(s.axes[3], 2.0f);
    EXPECT_EQ(s.held, input::button_bit(input::button_index("Run")) | input::button_bit(input::button_index("Left")));
    EXPECT_EQ(s.pressed, input::button_bit(input::button_index("Jump")));
    EXPECT_TRUE(s.move_stick);
    EXPECT_FALSE(s.action_stick);
    EXPECT_EQ(s.keys, std::vector<int>{99});
    EXPECT_EQ(s.clicks, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(out[2].state.clicks, std::vector<std::string>{"C"});
}

TEST(Timeline, FileThatIsNotJsonSaysSo) {
    TempDir d;
    Script out;
    std::string err;
    EXPECT_FALSE(load_script(d.file("bad.json", "{\"timeline\": [ {\"at\": 0,, } ]}"), out, err));
    EXPECT_NE(err.find("bad.json: not valid JSON"), std::string::npos) << err;
    EXPECT_FALSE(load_script(d.file("missing.json"), out, err));
    EXPECT_NE(err.find("cannot open"), std::string::npos) << err;
}

// --------------------------------------------------------------- reports

TEST(Report, NearestRankPercentiles) {
    std::vector<double> v;
    for (int i = 100; i >= 1; --i) v.push_back(i);
    EXPECT_EQ(percentile(v, 50), 50);
    EXPECT_EQ(percentile(v, 95), 95);
    EXPECT_EQ(percentile(v, 99), 99);
    EXPECT_EQ(percentile(v, 100), 100);
    EXPECT_EQ(percentile({}, 50), 0);
    EXPECT_EQ(percentile({7}, 99), 7);
    EXPECT_EQ(percentile({1, 2}, 50), 1);
}

// The whole observation port in one process: a scripted walk in the demo scene, with the
// game's hook filling the state, snapshots every second, and the report checked field by field.
TEST(HeadlessRun, ScriptedDemoRunWritesTheReport) {
    TempDir d;
    log::set_echo(false);
    log::clear();
    const std::string timeline = d.file("walk.json", R"({"timeline": [
        {"at": 0, "axes": {"Vertical": 1}, "sticks": {"move": true}},
        {"at": 1, "axes": {"Vertical": 1}, "held": ["Run"], "sticks": {"move": true}},
        {"at": 1.5, "pressed": ["Jump"], "click": "DemoButton"},
        {"at": 2}
    ]})");
    set_state_reporter([] {
        return json{{"hero", {{"health", 100}}}, {"time_scale", "from the game"}};
    });
    Options o;
    o.headless = true;
    o.seconds = 3;
    o.input_file = timeline;
    o.report_file = d.file("report.json");
    o.report_every = 1;
    o.data_dir = (d.path / "data").string();
    o.seed = 7;
    ASSERT_EQ(run(o), 0);
    set_state_reporter({});

    const json r = read_json(o.report_file);
    const json& run = r.at("run");
    EXPECT_EQ(run.at("frames"), 180);
    EXPECT_DOUBLE_EQ(run.at("simulated_seconds").get<double>(), 3.0);
    EXPECT_EQ(run.at("seed"), 7);
    EXPECT_EQ(run.at("scene"), "demo");
    EXPECT_EQ(run.at("mode"), "headless");
    EXPECT_GT(run.at("load_ms").get<double>(), 0.0);
    EXPECT_GT(run.at("peak_rss_mb").get<double>(), 1.0);
    EXPECT_GE(run.at("wall_seconds").get<double>(), 0.0);
    const json& f = run.at("frame_ms");
    EXPECT_LE(f.at("p50").get<double>(), f.at("p95").get<double>());
    EXPECT_LE(f.at("p95").get<double>(), f.at("p99").get<double>());
    EXPECT_LE(f.at("p99").get<double>(), f.at("max").get<double>());
    for (const char* phase : {"physics", "animation", "logic", "render"}) {
        ASSERT_TRUE(run.at("phase_ms").contains(phase)) << phase;
        EXPECT_LE(run["phase_ms"][phase].at("p50").get<double>(), run["phase_ms"][phase].at("p99").get<double>());
    }

    // What the hero did: walked 1 s, ran 0.5 s (the entry at 1.5 s lets go of the stick),
    // hopped once, and the button took one click.
    const json& demo = r.at("state").at("demo");
    EXPECT_EQ(demo.at("jumps"), 1);
    EXPECT_EQ(demo.at("button_clicks"), 1);
    EXPECT_NEAR(demo.at("distance_walked").get<double>(), 4.0 * 1 + 8.0 * 0.5, 0.2);
    EXPECT_NEAR(demo.at("hero_position")[2].get<double>(), 8.0, 0.2);
    EXPECT_EQ(r["state"].at("hero").at("health"), 100);
    EXPECT_EQ(r["state"].at("time_scale"), "from the game");  // the hook's keys win
    EXPECT_EQ(r["state"].at("scene"), "demo");

    bool clicked = false;
    for (const json& line : r.at("log")) clicked |= line.get<std::string>() == "demo: button clicked (1)";
    EXPECT_TRUE(clicked);

    ASSERT_EQ(r.at("timeline").size(), 3u);
    EXPECT_DOUBLE_EQ(r["timeline"][0].at("t").get<double>(), 1.0);
    EXPECT_EQ(r["timeline"][1].at("frame"), 120);
    EXPECT_EQ(r["timeline"][2]["state"]["demo"]["jumps"], 1);
    EXPECT_EQ(r["timeline"][0]["state"]["demo"]["jumps"], 0);
}

TEST(HeadlessRun, BadTimelineStopsBeforeTheFirstFrame) {
    TempDir d;
    struct Case {
        const char* doc;
        const char* message;
    } cases[] = {
        {R"({"timeline": [{"at": 0}, {"at": 1, "held": ["Sprint"]}]})",
         "timeline entry 2: field \"held\": unknown button \"Sprint\""},
        {R"({"timeline": [{"at": 0, "click": "NoSuchButton"}]})",
         "timeline entry 1: field \"click\": no object named \"NoSuchButton\" in scene \"demo\""},
        {R"({"timeline": [)", "not valid JSON"},
    };
    for (const Case& c : cases) {
        Options o;
        o.headless = true;
        o.input_file = d.file("t.json", c.doc);
        o.report_file = d.file("never.json");
        o.data_dir = d.path.string();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(run(o), 2) << c.doc;
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_FALSE(fs::exists(o.report_file)) << c.doc;
    }
    Options o;
    o.headless = true;
    o.scene = "no-such-scene";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run(o), 2);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("no scene named \"no-such-scene\""),
              std::string::npos);
}

TEST(HeadlessRun, SameSeedSameRun) {
    // The headless runner is reproducible: fixed frames and a seeded generator.
    TempDir d;
    log::set_echo(false);
    auto once = [&](const std::string& name) {
        Options o;
        o.bench = "demo_input";
        o.seconds = 2;
        o.seed = 3;
        o.report_file = d.file(name);
        o.data_dir = d.path.string();
        EXPECT_EQ(run(o), 0);
        return read_json(o.report_file);
    };
    json a = once("a.json"), b = once("b.json");
    EXPECT_EQ(a["run"]["bench"], "demo_input");
    EXPECT_EQ(a["run"]["frames"], 120);
    EXPECT_EQ(a["state"], b["state"]);
    EXPECT_EQ(a["state"]["demo"]["button_clicks"], 2);  // entries at 0 s and 1 s
}

TEST(HeadlessRun, UnknownBenchListsTheKnownOnes) {
    Options o;
    o.bench = "nope";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run(o), 2);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("no benchmark scenario named \"nope\""), std::string::npos) << err;
    EXPECT_NE(err.find("demo_idle"), std::string::npos) << err;
}

// --------------------------------------------------------------- lifecycle

TEST(AppEvents, ObserversRunInOrderAndCanLeaveWhileCalled) {
    std::vector<std::string> seen;
    int self = 0;
    int a = add_app_event_observer([&](AppEvent e) { seen.push_back(std::string("a:") + app_event_name(e)); });
    self = add_app_event_observer([&](AppEvent) {
        seen.push_back("once");
        remove_app_event_observer(self);
    });
    int c = add_app_event_observer([&](AppEvent e) { seen.push_back(std::string("c:") + app_event_name(e)); });
    notify_app_event(AppEvent::FocusLost);
    notify_app_event(AppEvent::EnteredBackground);
    remove_app_event_observer(a);
    notify_app_event(AppEvent::FocusGained);
    remove_app_event_observer(c);
    EXPECT_EQ(seen, (std::vector<std::string>{"a:focus_lost", "once", "c:focus_lost",
                                              "a:entered_background", "c:entered_background",
                                              "c:focus_gained"}));
}

