// Over the real city, through a scripted timeline: an armed officer given the hero as its
// target closes in, shoots, reloads, runs out of reloads and fights on with its fists; the
// run report shows the shots, the hits and where the officer's gun stands. A soldier's rifle
// fires once a loop of its firing clip, never once a frame, and holds fire through a pause.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/returning_player.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

int run(const std::string& args, std::string* output) { return testsupport::run_nimbus(NIMBUS_EXE, args, output); }

TEST(PeopleScenario, AnOfficerShootsReloadsRunsDryAndFightsOn) {
    testsupport::TempDir d("officer");
    ASSERT_FALSE(d.path.empty());
    testsupport::finish_first_run(d.path.string());
    const std::string timeline = (d.path / "officer.json").string();
    std::ofstream(timeline) << R"({
      "watch": ["EnemySubscribe.shots", "EnemySubscribe.hero_hits", "EnemySubscribe.hero_damage",
                "EnemySubscribe.reloads", "EnemySubscribe.guns_given_up", "EnemySubscribe.last_reloads"],
      "timeline": [
        {"at": 0.5, "set": {"object": "police_0", "field": "mission_enemy", "value": true}},
        {"at": 0.5, "call": {"object": "police_0", "method": "define_statically_target", "arg": "Player"}},
        {"at": 0.5, "set": {"object": "police_0", "field": "ai_behaviour_action", "value": 2}}]})";
    const std::string report = (d.path / "report.json").string();
    std::string out;
    ASSERT_EQ(run("--headless --scene first --seconds 40 --report-every 2 --seed 4 --input '" + timeline +
                      "' --report '" + report + "' --data-dir '" + d.path.string() + "'",
                  &out),
              0)
        << out;
    std::ifstream f(report);
    const nlohmann::json j = nlohmann::json::parse(f);

    // Through the run: no shot before the officer is in range, then shots, reloads one by one,
    // and the gun given up once the last reload is spent.
    int first_shot_at = -1, given_up_at = -1, last_shots = 0, last_reloads_used = 0;
    const nlohmann::json& tl = j.at("timeline");
    for (std::size_t i = 0; i < tl.size(); ++i) {
        const nlohmann::json& w = tl[i].at("state").at("watch");
        const int shots = w.at("EnemySubscribe.shots");
        const int used = w.at("EnemySubscribe.reloads");
        EXPECT_GE(shots, last_shots);
        EXPECT_GE(used, last_reloads_used);
        if (shots > 0 && first_shot_at < 0) first_shot_at = static_cast<int>(i);
        if (w.at("EnemySubscribe.guns_given_up") == 1 && given_up_at < 0) given_up_at = static_cast<int>(i);
        last_shots = shots;
        last_reloads_used = used;
    }
    ASSERT_GE(first_shot_at, 0) << "the officer fired";
    ASSERT_GT(given_up_at, first_shot_at) << "and ran out of reloads";
    const nlohmann::json& state = j.at("state");
    const nlohmann::json& w = state.at("watch");
    EXPECT_EQ(w.at("EnemySubscribe.reloads"), 3) << "the police pistol's three reloads";
    EXPECT_EQ(w.at("EnemySubscribe.last_reloads"), 0);
    EXPECT_GE(w.at("EnemySubscribe.shots").get<int>(), 3 * 8) << "at least three clips of eight";
    // Every shot that hit took the pistol's 2; the fists took 1 or 2 each after that.
    const int hits = w.at("EnemySubscribe.hero_hits");
    const int damage = w.at("EnemySubscribe.hero_damage");
    EXPECT_GT(hits, w.at("EnemySubscribe.shots").get<int>() / 2) << "most shots hit a standing hero";
    EXPECT_EQ(state.at("hero").at("health").get<double>(), 100.0 - damage);
    EXPECT_EQ(state.at("characters").at("fight"), 1) << "the officer fights on, bare-handed";
    bool logged = false;
    for (const auto& line : j.at("log")) logged = logged || line.dump().find("Hero hit by a character") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST(PeopleScenario, ASoldierFiresOnceAFiringLoopAndHoldsFireWhilePaused) {
    testsupport::TempDir d("soldier");
    ASSERT_FALSE(d.path.empty());
    testsupport::finish_first_run(d.path.string());
    const std::string timeline = (d.path / "soldier.json").string();
    std::ofstream(timeline) << R"({
      "watch": ["EnemySubscribe.shots", "EnemySubscribe.hero_hits", "Pause_functionality.pause"],
      "timeline": [
        {"at": 0.5, "set": {"object": "soldier_0", "field": "mission_enemy", "value": true}},
        {"at": 0.5, "call": {"object": "soldier_0", "method": "define_statically_target", "arg": "Player"}},
        {"at": 0.5, "set": {"object": "soldier_0", "field": "ai_behaviour_action", "value": 2}},
        {"at": 9, "set": {"component": "Pause_functionality", "field": "pause", "value": true}},
        {"at": 13, "set": {"component": "Pause_functionality", "field": "pause", "value": false}}]})";
    const std::string report = (d.path / "report.json").string();
    std::string out;
    ASSERT_EQ(run("--headless --scene first --seconds 16 --report-every 0.5 --seed 4 --input '" + timeline +
                      "' --report '" + report + "' --data-dir '" + d.path.string() + "'",
                  &out),
              0)
        << out;
    std::ifstream f(report);
    const nlohmann::json j = nlohmann::json::parse(f);
    const nlohmann::json& tl = j.at("timeline");
    auto at = [&](double t) -> const nlohmann::json& {
        for (const nlohmann::json& s : tl)
            if (s.at("t").get<double>() >= t - 1e-3) return s;
        return tl.back();
    };
    auto shots = [&](double t) { return at(t).at("state").at("watch").at("EnemySubscribe.shots").get<int>(); };
    auto health = [&](double t) { return at(t).at("state").at("hero").at("health").get<double>(); };

    // Before the pause the soldier is firing: its rifle loop is 0.2 s, so one second of fire is
    // five shots (six at a boundary), where a shot a frame would be sixty.
    ASSERT_GT(shots(9.0), 0) << "the soldier reached the hero and fired before the pause";
    int busiest = 0;
    for (double t = 1; t <= 9.0; t += 0.5) busiest = std::max(busiest, shots(t) - shots(t - 1));
    EXPECT_GE(busiest, 4);
    EXPECT_LE(busiest, 6);
    // Paused: not a shot, not a point of health, for three seconds.
    EXPECT_TRUE(at(10).at("state").at("watch").at("Pause_functionality.pause").get<bool>());
    EXPECT_EQ(shots(12.5), shots(9.5));
    EXPECT_EQ(health(12.5), health(9.5));
    // Unpaused, the same soldier fires on.
    EXPECT_GT(shots(16.0), shots(13.0));
    EXPECT_LT(health(16.0), health(13.0));
}

}  // namespace
