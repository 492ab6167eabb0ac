// Dialogue points, the guide pop-up and the guide-and-next-destination call.
#include "engine/services/local_ad_sdk.h"
#include "game/ads/ads_controller.h"
#include "game/missions/generic_dialogues.h"
#include "game/missions/mission_guide_and_next_destination.h"
#include "game/missions/mission_guide_panel.h"
#include "missions_fixture.h"

namespace missiontest {
namespace {

// Builds dialogue points that share one run's mission system, the fixture's next button and one
// background. A test builds its points, runs a frame, calls on_trigger_enter directly instead of
// moving the player into the sphere, then alternates typing a line out with clicking the button.
// Clicking past an entry's last line ends the dialogue and hands over to the destination.
class DialoguesTest : public MissionsTest {
  protected:
    void SetUp() override {
        MissionsTest::SetUp();
        start_run_with_player();
        background = GameObject::create("dialogue_bg");
        // Hidden at first, so that finding it active later shows that the dialogue switched it on.
        background->set_active(false);
    }
    // A point with one entry per list of lines; each entry's next destination is an inactive
    // object named as given.
    Generic_Dialogues* point(const char* name, std::vector<std::vector<std::string>> entries,
                             std::vector<std::string> destinations) {
        GameObject* go = GameObject::create(name);
        auto* sphere = go->add_component<engine::SphereCollider>();
        sphere->set_trigger(true);
        auto* d = go->add_component<Generic_Dialogues>();
        // The two lists are parallel: destinations needs a name for each entry, or the index runs
        // past its end. An empty name leaves Next_Destination unset.
        for (std::size_t i = 0; i < entries.size(); ++i) {
            dialogues_and_destinations e;
            e.dialogues = entries[i];
            if (!destinations[i].empty()) {
                // The name matters as well as the object: a last destination called "Complete"
                // passes the mission, as the boss_talk test shows.
                GameObject* next = GameObject::create(destinations[i]);
                next->set_active(false);
                e.Next_Destination = next;
            }
            d->dialogue_destination.push_back(e);
        }
        d->missions_system = run.system;
        // Points built in one test get the same button, so one click reaches the handlers of them
        // all.
        d->btn = next_btn;
        d->dialogues_bg_img = background;
        return d;
    }
    bool button_shown() const { return next_btn->game_object()->active_self(); }
    // Types until the button shows (at most `limit` frames); the frames it took.
    int type_out(int limit = 200) {
        int n = 0;
        // The limit keeps a line that never brings up the button from hanging the test. A return
        // equal to the limit can mean that it never appeared, and 0 means that it was already
        // showing.
        while (!button_shown() && n < limit) {
            frames(1);
            ++n;
        }
        return n;
    }

    GameObject* background = nullptr;
};

TEST_F(DialoguesTest, TypesOneCharacterPerFrameAtAnyTimeScaleAndPlaysItsLinesInOrder) {
    // With the scale at 0 no scaled time passes, so the second round can only succeed if typing
    // advances by frames.
    for (float scale : {1.0f, 0.0f}) {
        SCOPED_TRACE(scale);
        Generic_Dialogues* d = point("talker", {{"Hey.", "Go north."}}, {"dest"});
        frames(1);  // the button handler is added before the first frame
        engine::time::set_time_scale(scale);
        d->on_trigger_enter(*player_collider);
        EXPECT_FALSE(d->get_component<engine::SphereCollider>()->enabled());
        EXPECT_TRUE(Pause_functionality::pause);
        EXPECT_TRUE(background->active_self());
        EXPECT_EQ(dialogue_text->text, "H");  // the first character comes at once
        // Entry typed "H" and these two frames add "e" and "y". The button waits for the full stop
        // one frame later.
        frames(2);
        EXPECT_EQ(dialogue_text->text, "Hey");
        EXPECT_FALSE(button_shown());
        frames(1);
        EXPECT_EQ(dialogue_text->text, "Hey.");
        EXPECT_TRUE(button_shown());

        next_btn->click();
        EXPECT_FALSE(button_shown());
        EXPECT_EQ(dialogue_text->text, "G");
        // "Go north." has nine characters. The click types the first, which leaves eight frames.
        EXPECT_EQ(type_out(), 8);
        EXPECT_EQ(dialogue_text->text, "Go north.");
        next_btn->click();

        GameObject* dest = d->dialogue_destination[0].Next_Destination.get();
        EXPECT_TRUE(dest->active_self());
        EXPECT_EQ(run.system->destiny_point_selected.get(), dest);
        EXPECT_TRUE(marker->game_object()->active_self());
        EXPECT_TRUE(d->dialogue_destination[0].destination_covered);
        EXPECT_FALSE(Pause_functionality::pause);
        EXPECT_FALSE(background->active_self());
        EXPECT_EQ(dialogue_text->text, "");
        EXPECT_FALSE(d->game_object()->active_self());
        // The destination is called "dest", so finishing the dialogue moves the marker on without
        // passing a mission.
        EXPECT_EQ(run.system->missions_passed(), 0);
        // Time runs normally again before the next round or test, since the scale is global.
        engine::time::set_time_scale(1.0f);
    }
}

TEST_F(DialoguesTest, ALastDestinationNamedCompletePassesTheMissionAndClearsTheMarker) {
    Generic_Dialogues* d = point("boss_talk", {{"Done."}}, {"Complete"});
    frames(1);
    // The end of the dialogue clears the flag outright and does not put back the value it had on
    // entry.
    Pause_functionality::pause = true;  // set by something else before the dialogue
    d->on_trigger_enter(*player_collider);
    type_out();
    next_btn->click();  // a one-line entry goes straight to the end
    EXPECT_EQ(run.system->missions_passed(), 1);
    EXPECT_FALSE(run.system->destiny_point_selected);
    EXPECT_FALSE(marker->game_object()->active_self());
    EXPECT_TRUE(pass_panel->active_self());
    EXPECT_FALSE(Pause_functionality::pause);
}

TEST_F(DialoguesTest, AnEmptyLineNeverShowsTheButtonAndOtherCollidersAreIgnored) {
    GameObject* car = GameObject::create("car");
    car->set_tag("AI_Cars");
    Generic_Dialogues* d = point("quiet", {{""}}, {"dest"});
    frames(1);
    // The car has to come first: the player's entry sets the pause flag, which would hide whether
    // the car had set it.
    d->on_trigger_enter(*car->add_component<engine::BoxCollider>());
    EXPECT_FALSE(Pause_functionality::pause);
    d->on_trigger_enter(*player_collider);
    frames(10);
    EXPECT_FALSE(button_shown());
    EXPECT_TRUE(Pause_functionality::pause);
}

TEST_F(DialoguesTest, PointsSharingAButtonActOnlyWhenTheyArePlaying) {
    Generic_Dialogues* first = point("first_man", {{"One.", "Two."}}, {"first_dest"});
    Generic_Dialogues* second = point("second_man", {{"Three."}}, {"Complete"});
    // Lets both points put their handlers on the button before the first click.
    frames(1);
    dialogue_text->set_text("left over");  // a line another point left behind
    first->on_trigger_enter(*player_collider);
    // Four characters with the first typed on entry make three frames, so the leftover text does
    // not count towards the new line.
    EXPECT_EQ(type_out(), 3);
    next_btn->click();  // both handlers run; only the playing point moves on
    EXPECT_EQ(first->index, 1);
    EXPECT_EQ(second->index, 0);
    EXPECT_FALSE(second->dialogue_destination[0].destination_covered);
    type_out();
    next_btn->click();
    EXPECT_FALSE(first->game_object()->active_self());
    // The second point leads to "Complete", so had its handler acted on either click, a mission
    // would count as passed here.
    EXPECT_EQ(run.system->missions_passed(), 0);  // the waiting point did not pass anything
    EXPECT_TRUE(second->game_object()->active_self());

    second->on_trigger_enter(*player_collider);
    type_out();
    next_btn->click();  // the finished point's handler is still on the button and does nothing
    EXPECT_EQ(run.system->missions_passed(), 1);
    EXPECT_TRUE(first->dialogue_destination[0].destination_covered);
    EXPECT_FALSE(Pause_functionality::pause);
}

TEST_F(DialoguesTest, AnInterstitialShowsOnEntryOnlyWhenTheCounterIsAlreadyUp) {
    ASSERT_TRUE(engine::services::configure_ads("fill=1,latency=0.1,length=1,fail=0"));
    AdsController::Instance().tally = {};
    AdsController::Instance().InitializeAds();
    // Gives the first ad time to load before a point asks for one.
    frames(30);
    struct Case {
        int clicks;
        int shown;
        int clicks_after;
    } cases[] = {{0, 0, 1}, {1, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clicks);
        // The controller is a single shared instance, so its tally is cleared to make the count
        // belong to this case alone.
        AdsController::Instance().tally = {};
        Generic_Dialogues* d = point("talker", {{"Hi."}}, {"dest"});
        d->clicks = c.clicks;
        frames(1);
        d->on_trigger_enter(*player_collider);
        frames(5);
        EXPECT_EQ(AdsController::Instance().tally.interstitials_shown, c.shown);
        EXPECT_EQ(d->clicks, c.clicks_after);
        frames(90);  // the ad runs its length and closes; the next one loads
        type_out();
        // Ends the dialogue, so the next case does not start with the game still paused.
        next_btn->click();
    }
}

TEST_F(DialoguesTest, TheGuideFreezesTimeTypesItsTextAndContinueLetsTimeRun) {
    GameObject* panel_go = GameObject::create("guide_panel");
    panel_go->set_active(false);
    auto* panel = panel_go->add_component<Mission_Guide_panel>();
    GameObject* canvas = GameObject::create("canvas2");
    panel->guide_show_text = widget<engine::Text>("guide_text", canvas);

    missions::show_guide(panel_go, "Run!");
    EXPECT_EQ(engine::time::time_scale(), 0.0f);
    EXPECT_EQ(panel->guide_show_text->text, "R");
    // "R" came with the call, and three frames add "un!" although time is frozen.
    frames(3);
    EXPECT_EQ(panel->guide_show_text->text, "Run!");
    panel->continue_btn();
    EXPECT_EQ(engine::time::time_scale(), 1.0f);
    EXPECT_EQ(panel->guide_show_text->text, "");
    EXPECT_FALSE(panel_go->active_self());

    missions::show_guide(panel_go, "");  // nothing to type, time still frozen
    frames(2);
    EXPECT_EQ(engine::time::time_scale(), 0.0f);
    EXPECT_EQ(panel->guide_show_text->text, "");
    // Closes the panel and lets time run, because the next part opens the same panel again.
    panel->continue_btn();

    // The next-destination call sets the destination and shows the guide, and leaves a hidden
    // marker hidden.
    GameObject* guide_go = GameObject::create("guide_and_next");
    auto* guide = guide_go->add_component<Mission_Guide_and_next_destination_On_mission_based>();
    guide->missions_system = run.system;
    guide->guide_text = "The boss is waiting.";
    guide->mission_guide = panel_go;
    GameObject* next = GameObject::create("boss_spot");
    next->set_active(false);
    guide->next_destination = next;
    frames(1);
    // Hidden after the frame and right before the call, so the check at the end reflects what
    // next_destiny did. Finishing a dialogue, by contrast, leaves the marker shown.
    marker->game_object()->set_active(false);
    // Goes through the static instance, not the local pointer, so this also checks that the
    // component registered itself there.
    Mission_Guide_and_next_destination_On_mission_based::instance->next_destiny();
    EXPECT_EQ(run.system->destiny_point_selected.get(), next);
    EXPECT_TRUE(next->active_self());
    EXPECT_TRUE(panel_go->active_self());
    EXPECT_EQ(panel->guide_show_text->text, "T");
    EXPECT_FALSE(marker->game_object()->active_self());
}

}  // namespace
}  // namespace missiontest
