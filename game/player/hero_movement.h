#pragma once
// The hero's run and flash run, stamina and its refill offer, flight, and the hero's own
// sounds by animation event. The motion itself is the locomotion pair's; this concern sets
// the shared flags and speed multipliers they read. Stamina and its rates are per frame.
#include <cstdint>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/ui/widgets.h"
#include "game/player/ref_helpers.h"

class Hero_Aiming;
class Hero_Melee;

class Hero_Movement {
  public:
    using GameObjectRef = engine::Ref<engine::GameObject>;

    GameObjectRef move_joystick_guide, run_joystick_guide, fly_btn_guide;  // scene: hints
    GameObjectRef no_stamina_panel;                       // scene: the out-of-stamina notice
    GameObjectRef watch_video_get_full_stamina;           // scene: the refill offer
    std::int32_t random_show_drained_stamina_reward = 0;  // decides when the offer shows
    float player_stamina = 0;
    std::int32_t default_saved_stamina = 0;             // maximum; stored under "stamina"
    engine::Ref<engine::Text> total_stamina_text_show;  // scene: the maximum and "%"
    engine::Ref<engine::Image> player_stamina_bar;      // scene
    engine::Ref<engine::AudioSource> fly_audio;         // scene
    GameObjectRef jet_pack;                             // scene: flight visual
    GameObjectRef flyon_btn, flyoff_btn;                // scene
    GameObjectRef fly_particle_lefthand, fly_particle_righthand, fly_particle_leftfoot,
        fly_particle_rightfoot;  // scene: trails
    std::int32_t zoom = 72;      // field of view approached while running, degrees
    engine::Ref<engine::AudioSource> flash_run_sound;        // scene
    engine::Ref<engine::AudioClip> walk_sound, walk_sound2;  // scene: footsteps
    engine::Ref<engine::AudioClip> jump_start_sound;         // scene
    float move_cam_speed_bydefault = 0;                      // the rig's follow rate at start-up
    bool camer_zoom_back_optimized = false;  // the run's zoom and speed are being undone

    // Start-up: the stored maximum, or the scene's start value truncated; shown with "%".
    void load_stamina();

    // Spends `amount_of_energy`; returns the stamina after the call (may be 0 or below). An
    // empty call shows the notice and the native ad, may offer the refill, and hides
    // `lazer_object`.
    float player_stamina_functionality(float amount_of_energy, const Hero_Parts& p,
                                       const GameObjectRef& lazer_object);
    // Regains it while below 100 (a fixed 100, not the maximum); returns the stamina.
    float player_stamina_getback(float amount_of_energy);

    // The late update's run step: run, flash run, or regain and undo the run.
    void run_and_flash(const Hero_Parts& p, Hero_Aiming& view, Hero_Melee& melee,
                       const GameObjectRef& lazer_object);
    // Slows the world to a quarter and shoves the first car or prop near the spine.
    void flash_affect(const Hero_Parts& p, const GameObjectRef& spine, Hero_Melee& melee);

    void fly_click(const Hero_Parts& p);
    void fly_off(const Hero_Parts& p);
    void show_trails(bool on);

    // Footsteps of the unarmed walk are silent while a gun is aimed.
    void walksound(const Hero_Parts& p, bool gun_aimed);
    void walksound2(const Hero_Parts& p, bool gun_aimed);
    void walksound_withgun(const Hero_Parts& p);
    void walksound_withgun2(const Hero_Parts& p);
    void Jump_Start_Sound(const Hero_Parts& p);

    // The refill offer: shown, the notice hidden, refilled by a rewarded ad (the pause stays),
    // and closed (the game resumes). Without the close an empty bar would pause for good.
    void get_full_stamina_reward();
    void no_stamina_off();
    void continue_watch_reward_fillup_stamina();
    void cross_reward_panel();

  private:
    std::vector<engine::Collider*> query_scratch_;  // reused by the flash run's query
};
