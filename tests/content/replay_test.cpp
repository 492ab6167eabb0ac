// Two headless runs of the benchmark "five_stars" with the same seed, the same data folder
// contents (a returning player's, as the benchmark's own folder is) and the same timeline
// replay exactly: the same state at every snapshot and at
// the end (positions compared bit for bit, as JSON numbers) and the same log. Its first 20 s
// keep the city busy: five stars, officers and soldiers shooting, police cars, the hero
// running, fighting with his fists, taking a traffic car and driving it, and shooting, so
// physics, navigation, animation, ragdolls, the pools, the cars and the guns all take part.
#include <cmath>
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

// One run in a data folder of its own, made a returning player's first: a folder given on the
// command line is used as it is, and in an empty one the first-run tutorial would stop the
// city and hide the buttons the timeline presses. The report as JSON.
nlohmann::json play(const testsupport::TempDir& d, const std::string& name) {
    const std::string folder = (d.path / name).string();
    const std::string report = (d.path / (name + ".json")).string();
    testsupport::finish_first_run(folder);
    std::string out;
    const int status = run("--bench five_stars --seconds 20 --seed 5 --report-every 1 --report '" + report +
                               "' --data-dir '" + folder + "'",
                           &out);
    EXPECT_EQ(status, 0) << out;
    std::ifstream f(report);
    return nlohmann::json::parse(f, nullptr, false);
}

TEST(Replay, TwoRunsWithTheSameSeedFolderAndTimelineEndAlike) {
    testsupport::TempDir d("replay");
    ASSERT_TRUE(d.ok());
    const nlohmann::json a = play(d, "first"), b = play(d, "second");
    ASSERT_TRUE(a.is_object() && b.is_object());

    // The runs did something worth comparing: five stars, the police's shots landed and the
    // people fight or flee around the hero; and the timeline played as written (a click on a
    // button that is not there, or a call that finds no target, is a warning).
    const nlohmann::json& state = a.at("state");
    EXPECT_EQ(state.at("wanted_level"), 5);
    EXPECT_LT(state.at("hero").at("health").get<double>(), 100.0);
    EXPECT_GT(state.at("characters").at("fight").get<int>(), 0);
    EXPECT_GT(state.at("active").at("pedestrians").get<int>(), 0);
    EXPECT_GT(state.at("active").at("police_cars").get<int>(), 0);
    for (const auto& line : a.at("log"))
        EXPECT_NE(line.get<std::string>().rfind("warning: ", 0), 0u) << line;
    // He took a car and drove it some way before getting out again.
    const nlohmann::json* first_driven = nullptr;
    const nlohmann::json* last_driven = nullptr;
    for (const auto& snap : a.at("timeline")) {
        if (snap.at("state").at("hero").at("driving").is_null()) continue;
        if (!first_driven) first_driven = &snap;
        last_driven = &snap;
    }
    ASSERT_NE(first_driven, nullptr) << "the hero never sat at a wheel";
    const auto& p0 = first_driven->at("state").at("hero").at("position");
    const auto& p1 = last_driven->at("state").at("hero").at("position");
    EXPECT_GT(std::hypot(p1[0].get<double>() - p0[0].get<double>(), p1[2].get<double>() - p0[2].get<double>()), 10.0);
    EXPECT_TRUE(state.at("hero").at("driving").is_null()) << "still in the car at the end";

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
