// The city's car templates: four traffic kinds in several colours and the police car. Each is
// the full object tree a city car carries; the traffic pool and the parked cars copy them.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "content/traffic.h"
#include "engine/audio/audio.h"
#include "engine/core/layers.h"
#include "engine/core/time.h"
#include "engine/navigation/nav_mesh_obstacle.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/effects.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "game/foundation/vocabulary.h"
#include "game/traffic/front_sensor_trigger.h"
#include "game/traffic/main_car_ai_script.h"
#include "game/traffic/wheel_script.h"

namespace content {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec3;

// The parent is set before the position, so local is read in the parent's space. Rotation and
// scale are not set here; callers that need them set them afterwards.
GameObject* child(GameObject* parent, const std::string& name, Vec3 local = {}) {
    GameObject* go = GameObject::create(name);
    go->transform().set_parent(&parent->transform(), false);
    go->transform().set_local_position(local);
    return go;
}

// The size goes in as the object's scale on a unit box, so anything parented under this object
// would be stretched with it. That is why the drawn box is usually a leaf beside, or below, the
// node that carries colliders or scripts.
engine::MeshRenderer* box_look(GameObject* go, Vec3 size, Color c, bool unlit = false) {
    auto* mr = go->add_component<engine::MeshRenderer>();
    mr->mesh = engine::meshes::unit_box();
    mr->material.color = c;
    mr->material.unlit = unlit;
    go->transform().set_local_scale(size);
    return mr;
}

// A drawn box as its own child (so the parent keeps scale 1).
GameObject* box_part(GameObject* parent, const std::string& name, Vec3 centre, Vec3 size, Color c, bool unlit = false) {
    GameObject* go = child(parent, name, centre);
    box_look(go, size, c, unlit);
    return go;
}

engine::AudioSource* audio(GameObject* go, engine::AudioClip* clip, bool loop, float volume) {
    auto* s = go->add_component<engine::AudioSource>();
    s->clip = clip;
    s->loop = loop;
    // Looping decides the start as well: the hum and the siren begin on their own, while one-shots
    // wait to be played. The explosion sound is the exception and sets this flag again after the
    // call.
    s->play_on_awake = loop;
    s->volume = volume;
    return s;
}

struct CarSounds {
    engine::AudioClip *hum, *horn, *crash, *building_crash, *explosion, *siren;
};
// The clips are synthesised once, on the first call, and every template then shares the same
// pointers.
const CarSounds& car_sounds() {
    static const CarSounds s = [] {
        using namespace engine::synth;
        return CarSounds{.hum = engine_hum("car_engine_hum", 1.0f, 48),
                         .horn = horn("car_horn", 0.6f),
                         .crash = thud("car_collide", 0.35f, 160),
                         .building_crash = thud("car_building_collide", 0.4f, 90),
                         .explosion = explosion("car_explosion", 1.8f),
                         .siren = siren("police_siren", 2.0f)};
    }();
    return s;
}

constexpr Color kGlass{0.12f, 0.16f, 0.2f, 1};
constexpr Color kTyre{0.07f, 0.07f, 0.07f, 1};
constexpr Color kHub{0.7f, 0.7f, 0.72f, 1};
constexpr Color kBumper{0.15f, 0.15f, 0.16f, 1};
constexpr Color kHeadlight{1.0f, 0.97f, 0.8f, 1};
constexpr Color kTaillight{0.85f, 0.05f, 0.05f, 1};
constexpr Color kCharred{0.12f, 0.1f, 0.09f, 1};

// car_shape() uses the enum value as the index and does not look at the kind field, so the rows
// must stand in the order of CarKind, and a new kind needs its own row at the matching place.
// Sizes are full extents, which the builder halves where it needs distances from the centre.
const std::array<CarShape, 5> kShapes{{
    {.kind = CarKind::Saloon, .body = {1.8f, 0.7f, 4.5f}, .cabin = {1.6f, 0.55f, 2.3f}, .cabin_offset_z = -0.2f,
     .wheel_radius = 0.34f, .wheelbase = 2.7f, .mass = 60, .horsepower = 46, .steering = 80, .tire_grip = 60},
    {.kind = CarKind::Hatchback, .body = {1.7f, 0.72f, 3.8f}, .cabin = {1.55f, 0.6f, 2.2f}, .cabin_offset_z = -0.5f,
     .wheel_radius = 0.32f, .wheelbase = 2.4f, .mass = 50, .horsepower = 42, .steering = 85, .tire_grip = 55},
    {.kind = CarKind::Taxi, .body = {1.8f, 0.7f, 4.6f}, .cabin = {1.6f, 0.55f, 2.3f}, .cabin_offset_z = -0.2f,
     .wheel_radius = 0.34f, .wheelbase = 2.75f, .mass = 60, .horsepower = 48, .steering = 80, .tire_grip = 60},
    {.kind = CarKind::Van, .body = {2.0f, 1.0f, 5.0f}, .cabin = {1.9f, 1.0f, 3.6f}, .cabin_offset_z = -0.6f,
     .wheel_radius = 0.38f, .wheelbase = 3.1f, .mass = 80, .horsepower = 52, .steering = 75, .tire_grip = 75},
    {.kind = CarKind::Police, .body = {1.85f, 0.72f, 4.7f}, .cabin = {1.6f, 0.55f, 2.3f}, .cabin_offset_z = -0.2f,
     .wheel_radius = 0.35f, .wheelbase = 2.8f, .mass = 60, .horsepower = 90, .steering = 90, .tire_grip = 70},
}};

// The police light bar: its red and blue lamps take turns, a quarter second each.
class Light_bar : public engine::Behaviour {
    NIMBUS_COMPONENT(Light_bar, engine::Behaviour)
public:
    // It divides the clock, so it must stay above zero.
    float interval = 0.25f;  // seconds per lamp
    float clock = 0;
    void update() override {
        clock += engine::time::delta_time();
        // The whole number of intervals gone by picks the lamp: at 0.6 s, 0.6 / 0.25 = 2.4 gives
        // 2, even, so red is lit; at 0.3 s it gives 1, odd, so blue is lit.
        const bool red_on = static_cast<int>(clock / interval) % 2 == 0;
        for (engine::Transform* c : transform().children()) {
            auto* l = c->game_object()->get_component<engine::Light>();
            auto* mr = c->game_object()->get_component<engine::MeshRenderer>();
            // The bar's base is a child too, but it has no light, so it is passed over here.
            if (!l || !mr) continue;
            // The match is by name, so it must agree with the name given in build_car_template();
            // a child with a light and any other name counts as blue.
            const bool red = c->game_object()->name() == "lamp_red";
            const bool on = red == red_on;
            l->intensity = on ? 3.0f : 0.0f;
            const Color base = red ? Color{1, 0.1f, 0.1f, 1} : Color{0.15f, 0.3f, 1, 1};
            // The unlit lamp keeps a quarter of its colour, so red falls to 0.25, 0.025, 0.025 and
            // still reads as a red lens rather than a black box.
            mr->material.color = on ? base : Color{base.r * 0.25f, base.g * 0.25f, base.b * 0.25f, 1};
        }
    }
};

// The explosion's flash: bright when the wreck switches on, gone a third of a second later.
// It fades its light rather than switching its object off, so a car used again flashes again.
class Explosion_flash : public engine::Behaviour {
    NIMBUS_COMPONENT(Explosion_flash, engine::Behaviour)
public:
    float peak = 6;           // light intensity at the blast
    float duration = 0.35f;   // seconds to fade out
    float age = 0;
    // The age goes back to zero and the light is set at once, so the full peak is there from the
    // moment of enabling rather than after the next update.
    void on_enable() override {
        age = 0;
        show();
    }
    void update() override {
        age += engine::time::delta_time();
        show();
    }
    void show() {
        // The fade is linear: with a peak of 6 and a duration of 0.35, an age of 0.175 gives 6 *
        // 0.5 = 3. The age keeps growing after the fade, so the clamp at zero is what stops the
        // intensity from going negative.
        if (auto* l = get_component<engine::Light>()) l->intensity = peak * std::max(0.0f, 1.0f - age / duration);
    }
};

// One wheel: the collider object with its wheel_script, and the drawn tyre it moves and spins.
void build_wheel(GameObject* car, GameObject* colliders, GameObject* meshes, const std::string& side, Vec3 at,
                 float r, bool front) {
    GameObject* w = child(colliders, "wheel_" + side, at);
    w->set_tag(tags::AI_Cars);
    w->set_layer(traffic_layers::Cars);
    // The caller places the wheel's centre at height r, so a sphere of radius r just reaches the
    // car's y = 0, the ground level of the template.
    w->add_component<engine::SphereCollider>()->set_radius(r);
    auto* ws = w->add_component<wheel_script>();
    ws->body_and_wheel_meshes = car;
    ws->frontTire = front;

    // A front wheel gets one more node between the group and the mesh, so that steering can turn
    // the pivot while the spin stays on the mesh inside it. A rear wheel hangs straight from the
    // group and its turnObj is left unset.
    GameObject* holder = meshes;
    if (front) {
        holder = child(meshes, "pivot_" + side, at);
        ws->turnObj = holder;
    }
    // The offset is applied only once: a front mesh sits at zero because its pivot already stands
    // at the wheel's place, while a rear mesh carries the offset itself.
    GameObject* mesh = child(holder, "mesh_" + side, front ? Vec3{} : at);
    ws->wheelObj = mesh;
    // The tyre is a cylinder about the axle (local x); a hub plate shows the spin.
    GameObject* tyre = child(mesh, "tyre");
    auto* mr = tyre->add_component<engine::MeshRenderer>();
    mr->mesh = engine::meshes::unit_cylinder();
    mr->material.color = kTyre;
    // The turn and the scale stay on this child, so the mesh node above it remains unscaled and
    // its own rotation is free for the spin. The 0.24 runs along the cylinder's axis, which this
    // turn lays along the axle.
    tyre->transform().set_local_euler_angles({0, 0, 90});
    tyre->transform().set_local_scale({r * 2, 0.24f, r * 2});
    // The plate goes on the outer face: a wheel with negative x is on the left, so its outside is
    // towards -x. For r = 0.34 the plate is about 0.37 high and 0.12 long, and that uneven shape
    // is what makes the turning visible.
    const float out = at.x < 0 ? -0.125f : 0.125f;
    box_part(mesh, "hub", {out, 0, 0}, {0.02f, r * 1.1f, r * 0.35f}, kHub);
}

}  // namespace

NIMBUS_REGISTER(Explosion_flash) {
    t.field("peak", &Explosion_flash::peak).field("duration", &Explosion_flash::duration).field("age", &Explosion_flash::age);
}

NIMBUS_REGISTER(Light_bar) { t.field("interval", &Light_bar::interval).field("clock", &Light_bar::clock); }

const char* car_kind_name(CarKind kind) {
    switch (kind) {
        case CarKind::Saloon: return "saloon";
        case CarKind::Hatchback: return "hatchback";
        case CarKind::Taxi: return "taxi";
        case CarKind::Van: return "van";
        case CarKind::Police: return "police";
    }
    // Reached only by a value that is none of the enumerators. Leaving default out of the switch
    // lets a compiler warn when a new kind has no case.
    return "car";
}

// There is no range check, so kind must be one of the enumerators that has a row in kShapes. The
// reference is to static data and can be kept.
const CarShape& car_shape(CarKind kind) { return kShapes[static_cast<std::size_t>(kind)]; }

// The position in a list becomes part of the traffic template's name (saloon_0, saloon_1), so
// reordering the colours changes which name has which paint.
const std::vector<Color>& car_colours(CarKind kind) {
    static const std::vector<Color> saloon{{0.6f, 0.05f, 0.06f, 1}, {0.1f, 0.2f, 0.55f, 1}, {0.75f, 0.75f, 0.78f, 1},
                                           {0.08f, 0.08f, 0.09f, 1}};
    static const std::vector<Color> hatch{{0.95f, 0.95f, 0.93f, 1}, {0.2f, 0.5f, 0.25f, 1}, {0.9f, 0.45f, 0.1f, 1}};
    static const std::vector<Color> taxi{{0.98f, 0.78f, 0.05f, 1}};
    static const std::vector<Color> van{{0.92f, 0.92f, 0.9f, 1}, {0.35f, 0.35f, 0.4f, 1}, {0.15f, 0.3f, 0.6f, 1}};
    static const std::vector<Color> police{{0.95f, 0.95f, 0.97f, 1}};
    switch (kind) {
        case CarKind::Saloon: return saloon;
        case CarKind::Hatchback: return hatch;
        case CarKind::Taxi: return taxi;
        case CarKind::Van: return van;
        case CarKind::Police: return police;
    }
    return saloon;
}

GameObject* build_car_template(CarKind kind, Color colour, const std::string& name,
                               const std::vector<GameObject*>& drivers) {
    // All positions below are measured from a root on the ground under the middle of the car, with
    // +z towards the front and -x on the driver's side. The script's fields are filled in as each
    // part is made.
    const CarShape& s = car_shape(kind);
    const CarSounds& snd = car_sounds();
    const bool police = kind == CarKind::Police;
    const float r = s.wheel_radius;
    const float half_w = s.body.x * 0.5f, half_l = s.body.z * 0.5f;
    const float body_y = r + s.body.y * 0.5f;           // the body sits on the axles
    // For the saloon, body_y is 0.34 + 0.35 = 0.69 and roof_y is 0.34 + 0.7 + 0.275 = 1.315, so
    // the body spans 0.34 to 1.04 and the cabin ends at 1.59.
    const float roof_y = r + s.body.y + s.cabin.y * 0.5f;

    GameObject* car = GameObject::create_template(name);
    car->set_tag(police ? tags::Five_Star : tags::AI_Cars);
    car->set_layer(traffic_layers::Cars);
    auto* rb = car->add_component<engine::Rigidbody>();
    rb->set_mass(s.mass);
    rb->set_angular_drag(0.5f);
    auto* ai = car->add_component<main_car_ai_script>();
    ai->police_car = police;
    ai->horsepower = s.horsepower;
    ai->steering = s.steering;
    ai->tireGrip = s.tire_grip;

    // ---- the intact body: drawn parts and the body collider two levels below the root
    GameObject* body = child(car, "Body");
    ai->Body = body;
    // This node is never scaled, so the collider's size below is in the car's own units.
    GameObject* shell = child(body, "body_collider", {0, body_y, 0});
    shell->set_tag(police ? tags::Five_Star : tags::AI_Cars);
    shell->set_layer(traffic_layers::Cars);
    auto* box = shell->add_component<engine::BoxCollider>();
    // One box covers the body and the lower 60% of the cabin. Raising the centre by half of the
    // added height keeps the underside level with the body's: for the saloon the box is 1.03 high
    // and runs from 0.34 to 1.37.
    box->set_size({s.body.x, s.body.y + s.cabin.y * 0.6f, s.body.z});
    box->set_center({0, s.cabin.y * 0.3f, 0});
    ai->main_body_collider = shell;
    box_part(body, "lower_body", {0, body_y, 0}, s.body, colour);
    box_part(body, "cabin", {0, roof_y, s.cabin_offset_z}, s.cabin, colour);
    // Glass bands a little proud of the cabin on every side.
    box_part(body, "windscreen", {0, roof_y, s.cabin_offset_z + s.cabin.z * 0.5f + 0.01f},
             {s.cabin.x * 0.9f, s.cabin.y * 0.75f, 0.04f}, kGlass);
    box_part(body, "rear_window", {0, roof_y, s.cabin_offset_z - s.cabin.z * 0.5f - 0.01f},
             {s.cabin.x * 0.9f, s.cabin.y * 0.7f, 0.04f}, kGlass);
    for (float side : {-1.0f, 1.0f})
        box_part(body, side < 0 ? "left_windows" : "right_windows",
                 {side * (s.cabin.x * 0.5f + 0.01f), roof_y + 0.02f, s.cabin_offset_z},
                 {0.04f, s.cabin.y * 0.6f, s.cabin.z * 0.85f}, kGlass);
    box_part(body, "front_bumper", {0, r + 0.12f, half_l + 0.06f}, {s.body.x, 0.2f, 0.14f}, kBumper);
    box_part(body, "rear_bumper", {0, r + 0.12f, -half_l - 0.06f}, {s.body.x, 0.2f, 0.14f}, kBumper);
    for (float side : {-1.0f, 1.0f}) {
        const float x = side * (half_w - 0.3f);
        box_part(body, side < 0 ? "headlight_left" : "headlight_right", {x, body_y + 0.12f, half_l + 0.01f},
                 {0.38f, 0.14f, 0.04f}, kHeadlight, true);
        box_part(body, side < 0 ? "taillight_left" : "taillight_right", {x, body_y + 0.12f, -half_l - 0.01f},
                 {0.34f, 0.12f, 0.04f}, kTaillight, true);
    }
    if (kind == CarKind::Taxi) {
        // The sign is 0.2 high and its centre is 0.1 above the cabin's top, so it rests exactly on
        // the roof.
        box_part(body, "taxi_sign", {0, roof_y + s.cabin.y * 0.5f + 0.1f, s.cabin_offset_z}, {0.7f, 0.2f, 0.25f},
                 {1.0f, 0.95f, 0.6f, 1}, true);
        // The strip is 0.02 thick and centred 0.01 outside the flank, so its inner face meets the
        // paint and the rest stands proud. The police stripes use the same offsets.
        box_part(body, "chequer_left", {-half_w - 0.01f, body_y, 0}, {0.02f, 0.12f, s.body.z * 0.8f}, {0.05f, 0.05f, 0.05f, 1});
        box_part(body, "chequer_right", {half_w + 0.01f, body_y, 0}, {0.02f, 0.12f, s.body.z * 0.8f}, {0.05f, 0.05f, 0.05f, 1});
    }
    if (police) {
        box_part(body, "police_stripe_left", {-half_w - 0.01f, body_y, 0}, {0.02f, 0.2f, s.body.z * 0.9f}, {0.05f, 0.1f, 0.4f, 1});
        box_part(body, "police_stripe_right", {half_w + 0.01f, body_y, 0}, {0.02f, 0.2f, s.body.z * 0.9f}, {0.05f, 0.1f, 0.4f, 1});
        box_part(body, "bonnet_black", {0, body_y + s.body.y * 0.5f + 0.005f, half_l - 0.6f}, {s.body.x * 0.98f, 0.01f, 1.1f},
                 {0.06f, 0.06f, 0.07f, 1});
    }

    // ---- wheels: colliders with their scripts, and the drawn tyres they move
    GameObject* wheel_colliders = child(car, "Wheel_Colliders");
    GameObject* wheel_meshes = child(car, "Wheel_Meshes");
    ai->Wheel_Colliders = wheel_colliders;
    ai->Wheel_Meshes = wheel_meshes;
    // The wheels are set in from the flanks, and half the wheelbase lies on each side of the
    // middle: the saloon's stand at x = 0.72 and z = 1.35 either way.
    const float wx = half_w - 0.18f, wz = s.wheelbase * 0.5f;
    build_wheel(car, wheel_colliders, wheel_meshes, "LF", {-wx, r, wz}, r, true);
    build_wheel(car, wheel_colliders, wheel_meshes, "RF", {wx, r, wz}, r, true);
    build_wheel(car, wheel_colliders, wheel_meshes, "LB", {-wx, r, -wz}, r, false);
    build_wheel(car, wheel_colliders, wheel_meshes, "RB", {wx, r, -wz}, r, false);

    // ---- the front sensor: brakes for the hero or a car just ahead
    // Long enough to stop in: a braking car sheds speed in proportion to it, about 8 m from 12 m/s.
    GameObject* sensor = child(car, "front_sensor", {0, body_y, half_l + 4.8f});
    sensor->set_layer(traffic_layers::Cars);
    auto* sbox = sensor->add_component<engine::BoxCollider>();
    // Narrower than the body, so that something standing just beside the car's path is less likely
    // to count as ahead.
    sbox->set_size({s.body.x * 0.8f, 1.0f, 9.0f});
    sbox->set_trigger(true);
    sensor->add_component<front_sensor_trigger>();
    ai->Sensor_collider = sensor;

    // ---- the driver's side: seat, door, door area with the seat trigger and the exit point
    GameObject* seat = child(car, "seat", {-0.4f, r + 0.25f, s.cabin_offset_z + 0.2f});
    ai->car_sit_transform = seat;
    // The pivot is the hinge. The door is 1.1 long and centred 0.55 behind it, so its front edge
    // lies on the pivot and turning this node swings the door open about that edge.
    GameObject* door = child(car, "door_pivot", {-half_w, body_y, s.cabin_offset_z + 0.75f});
    box_part(door, "door", {-0.03f, 0.1f, -0.55f}, {0.05f, s.body.y * 0.9f + s.cabin.y * 0.5f, 1.1f}, colour);
    box_part(door, "door_window", {-0.06f, s.body.y * 0.5f + 0.1f, -0.55f}, {0.02f, s.cabin.y * 0.5f, 0.9f}, kGlass);
    ai->car_door = door;
    GameObject* area = child(car, "car_Trigger", {0, body_y, 0});
    area->set_layer(traffic_layers::Cars);
    auto* sphere = area->add_component<engine::SphereCollider>();
    // Measured from the middle of the car, this reaches half a unit past the nose and the tail;
    // for the saloon the radius is 2.75.
    sphere->set_radius(half_l + 0.5f);
    sphere->set_trigger(true);
    ai->car_Trigger = area;
    // The area already stands at body_y, so the children's heights count from there. This box is 1
    // wide and centred 0.5 outside the flank, so it fills the strip from the driver's door
    // outwards.
    GameObject* sit_trigger = child(area, "sit_trigger", {-half_w - 0.5f, 0, s.cabin_offset_z + 0.2f});
    sit_trigger->set_tag(tags::car_sit_trigger);
    sit_trigger->set_layer(traffic_layers::Cars);
    auto* st = sit_trigger->add_component<engine::BoxCollider>();
    st->set_size({1.0f, 1.6f, 1.4f});
    st->set_trigger(true);
    // The -body_y cancels the area's own height and brings the point down to the ground, where the
    // hero's feet belong. No field receives it here, so its name and its place under the area
    // identify it.
    child(area, "door_point", {-half_w - 1.2f, -body_y, s.cabin_offset_z + 0.2f});

    // Set below the axles, at 0.272 against 0.34 for the saloon, because a low centre of mass
    // makes the car harder to tip over in a turn.
    ai->center_of_mass = child(car, "center_of_mass", {0, r * 0.8f, 0});

    // ---- the car's footprint cut out of the walkable mesh while the hero gets in, so the
    // people (and the driver he throws out) walk round it; it ends where the door point begins.
    auto* obstacle = car->add_component<engine::NavMeshObstacle>();
    obstacle->shape = engine::NavMeshObstacle::Shape::Box;
    obstacle->center = {0, body_y, 0};
    // The box leaves a margin of 0.1 on each side, so the saloon's footprint is 2.0 by 4.7.
    obstacle->size = {s.body.x + 0.2f, s.body.y + s.cabin.y, s.body.z + 0.2f};
    obstacle->carve = true;
    // Off from the start, so a copy driving in traffic does not keep cutting a moving hole in the
    // mesh.
    obstacle->set_enabled(false);

    // ---- crash sparks, smoke and fire
    GameObject* sparks_holder = child(car, "collision_particle");
    ai->collision_particle = sparks_holder;
    auto* sparks = child(sparks_holder, "sparks")->add_component<engine::ParticleSystem>();
    // The preset comes first so that the settings after it adjust it. With no looping, no steady
    // rate and no start on awake, the emitter gives a single burst of 25 each time it is played.
    sparks->apply_preset(engine::ParticlePreset::Sparks);
    sparks->settings.play_on_awake = false;
    sparks->settings.looping = false;
    sparks->settings.burst = 25;
    sparks->settings.rate = 0;
    GameObject* smoke = child(car, "car_health_down_smoke", {0, body_y + s.body.y * 0.5f, half_l - 0.7f});
    smoke->add_component<engine::ParticleSystem>()->apply_preset(engine::ParticlePreset::Smoke);
    // The fire hangs under the smoke, so the one switch on the smoke object shows or hides both.
    auto* flames = child(smoke, "fire")->add_component<engine::ParticleSystem>();
    flames->apply_preset(engine::ParticlePreset::Fire);
    flames->settings.rate = 12;
    smoke->set_active(false);
    ai->car_health_down_smoke = smoke;

    // ---- the wreck: loose parts where the body was, and the blast that starts with them
    GameObject* wreck = child(car, "Exploded_objects_parent");
    ai->Exploded_objects_parent = wreck;
    struct Part {
        const char* name;
        Vec3 centre, size;
        float mass;
    };
    // The centres are in the car's space, since the wreck's root lies on the car's origin. Each
    // wheel entry is one wide box standing for a whole axle.
    const Part parts[] = {
        {"wreck_chassis", {0, body_y - 0.1f, 0}, {s.body.x, s.body.y * 0.6f, s.body.z * 0.9f}, 250},
        {"wreck_roof", {0, roof_y + s.cabin.y * 0.35f, s.cabin_offset_z}, {s.cabin.x, 0.12f, s.cabin.z}, 120},
        {"wreck_bonnet", {0, body_y + s.body.y * 0.4f, half_l - 0.7f}, {s.body.x * 0.9f, 0.08f, 1.2f}, 100},
        {"wreck_boot", {0, body_y + s.body.y * 0.4f, -half_l + 0.5f}, {s.body.x * 0.9f, 0.08f, 0.9f}, 100},
        {"wreck_door_left", {-half_w - 0.1f, body_y + 0.2f, 0.3f}, {0.06f, s.body.y, 1.1f}, 80},
        {"wreck_door_right", {half_w + 0.1f, body_y + 0.2f, 0.3f}, {0.06f, s.body.y, 1.1f}, 80},
        {"wreck_wheel_front", {0, r, wz}, {s.body.x * 0.9f, r * 1.8f, r * 1.8f}, 120},
        {"wreck_wheel_back", {0, r, -wz}, {s.body.x * 0.9f, r * 1.8f, r * 1.8f}, 120},
    };
    for (const Part& p : parts) {
        GameObject* go = child(wreck, p.name, p.centre);
        // The scale goes on this child and not on the part, because a scale on the part would also
        // multiply its collider's size.
        GameObject* look = child(go, "look");
        // The paint is chosen by name: doors and bonnet keep 40% of the car's colour, so a taxi's
        // 0.98, 0.78, 0.05 becomes 0.392, 0.312, 0.02, and every other part is charred. Renaming a
        // part can change its look.
        const bool painted = std::string(p.name).find("door") != std::string::npos ||
                             std::string(p.name).find("bonnet") != std::string::npos;
        box_look(look, p.size, painted ? Color{colour.r * 0.4f, colour.g * 0.4f, colour.b * 0.4f, 1} : kCharred);
        auto* c = go->add_component<engine::BoxCollider>();
        c->set_size(p.size);
        auto* prb = go->add_component<engine::Rigidbody>();
        prb->set_mass(p.mass);
        // A kinematic body is not moved by gravity or impacts, so the parts hold their places
        // until something clears this flag. The list filled below gives the car's script access to
        // them.
        prb->set_kinematic(true);
        ai->all_exploding_objects.emplace_back(go);
    }
    GameObject* flash = child(wreck, "explosion_flash", {0, body_y + 0.6f, 0});
    auto* light = flash->add_component<engine::Light>();
    light->light_type = engine::LightType::Point;
    light->color = {1.0f, 0.6f, 0.2f, 1};
    // Equal to the default peak of Explosion_flash, which takes over this value as soon as it is
    // enabled.
    light->intensity = 6;
    light->range = 25;
    flash->add_component<Explosion_flash>();
    GameObject* fireball = child(wreck, "explosion_fireball", {0, body_y, 0});
    auto* burst = fireball->add_component<engine::ParticleSystem>();
    burst->apply_preset(engine::ParticlePreset::Fire);
    // These settings turn the fire preset into one fast, wide puff of 60 particles. The lasting
    // fire below keeps the preset as it is.
    burst->settings.burst = 60;
    burst->settings.speed_min = 3;
    burst->settings.speed_max = 8;
    burst->settings.spread_degrees = 80;
    burst->settings.size_start = 1.2f;
    burst->settings.looping = false;
    burst->settings.rate = 0;
    GameObject* fire = child(wreck, "wreck_fire", {0, body_y, 0});
    fire->add_component<engine::ParticleSystem>()->apply_preset(engine::ParticlePreset::Fire);
    auto* wreck_smoke = child(fire, "wreck_smoke")->add_component<engine::ParticleSystem>();
    wreck_smoke->apply_preset(engine::ParticlePreset::Smoke);
    auto* bang = audio(child(wreck, "explosion_sound"), snd.explosion, false, 1.0f);
    bang->play_on_awake = true;
    // Everything belonging to the blast hangs under this object, so switching it on starts the
    // flash, the fireball, the fire and the sound together, and no separate calls are needed.
    wreck->set_active(false);

    // ---- sounds: engine hum and horn on one source, crashes on the other
    ai->car_audio_source = audio(child(car, "engine_audio"), snd.hum, true, 0.25f);
    // This source has no clip of its own; the crash sounds go to the script's fields below, apart
    // from the source.
    ai->car_collision_audiosource = audio(child(car, "collision_audio"), nullptr, false, 0.8f);
    ai->car_horn = snd.horn;
    ai->car_collide_sound = snd.crash;
    ai->human_collide_sound = snd.building_crash;

    if (police) {
        // Parented to the body rather than to the car, so the bar disappears along with the intact
        // body when that is switched off.
        GameObject* bar = child(body, "light_bar", {0, roof_y + s.cabin.y * 0.5f + 0.08f, s.cabin_offset_z});
        box_part(bar, "bar_base", {}, {1.2f, 0.08f, 0.3f}, {0.1f, 0.1f, 0.1f, 1});
        for (float side : {-1.0f, 1.0f}) {
            const bool red = side < 0;
            GameObject* lamp = child(bar, red ? "lamp_red" : "lamp_blue", {side * 0.35f, 0.1f, 0});
            box_look(lamp, {0.45f, 0.14f, 0.26f}, red ? Color{1, 0.1f, 0.1f, 1} : Color{0.15f, 0.3f, 1, 1}, true);
            // No intensity is set here, since Light_bar writes it for each lamp on every update.
            auto* l = lamp->add_component<engine::Light>();
            l->light_type = engine::LightType::Point;
            l->color = red ? Color{1, 0.1f, 0.1f, 1} : Color{0.2f, 0.35f, 1, 1};
            l->range = 12;
        }
        bar->add_component<Light_bar>();
        audio(child(car, "siren"), snd.siren, true, 0.35f);
    }
    // Null entries are dropped and the order of the rest is kept. Only references are stored, so
    // templates built from the same list point at the same driver objects.
    for (GameObject* d : drivers)
        if (d) ai->Drivers.emplace_back(d);
    return car;
}

// Makes one template for each colour of each civilian kind, 4 + 3 + 1 + 3 = 11 in all, grouped by
// kind in the returned list. The police car is left out, so ordinary traffic cannot draw it from
// here; it needs its own call to build_car_template().
std::vector<GameObject*> build_traffic_car_templates(const std::vector<GameObject*>& drivers) {
    std::vector<GameObject*> out;
    GameObject* parent = GameObject::create_template("Car_templates");
    for (CarKind k : {CarKind::Saloon, CarKind::Hatchback, CarKind::Taxi, CarKind::Van}) {
        const auto& colours = car_colours(k);
        for (std::size_t i = 0; i < colours.size(); ++i) {
            GameObject* t = build_car_template(k, colours[i], std::string(car_kind_name(k)) + "_" + std::to_string(i), drivers);
            t->transform().set_parent(&parent->transform(), false);
            out.push_back(t);
        }
    }
    return out;
}

}  // namespace content
