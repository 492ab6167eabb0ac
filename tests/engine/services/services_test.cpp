// Analytics, the review flow and the platform calls, driven through the frame loop.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/type_info.h"
#include "engine/services/analytics.h"
#include "engine/services/platform.h"
#include "engine/services/review.h"
#include "engine/services/services.h"
#include "engine/storage/data_folder.h"

namespace servicestest {

// What the menu and the mission system do: wait for a service from a routine.
class Waiter : public engine::Behaviour {
    NIMBUS_COMPONENT(Waiter, engine::Behaviour)
public:
    // Both routines append a word here after passing a wait, so a test can read from outside how
    // far the coroutine has got.
    std::vector<std::string> steps;
    // The raw pointer is used again after the wait, so the Analytics must outlive the routine. Any
    // status other than Available leaves `steps` empty, and a test waiting on it then runs into
    // the limit of `frames_until`.
    engine::Routine start_analytics(engine::services::Analytics* a) {
        auto check = a->check_and_fix_dependencies(0.05f);
        // Waits are named: GCC 12 destroys a temporary wait's captured state twice when the
        // routine resumes (found by ASan here).
        auto checked = engine::wait_until([check] { return check->is_done(); });
        co_await checked;
        if (check->status() == engine::services::DependencyStatus::Available) {
            a->set_collection_enabled(true);
            steps.push_back("collecting");
        }
    }
    // Two waits in sequence: the launch needs the info object that a successful request returns,
    // so a failed request records its error and ends the routine before launching.
    engine::Routine ask_review(engine::services::ReviewService* r) {
        auto request = r->request_review_flow();
        auto requested = engine::wait_until([request] { return request->is_done(); });
        co_await requested;
        if (!request->is_successful()) {
            steps.push_back("request failed: " + request->error());
            co_return;
        }
        steps.push_back("requested");
        auto launch = r->launch_review_flow(request->result());
        auto launched = engine::wait_until([launch] { return launch->is_done(); });
        co_await launched;
        steps.push_back("launched");
    }
};

NIMBUS_REGISTER(Waiter) {}

}  // namespace servicestest

namespace {
using namespace engine::services;
using servicestest::Waiter;

// Gives each test a fresh temporary data folder, an empty log and a Waiter to run routines on. The
// engine is a member, so it already exists when SetUp creates the game object.
class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable string,
        // and `folder_` takes its value only afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "nimbus-services-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        engine::storage::set_data_folder(folder_);
        engine::log::set_echo(false);
        engine::log::clear();
        // The windowed flag lives outside the fixture. It is reset here and in TearDown, so the
        // dialog test cannot change how the headless ones run.
        set_windowed(false);
        waiter = engine::GameObject::create("waiter")->add_component<Waiter>();
    }
    void TearDown() override {
        set_windowed(false);
        engine::storage::set_data_folder("");
        std::filesystem::remove_all(folder_);
    }
    // Frames until `done` or about five seconds of wall time.
    template <class F>
    bool frames_until(F done) {
        // The frame step is simulated time, while the sleep gives background work real time: 500
        // rounds of 10 ms make the five seconds. `done` is asked once more on return, so a
        // condition met by the last frame still counts.
        for (int i = 0; i < 500 && !done(); ++i) {
            eng.frame(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }
    std::string folder_;
    engine::Engine eng;
    Waiter* waiter = nullptr;
};

TEST_F(ServicesTest, AnalyticsChecksInTheBackgroundThenCollects) {
    Analytics a;
    a.log_event("before_start");  // collection is off: dropped
    std::thread::id callback_thread;
    waiter->start_routine(waiter->start_analytics(&a));
    // The routine is suspended in its wait at this point, so nothing may be recorded before frames
    // run.
    EXPECT_TRUE(waiter->steps.empty());
    ASSERT_TRUE(frames_until([&] { return !waiter->steps.empty(); }));
    EXPECT_EQ(waiter->steps, std::vector<std::string>{"collecting"});

    auto again = a.check_and_fix_dependencies(0.0f);
    again->on_complete([&](DependencyStatus) { callback_thread = std::this_thread::get_id(); });
    // A default-constructed thread id equals that of no running thread, so it serves as "not
    // called yet". Waiting here also keeps the captured local alive until the callback has written
    // to it.
    ASSERT_TRUE(frames_until([&] { return callback_thread != std::thread::id(); }));
    // The callback has to arrive on the thread that runs the frames, even though the check works
    // in the background.
    EXPECT_EQ(callback_thread, std::this_thread::get_id());

    a.log_event("level_start", {{"scene", "first"}});
    // The quote inside the value must be escaped when written, otherwise parsing that line below
    // would throw.
    a.log_event("mission_passed", {{"mission", "m\"1"}});
    a.set_collection_enabled(false);
    a.log_event("after_stop");
    // The file is read while `a` still exists, so events must reach the disk without waiting for
    // its destruction. Of the four events logged, the first and last fall outside collection,
    // which leaves two lines.
    std::ifstream f(a.log_path());
    std::vector<nlohmann::json> lines;
    for (std::string l; std::getline(f, l);) lines.push_back(nlohmann::json::parse(l));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "level_start");
    EXPECT_EQ(lines[0]["parameters"]["scene"], "first");
    EXPECT_EQ(lines[1]["parameters"]["mission"], "m\"1");
}

TEST_F(ServicesTest, AnalyticsReportsAnUnusableFolder) {
    Analytics a;
    engine::storage::set_data_folder(folder_ + "/gone");
    // Removing the folder after naming it makes sure it is absent, even if setting it created it.
    // The Analytics was built earlier, so the check has to look at the folder in force when it is
    // called.
    std::filesystem::remove_all(folder_ + "/gone");
    auto check = a.check_and_fix_dependencies(0.0f);
    ASSERT_TRUE(frames_until([&] { return check->is_done(); }));
    EXPECT_EQ(check->status(), DependencyStatus::Unavailable);
}

TEST_F(ServicesTest, ReviewRequestThenLaunchHeadless) {
    ReviewService r;
    // The first setting is the delay in seconds before an answer, the second makes requests fail.
    r.configure(ReviewSettings{0.5f, false});
    waiter->start_routine(waiter->ask_review(&r));
    eng.run_frames(25);  // 0.42 s: not answered yet
    EXPECT_TRUE(waiter->steps.empty());
    // 35 frames are 0.58 s: past the request's delay, but too early for the launch that started
    // after it.
    eng.run_frames(10);
    EXPECT_EQ(waiter->steps, std::vector<std::string>{"requested"});
    EXPECT_FALSE(r.current_dialog().has_value());
    // 70 frames in total are 1.17 s, enough for two waits of 0.5 s. No dialog opens in a headless
    // run, so the launch finishes without a rating.
    eng.run_frames(35);
    EXPECT_EQ(waiter->steps, (std::vector<std::string>{"requested", "launched"}));
    EXPECT_TRUE(engine::log::contains("[Review] review flow launched"));
}

TEST_F(ServicesTest, ReviewDialogInWindowedRunsWaitsForThePlayer) {
    set_windowed(true);
    ReviewService r;
    r.configure(ReviewSettings{0.1f, false});
    waiter->start_routine(waiter->ask_review(&r));
    eng.run_frames(10);
    ASSERT_TRUE(r.current_dialog().has_value());
    // Five simulated seconds, far beyond the 0.1 s delay, show that the open dialog does not time
    // out.
    eng.run_frames(300);
    EXPECT_EQ(waiter->steps, std::vector<std::string>{"requested"});  // still open
    r.rate(9);  // not a rating
    EXPECT_TRUE(r.current_dialog().has_value());
    r.rate(4);
    // The rating completes the launch, but the waiting routine notices it only when frames run.
    eng.run_frames(2);
    EXPECT_FALSE(r.current_dialog().has_value());
    EXPECT_EQ(r.last_rating(), 4);
    EXPECT_EQ(waiter->steps, (std::vector<std::string>{"requested", "launched"}));
}

TEST_F(ServicesTest, ReviewErrors) {
    ReviewService r;
    r.configure(ReviewSettings{0.1f, true});
    waiter->start_routine(waiter->ask_review(&r));
    eng.run_frames(10);
    EXPECT_EQ(waiter->steps, std::vector<std::string>{"request failed: review service unavailable"});
    // This info did not come from a request, so the launch fails at once: it is already done
    // without a frame being run.
    auto bogus = r.launch_review_flow(ReviewInfo{42});
    EXPECT_TRUE(bogus->is_done());
    EXPECT_FALSE(bogus->is_successful());
}

TEST_F(ServicesTest, OutsideAddressesQuitAndScreenAwake) {
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(std::string(links::privacy_policy()).rfind("https://", 0), 0u);
    EXPECT_NE(std::string(links::store_page()), links::maker_page());
    EXPECT_FALSE(std::string(links::video_channel()).empty());
    // Opened addresses pile up in a list outside the fixture, so the test compares against the
    // count before its own call.
    const std::size_t before = opened_urls().size();
    open_url(links::store_page());
    ASSERT_EQ(opened_urls().size(), before + 1);
    EXPECT_EQ(opened_urls().back(), links::store_page());
    EXPECT_TRUE(engine::log::contains(std::string("[Platform] open ") + links::store_page()));

    EXPECT_FALSE(eng.quit_requested());
    quit_app();
    EXPECT_TRUE(eng.quit_requested());

    set_keep_screen_awake(true);
    EXPECT_TRUE(keep_screen_awake());
    set_keep_screen_awake(false);
    EXPECT_FALSE(keep_screen_awake());
}

}  // namespace
