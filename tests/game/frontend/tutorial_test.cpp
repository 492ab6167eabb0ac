// The tutorial's singleton, start-up, next_tutorial timing in game time and the step panels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/settings.h"
#include "game/foundation/save_playerpref.h"
#include "game/frontend/tutorial_ingame.h"
#include "support/shared_state.h"

namespace {
using namespace engine;
using P = Save_Playerpref;

// Each test builds three step panels in a throwaway data folder, runs frames and then reads which
// panel shows, the time scale and the saved keys. Progress lives in two places: a key per finished
// step and one "Tutorial_ingame" key for the whole tutorial. Keys that stand for earlier sessions
// must be saved before the start-up delay runs out, because the first open step is picked from
// them.
struct TutorialTest : ::testing::Test {
    std::string folder;
    Engine eng;
    GameObject* frame = nullptr;
    GameObject* panels[3] = {};
    GameObject* pointers[3] = {};
    GameObject* tutorial_go = nullptr;

    TutorialTest() {
        folder = (std::filesystem::temp_directory_path() / "nimbus-tutorial-XXXXXX").string();
        // mkdtemp replaces the X's inside the string itself, so afterwards folder holds the real
        // path that the destructor removes.
        if (mkdtemp(folder.data()) != nullptr) storage::set_data_folder(folder);
        log::set_echo(false);
        testsupport::reset_shared_state();
    }
    // Settings are closed before their folder is deleted. The error_code overload keeps a failed
    // removal from throwing out of the destructor.
    ~TutorialTest() override {
        storage::close_settings();
        storage::set_data_folder("");
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    // Three step panels under one frame; the last step's pointer is "complete".
    Tutorial_ingame* build() {
        frame = GameObject::create("main_tutorial_panel");
        const char* pointer_names[] = {"move pointer", "run pointer", "complete"};
        tutorial_go = GameObject::create("tutorial");
        // Inactive until tuts and main_tutorial_panel are filled in, so the component cannot start
        // up half wired.
        tutorial_go->set_active(false);
        auto* t = tutorial_go->add_component<Tutorial_ingame>();
        for (int i = 0; i < 3; ++i) {
            panels[i] = GameObject::create("step " + std::to_string(i + 1));
            panels[i]->transform().set_parent(&frame->transform());
            GameObject* btn = GameObject::create("continue");
            btn->transform().set_parent(&panels[i]->transform());
            auto* step = btn->add_component<next_tutorial_guide_continue_btn>();
            // Keys run from step1 to step3 in the same order as tuts; the tests rely on panel n
            // belonging to key n.
            step->save_key = "step" + std::to_string(i + 1);
            pointers[i] = GameObject::create(pointer_names[i]);
            pointers[i]->set_active(false);
            step->guidence_object_in_canvas = pointers[i];
            panels[i]->set_active(false);
            t->tuts.push_back(panels[i]);
        }
        frame->set_active(false);
        t->main_tutorial_panel = frame;
        tutorial_go->set_active(true);
        return t;
    }
    // Adding 0.5 rounds to the nearest frame: 1.25 s gives 75 frames, 0.1 s gives 6.
    void seconds(float s) { eng.run_frames(static_cast<int>(s * 60.0f + 0.5f)); }
    // Gives the 1-based number of the first panel whose own flag is on, or 0. A hidden frame does
    // not change the answer, so the tests check the frame separately.
    int shown() const {
        for (int i = 0; i < 3; ++i)
            if (panels[i]->active_self()) return i + 1;
        return 0;
    }
};

TEST_F(TutorialTest, FreshInstallShowsTheFirstStepAfter1_3SecondsOverAFrozenGame) {
    Tutorial_ingame* t = build();
    EXPECT_EQ(Tutorial_ingame::tutorial_ingame_script.get(), t);
    seconds(1.25f);
    EXPECT_TRUE(Tutorial_ingame::tutorial_mode);
    EXPECT_EQ(shown(), 0);
    // 75 + 6 frames reach 1.35 s, just past the 1.3 s delay.
    seconds(0.1f);
    EXPECT_EQ(shown(), 1);
    EXPECT_TRUE(frame->active_self());
    EXPECT_EQ(time::time_scale(), 0.0f);

    // A later component must not take over the static reference.
    GameObject::create("second")->add_component<Tutorial_ingame>();
    EXPECT_EQ(Tutorial_ingame::tutorial_ingame_script.get(), t);
}

TEST_F(TutorialTest, ResumesAtTheFirstStepStillOpenAndNeverRunsOnceComplete) {
    P::Save_string("step1", "step1");
    P::Save_string("step2", "step2");
    build();
    seconds(1.4f);
    EXPECT_EQ(shown(), 3);
}

TEST_F(TutorialTest, CompleteMeansNoPanelNoModeEvenWithStepKeysMissing) {
    P::Save_string("Tutorial_ingame", "1");
    build();
    seconds(5);
    EXPECT_FALSE(Tutorial_ingame::tutorial_mode);
    EXPECT_EQ(shown(), 0);
    EXPECT_EQ(time::time_scale(), 1.0f);
}

// continue_btn shows the step's pointer and schedules nothing; the hooked action's
// next_tutorial does, in game time, which stands still at time scale 0.
TEST_F(TutorialTest, ContinueThenNextTutorialWaitsInGameTime) {
    Tutorial_ingame* t = build();
    seconds(1.4f);
    ASSERT_EQ(shown(), 1);
    t->continue_btn("step1");
    EXPECT_EQ(time::time_scale(), 1.0f);
    EXPECT_EQ(P::Get_Save_string("step1"), "step1");
    EXPECT_TRUE(pointers[0]->active_self());
    EXPECT_FALSE(frame->active_self());
    EXPECT_EQ(shown(), 0);
    seconds(5);
    EXPECT_EQ(shown(), 0);

    time::set_time_scale(0);
    t->next_tutorial(2);
    // Ten seconds of frames at scale 0 add no game time, so the full two-second delay is still
    // ahead: 1.9 s after the thaw is too early, 2.1 s is enough.
    seconds(10);
    EXPECT_EQ(shown(), 0);
    time::set_time_scale(1);
    seconds(1.9f);
    EXPECT_EQ(shown(), 0);
    seconds(0.2f);
    EXPECT_EQ(shown(), 2);
}

TEST_F(TutorialTest, SimpleContinueChainsAndTheLastStepCompletes) {
    Tutorial_ingame* t = build();
    // Saved after build but before any frame has run, and it still counts: the tutorial opens at
    // step 2.
    P::Save_string("step1", "step1");
    seconds(1.4f);
    ASSERT_EQ(shown(), 2);
    t->continue_simple("step2");
    EXPECT_EQ(shown(), 0);
    seconds(2.1f);  // next_tutorial(2)
    ASSERT_EQ(shown(), 3);
    t->continue_simple("step3");
    EXPECT_EQ(P::Get_Save_string("Tutorial_ingame"), "1");
    EXPECT_FALSE(Tutorial_ingame::tutorial_mode);
    EXPECT_FALSE(frame->active_self());
    EXPECT_FALSE(tutorial_go->active_self());
    EXPECT_EQ(time::time_scale(), 1.0f);
}

TEST_F(TutorialTest, NoOpenStepLeavesTheGameRunning) {
    // The step keys are all there but the overall key is not, so the mode stays on with no panel
    // left to show. The game must not be frozen then, as no button would be there to release it.
    for (const char* k : {"step1", "step2", "step3"}) P::Save_string(k, k);
    build();
    seconds(2);
    EXPECT_TRUE(Tutorial_ingame::tutorial_mode);
    EXPECT_EQ(shown(), 0);
    EXPECT_FALSE(frame->active_self());
    EXPECT_EQ(time::time_scale(), 1.0f);
}

}  // namespace
