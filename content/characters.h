#pragma once
// The people of the city: their looks, their templates (one object tree per look, copied by
// whoever places people), their animator controller and sounds, the money pickup they drop,
// and the small street of the scene "first". Units: metres, degrees, seconds.
#include <string>
#include <vector>

#include "content/city/city.h"
#include "engine/animation/controller.h"
#include "engine/core/game_object.h"
#include "engine/math/vector.h"
#include "game/foundation/vocabulary.h"

namespace engine {
class AudioClip;
class HumanoidSkeleton;
}

namespace content {

enum class CharacterKind { Civilian, Police, Gangster, Thug, Soldier, Driver };
const char* character_kind_name(CharacterKind kind);

enum class HairStyle { Short, Long, Bun, Bald, Curly };
enum class Headwear { None, PoliceCap, Helmet, Beanie, Bandana, Cap };

// How one person looks. Colours are linear RGB; `build` widens the body (1 is average).
struct CharacterLook {
    float height = 1.75f;
    float build = 1.0f;
    engine::Color skin{0.86f, 0.68f, 0.54f, 1};
    engine::Color hair{0.2f, 0.13f, 0.08f, 1};
    HairStyle hair_style = HairStyle::Short;
    Headwear headwear = Headwear::None;
    engine::Color headwear_colour{0.1f, 0.1f, 0.12f, 1};
    engine::Color top{0.5f, 0.5f, 0.55f, 1};
    bool long_sleeves = false;
    engine::Color bottom{0.2f, 0.25f, 0.4f, 1};
    engine::Color shoes{0.12f, 0.1f, 0.1f, 1};
    engine::Color accent{0.1f, 0.1f, 0.1f, 1};  // belt, tie, badge, chain
    bool vest = false;         // a body vest over the top (soldiers, police)
    bool tie = false;          // a shirt front and tie (gangsters)
    bool sunglasses = false;
    bool beard = false;
    bool gloves = false;
};

// The looks of each kind: civilians in many colour combinations, police in uniform with caps,
// soldiers in fatigues with helmets, gangsters in dark suits, thugs in their street clothes.
const std::vector<CharacterLook>& character_looks(CharacterKind kind);

// ---- sounds (character_sounds.cpp): synthesized once per process
struct CharacterSounds {
    engine::AudioClip *shout1 = nullptr, *shout2 = nullptr, *shout3 = nullptr;
    engine::AudioClip *scream1 = nullptr, *scream2 = nullptr, *scream3 = nullptr;
    engine::AudioClip *step1 = nullptr, *step2 = nullptr;
    engine::AudioClip *swing = nullptr, *hit = nullptr, *near_miss = nullptr;
    engine::AudioClip *pistol = nullptr, *rifle = nullptr, *reload = nullptr;
    engine::AudioClip *kick = nullptr;    // a kick landing, heavier than a punch
    engine::AudioClip *struck = nullptr;  // a car striking a person
};
const CharacterSounds& character_sounds();

// ---- animation (character_animation.cpp)
// Names of the characters' guns: each gun object's name is also a bool of their animator.
inline const std::vector<std::string>& character_gun_names() {
    static const std::vector<std::string> names{"AI_Pistol", "AI_Rifle"};
    return names;
}
// Metres per second of the locomotion clips at the brain's "Forward" values 0.5, 0.9, 1.5.
inline constexpr float kCharacterWalkSpeed = 1.3f;
inline constexpr float kCharacterJogSpeed = 2.8f;
inline constexpr float kCharacterRunSpeed = 4.2f;
engine::ControllerPtr character_controller();

// ---- ragdoll limbs (character_ragdoll.cpp)
// How the limbs of a fallen body behave: drag, and the joints' limits in degrees.
struct RagdollTuning {
    float limb_drag, limb_angular_drag;
    float shoulder_swing, hip_swing, neck_swing, spine_swing, twist;
    float knee_bend, elbow_bend;
};
// Limb bodies, colliders and joints on the skeleton's bones (all under the hips), sharing out
// `mass` kilograms; `build` widens the limbs (1 is average). False when a bone is missing.
bool add_ragdoll_limbs(engine::HumanoidSkeleton& skeleton, float mass, float build);
// The layer rule every scene with ragdolls needs: "RagdollLayer" touches neither "Enemy" nor
// "Player". Process-wide; calling it again changes nothing.
void ragdoll_layer_rules();

// ---- effects (character_effects.cpp): templates, made once per scene
struct CharacterEffects {
    engine::GameObject* pistol_muzzle = nullptr;  // flash and tracer copied at each shot
    engine::GameObject* rifle_muzzle = nullptr;
    engine::GameObject* blood_impact = nullptr;   // grows the hero's blood pool
    engine::GameObject* car_impact = nullptr;     // sparks where a shot strikes a car
};
CharacterEffects build_character_effects();

// ---- templates (characters.cpp)
// The money a defeated person drops (tag "Money"), a template.
engine::GameObject* build_money_template();
// A template of one person: the brain, health, ragdoll switch, agent, rigid body with capsule,
// skeleton with the figure, animator, audio source and guns in hand, on layer "Enemy".
engine::GameObject* build_character_template(CharacterKind kind, const CharacterLook& look,
                                             const std::string& name, engine::GameObject* money,
                                             const CharacterEffects& effects = {});

// ---- the street (street.cpp)
// How many people of each kind walk the street near the hero's start (tests and benchmarks
// change it before the scene loads). A count of 0 leaves the street empty.
struct StreetSettings {
    int civilians = 10;
    int police = 2;
    int gangsters = 2;
    int thugs = 2;
    int soldiers = 2;
    int drivers = 1;
    float radius = 45;  // metres from the hero's start within which sidewalk loops are used
};
StreetSettings& street_settings();
// Templates for every look, copies of them on sidewalk loops near `near`, and the helper that
// puts resting people back on their loops. Adds the path components to the city's loops.
engine::GameObject* build_street(const content::city::CityLayout& layout, engine::GameObject* paths,
                                 engine::Vec3 near);

}  // namespace content
