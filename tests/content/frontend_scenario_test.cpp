// The whole front end from a run with no scene, through the real executable: the splash, the
// menu, consent, Play, the loading bar and the city; the pause panel's menu button back to the
// Menu scene, and Play again, with the answer and the money kept. And a run without ads: every
// request does nothing and the log says so.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/returning_player.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

int run(const std::string& args, std::string* output) { return testsupport::run_nimbus(NIMBUS_EXE, args, output); }

nlohmann::json run_report(const testsupport::TempDir& d, const std::string& timeline, const std::string& args) {
    const std::string input = d.file("timeline.json", timeline);
    const std::string report = (d.path / "report.json").string();
    testsupport::finish_first_run((d.path / "data").string());
    std::string out;
    const int status = run("--headless " + args + " --input '" + input + "' --report '" + report + "' --data-dir '" +
                               (d.path / "data").string() + "'",
                           &out);
    EXPECT_EQ(status, 0) << out;
    std::ifstream f(report);
    return f ? nlohmann::json::parse(f) : nlohmann::json{};
}

int count_lines(const nlohmann::json& log, const std::string& text) {
    int n = 0;
    for (const auto& l : log) n += l.dump().find(text) != std::string::npos;
    return n;
}

TEST(FrontEndScenario, MenuToCityToMenuAndBackWithNothingLost) {
    testsupport::TempDir d("frontend");
    ASSERT_TRUE(d.ok());
    // Ads a second long, so the pause's interstitial has ended when the menu button is pressed.
    const nlohmann::json j = run_report(d, R"({
      "watch": ["Pause_functionality.pause"],
      "timeline": [
        {"at": 3.3, "click": "gdpr_yes"},
        {"at": 3.6, "click": "Play_btn"},
        {"at": 8.0, "scene": "first", "click": "pause_btn"},
        {"at": 8.1, "scene": "first"},
        {"at": 9.5, "scene": "first", "click": "pause_menu_btn"},
        {"at": 14.5, "click": "Play_btn"},
        {"at": 15}]})",
                                        "--seconds 19 --report-every 0.5 --seed 3 --ads fill=1,latency=0.2,length=1");
    ASSERT_TRUE(j.contains("timeline"));
    EXPECT_EQ(j["run"]["scene"], "Menu");

    // The scenes in the order the snapshots saw them.
    std::vector<std::string> scenes;
    int first_city_money = -1, paused_snapshots = 0;
    for (const auto& snap : j["timeline"]) {
        const nlohmann::json& s = snap["state"];
        const std::string scene = s["scene"];
        if (scenes.empty() || scenes.back() != scene) scenes.push_back(scene);
        if (scene == "first" && scenes.size() == 2 && first_city_money < 0 && s.contains("hero"))
            first_city_money = s["hero"]["money"];
        paused_snapshots += s["watch"]["Pause_functionality.pause"] == true;
    }
    EXPECT_EQ(scenes, (std::vector<std::string>{"Menu", "first", "Menu", "first"}));
    EXPECT_GT(paused_snapshots, 0) << "the pause panel was open before the menu button";

    // Nothing lost: the money of the first visit plus the second start's bonus; the consent is
    // kept and the pause cleared on the way out.
    const nlohmann::json& end = j["state"];
    EXPECT_EQ(end["scene"], "first");
    ASSERT_GT(first_city_money, 0);
    EXPECT_EQ(end["hero"]["money"], first_city_money + 80000);
    EXPECT_EQ(end["watch"]["Pause_functionality.pause"], false);
    // Every start after the answer hands the stored consent to the ad SDK: the play scene, the
    // menu again and the play scene again.
    EXPECT_GE(count_lines(j["log"], "GDPR consent granted"), 3);
}

TEST(FrontEndScenario, WithoutAdsEveryRequestDoesNothingAndTheLogSaysSo) {
    testsupport::TempDir d("noads");
    ASSERT_TRUE(d.ok());
    const nlohmann::json j = run_report(d, R"({
      "timeline": [
        {"at": 1, "click": "pause_btn"},
        {"at": 2, "click": "show_rewarded_to_collect_money"},
        {"at": 3, "click": "resume_pause"},
        {"at": 3.5, "call": {"component": "Player_Tps_Controller", "method": "player_health_functionality", "arg": 1000}},
        {"at": 4, "click": "Retrieve_With_Rewarded_video"},
        {"at": 5, "call": {"component": "Player_Tps_Controller", "method": "continue_watch_reward_fillup_stamina"}}]})",
                                        "--scene first --seconds 7 --seed 3 --ads fill=0");
    const nlohmann::json& log = j["log"];
    EXPECT_EQ(count_lines(log, "Rewarded ad not ready, request ignored"), 3);
    EXPECT_GE(count_lines(log, "show interstitial: no ad ready, nothing shown"), 1);
    EXPECT_GE(count_lines(log, "OnInterstitialAdLoadFailedEvent event received with error: "), 1);
    const nlohmann::json& s = j["state"];
    EXPECT_EQ(s["ads"]["interstitial"]["shown"], 0);
    EXPECT_EQ(s["ads"]["rewarded"]["shown"], 0);
    EXPECT_EQ(s["ads"]["rewarded"]["earned"], 0);
    EXPECT_EQ(s["hero"]["money"], 80000) << "the start-up bonus alone";
    EXPECT_EQ(s["hero"]["defeated"], true) << "no revival without an ad";
}

}  // namespace
