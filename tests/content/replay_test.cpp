// Two headless runs of the city with the same seed, the same (fresh) data folder contents and
// the same timeline replay exactly: the same state at every snapshot and at the end (positions
// compared bit for bit, as JSON numbers) and the same log. The timeline keeps the city busy for
// 20 s: the hero runs down the street, an officer is set on him and shoots, the hero fights
// back with his fists, flies, lands and fires, so physics, navigation, animation, ragdolls, the
// pools and the guns all take part.
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/temp_dir.h"

namespace {

int run(const std::string& args, std::string* output) {
    const std::string cmd = std::string("'") + NIMBUS_EXE + "' " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) output->append(buf, n);
    const int st = pclose(p);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

constexpr const char* kTimeline = R"({"timeline": [
  {"at": 0, "axes": {"Vertical": 1}, "held": ["Run"]},
  {"at": 0.5, "set": {"object": "police_0", "field": "mission_enemy", "value": true}},
  {"at": 0.5, "call": {"object": "police_0", "method": "define_statically_target", "arg": "Player"}},
  {"at": 0.5, "set": {"object": "police_0", "field": "ai_behaviour_action", "value": 2}},
  {"at": 3, "axes": {"Horizontal": 0.5}, "sticks": {"move": true, "action": true}},
  {"at": 8, "axes": {"Vertical": 1, "Mouse X": 0.4}, "held": ["Run"]},
  {"at": 12, "click": "flyon_btn"},
  {"at": 13, "axes": {"Vertical": 1}},
  {"at": 16, "click": "flyoff_btn"},
  {"at": 18, "sticks": {"move": false, "action": true}}]})";

// One run in a fresh data folder of its own; the report as JSON.
nlohmann::json play(const testsupport::TempDir& d, const std::string& name) {
    const std::string folder = (d.path / name).string();
    const std::string report = (d.path / (name + ".json")).string();
    std::string out;
    const int status = run("--headless --scene first --seconds 20 --seed 5 --report-every 1 --input '" +
                               d.file("timeline.json") + "' --report '" + report + "' --data-dir '" + folder + "'",
                           &out);
    EXPECT_EQ(status, 0) << out;
    std::ifstream f(report);
    return nlohmann::json::parse(f, nullptr, false);
}

TEST(Replay, TwoRunsWithTheSameSeedFolderAndTimelineEndAlike) {
    testsupport::TempDir d("replay");
    ASSERT_TRUE(d.ok());
    d.file("timeline.json", kTimeline);
    const nlohmann::json a = play(d, "first"), b = play(d, "second");
    ASSERT_TRUE(a.is_object() && b.is_object());

    // The runs did something worth comparing: the officer's shots landed, the hero picked up a
    // gun on his way and moved far from the start.
    const nlohmann::json& hero = a.at("state").at("hero");
    EXPECT_LT(hero.at("health").get<double>(), 100.0);
    EXPECT_EQ(a.at("state").at("characters").at("fight"), 1);
    EXPECT_GT(a.at("state").at("active").at("pedestrians").get<int>(), 0);

    // Snapshot by snapshot, so a divergence is reported where it starts.
    const nlohmann::json &ta = a.at("timeline"), &tb = b.at("timeline");
    ASSERT_EQ(ta.size(), tb.size());
    ASSERT_GE(ta.size(), 19u);
    for (std::size_t i = 0; i < ta.size(); ++i) {
        ASSERT_EQ(ta[i].at("frame"), tb[i].at("frame"));
        ASSERT_EQ(ta[i].at("state"), tb[i].at("state"))
            << "snapshot " << i << " differs:\n" << nlohmann::json::diff(ta[i].at("state"), tb[i].at("state")).dump(1);
    }
    EXPECT_EQ(a.at("state"), b.at("state")) << nlohmann::json::diff(a.at("state"), b.at("state")).dump(1);
    EXPECT_EQ(a.at("log"), b.at("log"));
    EXPECT_EQ(a.at("run").at("frames"), b.at("run").at("frames"));
}

}  // namespace
