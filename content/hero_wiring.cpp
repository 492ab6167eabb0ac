// The hero's game components and every scene value and reference they read: the controller,
// the locomotion pair, the money display and the stick-flag mirror.
#include <string>

#include "content/first_scene.h"
#include "content/outfits.h"
#include "engine/animation/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/layers.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/render/camera.h"
#include "engine/render/effects.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/widgets.h"
#include "game/camera/free_look_cam.h"
#include "game/effects/camera_shake_effect_action.h"
#include "game/foundation/cash_manager.h"
#include "game/foundation/vocabulary.h"
#include "game/frontend/pause_functionality.h"
#include "game/frontend/touch_joystick_optimise.h"
#include "game/player/player_tps_controller.h"
#include "game/player/third_person_character.h"
#include "game/player/third_person_user_control.h"

using engine::GameObject;

namespace content {

namespace {

// Looks up a component on an object that may be null. A null object gives a null pointer, so a
// piece that is absent leaves its reference empty and the wiring below goes on.
template <class T>
T* comp(GameObject* go) {
    return go ? go->get_component<T>() : nullptr;
}

// The cross-hair widget's animator: the controller plays "crosshair_animation" on it when a
// shot kicks the aim; the widget's own WidgetAnimator draws the pulse.
engine::ControllerPtr crosshair_controller() {
    // The lambda runs on the first call only; later calls return the same controller.
    static const engine::ControllerPtr c = [] {
        // Neither clip has poses or events, so the states only keep time. The kick's name and its
        // 0.15 s match the pulse that build_hud() adds to the widget; change the two together.
        engine::ControllerBuilder b("CrossHairWidget");
        auto idle = engine::ClipBuilder("crosshair_idle", 1.0f).loop(true).build();
        auto kick = engine::ClipBuilder(anim::crosshair_animation, 0.15f).loop(false).build();
        b.base_layer().state("Idle").clip(idle);
        b.base_layer().state(anim::crosshair_animation).clip(kick);
        // No transition leads into the kick state: it is entered by being played by name. At the
        // end of its clip it falls back to Idle with no blend.
        b.base_layer().transition(anim::crosshair_animation, "Idle").exit_time(1.0f).duration(0.0f);
        return b.build();
    }();
    return c;
}

}  // namespace

// Call this once, after the hero, camera rig and HUD objects are built: every call adds the
// components again and creates another GameManagers object. Components fetched with comp() must
// already be on their objects, because nothing here looks for them a second time.
void wire_hero(const HeroObjects& h, const CameraRigObjects& rig, const HudObjects& hud) {
    const HeroSounds& s = hero_sounds();
    GameObject* hero = h.root;

    // Locomotion first: the controller finds the character at start-up.
    auto* character = hero->add_component<ThirdPersonCharacter>();
    character->vexor_fly = comp<engine::Animator>(h.jet_pack);
    // The capsule rests a contact margin into the kerb and out of it again; a ray a little
    // longer than the 0.3 m it starts from keeps a standing hero grounded through that.
    character->m_GroundCheckDistance = 0.35f;
    // Headroom casts look for the city's static geometry (Default layer), not the hero's own
    // trigger or other bodies.
    character->ground_layer = engine::layers::bit(engine::layers::kDefault);
    hero->add_component<ThirdPersonUserControl>();

    auto* c = hero->add_component<Player_Tps_Controller>();
    wire_wardrobe(*c);
    c->store.Player_render = comp<engine::MeshRenderer>(h.body_part);

    const std::vector<WeaponStats>& weapons = hero_weapons();
    // Stops at the shorter of the two lists, so a weapon without a gun object is left out. The
    // table, h.guns and h.muzzles are matched by index and must keep one order; h.muzzles needs an
    // entry for each gun wired.
    for (std::size_t i = 0; i < weapons.size() && i < h.guns.size(); ++i) {
        const WeaponStats& w = weapons[i];
        Guns g;
        g.Gun = h.guns[i];
        g.gun_prize = w.price;
        g.total_bullets = w.bullets;
        g.clip_size = w.clip;
        g.damage = w.damage;
        g.gun_Range = w.range;
        g.how_much_bullets_add = w.add_bullets;
        g.how_much_damage_add = w.add_damage;
        g.how_much_clipsize_add = w.add_clip;
        g.how_much_range_add = w.add_range;
        g.max_damage_reach = w.max_damage;
        g.max_clipsize_reach = w.max_clip;
        g.max_gunrange_reach = w.max_range;
        g.bullets_gain_cost = w.bullets_cost;
        g.damage_gain_cost = w.damage_cost;
        g.clipsize_gain_cost = w.clip_cost;
        g.range_gain_cost = w.range_cost;
        g.offsetX_for_spine = w.spine_x;
        g.offsetY_for_spine = w.spine_y;
        g.offsetZ_for_spine = w.spine_z;
        // Pistols share one sound. Among rifles the choice hangs on the exact name "Heavy_Rifle",
        // so renaming that weapon in the table would give it the ordinary rifle sound.
        g.fire_sound = !w.rifle ? s.pistol_fire : (w.name == "Heavy_Rifle" ? s.heavy_rifle_fire : s.rifle_fire);
        g.reload_sound = s.reload;
        g.muzzleEffectPlace = h.muzzles[i];
        // Each muzzle needs a child called "muzzle_Effect", since the result of the search is used
        // directly.
        g.muzzle_Effect = h.muzzles[i]->transform().find("muzzle_Effect")->game_object();
        g.equipped_gun_bool = w.owned;
        // The list takes a copy of g, so every field has to be filled in before this line.
        c->firearms.guns.push_back(g);
    }

    c->movement.no_stamina_panel = hud.no_stamina_panel;
    c->movement.watch_video_get_full_stamina = hud.watch_video_get_full_stamina;
    c->store.player_stamina_increment_storething = 10;
    c->store.buy_price_stamina_storething = 6000;
    c->movement.total_stamina_text_show = comp<engine::Text>(hud.stamina_text);
    // Stamina and health both start at 100, in step with the "100%" captions build_hud() puts
    // beside the bars.
    c->movement.player_stamina = 100.0f;
    c->health.player_health = 100.0f;
    c->store.player_health_increment_storething = 10;
    c->store.buy_price_health_storething = 6000;
    c->health.total_health_text_show = comp<engine::Text>(hud.health_text);
    c->movement.player_stamina_bar = comp<engine::Image>(hud.stamina_bar);
    c->health.player_health_bar = comp<engine::Image>(hud.health_bar);
    c->melee.kick_btn = hud.kick_btn;
    c->movement.fly_audio = comp<engine::AudioSource>(h.fly_audio);
    c->movement.jet_pack = h.jet_pack;
    // Both flight buttons occupy the same spot on the HUD; build_hud() leaves the start button
    // showing and the stop button hidden.
    c->movement.flyon_btn = hud.flyon_btn;
    c->movement.flyoff_btn = hud.flyoff_btn;
    // The trails are taken by position: left hand, right hand, left foot, right foot. Whoever
    // fills h.trails must keep this order.
    c->movement.fly_particle_lefthand = h.trails[0];
    c->movement.fly_particle_righthand = h.trails[1];
    c->movement.fly_particle_leftfoot = h.trails[2];
    c->movement.fly_particle_rightfoot = h.trails[3];
    c->health.lose_panel = hud.lose_panel;
    c->health.retrieve_money_btn = comp<engine::Button>(hud.retrieve_money_btn);
    // Keeps the HUD's order, top notice first: the three sit at -215, -255 and -295 from the top
    // edge.
    for (engine::GameObject* n : hud.money_informer) c->health.money_informer_text.emplace_back(n);
    // This widget is tested here because a component is added to it, which a null object could not
    // take.
    if (hud.crosshair_widget) {
        auto* a = hud.crosshair_widget->add_component<engine::Animator>(crosshair_controller());
        a->set_apply_root_motion(false);
        c->firearms.crosshair_ui_anim = a;
    }
    c->aiming.camera_pivot = rig.pivot;
    c->aiming.main_cam = comp<engine::Camera>(rig.camera);
    c->store.price_combo_2 = 25000;
    c->store.price_combo_3 = 50000;
    c->melee.Left_hand = h.left_hand;
    c->melee.Right_hand = h.right_hand;
    c->melee.Left_foot = h.left_foot;
    c->melee.Right_foot = h.right_foot;
    // The fields named "idle" take the swing sounds and the "hit" fields below take the impact
    // sounds. The combo clips raise the swing event 0.06 of a cycle before the hit event, which is
    // 0.144 s in a 2.4 s combo.
    c->melee.left_punch_idle_audio = s.punch_swing_left;
    c->melee.right_punch_idle_audio = s.punch_swing_right;
    c->melee.left_kick_idle_audio = s.kick_swing_left;
    c->melee.right_kick_idle_audio = s.kick_swing_right;
    c->melee.left_punch_hit_audio = s.punch_hit_left;
    c->melee.right_punch_hit_audio = s.punch_hit_right;
    c->melee.left_kick_hit_audio = s.kick_hit_left;
    c->melee.right_kick_hit_audio = s.kick_hit_right;
    c->melee.Slowmotion_soundeffect = s.slow_motion;
    c->melee.melee_blood = comp<engine::ParticleSystem>(h.melee_blood);
    c->firearms.bullets_counter_object = hud.bullets_counter;
    c->firearms.bullets_in_clip_remain = comp<engine::Text>(hud.bullets_in_clip);
    // This total_bullets is the HUD text, unlike the field of the same name in Guns, which holds a
    // weapon's bullet count.
    c->firearms.total_bullets = comp<engine::Text>(hud.total_bullets);
    c->shakeit = comp<camera_shake_effect_action>(rig.camera);
    c->movement.walk_sound = s.walk;
    c->movement.walk_sound2 = s.walk2;
    c->firearms.pickup_sound_effect = s.pickup;
    c->crosshair = rig.crosshair;
    c->audio_source = comp<engine::AudioSource>(h.audio1);
    c->audio_source2 = comp<engine::AudioSource>(h.audio2);
    // Shots and the laser hit the city, characters and cars; never the hero's own layer.
    c->firearms.layer_to_shoot = engine::layers::bit(engine::layers::kDefault) | engine::layers::bit(layer_slots::Enemy) |
                        engine::layers::bit(layer_slots::five_star_cop);
    // Template, pool size and parent belong together; the muzzle flashes below follow the same
    // pattern with 8 in place of 12.
    c->firearms.blood_impact = h.blood_impact_template;
    c->firearms.blood_impact_amount_for_pooling = 12;
    c->firearms.parent_object_in_which_blood_impact_spawned = h.blood_pool_parent;
    c->firearms.blood_impact_sound = s.blood_impact;
    c->firearms.car_collide_particle = h.car_collide_particle;
    c->firearms.car_collide_sound = s.car_collide;
    c->movement.flash_run_sound = comp<engine::AudioSource>(h.flash_run_audio);
    c->firearms.Muzzle_Flashes1 = h.muzzle_flash_template;
    c->firearms.muzzle_flas_amount_for_pooling = 8;
    c->firearms.parent_defined_for_taking_muzzle_flashes = h.muzzle_pool_parent;
    c->movement.jump_start_sound = s.jump_start;
    c->car.car_drive_btn = hud.car_drive_btn;
    c->car.car_exit_btn = hud.car_exit_btn;
    c->car.car_door_audio_source = comp<engine::AudioSource>(h.door_audio);
    c->car.car_door_open_sound = s.car_door_open;
    c->car.car_door_close_sound = s.car_door_close;
    c->car.near_bullet_sound = h.near_bullet_sound;
    // build_hud() starts with the driving controls hidden and the walking controls shown. The exit
    // button is a child of the driving controls, so it can appear only while they are active.
    c->car.drive_car_ui = hud.drive_car_ui;
    c->car.player_control_ui = hud.player_control_ui;
    c->firearms.laser_audio = comp<engine::AudioSource>(h.laser_audio);
    c->firearms.lazer_object = h.lazer_object;
    // Eyes and beams pair up by number: eye1 with beam1, eye2 with beam2.
    c->firearms.eye1_pos = h.eye1;
    c->firearms.eye2_pos = h.eye2;
    c->firearms.render_laser_eye1 = h.laser_beam1;
    c->firearms.render_laser_eye2 = h.laser_beam2;
    c->firearms.lazer_character_spine_rotation_x = 0;
    c->firearms.lazer_character_spine_rotation_y = 15;
    c->firearms.lazer_character_spine_rotation_z = 0;
    c->aiming.spine = h.spine;
    // The same text object also goes to Cash_Manager below, so both components refer to one money
    // display.
    c->health.total_score_gameplay = comp<engine::Text>(hud.money_text);
    c->store.button_sound_1 = s.button1;
    c->store.button_sound_2 = s.button2;
    c->store.button_sound_3 = s.button3;

    // The money display's shared instance, the stick-flag mirror and the pause flag's owner.
    GameObject* managers = GameObject::create("GameManagers");
    auto* cash = managers->add_component<Cash_Manager>();
    cash->score_text = comp<engine::Text>(hud.money_text);
    managers->add_component<Touch_joystick_optimise>();
    managers->add_component<Pause_functionality>();
}

}  // namespace content
