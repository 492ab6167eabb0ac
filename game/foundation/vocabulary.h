#pragma once
// The scene vocabulary shared by code and content: enumerations (stored as 32-bit signed
// ints with these exact values), tags, layer names and animator names. Content must carry
// these strings exactly; tags and names compare case-sensitively.
#include <cstdint>
#include <string_view>

enum class five_star_police : std::int32_t {
    zero_star = 0, first_star = 1, secnd_star = 2, third_star = 3, fourth_star = 4, fifth_star = 5
};

enum class AI_Types : std::int32_t {
    Civilian_AI = 0, Police_AI = 1, Army_AI = 2, Gangster_AI = 3, Thugs_AI = 4, Sit_in_car = 5
};

enum class AI_Behaviour_Actions : std::int32_t {
    Sit_Car = 0, Wander = 1, Melee_Fight_and_shooting = 2, Fear_and_run = 3, Death = 4
};

enum class AI_Behaviour_Wander : std::int32_t { Wandering_forward = 0, Wandering_backward = 1 };

// Not stored: the value names double as the characters' combo animator bools.
enum class AI_Melee_Combos : std::int32_t {
    Melee_Combo1 = 0, Melee_Combo2 = 1, Melee_Combo3 = 2, Melee_Combo4 = 3
};

enum class Melee_Combos_Selection : std::int32_t {
    melee_combo1 = 0, melee_combo2 = 1, melee_combo3 = 2, melee_combo4 = 3
};

// Belongs to RagdollHelper; declared here so the vocabulary is complete before that
// component exists. RagdollHelper re-exports it as RagdollHelper::RagdollState.
enum class RagdollState : std::int32_t { animated = 0, ragdolled = 1, blendToAnim = 2 };

// Name of an AI_Melee_Combos value ("Melee_Combo1"...), the animator bool it stands for.
const char* melee_combo_parameter(AI_Melee_Combos combo);

namespace tags {
inline constexpr const char* Player = "Player";
inline constexpr const char* Enemy_Civilian = "Enemy_Civilian";
inline constexpr const char* Enemy_Police = "Enemy_Police";
inline constexpr const char* Enemy_Gangster = "Enemy_Gangster";
inline constexpr const char* Enemy_Army = "Enemy_Army";
inline constexpr const char* Enemy = "Enemy";
inline constexpr const char* AI_Cars = "AI_Cars";
inline constexpr const char* Five_Star = "Five_Star";
inline constexpr const char* Buildings = "Buildings";
inline constexpr const char* props = "props";
inline constexpr const char* Money = "Money";
inline constexpr const char* Pickable_guns = "Pickable_guns";
inline constexpr const char* Pickable_Rifles = "Pickable_Rifles";
inline constexpr const char* Pickable = "Pickable";
inline constexpr const char* car_sit_trigger = "car_sit_trigger";
inline constexpr const char* near_player = "near_player";
inline constexpr const char* dynamic_obj_player = "dynamic_obj_player";
inline constexpr const char* mission_player_detector = "mission_player_detector";
inline constexpr const char* AllSame = "AllSame";
}  // namespace tags

// The character test: a collider belongs to a character when its tag contains the text held
// in the component's `must_have_enemy` (or `tag_must`) field. Those fields start as this.
inline constexpr const char* kMustHaveEnemyDefault = "Enemy";
bool is_character_tag(std::string_view tag, std::string_view must_have = kMustHaveEnemyDefault);

// The four layers code uses by name. The other layers are masks set in content.
namespace layer_names {
inline constexpr const char* Enemy = "Enemy";
inline constexpr const char* Player = "Player";
inline constexpr const char* RagdollLayer = "RagdollLayer";
inline constexpr const char* five_star_cop = "five_star_cop";
}  // namespace layer_names

// Their slots: the first free user slots after the engine's built-in ones (0 Default,
// 1 TransparentFX, 2 Ignore Raycast, 4 Water, 5 UI).
namespace layer_slots {
inline constexpr int Enemy = 8;
inline constexpr int Player = 9;
inline constexpr int RagdollLayer = 10;
inline constexpr int five_star_cop = 11;
}  // namespace layer_slots

// Names the four layers (engine::layers::define); content calls it once before building a
// scene. Calling it again changes nothing.
void define_game_layers();

// Animator parameters and states.
namespace anim {
// bools unless noted
inline constexpr const char* Melee_attack = "Melee_attack";
inline constexpr const char* Melee_Combo1 = "Melee_Combo1";
inline constexpr const char* Melee_Combo2 = "Melee_Combo2";
inline constexpr const char* Melee_Combo3 = "Melee_Combo3";
inline constexpr const char* Melee_Combo4 = "Melee_Combo4";
inline constexpr const char* Have_Bullets = "Have_Bullets";
inline constexpr const char* Reloading = "Reloading";
inline constexpr const char* has_gun = "has_gun";
inline constexpr const char* Equip_Pistols = "Equip_Pistols";
inline constexpr const char* Equip_Rifles = "Equip_Rifles";
inline constexpr const char* has_short_guns = "has_short_guns";
inline constexpr const char* has_big_guns = "has_big_guns";
inline constexpr const char* Sit_Idle_In_Car = "Sit_Idle_In_Car";
inline constexpr const char* drive_car = "drive_car";
inline constexpr const char* exit_car = "exit_car";
inline constexpr const char* out_car = "out_car";
inline constexpr const char* Fly = "Fly";
inline constexpr const char* hit_impact = "hit_impact";
inline constexpr const char* player_hit_impact = "player_hit_impact";
inline constexpr const char* Death = "Death";
inline constexpr const char* Health = "Health";  // int
inline constexpr const char* GetUpFromBack = "GetUpFromBack";
inline constexpr const char* GetUpFromBelly = "GetUpFromBelly";
inline constexpr const char* Forward = "Forward";  // float, damped
inline constexpr const char* Turn = "Turn";        // float, damped
inline constexpr const char* Jump = "Jump";        // float
inline constexpr const char* JumpLeg = "JumpLeg";  // float
inline constexpr const char* OnGround = "OnGround";
inline constexpr const char* Crouch = "Crouch";
inline constexpr const char* Combo1 = "Combo1";
inline constexpr const char* Combo2 = "Combo2";
inline constexpr const char* Combo3 = "Combo3";
// The hero's flight-visual animator.
inline constexpr const char* vexor_fly = "vexor_fly";
inline constexpr const char* vexor_speed = "vexor_speed";  // float

// Base-layer locomotion states tested by name.
inline constexpr const char* Grounded = "Grounded";
inline constexpr const char* GroundedWithBigGuns = "GroundedWithBigGuns";
inline constexpr const char* GroundedWithShortGuns = "GroundedWithShortGuns";
// States started by name: hit reactions.
inline constexpr const char* Hit_Front_Weak = "Hit_Front_Weak";
inline constexpr const char* Hit_Front_Medium = "Hit_Front_Medium";
inline constexpr const char* Hit_Front_MidFront_Medium = "Hit_Front_MidFront_Medium";
inline constexpr const char* Hit_High_Front_Right_Medium = "Hit_High_Front_Right_Medium";
inline constexpr const char* Hit_Hight_Left_Weak = "Hit_Hight_Left_Weak";
inline constexpr const char* Hit_Hight_Right_Weak = "Hit_Hight_Right_Weak";
inline constexpr const char* Hit_HighUpper_Weak = "Hit_HighUpper_Weak";
inline constexpr const char* Hit_MidLeft_Weak = "Hit_MidLeft_Weak";
inline constexpr const char* Hit_MidLeft_Medium = "Hit_MidLeft_Medium";
inline constexpr const char* Hit_MidLeft_Stagger = "Hit_MidLeft_Stagger";
inline constexpr const char* Hit_Mid_Kick_Right_Weak = "Hit_Mid_Kick_Right_Weak";
// Knock-outs, the hero's super kick, the cross-hair's own animation.
inline constexpr const char* Back_Force_KO = "Back_Force_KO";
inline constexpr const char* Down_Back_KO = "Down_Back_KO";
inline constexpr const char* Low_KO_Right = "Low_KO_Right";
inline constexpr const char* UpperKO_Flip = "UpperKO_Flip";
inline constexpr const char* SuperKick = "SuperKick";
inline constexpr const char* crosshair_animation = "crosshair_animation";
}  // namespace anim
