// The runtime: command line, timeline files, run reports, the headless runner end to end,
// benchmark scenarios, the data folder's lock and app lifecycle observers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/math/random.h"
#include "engine/runtime/folder_lock.h"
#include "engine/runtime/histogram.h"
#include "engine/runtime/report.h"
#include "engine/runtime/runtime.h"
#include "engine/runtime/timeline.h"
#include "probe_scene.h"
#include "support/temp_dir.h"

using namespace engine;
using namespace engine::runtime;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Fixes the label handed to the shared helper, so the tests below need only declare one.
struct TempDir : testsupport::TempDir {
    TempDir() : testsupport::TempDir("runtime") {}
};

// Parsing throws on a missing, empty or broken file, so a run that wrote no report fails its test
// here instead of handing back a null value.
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

// A refused line has to fail for the expected reason: r.ok() being false is not enough, the
// message must also contain the row's fragment. A fragment such as "--seconds: 'abc' is not" pins
// the option and the value but leaves the rest of the wording free.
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

// Several rows sit on a limit. 0.01 and 1e7 seconds are the ends of the accepted range, and a
// screenshot at 2 in a run of 2 seconds is still allowed while one at 5 is not. A value may start
// with a single dash, as -7 does after --seed, but --headless after --scene counts as the next
// option, so the scene name is missing. The seed 99999999999 is refused because it does not fit 32
// bits.
INSTANTIATE_TEST_SUITE_P(
    Lines, OptionParsing,
    ::testing::Values(
        OptionCase{{}, ""}, OptionCase{{"--headless", "--seconds", "2.5", "--seed", "-7"}, ""},
        OptionCase{{"--window=800x600", "--gles", "--fullscreen", "--quality", "0"}, ""},
        OptionCase{{"--screenshot", "a.png", "--at", "0"}, ""},
        OptionCase{{"--bench", "probe_input", "--seconds", "1"}, ""},
        OptionCase{{"--seconds", "0.01"}, ""}, OptionCase{{"--seconds", "1e7"}, ""},
        OptionCase{{"--screenshot", "a.png", "--at", "2", "--seconds", "2"}, ""},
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
        OptionCase{{"--bench", "probe_input", "--scene", "probe"}, "--bench picks its own scene"},
        // What no run can reach: refused, not run as 0 frames.
        OptionCase{{"--seconds", "1e18"}, "--seconds: '1e18' is out of range (0.01 to 1e+07 seconds)"},
        OptionCase{{"--seconds", "1e300"}, "--seconds: '1e300' is out of range"},
        OptionCase{{"--seconds", "1e-300"}, "--seconds: '1e-300' is out of range"},
        OptionCase{{"--seconds", "inf"}, "--seconds: 'inf' is not"},
        OptionCase{{"--frames", "9223372036854775807"}, "--frames: '9223372036854775807' is out of range"},
        OptionCase{{"--report", "r.json", "--report-every", "1e-300"}, "--report-every: '1e-300' is out of range"},
        OptionCase{{"--screenshot", "a.png", "--at", "1e300"}, "--at: '1e300' is out of range"},
        // Empty values are faults, not "use the default".
        OptionCase{{"--input="}, "--input needs a file name, not an empty value"},
        OptionCase{{"--report="}, "--report needs a file name, not an empty value"},
        OptionCase{{"--data-dir="}, "--data-dir needs a folder, not an empty value"},
        OptionCase{{"--data-dir", ""}, "--data-dir needs a folder, not an empty value"},
        OptionCase{{"--screenshot="}, "--screenshot needs a file name, not an empty value"},
        // A screenshot the run would end before.
        OptionCase{{"--screenshot", "a.png", "--at", "5", "--seconds", "2"},
                   "--at 5 is after the run's end (--seconds 2)"},
        OptionCase{{"--screenshot", "a.png", "--at", "5", "--frames", "60"}, "--at 5 is after the run's end (--frames 60"}));

// The line mixes both spellings, --input=a.json and a value in the next argument, so the two must
// fill the fields alike.
TEST(Options, ValuesLandInTheirFields) {
    ParseResult r = parse_options({"--headless", "--scene", "first", "--frames", "90", "--input=a.json",
                                   "--report", "r.json", "--report-every", "0.5", "--data-dir", "/x",
                                   "--seed", "7", "--quality", "3", "--window", "640x360", "--ads", "s"});
    // Stops here on a refused line, as the field checks below would only add noise to the parser's
    // own message.
    ASSERT_TRUE(r.ok()) << r.error;
    const Options& o = r.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.scene, "first");
    EXPECT_EQ(o.frames, 90);
    EXPECT_EQ(o.input_file, "a.json");
    EXPECT_EQ(o.report_file, "r.json");
    // Exact comparison of a double works because 0.5 has an exact binary form; a value such as 0.1
    // would depend on how it was converted.
    EXPECT_EQ(o.report_every, 0.5);
    EXPECT_EQ(o.data_dir, "/x");
    EXPECT_TRUE(o.seed_set);
    EXPECT_EQ(o.seed, 7);
    EXPECT_EQ(o.quality, 3);
    EXPECT_EQ(o.width, 640);
    EXPECT_EQ(o.height, 360);
    EXPECT_EQ(o.ads, "s");
    // Help comes back as a flag in the options, so parsing returns to its caller and does not end
    // the process itself.
    EXPECT_TRUE(parse_options({"--help"}).options.help);
}

// --------------------------------------------------------------- timelines

struct TimelineCase {
    // Must be well-formed JSON: the test parses it before the timeline check sees it, and a syntax
    // error would throw. Broken syntax is covered through load_script further down.
    const char* doc;
    const char* error;
};

class TimelineFaults : public ::testing::TestWithParam<TimelineCase> {};

// Entries are numbered from 1 in the messages, so a fault in the second element of the array is
// reported as "timeline entry 2".
TEST_P(TimelineFaults, NameTheEntryAndTheField) {
    std::vector<input::ScriptEntry> out;
    std::string err;
    EXPECT_FALSE(parse_timeline(json::parse(GetParam().doc), out, err));
    EXPECT_NE(err.find(GetParam().error), std::string::npos) << "got: " << err;
}

// The numbers probe the edges of each field: -1000.5 is just outside the axis range of -1000 to
// 1000, 1e39 is also too large for a float, and 2147483648 is one more than a 32-bit int holds.
// Times may not run backwards, so 1 after 2 is a fault of the later entry. Misspelt names such as
// "Horizontall" or "hold" are refused instead of skipped, so a typing error cannot quietly turn
// into a run without that input.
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

// The last two entries share the time 0.5, which is accepted: times may repeat, they just may not
// decrease.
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
    // Has to be an ASSERT, since out[1] and out[2] are read below and would be out of bounds in a
    // shorter list.
    ASSERT_EQ(out.size(), 3u);
    const input::ScriptState& s = out[1].state;
    EXPECT_EQ(out[1].at, 0.5);
    // Axes are stored by position, with "Horizontal" in slot 0 and "Mouse Y" in slot 3. Both
    // values are exact in float, so plain equality holds.
    EXPECT_EQ(s.axes[0], -0.5f);
    EXPECT_EQ(s.axes[3], 2.0f);
    // Held and pressed buttons are bit masks, one bit for each button, so the order of the names
    // in the file makes no difference.
    EXPECT_EQ(s.held, input::button_bit(input::button_index("Run")) | input::button_bit(input::button_index("Left")));
    EXPECT_EQ(s.pressed, input::button_bit(input::button_index("Jump")));
    EXPECT_TRUE(s.move_stick);
    EXPECT_FALSE(s.action_stick);
    EXPECT_EQ(s.keys, std::vector<int>{99});
    EXPECT_EQ(s.clicks, (std::vector<std::string>{"A", "B"}));
    // A single name and a list are both accepted for "click"; the single name becomes a list of
    // one, so the player of the script handles one form.
    EXPECT_EQ(out[2].state.clicks, std::vector<std::string>{"C"});
}

TEST(Timeline, FileThatIsNotJsonSaysSo) {
    TempDir d;
    Script out;
    std::string err;
    // The doubled comma makes the text invalid JSON. The message must carry the file's name,
    // because that is what a user running with --input can act on.
    EXPECT_FALSE(load_script(d.file("bad.json", "{\"timeline\": [ {\"at\": 0,, } ]}"), out, err));
    EXPECT_NE(err.find("bad.json: not valid JSON"), std::string::npos) << err;
    // Without contents the helper only gives a path, so there is no file to open, and that is told
    // apart from a file that opens but does not parse.
    EXPECT_FALSE(load_script(d.file("missing.json"), out, err));
    EXPECT_NE(err.find("cannot open"), std::string::npos) << err;
}

// --------------------------------------------------------------- reports

// The reference: nearest rank over the sorted samples.
static double exact_percentile(std::vector<double> v, double p) {
    // The samples came in by value, so sorting them leaves the caller's order alone.
    std::sort(v.begin(), v.end());
    // For 1, 2, 2, 3 and p = 50 the rank is ceil(0.5 * 4) = 2, which picks the second sample, 2.
    // For p = 0 the rank is 0 and is raised to 1, otherwise the index would wrap below zero. The
    // list must not be empty.
    const double rank = std::ceil(p / 100.0 * static_cast<double>(v.size()));
    return v[static_cast<std::size_t>(std::max(1.0, rank)) - 1];
}

TEST(Report, HistogramPercentilesAreExactToTheirBinWidth) {
    TimeHistogram empty;
    // With no samples there is no rank to look up, and the answer is 0 and not an error.
    EXPECT_EQ(empty.percentile(50), 0);

    // Times over the whole fine range and a few coarse ones, in no order.
    engine::random::seed(11);
    std::vector<double> v;
    TimeHistogram h;
    for (int i = 0; i < 20000; ++i) {
        // Every 97th sample is slow, 207 of the 20000 or just over 1%. The percentiles from 99 up
        // therefore land among the slow samples and those up to 95 among the fast ones, which
        // exercises both bin widths.
        const double ms = i % 97 == 0 ? engine::random::range(100.0f, 3000.0f) : engine::random::range(0.0f, 40.0f);
        v.push_back(ms);
        h.add(ms);
    }
    EXPECT_EQ(h.count(), v.size());
    EXPECT_EQ(h.max(), *std::max_element(v.begin(), v.end()));
    for (double p : {0.0, 1.0, 50.0, 95.0, 99.0, 99.9, 100.0}) {
        // A histogram keeps counts and not samples, so it answers with the upper edge of the bin
        // that holds the rank. The result may not fall below the exact value and may exceed it by
        // one bin width at most; 1e-9 absorbs rounding.
        const double exact = exact_percentile(v, p);
        const double width = exact < TimeHistogram::kFineLimitMs ? TimeHistogram::kFineWidthMs : TimeHistogram::kCoarseWidthMs;
        EXPECT_GE(h.percentile(p), exact) << p;
        EXPECT_LE(h.percentile(p), exact + width + 1e-9) << p;
    }
    // The top percentile is the recorded maximum itself, not the edge of its bin.
    EXPECT_EQ(h.percentile(100), h.max());

    // On the edges: a whole number of microseconds is its own bin's start.
    TimeHistogram edges;
    for (double ms : {1.0, 2.0, 2.0, 3.0}) edges.add(ms);
    // Rank 2 of the four samples is a 2.0, whose bin runs from 2.000 to 2.001, so the upper edge
    // is reported. At 100 the edge would be 3.001, but the answer is held to the largest sample,
    // 3.0.
    EXPECT_DOUBLE_EQ(edges.percentile(50), 2.001);
    EXPECT_DOUBLE_EQ(edges.percentile(100), 3.0);
    // Beyond the last bound, the largest time seen.
    TimeHistogram huge;
    huge.add(5.0);
    huge.add(1e7);
    EXPECT_EQ(huge.percentile(100), 1e7);
}

// A ten-hour run costs the recorder what a six-minute one does.
TEST(Report, RecorderMemoryDoesNotGrowWithTheRun) {
    // The four patterns repeat after 700, 300, 50 and 1000 frames, so together they repeat after
    // the least common multiple, 21000 frames. At 60 frames a second that is 350 seconds, the
    // short run measured below.
    auto frame = [](long n) {
        FrameStats s;
        s.physics_ms = 0.5 + (n % 700) * 0.01;
        s.animation_ms = 0.2 + (n % 300) * 0.003;
        s.logic_ms = 0.1 + (n % 50) * 0.002;
        s.render_ms = 1.0 + (n % 1000) * 0.004;
        return s;
    };
    auto total = [](const FrameStats& s) { return s.physics_ms + s.animation_ms + s.logic_ms + s.render_ms; };
    RunRecorder rec;
    // The 90 ms spike goes on frame 1 and not on frame 0, because the recorder leaves the first
    // frame out of its frame times and the spike would be lost.
    long n = 0;
    // Six minutes go through every pattern of the times; ten hours repeat them.
    for (; n < 21'000; ++n) rec.add_frame(total(frame(n)) + (n == 1 ? 90.0 : 0.0), frame(n));
    // Taken once every distinct time has been seen, so any growth after this point would come from
    // the length of the run and not from new values.
    const std::size_t short_run = rec.memory_bytes();
    for (; n < 2'160'000; ++n) rec.add_frame(total(frame(n)), frame(n));  // 10 hours at 60 frames a second
    EXPECT_EQ(rec.frames(), 2'160'000u);
    EXPECT_EQ(rec.memory_bytes(), short_run);
    // The ceiling is 4 MiB, an absolute bound next to the comparison with the short run.
    EXPECT_LT(rec.memory_bytes(), 4u << 20);
    const json run = rec.to_json().at("run");
    EXPECT_EQ(run.at("frames"), 2'160'000);
    // Frame 1 adds up to 0.51 + 0.203 + 0.102 + 1.004 = 1.819 ms, so the maximum is about 91.819.
    // The spike must survive two million later frames.
    EXPECT_NEAR(run["frame_ms"]["max"].get<double>(), 90 + total(frame(1)), 1e-3);
    EXPECT_LE(run["frame_ms"]["p50"].get<double>(), run["frame_ms"]["p99"].get<double>());
}

// Each snapshot carries the frame times since the one before, so a long run's first and last
// minutes can be told apart; the whole run's figures are unchanged by it.
TEST(Report, SnapshotsCarryTheFramesSinceTheSnapshotBefore) {
    RunRecorder rec;
    FrameStats none;
    rec.add_frame(50, none);  // the first frame belongs to the load
    // One frame of the hundred is slow. By nearest rank p99 is the 99th of the sorted times, still
    // 1.0, so the slow frame shows up in the maximum alone.
    for (int i = 0; i < 100; ++i) rec.add_frame(i == 50 ? 9.0 : 1.0, none);
    // The frame number is 101 because the load frame is counted here, although its time is not.
    rec.add_snapshot(1, 101, json::object());
    for (int i = 0; i < 100; ++i) rec.add_frame(2.0, none);
    rec.add_snapshot(2, 201, json::object());
    rec.add_snapshot(2, 201, json::object());  // nothing in between
    const json doc = rec.to_json();
    const json& tl = doc.at("timeline");
    ASSERT_EQ(tl.size(), 3u);
    // The 50 ms of the load frame must not appear, neither in this first window nor in the figures
    // for the whole run.
    EXPECT_EQ(tl[0]["frame_ms"]["max"], 9.0);
    EXPECT_NEAR(tl[0]["frame_ms"]["p99"].get<double>(), 1.0, 0.002);  // to the bin's width
    EXPECT_EQ(tl[1]["frame_ms"]["max"], 2.0) << "the slow frame stays with the first minute";
    EXPECT_NEAR(tl[1]["frame_ms"]["p99"].get<double>(), 2.0, 0.002);
    // The third snapshot follows the second with no frames between them, so its window is empty
    // and reads 0 instead of repeating the 2.0 before it.
    EXPECT_EQ(tl[2]["frame_ms"]["max"], 0.0);
    EXPECT_GT(tl[1]["peak_rss_mb"].get<double>(), 0.0);
    // Taking a snapshot starts a new window but does not reset the whole run, which still knows
    // the 9 ms frame.
    EXPECT_EQ(doc["run"]["frame_ms"]["max"], 9.0);
}

// The whole observation port in one process: a scripted walk in the probe scene, with the
// game's hook filling the state, snapshots every second, and the report checked field by field.
TEST(HeadlessRun, ScriptedProbeRunWritesTheReport) {
    TempDir d;
    log::set_echo(false);
    // Starts from an empty log, since the report's log lines are searched below for the probe's
    // first click.
    log::clear();
    // An entry's state stays in force until the next entry. The one at 1.5 s lasts half a second,
    // or 30 frames, yet its press and its click must each count once; the empty entry at 2 s then
    // lets go of everything.
    const std::string timeline = d.file("walk.json", R"({"timeline": [
        {"at": 0, "axes": {"Vertical": 1}, "sticks": {"move": true}},
        {"at": 1, "axes": {"Vertical": 1}, "held": ["Run"], "sticks": {"move": true}},
        {"at": 1.5, "pressed": ["Jump"], "click": "ProbeButton"},
        {"at": 2}
    ]})");
    // The hook returns "time_scale" as a string on purpose: the key collides with one the runtime
    // fills in itself, and the odd type shows which of the two ended up in the report.
    set_state_reporter([] {
        return json{{"hero", {{"health", 100}}}, {"time_scale", "from the game"}};
    });
    probe::register_scene();
    Options o;
    o.headless = true;
    o.scene = probe::kScene;
    o.seconds = 3;
    o.input_file = timeline;
    o.report_file = d.file("report.json");
    o.report_every = 1;
    o.data_dir = (d.path / "data").string();
    o.seed = 7;
    ASSERT_EQ(run(o), 0);
    // The hook is global to the process. Left in place, it would add its keys to the state of the
    // runs in later tests.
    set_state_reporter({});

    const json r = read_json(o.report_file);
    const json& run = r.at("run");
    // Headless time advances by a fixed step of 1/60 s, so 3 seconds are exactly 180 frames
    // however fast the machine is.
    EXPECT_EQ(run.at("frames"), 180);
    EXPECT_DOUBLE_EQ(run.at("simulated_seconds").get<double>(), 3.0);
    EXPECT_EQ(run.at("seed"), 7);
    EXPECT_EQ(run.at("scene"), "probe");
    EXPECT_EQ(run.at("mode"), "headless");
    EXPECT_EQ(run.at("interrupted"), false);
    // The report gives the resolved path, so the expected one is resolved too; a temporary folder
    // reached through a symbolic link would otherwise differ.
    EXPECT_EQ(run.at("data_folder"), fs::weakly_canonical(o.data_dir).string());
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

    // What the probe saw: forward for 1 s, running for 0.5 s (the entry at 1.5 s lets go of
    // the stick), one jump press and one click.
    const json& pr = r.at("state").at("probe");
    EXPECT_EQ(pr.at("jumps"), 1);
    EXPECT_EQ(pr.at("clicks"), 1);
    // The expected distance is 2. A running frame covers 2/60 = 0.033, so the tolerance allows for
    // one frame more or less where an entry begins.
    EXPECT_NEAR(pr.at("distance").get<double>(), 1.0 * 1 + 2.0 * 0.5, 0.05);
    EXPECT_EQ(r["state"].at("hero").at("health"), 100);
    EXPECT_EQ(r["state"].at("time_scale"), "from the game");  // the hook's keys win
    EXPECT_EQ(r["state"].at("scene"), "probe");

    bool clicked = false;
    // The count is part of the message, so this matches the first click and no later one.
    for (const json& line : r.at("log")) clicked |= line.get<std::string>() == "probe: clicked (1)";
    EXPECT_TRUE(clicked);

    // Snapshots fall at 1, 2 and 3 seconds, the last together with the end of the run. The jump at
    // 1.5 s lies between the first two, hence 0 jumps in the first and 1 in the last.
    ASSERT_EQ(r.at("timeline").size(), 3u);
    EXPECT_DOUBLE_EQ(r["timeline"][0].at("t").get<double>(), 1.0);
    EXPECT_EQ(r["timeline"][1].at("frame"), 120);
    EXPECT_EQ(r["timeline"][2]["state"]["probe"]["jumps"], 1);
    EXPECT_EQ(r["timeline"][0]["state"]["probe"]["jumps"], 0);
}

TEST(HeadlessRun, BadTimelineStopsBeforeTheFirstFrame) {
    TempDir d;
    probe::register_scene();
    // The faults surface at different depths: a button name the parser knows to be wrong, an
    // object name that can be checked only against the scene, and text that is not JSON at all.
    struct Case {
        const char* doc;
        const char* message;
    } cases[] = {
        {R"({"timeline": [{"at": 0}, {"at": 1, "held": ["Sprint"]}]})",
         "timeline entry 2: field \"held\": unknown button \"Sprint\""},
        {R"({"timeline": [{"at": 0, "click": "NoSuchButton"}]})",
         "timeline entry 1: field \"click\": no object named \"NoSuchButton\" in scene \"probe\""},
        {R"({"timeline": [)", "not valid JSON"},
    };
    for (const Case& c : cases) {
        Options o;
        o.headless = true;
        o.scene = probe::kScene;
        o.input_file = d.file("t.json", c.doc);
        o.report_file = d.file("never.json");
        o.data_dir = d.path.string();
        ::testing::internal::CaptureStderr();
        // Refused input gives exit code 2, and the absent report shows that the run did not get as
        // far as writing one.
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
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("no scene named \"no-such-scene\" (known: "), std::string::npos) << err;
    // The requested name does not contain "probe", so a match can come only from the list of known
    // scenes.
    EXPECT_NE(err.find("probe"), std::string::npos) << err;
}

TEST(HeadlessRun, SameSeedSameRun) {
    // The headless runner is reproducible: fixed frames and a seeded generator.
    TempDir d;
    log::set_echo(false);
    probe::register_scene();
    // Neither the scene nor headless mode is set, as the scenario brings its own scene. The 2
    // seconds asked for here take the place of the scenario's 20.
    auto once = [&](const std::string& name, int seed) {
        Options o;
        o.bench = "probe_input";
        o.seconds = 2;
        o.seed = seed;
        o.report_file = d.file(name);
        o.data_dir = d.path.string();
        EXPECT_EQ(run(o), 0);
        return read_json(o.report_file);
    };
    // All three runs share one process, so equal states for a and b also show that nothing carried
    // over from one run changes the next.
    json a = once("a.json", 3), b = once("b.json", 3), c = once("c.json", 4);
    EXPECT_EQ(a["run"]["bench"], "probe_input");
    EXPECT_EQ(a["run"]["frames"], 120);
    // Only the state is compared; the run section holds wall-clock times, which differ between
    // equal runs.
    EXPECT_EQ(a["state"], b["state"]);
    // The noise is a sum of draws from the shared generator, which makes it the probe's one figure
    // that depends on the seed.
    EXPECT_NE(a["state"]["probe"]["noise"], c["state"]["probe"]["noise"]);
    EXPECT_EQ(a["state"]["probe"]["clicks"], 2);  // entries at 0 s and 1 s
}

// Longer than its scenario, a benchmark starts its timeline over: a soak plays it again and
// again. Longer by a part of a pass, the last pass is cut where the run ends.
TEST(HeadlessRun, ABenchLongerThanItsScenarioStartsItsTimelineOver) {
    TempDir d;
    log::set_echo(false);
    probe::register_scene();
    Options o;
    o.bench = "probe_input";  // 20 s, a click a second
    o.seconds = 45;
    o.report_file = d.file("soak.json");
    o.data_dir = d.path.string();
    ASSERT_EQ(run(o), 0);
    // Two full passes give 20 clicks each. The third starts at 40 s and is cut at 45 s, after its
    // entries at 0 to 4 s.
    EXPECT_EQ(read_json(o.report_file)["state"]["probe"]["clicks"], 20 + 20 + 5);
}

// A benchmark keeps off every folder it was not given: a fresh temporary one, gone after it.
TEST(HeadlessRun, BenchRunsInATemporaryDataFolder) {
    TempDir d;
    log::set_echo(false);
    probe::register_scene();
    Options o;
    o.bench = "probe_input";
    o.frames = 3;
    // The report goes to the test's own folder, because the run's temporary one is gone by the
    // time it is read.
    o.report_file = d.file("bench.json");
    ASSERT_EQ(run(o), 0);
    // No data_dir was given, so this path is the run's own choice and the report is the one place
    // to learn it.
    const std::string folder = read_json(o.report_file)["run"].at("data_folder");
    EXPECT_NE(folder.find("nimbus-run-"), std::string::npos) << folder;
    EXPECT_FALSE(fs::exists(folder)) << folder;
}

TEST(HeadlessRun, UnknownBenchListsTheKnownOnes) {
    probe::register_scene();
    Options o;
    o.bench = "nope";
    ::testing::internal::CaptureStderr();
    // The same exit code as for an unknown scene or a bad timeline.
    EXPECT_EQ(run(o), 2);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("no benchmark scenario named \"nope\""), std::string::npos) << err;
    EXPECT_NE(err.find("probe_input"), std::string::npos) << err;
}

// --------------------------------------------------------------- data folder lock

TEST(FolderLock, OneHolderAtATimeAndFreeAgainAfter) {
    TempDir d;
    // Each pointer owns the lock it receives, and destroying the object releases it.
    std::unique_ptr<FolderLock> first, second;
    std::string error;
    ASSERT_EQ(FolderLock::acquire(d.path.string(), first, error), FolderLock::Result::Locked) << error;
    // flock belongs to the open file, so a second open in this process is another holder.
    EXPECT_EQ(FolderLock::acquire(d.path.string(), second, error), FolderLock::Result::InUse);
    EXPECT_NE(error.find(d.path.string() + " is in use"), std::string::npos) << error;
    // Letting go of the first holder is all it takes; the next call for the same folder succeeds
    // at once.
    first.reset();
    EXPECT_EQ(FolderLock::acquire(d.path.string(), second, error), FolderLock::Result::Locked) << error;
    // A folder that does not exist gets a result of its own, so a caller can tell it from one held
    // by another run.
    EXPECT_EQ(FolderLock::acquire((d.path / "missing").string(), first, error), FolderLock::Result::Unlockable);
}

// --------------------------------------------------------------- lifecycle

TEST(AppEvents, ObserversRunInOrderAndCanLeaveWhileCalled) {
    std::vector<std::string> seen;
    // Declared ahead of the observer because its callback needs its own id, which is known only
    // after the add call returns. The capture by reference lets it read the value assigned later.
    int self = 0;
    int a = add_app_event_observer([&](AppEvent e) { seen.push_back(std::string("a:") + app_event_name(e)); });
    self = add_app_event_observer([&](AppEvent) {
        seen.push_back("once");
        // Removal happens in the middle of a notification. The observer added after this one must
        // still be called for the same event, which "c:focus_lost" in the expected list checks.
        remove_app_event_observer(self);
    });
    int c = add_app_event_observer([&](AppEvent e) { seen.push_back(std::string("c:") + app_event_name(e)); });
    notify_app_event(AppEvent::FocusLost);
    notify_app_event(AppEvent::EnteredBackground);
    remove_app_event_observer(a);
    notify_app_event(AppEvent::FocusGained);
    // The callbacks refer to locals of this test, so none may stay registered once it returns.
    remove_app_event_observer(c);
    // Three calls for the first event, two for the second because the one-shot observer has left,
    // and one for the third because a was removed before it.
    EXPECT_EQ(seen, (std::vector<std::string>{"a:focus_lost", "once", "c:focus_lost",
                                              "a:entered_background", "c:entered_background",
                                              "c:focus_gained"}));
}

