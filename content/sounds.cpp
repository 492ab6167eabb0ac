// The hero's sounds, synthesized once per process so the game ships no audio files.
#include "content/first_scene.h"
#include "engine/audio/audio.h"

namespace content {

// Fills one table of the hero's sounds on the first call and hands every caller the same read-only
// reference. The table covers movement, melee, cars, buttons and guns, each entry made by a synth
// helper from a name and, for most, a few numbers. Later calls do no synthesis.
const HeroSounds& hero_sounds() {
    // The lambda lets the table be filled field by field and still end up const. A function-local
    // static is initialised once even if threads race here, so the whole synthesis cost falls on
    // the first caller.
    static const HeroSounds s = [] {
        using namespace engine::synth;
        HeroSounds h;
        h.walk = footstep("hero_walksound", 1);
        h.walk2 = footstep("hero_walksound2", 2);
        h.jump_start = swish("hero_jump_start", 0.25f);
        h.fly_loop = engine_hum("hero_fly_loop", 1.0f, 90);
        h.flash_run_loop = engine_hum("hero_flash_run_loop", 1.0f, 140);
        h.laser_loop = engine_hum("hero_laser_loop", 1.0f, 220);
        h.pickup = chime("hero_pickup", 0.4f, 1320);
        h.slow_motion = thud("hero_slow_motion", 0.9f, 40);
        // Left and right variants get their own names and slightly different numbers, here 0.2
        // against 0.22, so the two sides are not built from identical arguments.
        h.punch_swing_left = swish("hero_punch_swing_left", 0.2f);
        h.punch_swing_right = swish("hero_punch_swing_right", 0.22f);
        h.kick_swing_left = swish("hero_kick_swing_left", 0.3f);
        h.kick_swing_right = swish("hero_kick_swing_right", 0.32f);
        h.punch_hit_left = thud("hero_punch_hit_left", 0.2f, 90);
        h.punch_hit_right = thud("hero_punch_hit_right", 0.2f, 100);
        h.kick_hit_left = thud("hero_kick_hit_left", 0.3f, 70);
        h.kick_hit_right = thud("hero_kick_hit_right", 0.3f, 75);
        h.blood_impact = thud("hero_blood_impact", 0.15f, 120);
        h.car_collide = thud("hero_car_collide", 0.3f, 180);
        h.car_door_open = click("hero_car_door_open");
        h.car_door_close = thud("hero_car_door_close", 0.25f, 110);
        h.button1 = click("ui_button_1");
        h.button2 = click("ui_button_2");
        h.button3 = chime("ui_button_3", 0.2f, 660);
        h.pistol_fire = shot("gun_pistol_fire", 0.3f, 1.0f);
        h.rifle_fire = shot("gun_rifle_fire", 0.35f, 0.8f);
        h.heavy_rifle_fire = shot("gun_heavy_rifle_fire", 0.45f, 0.6f);
        h.reload = click("gun_reload");
        return h;
    }();
    // The reference stays valid until static destruction at exit, so callers need not copy the
    // table.
    return s;
}

}  // namespace content
