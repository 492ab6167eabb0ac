// The tutorial and the small behaviours as the scene "first" has them: the first steps played
// with the real controls, a restart resuming at the first open step, a finished tutorial that
// never shows, the hint at the start, and a prop group knocked over by a flash run and put
// back once the hero leaves.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/render/renderer.h"
#include "engine/ui/rect_transform.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/widgets.h"
#include "first_scene_fixture.h"
#include "game/effects/light_flicker.h"
#include "game/effects/visible_invisible_object_script.h"
#include "game/foundation/enum_save_var.h"
#include "game/foundation/vocabulary.h"
#include "game/foundation/save_playerpref.h"
#include "game/frontend/tutorial_ingame.h"
#include "game/missions/generic_dialogues.h"
#include "game/missions/mission_generic_system.h"

namespace {
using namespace content::testing;
using engine::GameObject;
using engine::Vec3;
using P = Save_Playerpref;
using Tutorial = FirstScene::Tutorial;

// The step panel showing now, by its key ("" when none).
std::string shown_step() {
    Tutorial_ingame* t = Tutorial_ingame::tutorial_ingame_script.get();
    if (!t) return "<no tutorial>";
    for (const auto& p : t->tuts)
        if (p && p->active_self()) return p->name();
    return "";
}

void press_continue(FirstScene& s) {
    s.in->play({at(0, 0, 0, 0, {"continue"}), at(0.05)});
    s.frames(3);
}

bool showing(const char* name) {
    GameObject* go = GameObject::find(name);
    return go && go->active_self();
}

TEST(TutorialScene, FirstStepsWithTheRealControlsThenARestartResumesAtTheFirstOpenStep) {
    const std::string folder = fresh_folder("tutorial");
    {
        FirstScene s(folder, Tutorial::AsStored);
        ASSERT_TRUE(s.loaded);
        s.frames(75);  // 1.25 s
        EXPECT_TRUE(Tutorial_ingame::tutorial_mode);
        EXPECT_EQ(shown_step(), "");
        s.frames(9);
        ASSERT_EQ(shown_step(), "tutorial_welcome");
        EXPECT_EQ(engine::time::time_scale(), 0.0f);
        s.frames(120);  // frozen: the panel waits for its button
        EXPECT_EQ(shown_step(), "tutorial_welcome");

        press_continue(s);
        EXPECT_EQ(engine::time::time_scale(), 1.0f);
        s.frames(125);
        ASSERT_EQ(shown_step(), "tutorial_move");
        press_continue(s);
        EXPECT_TRUE(showing("move_joystick_guide"));

        // The move stick hides its pointer and the next step follows two seconds later.
        s.in->play({at(0, 0, 0, 1), at(0.5)});
        s.frames(40);
        EXPECT_FALSE(showing("move_joystick_guide"));
        s.frames(100);
        ASSERT_EQ(shown_step(), "tutorial_look");
        press_continue(s);
        ASSERT_TRUE(showing("rotate_cam_guide"));
        EXPECT_EQ(P::Get_Save_string("tutorial_look"), "tutorial_look");
    }
    // Quit with the look pointer showing: its step was confirmed, so the run step is next.
    FirstScene again(folder, Tutorial::AsStored);
    ASSERT_TRUE(again.loaded);
    again.frames(84);
    EXPECT_EQ(shown_step(), "tutorial_run");
    EXPECT_EQ(engine::time::time_scale(), 0.0f);
}

TEST(TutorialScene, TheLastStepEndsItPointsTheMissionsOnAndItNeverShowsAgain) {
    const std::string folder = fresh_folder("tutorial-end");
    {
        FirstScene s(folder, Tutorial::AsStored);
        ASSERT_TRUE(s.loaded);
        Tutorial_ingame* t = Tutorial_ingame::tutorial_ingame_script.get();
        ASSERT_NE(t, nullptr);
        for (const auto& p : t->tuts)
            if (p->name() != "tutorial_complete") P::Save_string(p->name(), p->name());
        auto* missions = dynamic_cast<Mission_Generic_System*>(t->missions_system.get());
        ASSERT_NE(missions, nullptr);
        s.frames(2);  // the first mission points the marker at its man on its own
        missions->clear_destination();

        s.frames(82);
        ASSERT_EQ(shown_step(), "tutorial_complete");
        press_continue(s);
        EXPECT_EQ(P::Get_Save_string("Tutorial_ingame"), "1");
        EXPECT_FALSE(Tutorial_ingame::tutorial_mode);
        EXPECT_FALSE(t->game_object()->active_self());
        EXPECT_EQ(engine::time::time_scale(), 1.0f);
        ASSERT_NE(missions->destiny_point_selected.get(), nullptr);
        EXPECT_NE(missions->destiny_point_selected->get_component<Generic_Dialogues>(), nullptr);
        EXPECT_TRUE(missions->myRectTransform->game_object()->active_self());
        // Finished: no panel and no hook, even with a step key missing.
        P::Save_string("tutorial_run", "");
    }
    FirstScene again(folder, Tutorial::AsStored);
    ASSERT_TRUE(again.loaded);
    again.in->play({at(0, bit("Run"), 0, 1), at(2.0)});
    again.frames(300);
    EXPECT_FALSE(Tutorial_ingame::tutorial_mode);
    EXPECT_EQ(shown_step(), "");
    EXPECT_EQ(engine::time::time_scale(), 1.0f);
}

// The quick-draw step with the real quick-selection panel: the pistol is owned from the start,
// so the step can always be completed. The market step follows it, and leaving the market
// brings the last step.
TEST(TutorialScene, TheQuickDrawStepGoesThroughTheQuickPanelToAShotWithThePistolThenTheMarket) {
    const std::string folder = fresh_folder("tutorial-quick");
    FirstScene s(folder, Tutorial::AsStored);
    ASSERT_TRUE(s.loaded);
    for (const auto& p : Tutorial_ingame::tutorial_ingame_script->tuts) {
        if (p->name() == "tutorial_quick_pistol") break;
        P::Save_string(p->name(), p->name());
    }
    s.frames(84);
    ASSERT_EQ(shown_step(), "tutorial_quick_pistol");
    press_continue(s);
    ASSERT_TRUE(showing("instant_selection_guidence"));

    s.in->play({at(0, 0, 0, 0, {"Instant_action"}), at(0.05)});
    s.frames(3);
    EXPECT_FALSE(showing("instant_selection_guidence"));
    ASSERT_TRUE(showing("instant_pistol_selection_guidence"));
    s.in->play({at(0, 0, 0, 0, {"instant_btn_Pistol"}), at(0.05)});
    s.frames(3);
    EXPECT_FALSE(showing("instant_pistol_selection_guidence"));
    ASSERT_TRUE(showing("overview_joystick_guide"));
    EXPECT_EQ(s.controller()->firearms.gun_name_selected, "Pistol");

    engine::input::ScriptEntry fire = at(0);
    fire.state.action_stick = true;
    s.in->play({fire, at(0.3)});
    s.frames(20);
    EXPECT_FALSE(showing("overview_joystick_guide"));
    s.frames(4 * 60 + 10);
    ASSERT_EQ(shown_step(), "tutorial_market");

    press_continue(s);
    ASSERT_TRUE(showing("market_button_guidence"));
    const int money = P::Get_Save_int(Enum_save_var::score);
    s.in->play({at(0, 0, 0, 0, {"market_btn"}), at(0.05)});
    s.frames(20);
    EXPECT_FALSE(showing("market_button_guidence"));
    EXPECT_TRUE(showing("Guns_selection_guidence"));
    EXPECT_EQ(P::Get_Save_int(Enum_save_var::score), money + 2000);
    s.in->play({at(0, 0, 0, 0, {"Market_Exit_btn"}), at(0.05)});
    s.frames(2 * 60);
    EXPECT_EQ(shown_step(), "");
    s.frames(60 + 20);
    EXPECT_EQ(shown_step(), "tutorial_complete");
}

// A keyboard player: the keys hide the sticks, so the walk step takes walking by the keys, and
// the texts speak of keys.
TEST(TutorialScene, WalkingByTheKeysDoesTheWalkStepAndTheTextsNameTheKeys) {
    const std::string folder = fresh_folder("tutorial-keys");
    FirstScene s(folder, Tutorial::AsStored);
    ASSERT_TRUE(s.loaded);
    P::Save_string("tutorial_welcome", "tutorial_welcome");
    auto key = [&](Uint32 type) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = SDLK_w;
        s.in->handle_event(e);
    };
    s.frames(84);
    ASSERT_EQ(shown_step(), "tutorial_move");
    const auto body = [] {
        return GameObject::find("tutorial_move")->transform().find("Body")->game_object()->get_component<engine::Text>()->text;
    };
    EXPECT_NE(body().find("left thumb"), std::string::npos);
    key(SDL_KEYDOWN);
    s.frames(1);
    EXPECT_NE(body().find("W A S D"), std::string::npos);
    key(SDL_KEYUP);
    press_continue(s);
    ASSERT_TRUE(showing("move_joystick_guide"));
    EXPECT_EQ(GameObject::find("move_joystick_guide")->transform().find("Caption")->game_object()->get_component<engine::Text>()->text,
              "W A S D to walk");

    key(SDL_KEYDOWN);
    s.frames(30);
    key(SDL_KEYUP);
    EXPECT_FALSE(showing("move_joystick_guide"));
    s.frames(100);
    EXPECT_EQ(shown_step(), "tutorial_look");
}

// Each pointer's caption stays on the screen and off the HUD's buttons, on a phone's and a
// tablet's screens.
TEST(TutorialScene, PointerCaptionsStayOnScreenAndOffTheButtons) {
    FirstScene s(fresh_folder("tutorial-captions"), Tutorial::AsStored);
    ASSERT_TRUE(s.loaded);
    for (const auto& p : Tutorial_ingame::tutorial_ingame_script->tuts) P::Save_string(p->name(), p->name());
    s.frames(2);
    GameObject* canvas = GameObject::find("Canvas");
    ASSERT_NE(canvas, nullptr);
    const char* pointers[] = {"move_joystick_guide", "rotate_cam_guide", "run_joystick_guide", "jump_joystick_guide",
                              "fly_btn_guide", "overview_joystick_guide"};
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{2400, 1080}, std::pair{1024, 768}}) {
        engine::render::set_screen_size(w, h);
        for (const char* name : pointers) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(w) + "x" + std::to_string(h));
            engine::Transform* t = GameObject::find("Tutorial_pointers")->transform().find(name);
            ASSERT_NE(t, nullptr);
            GameObject* pointer = t->game_object();
            pointer->set_active(true);
            s.frames(2);
            engine::Transform* caption = pointer->transform().find("Caption");
            ASSERT_NE(caption, nullptr);
            const engine::Rect c = caption->game_object()->get_component<engine::RectTransform>()->screen_rect();
            EXPECT_GE(c.x, 0);
            EXPECT_GE(c.y, 0);
            EXPECT_LE(c.x + c.w, w + 0.5f);
            EXPECT_LE(c.y + c.h, h + 0.5f);
            for (auto* b : canvas->get_components_in_children<engine::Button>()) {
                const engine::Rect r = b->game_object()->get_component<engine::RectTransform>()->screen_rect();
                const bool apart = c.x >= r.x + r.w || r.x >= c.x + c.w || c.y >= r.y + r.h || r.y >= c.y + c.h;
                EXPECT_TRUE(apart) << b->game_object()->name() << " " << r.x << "," << r.y << " " << r.w << "x" << r.h << " caption " << c.x << "," << c.y << " " << c.w << "x" << c.h;
            }
            pointer->set_active(false);
        }
    }
    engine::render::set_screen_size(1280, 720);
}

// A hint and a step panel never stand one on the other: a step that comes while a hint is open
// (the game runs under panels once the hero has run) puts the hint aside until it is done.
TEST(TutorialScene, AStepThatComesWhileAHintIsOpenPutsTheHintAsideUntilItIsDone) {
    FirstScene s(fresh_folder("tutorial-hint-step"), Tutorial::AsStored);
    ASSERT_TRUE(s.loaded);
    for (const auto& p : Tutorial_ingame::tutorial_ingame_script->tuts)
        if (p->name() != "tutorial_look") P::Save_string(p->name(), p->name());
    GameObject* hint = GameObject::find("Hint_weapons");
    ASSERT_NE(hint, nullptr);
    s.frames(2);
    s.hero()->transform().set_position(hint->transform().position() - Vec3{0, 0.5f, 0});
    s.frames(3);
    ASSERT_TRUE(showing("Hint_weapons_panel"));
    engine::time::set_time_scale(1.0f);  // as the run undo does every frame
    s.frames(84);
    ASSERT_EQ(shown_step(), "tutorial_look");
    EXPECT_FALSE(showing("Hint_weapons_panel"));
    press_continue(s);
    EXPECT_TRUE(showing("Hint_weapons_panel"));
    EXPECT_EQ(engine::time::time_scale(), 0.0f);
}

// Every step seen but the tutorial not yet marked finished: no panel stops the game, and the
// hints of the first run are there.
TEST(TutorialScene, TheHeroWalkingIntoTheWeaponsHintStopsTheGameUntilItIsClosed) {
    const std::string folder = fresh_folder("tutorial-hint");
    FirstScene s(folder, Tutorial::AsStored);
    ASSERT_TRUE(s.loaded);
    for (const auto& p : Tutorial_ingame::tutorial_ingame_script->tuts) P::Save_string(p->name(), p->name());
    ASSERT_NE(GameObject::find("Hint_weapons"), nullptr);
    s.in->play({at(0, 0, 0, 1)});
    s.frames(84);
    EXPECT_EQ(shown_step(), "");
    int n = 0;
    while (!showing("Hint_weapons_panel") && n < 600) s.frames(1), ++n;
    ASSERT_TRUE(showing("Hint_weapons_panel"));
    EXPECT_EQ(engine::time::time_scale(), 0.0f);
    s.in->play({at(0, 0, 0, 0, {"Hint_close"}), at(0.05)});
    s.frames(3);
    EXPECT_FALSE(showing("Hint_weapons_panel"));
    EXPECT_EQ(engine::time::time_scale(), 1.0f);
}

TEST(TutorialScene, OnceTheTutorialIsFinishedTheHintsAreOff) {
    FirstScene s;
    ASSERT_TRUE(s.loaded);
    s.frames(2);
    EXPECT_EQ(GameObject::find("Hint_weapons"), nullptr);
}

TEST(PropGroupScene, AFlashRunKnocksTheCratesOverAndLeavingPutsThemBack) {
    FirstScene s;
    ASSERT_TRUE(s.loaded);
    GameObject* base = GameObject::find("Crate_stack");
    ASSERT_NE(base, nullptr);
    auto* script = base->get_component_in_children<visible_invisible_object_script>();
    ASSERT_NE(script, nullptr);
    GameObject* group = script->dynamic_objects.get();
    s.frames(2);
    ASSERT_EQ(script->all_child.size(), 8u);
    EXPECT_FALSE(group->active_self());

    // Stand the hero a few metres from the stack, facing it, and flash-run through it.
    // A run goes along the camera, so the hero stands on the camera's line through the stack.
    GameObject* hero = s.hero();
    const Vec3 crates = base->transform().position();
    Vec3 ahead = s.controller()->aiming.main_cam->transform().forward();
    ahead.y = 0;
    ahead = ahead.normalized();
    Vec3 from = crates - ahead * 5.0f;
    from.y = hero->transform().position().y;
    hero->transform().set_position(from);
    s.frames(30);
    EXPECT_TRUE(group->active_self()) << "the hero's wake-up volume wakes the group";

    s.in->play({at(0, bit("Flash"), 0, 1), at(1.2)});
    s.frames(40);
    int loose = 0;
    for (std::size_t i = 0; i < script->all_child.size(); ++i) {
        const bool moved = (script->all_child[i]->transform().local_position() - script->all_child_tansform[i])
                               .sqr_magnitude() > 0.01f ||
                           script->all_child[i]->transform().parent() != &group->transform();
        loose += !script->all_childs_rigid[i]->is_kinematic() && moved;
    }
    EXPECT_GT(loose, 0) << "the flash run sends crates flying";
    EXPECT_TRUE(group->active_self()) << "crates knocked out of the volume do not count as leaving";

    // The hero walks off: every crate is back in the stack, upright and asleep.
    hero->transform().set_position(from - ahead * 30.0f);
    s.frames(30);
    EXPECT_FALSE(group->active_self());
    for (std::size_t i = 0; i < script->all_child.size(); ++i) {
        GameObject* crate = script->all_child[i].get();
        EXPECT_EQ(crate->transform().parent(), &group->transform());
        EXPECT_EQ(crate->transform().local_position(), script->all_child_tansform[i]);
        EXPECT_TRUE(script->all_childs_rigid[i]->is_kinematic());
        EXPECT_EQ(crate->transform().rotation(), engine::Quat::identity());
    }
}

// A few corner lamps flicker inside their bounds; money dropped and left lying goes away.
TEST(SmallBehavioursScene, CornerLampsFlickerAndDroppedMoneyGoesAwayAfterFifteenSeconds) {
    FirstScene s;
    ASSERT_TRUE(s.loaded);
    GameObject* money_template = nullptr;
    std::vector<Lightflicker*> lamps;
    s.eng.active_scene().for_each_object([&](GameObject& go) {
        if (go.is_template() && !go.transform().parent() && go.compare_tag(tags::Money)) money_template = &go;
        if (!go.is_template())
            if (auto* f = go.get_component<Lightflicker>()) lamps.push_back(f);
    });
    ASSERT_GE(lamps.size(), 2u);
    ASSERT_NE(money_template, nullptr);

    GameObject* dropped = engine::instantiate(*money_template, s.hero()->transform().position() + Vec3{30, 0, 0},
                                              engine::Quat::identity());
    const engine::Ref<GameObject> left(dropped);
    s.frames(2);
    const float first = lamps[0]->get_component<engine::Light>()->intensity;
    bool changed = false;
    for (int i = 0; i < 14 * 60; i += 30) {
        s.frames(30);
        for (Lightflicker* f : lamps) {
            const float v = f->get_component<engine::Light>()->intensity;
            EXPECT_GE(v, f->minFlickerIntensity);
            EXPECT_LE(v, f->maxFlickerIntensity);
        }
        changed |= lamps[0]->get_component<engine::Light>()->intensity != first;
    }
    EXPECT_TRUE(changed);
    EXPECT_TRUE(left) << "still lying after 14 seconds";
    s.frames(75);
    EXPECT_FALSE(left) << "gone after 15";
}

}  // namespace
