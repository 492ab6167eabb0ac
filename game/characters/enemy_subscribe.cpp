/*
 * Prepares a city character for play and then drives it frame by frame. Set-up finds the sibling
 * components, measures the capsule, sorts the guns and draws the abilities, then switches off a
 * character that is neither placed by a mission nor seated in a car. A later activation brings the
 * body back to full health and wandering, using the handles and capsule radius that set-up stored,
 * so it does nothing until set-up has run. The frame step freezes or thaws the body with the
 * pause, then runs the step that matches ai_behaviour_action. The rest are small operations for
 * sounds, seating, gun choice and camera distance.
 */
#include "game/characters/enemy_subscribe.h"

#include "engine/animation/humanoid.h"
#include "engine/math/random.h"
#include "game/characters/character_callouts.h"
#include "game/characters/generic_health_system.h"
#include "game/frontend/pause_functionality.h"
#include "game/traffic/ai_manager.h"
#include "game/traffic/path_maker.h"

using namespace engine;

// Binds string names to members. Content, timelines and scripts find a member by its string, so a
// C++ member can be renamed freely while its string stays, but a changed string cuts off whatever
// still uses the old one.
NIMBUS_REGISTER(EnemySubscribe) {
    using E = EnemySubscribe;
    t.field("TP_character_ai", &E::TP_character_ai)
        .field("ai_shooting", &E::ai_shooting)
        .field("ai_behaviour_wandering", &E::ai_behaviour_wandering)
        .field("mission_enemy", &E::mission_enemy)
        .field("types_of_ai", &E::types_of_ai)
        .field("how_much_it_can_pay", &E::how_much_it_can_pay)
        .field("ai_behaviour_action", &E::ai_behaviour_action)
        .field("path", &E::path)
        .field("nearby_soundeffect", &E::nearby_soundeffect)
        .field("blood_impact", &E::blood_impact)
        .field("car_blood_impact", &E::car_blood_impact)
        .field("blood_impact_sound", &E::blood_impact_sound)
        .field("audio_source", &E::audio_source)
        .field("fight_sound_1", &E::fight_sound_1)
        .field("fight_sound_2", &E::fight_sound_2)
        .field("fight_sound_3", &E::fight_sound_3)
        .field("run_sound_1", &E::run_sound_1)
        .field("run_sound_2", &E::run_sound_2)
        .field("run_sound_3", &E::run_sound_3)
        .field("walksound_1", &E::walksound_1)
        .field("walksound_2", &E::walksound_2)
        .field("melee_blood", &E::melee_blood)
        .field("Left_hand", &E::Left_hand)
        .field("Right_hand", &E::Right_hand)
        .field("Left_foot", &E::Left_foot)
        .field("Right_foot", &E::Right_foot)
        .field("left_punch_idle_audio", &E::left_punch_idle_audio)
        .field("right_punch_idle_audio", &E::right_punch_idle_audio)
        .field("left_kick_idle_audio", &E::left_kick_idle_audio)
        .field("right_kick_idle_audio", &E::right_kick_idle_audio)
        .field("left_punch_hit_audio", &E::left_punch_hit_audio)
        .field("right_punch_hit_audio", &E::right_punch_hit_audio)
        .field("left_kick_hit_audio", &E::left_kick_hit_audio)
        .field("right_kick_hit_audio", &E::right_kick_hit_audio)
        .field("distance_to_shoot", &E::distance_to_shoot)
        .field("path_ref", &E::path_ref)
        .field("currentnode", &E::currentnode)
        .field("GroundLayer", &E::GroundLayer)
        .field("Enemy_Layer", &E::Enemy_Layer)
        .field("shoot_layer", &E::shoot_layer)
        .field("agent", &E::agent)
        .field("enemy_spine", &E::enemy_spine)
        .field("which_gun_animation_will_run", &E::which_gun_animation_will_run)
        .field("selected_local_bullets", &E::selected_local_bullets)
        .field("selected_local_bullets_remain_default", &E::selected_local_bullets_remain_default)
        .field("selected_max_reload", &E::selected_max_reload)
        .field("selected_gun_damage", &E::selected_gun_damage)
        .field("selected_gun_shoot_sound", &E::selected_gun_shoot_sound)
        .field("selected_gun_muzzleeffect", &E::selected_gun_muzzleeffect)
        .field("selected_gun_muzzle_effect_place", &E::selected_gun_muzzle_effect_place)
        .field("ai_shoot_eventcall_once", &E::ai_shoot_eventcall_once)
        .field("default_stoppingdistance", &E::default_stoppingdistance)
        .field("selected_reload_sound", &E::selected_reload_sound)
        .field("reload_once", &E::reload_once)
        .field("run_away", &E::run_away)
        .field("can_fight", &E::can_fight)
        .field("can_shoot_short_guns", &E::can_shoot_short_guns)
        .field("can_shoot_big_guns", &E::can_shoot_big_guns)
        .field("health_script", &E::health_script)
        .field("surrounding_ai", &E::surrounding_ai)
        .field("just_one_time", &E::just_one_time)
        .field("start_method_has_passed", &E::start_method_has_passed)
        .field("distance_between_two_objects", &E::distance_between_two_objects)
        .field("distance_measure", &E::distance_measure)
        .field("sqr_root_distance", &E::sqr_root_distance)
        .field("distance_between_camera_human", &E::distance_between_camera_human)
        .field("distance_measure_cam_human", &E::distance_measure_cam_human)
        .field("sqr_root_distance_cam_human", &E::sqr_root_distance_cam_human)
        .field("must_have_enemy", &E::must_have_enemy)
        .field("decide_gun_ai", &E::decide_gun_ai)
        .field("Gun_to_be_active_while_shooting_AI", &E::Gun_to_be_active_while_shooting_AI)
        .field("once_active", &E::once_active)
        .field("m_Rigidbody", &E::m_Rigidbody)
        .field("m_Animator", &E::m_Animator)
        .field("m_IsGrounded", &E::m_IsGrounded)
        .field("m_OrigGroundCheckDistance", &E::m_OrigGroundCheckDistance)
        .field("m_TurnAmount", &E::m_TurnAmount)
        .field("m_ForwardAmount", &E::m_ForwardAmount)
        .field("m_GroundNormal", &E::m_GroundNormal)
        .field("m_CapsuleHeight", &E::m_CapsuleHeight)
        .field("m_CapsuleCenter", &E::m_CapsuleCenter)
        .field("m_Capsule", &E::m_Capsule)
        .field("m_Crouching", &E::m_Crouching)
        .field("target", &E::target)
        .field("target_player", &E::target_player)
        .field("hit_front_hurt_boxes", &E::hit_front_hurt_boxes)
        .field("collider_of_enemy_when_fight_radius", &E::collider_of_enemy_when_fight_radius)
        .field("go_near_to_target", &E::go_near_to_target)
        .field("time_to_melee_attack", &E::time_to_melee_attack)
        .field("max_time_to_melee_attack", &E::max_time_to_melee_attack)
        .field("min_time_to_melee_attack", &E::min_time_to_melee_attack)
        .field("rand", &E::rand)
        .field("melee_combos_name", &E::melee_combos_name)
        .field("lookPos", &E::lookPos)
        .field("rotation", &E::rotation)
        .field("target_pos", &E::target_pos)
        .field("first_melee_combo_name", &E::first_melee_combo_name)
        .field("secnd_melee_combo_name", &E::secnd_melee_combo_name)
        .field("third_melee_combo_name", &E::third_melee_combo_name)
        .field("fourth_melee_combo_name", &E::fourth_melee_combo_name)
        .field("cam", &E::cam)
        .field("small_guns_for_random_selection", &E::small_guns_for_random_selection)
        .field("Big_guns_for_random_selection", &E::Big_guns_for_random_selection)
        .field("pause_once", &E::pause_once);
    // The characters' combat tally, for scripts and run reports ("EnemySubscribe.shots"...).
    t.static_field("shots", &CharacterCombatTally::shots)
        .static_field("hero_hits", &CharacterCombatTally::hero_hits)
        .static_field("hero_damage", &CharacterCombatTally::hero_damage)
        .static_field("car_hits", &CharacterCombatTally::car_hits)
        .static_field("crimes", &CharacterCombatTally::crimes)
        .static_field("reloads", &CharacterCombatTally::reloads)
        .static_field("guns_given_up", &CharacterCombatTally::guns_given_up)
        .static_field("last_clip", &CharacterCombatTally::last_clip)
        .static_field("last_reloads", &CharacterCombatTally::last_reloads);
    // By name (timelines, the inspector's console, mission scripts) the alarm takes only the
    // radius: the fighter is the player, as every caller in the game passes it.
    t.method("which_action_behaviour_should_perform_next", &E::alarm_against_player)
        .method("define_statically_target", &E::define_statically_target)
        .method("driver_sit_in_car_functionality", &E::driver_sit_in_car_functionality)
        .method("Scaling_Stopping_distance", &E::Scaling_Stopping_distance)
        .method("Random_sound_picker_run", &E::Random_sound_picker_run)
        .method("Random_sound_picker_action", &E::Random_sound_picker_action)
        .method("walksound", &E::walksound)
        .method("walksound2", &E::walksound2)
        .method("walksound_withgun", &E::walksound_withgun)
        .method("walksound_withgun2", &E::walksound_withgun2)
        .method("out_of_car", &E::out_of_car)
        .method("GetUp_Event", &E::GetUp_Event)
        .method("bullets_spawn_again_when_finished_and_respawn_enemy",
                &E::bullets_spawn_again_when_finished_and_respawn_enemy)
        .method("Shoot_Event", &E::Shoot_Event)
        .method("Refill_Bullets", &E::Refill_Bullets)
        .method("ReloadSound", &E::ReloadSound)
        .method("Sound_Method", &E::Sound_Method)
        .method("LeftPunchHitAnim", &E::LeftPunchHitAnim)
        .method("RightPunchHitAnim", &E::RightPunchHitAnim)
        .method("MidKickLeftHitAnim", &E::MidKickLeftHitAnim)
        .method("LeftPunchHitRoundAnim", &E::LeftPunchHitRoundAnim)
        .method("RightKickMidHitAnim", &E::RightKickMidHitAnim)
        .method("Left_Punch_Sound_Effect", &E::Left_Punch_Sound_Effect)
        .method("Right_Punch_Sound_Effect", &E::Right_Punch_Sound_Effect)
        .method("Left_Kick_Sound_Effect", &E::Left_Kick_Sound_Effect)
        .method("Right_Kick_Sound_Effect", &E::Right_Kick_Sound_Effect)
        .method("FindClosestTarget", &E::FindClosestTarget)
        .method("pickable_disbale_message_call", &E::pickable_disbale_message_call);
}

// The handle is filled once, before set-up, and is not refreshed here. Code that runs later should
// ask current_main_camera, which checks that the camera is still live and tagged.
void EnemySubscribe::awake() { cam = Camera::main(); }

void EnemySubscribe::start() {
    // 1-2. Own components, found once.
    agent = get_component<NavMeshAgent>();
    // The agent moves and turns the object itself. Both switches are set here, so values given in
    // the scene do not last past set-up.
    if (NavMeshAgent* a = agent.get()) {
        a->update_position = true;
        a->update_rotation = true;
    }
    // This lookup happens once per character, not once per activation, so a pooled body keeps the
    // same player handle through all its reuses.
    target_player = GameObject::find_with_tag(tags::Player);
    m_Animator = get_component<Animator>();
    m_Rigidbody = get_component<Rigidbody>();
    m_Capsule = get_component<CapsuleCollider>();
    health_script = get_component<Generic_Health_System>();
    audio_source = get_component<AudioSource>();
    // 3. The capsule as built.
    if (CapsuleCollider* cap = m_Capsule.get()) {
        // These are the standing measurements, taken before any step can resize the capsule. The
        // radius is the one on_enable writes back on each activation.
        m_CapsuleHeight = cap->height();
        m_CapsuleCenter = cap->center();
        collider_of_enemy_when_fight_radius = cap->radius();
    }
    // 4. Combo names.
    first_melee_combo_name = melee_combo_parameter(AI_Melee_Combos::Melee_Combo1);
    secnd_melee_combo_name = melee_combo_parameter(AI_Melee_Combos::Melee_Combo2);
    third_melee_combo_name = melee_combo_parameter(AI_Melee_Combos::Melee_Combo3);
    fourth_melee_combo_name = melee_combo_parameter(AI_Melee_Combos::Melee_Combo4);
    // Starts on the first combo so that the field names a real animator parameter before any combo
    // has been drawn.
    melee_combos_name = first_melee_combo_name;
    // 5.
    if (Rigidbody* rb = m_Rigidbody.get()) rb->set_freeze_rotation(true);
    // Keeps the probe length set by content, so that code which shortens or lengthens the working
    // value has the original to go back to.
    m_OrigGroundCheckDistance = TP_character_ai.m_GroundCheckDistance;
    if (Animator* an = m_Animator.get())
        if (Transform* spine = an->bone(HumanBone::Spine)) enemy_spine = spine->game_object();
    // 6.
    default_stoppingdistance = static_cast<float>(random::range(4, 10));
    // 7. Gun lists, short then long, in array order.
    for (const ShootingAI& g : ai_shooting)
        if (g.small_gun) small_guns_for_random_selection.push_back(g);
    // Both passes append copies and clear nothing, so set-up must run only once or the lists would
    // double. A gun with both flags lands in both lists, and one with neither flag can never be
    // drawn.
    for (const ShootingAI& g : ai_shooting)
        if (g.big_gun) Big_guns_for_random_selection.push_back(g);

    // 8-9. Abilities and gun by kind.
    bool rest = !mission_enemy;
    // The rest flag starts true for a character no mission placed, and only the seated case clears
    // it. Ability draws come before choose_gun within a case, because choose_gun reseeds the
    // generator and would otherwise tie the ability to the clock as well.
    switch (types_of_ai) {
        case AI_Types::Civilian_AI:
            // The upper bound of an integer range is excluded, which choose_gun also relies on
            // when it draws an index. The draw here is 0 or 1, so about half the civilians stand
            // and fight and the others run.
            if (random::range(0, 2) == 1) can_fight = true;
            else run_away = true;
            can_shoot_short_guns = can_shoot_big_guns = false;
            ai_behaviour_action = AI_Behaviour_Actions::Wander;
            break;
        case AI_Types::Police_AI:
            can_shoot_short_guns = true;
            can_shoot_big_guns = can_fight = run_away = false;
            choose_gun(small_guns_for_random_selection);
            ai_behaviour_action = AI_Behaviour_Actions::Wander;
            break;
        case AI_Types::Army_AI:
            can_shoot_big_guns = true;
            can_shoot_short_guns = can_fight = run_away = false;
            choose_gun(Big_guns_for_random_selection);
            ai_behaviour_action = AI_Behaviour_Actions::Wander;
            break;
        case AI_Types::Gangster_AI:
            if (random::range(0, 2) == 1) can_shoot_short_guns = true;
            else can_fight = true;
            run_away = can_shoot_big_guns = false;
            // The gun is chosen for the fist fighters too. If can_shoot_short_guns is granted to
            // one later, the selected-gun fields are already filled.
            choose_gun(small_guns_for_random_selection);
            ai_behaviour_action = AI_Behaviour_Actions::Wander;
            break;
        case AI_Types::Thugs_AI: {
            // Draws 0, 1 or 2, giving fists, a short-gun hold or a long-gun hold one chance in
            // three each.
            const int d = random::range(0, 3);
            if (d == 0) can_fight = true;
            else if (d == 1) can_shoot_short_guns = true;
            else can_shoot_big_guns = true;
            run_away = false;
            // Whatever was drawn, a thug's gun is a long one.
            choose_gun(Big_guns_for_random_selection);
            ai_behaviour_action = AI_Behaviour_Actions::Wander;
            break;
        }
        case AI_Types::Sit_in_car:
            // Must follow the component lookups and the capsule measurement above, since it works
            // through those handles and switches the capsule off.
            driver_sit_in_car_functionality();
            // The kind only says that the character is seated, so the tag decides which force it
            // belongs to and which list arms it. Gun and ability come together here: with an empty
            // list, or another tag, this case grants neither.
            if ((compare_tag(tags::Enemy_Police) || compare_tag(tags::Enemy_Gangster)) &&
                !small_guns_for_random_selection.empty()) {
                choose_gun(small_guns_for_random_selection);
                can_shoot_short_guns = true;
            } else if (compare_tag(tags::Enemy_Army) && !Big_guns_for_random_selection.empty()) {
                choose_gun(Big_guns_for_random_selection);
                can_shoot_big_guns = true;
            }
            // A driver has to stay visible in its car, so it remains active even when no mission
            // placed it.
            rest = false;
            break;
    }
    // 10.
    start_method_has_passed = true;
    // Comes last, so a resting character is fully set up and the next activation gets past the
    // guard in on_enable.
    if (rest) game_object()->set_active(false);
}

void EnemySubscribe::on_enable() {
    // An activation can come before set-up. At that point the components have not been looked up
    // and the capsule radius has not been measured, so there is nothing to restore.
    if (!start_method_has_passed) return;
    // Clears the mark of the neighbour scan, so the first alarm of this new life gathers the
    // neighbours again.
    just_one_time = false;
    once_active = false;
    // A seated driver skips this block. Otherwise each activation would undo the seating by giving
    // the body back its physics, agent and capsule, and would set it wandering.
    if (types_of_ai != AI_Types::Sit_in_car) {
        if (Rigidbody* rb = m_Rigidbody.get()) rb->set_kinematic(false);
        if (NavMeshAgent* a = agent.get()) a->set_enabled(true);
        if (CapsuleCollider* cap = m_Capsule.get()) cap->set_enabled(true);
        // The path is read again from path_ref on each activation, so a pool can place the body on
        // another path by changing that reference first. An empty path_ref keeps the path walked
        // before.
        if (GameObject* p = path_ref.get()) path = p->get_component<Path_maker>();
        // Health first, whatever order the object's components activate in: a re-used body
        // always comes back wandering with full health. A dead body kept in `Death` would
        // never rest again and the pool would lose it.
        if (Generic_Health_System* h = health_script.get()) {
            h->restore_health();
            // Tested after the restore, against a static value shared by all characters. If health
            // is still below it, the behaviour and walking direction stay as they were.
            if (h->health >= Generic_Health_System::this_object_default_health_save) {
                ai_behaviour_action = AI_Behaviour_Actions::Wander;
                // The counter is shared by all characters. With count at 0 the first body walks
                // forward and raises it to 1; the bodies that follow see 1, 2 and so on and walk
                // backward, until count is 0 again.
                ai_behaviour_wandering = AI_Manager::count == 0 ? AI_Behaviour_Wander::Wandering_forward
                                                                : AI_Behaviour_Wander::Wandering_backward;
                ++AI_Manager::count;
            }
        }
    }
    // Outside the block above, so a driver's capsule gets its built radius back too, even while
    // that capsule is switched off.
    if (CapsuleCollider* cap = m_Capsule.get()) cap->set_radius(collider_of_enemy_when_fight_radius);
}

void EnemySubscribe::late_update() {
    // 1. Pause: everything but a seated driver freezes; the first free frame thaws it.
    if (Pause_functionality::pause) {
        // Leaves before pause_once is set. A driver is kinematic with its agent off, and the thaw
        // below would turn both round, letting physics and navigation pull it out of its seat.
        if (types_of_ai == AI_Types::Sit_in_car) return;
        // Repeated on every paused frame, so a component that something else switches on during
        // the pause is off again by the end of this step. A kinematic body ignores gravity and
        // forces, which holds it in place.
        if (Animator* an = m_Animator.get()) an->set_enabled(false);
        if (NavMeshAgent* a = agent.get()) a->set_enabled(false);
        if (Rigidbody* rb = m_Rigidbody.get()) rb->set_kinematic(true);
        pause_once = true;
        return;
    }
    // Runs once per pause, because the flag is cleared at the end. Control then falls through, so
    // the behaviour step already runs in the frame that thaws the body.
    if (pause_once) {
        if (Animator* an = m_Animator.get()) an->set_enabled(true);
        if (NavMeshAgent* a = agent.get()) a->set_enabled(true);
        if (Rigidbody* rb = m_Rigidbody.get()) rb->set_kinematic(false);
        pause_once = false;
    }
    // 2. Each step reads the behaviour afresh.
    if (ai_behaviour_action == AI_Behaviour_Actions::Wander) wander_step();
    // Separate tests rather than an else chain: if the wander step switches to fighting, the fight
    // step runs in this same frame. A change the other way, from fear back to wandering, waits for
    // the next frame. Sitting in a car matches none of the three, so a driver gets no step.
    if (ai_behaviour_action == AI_Behaviour_Actions::Melee_Fight_and_shooting) fight_step();
    if (ai_behaviour_action == AI_Behaviour_Actions::Fear_and_run) fear_step();
}

// Stores the target and nothing else. ai_behaviour_action is untouched, so a caller that wants a
// fight has to change the behaviour separately.
void EnemySubscribe::define_statically_target(GameObject* Target) { target = Target; }

// Seats the character: the sitting pose goes on, and physics, collision and navigation stop acting
// on the body so that it can stay with the car. It does not set types_of_ai. A caller seating a
// character of another kind must do that too, or the next activation or pause thaw makes the body
// dynamic and turns its agent on.
void EnemySubscribe::driver_sit_in_car_functionality() {
    ai_behaviour_action = AI_Behaviour_Actions::Sit_Car;
    if (Animator* an = m_Animator.get()) an->set_bool(anim::Sit_Idle_In_Car, true);
    if (Rigidbody* rb = m_Rigidbody.get()) rb->set_kinematic(true);
    if (CapsuleCollider* cap = m_Capsule.get()) cap->set_enabled(false);
    if (NavMeshAgent* a = agent.get()) a->set_enabled(false);
}

// Takes whole metres and changes the agent only. The distance drawn at set-up stays in
// default_stoppingdistance.
void EnemySubscribe::Scaling_Stopping_distance(int stop_dis) {
    if (NavMeshAgent* a = agent.get()) a->stopping_distance = static_cast<float>(stop_dis);
}

// Both handles are weak and may be empty, so a missing source or clip simply means silence.
// Callers can pass unset clips without testing them.
void EnemySubscribe::play_one_shot(const ClipRef& clip) {
    AudioSource* s = audio_source.get();
    AudioClip* c = clip.get();
    if (s && c) s->play_one_shot(c);
}

// Each of the three clips has an equal chance; a draw of 2, for example, plays run_sound_3. If the
// drawn clip is unset nothing plays, as no other is tried.
void EnemySubscribe::Random_sound_picker_run() {
    const int pick = random::range(0, 3);
    play_one_shot(pick == 0 ? run_sound_1 : pick == 1 ? run_sound_2 : run_sound_3);
}

void EnemySubscribe::Random_sound_picker_action() {
    const int pick = random::range(0, 3);
    play_one_shot(pick == 0 ? fight_sound_1 : pick == 1 ? fight_sound_2 : fight_sound_3);
}

void EnemySubscribe::walksound() { play_one_shot(walksound_1); }
void EnemySubscribe::walksound2() { play_one_shot(walksound_2); }

// Gives the body its capsule back once it is on its feet. The agent and rigid body are left alone,
// so whoever switched those off must restore them.
void EnemySubscribe::GetUp_Event() {
    if (CapsuleCollider* cap = m_Capsule.get()) cap->set_enabled(true);
}

// Draws one entry and copies its values into the selected-gun fields, so that spending bullets or
// reloads later leaves the list entry as content set it.
void EnemySubscribe::choose_gun(const std::vector<ShootingAI>& list) {
    // An empty list leaves the earlier selection whole, and the generator is not reseeded.
    if (list.empty()) return;
    random::seed(character_callouts::clock_millisecond());
    // The index counts within the list passed in, not within ai_shooting. If ai_shooting holds a
    // short, a long and a short gun, the short list has two entries, and a draw of 1 there means
    // the third gun of ai_shooting.
    decide_gun_ai = random::range(0, static_cast<int>(list.size()));
    const ShootingAI& g = list[static_cast<std::size_t>(decide_gun_ai)];
    GameObject* gun = g.Gun_object.get();
    // The gun object's name doubles as an animator bool, so renaming the object in a scene also
    // requires the matching parameter to be renamed.
    which_gun_animation_will_run = gun ? gun->name() : std::string();
    // One copy is the count that shooting uses up, the other keeps the full load.
    selected_local_bullets = selected_local_bullets_remain_default = g.gun_bullets;
    selected_max_reload = g.max_reload;
    selected_gun_damage = g.gun_damage;
    selected_reload_sound = g.gun_reload_sound;
    selected_gun_shoot_sound = g.gun_shoot_sound;
    selected_gun_muzzleeffect = g.muzzleeffect;
    selected_gun_muzzle_effect_place = g.muzzle_effect_place;
    Gun_to_be_active_while_shooting_AI = g.Gun_object;
}

float EnemySubscribe::camera_distance(const Camera* camera) {
    // A result of 0 can therefore mean no camera as well as a camera at the character's position.
    // The scratch fields keep their last values in that case.
    if (!camera) return 0.0f;
    // The vector points from the character to the camera. An offset of (3, 0, 4) stores 25 as the
    // squared distance and returns 5.
    distance_between_camera_human = camera->transform().position() - transform().position();
    distance_measure_cam_human = distance_between_camera_human.sqr_magnitude();
    sqr_root_distance_cam_human = distance_between_camera_human.magnitude();
    return sqr_root_distance_cam_human;
}
