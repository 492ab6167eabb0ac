#pragma once
// Particle systems and line renderers. Particles are simulated on the CPU in game time (so
// slow motion slows them) and drawn as camera-facing quads.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector.h"

namespace engine {

enum class ParticlePreset { Blood, Sparks, Smoke, Fire, MuzzleFlash, Trail };
enum class ParticleBlend { Alpha, Additive };

struct ParticleSettings {
    float duration = 1.0f;          // seconds of one emission cycle
    bool looping = true;
    bool play_on_awake = true;      // plays each time the object is activated
    float rate = 10.0f;             // particles per second while playing
    int burst = 0;                  // particles emitted at the start of each cycle
    float lifetime_min = 0.5f, lifetime_max = 1.0f;  // seconds
    float speed_min = 1.0f, speed_max = 2.0f;        // metres per second
    float spread_degrees = 25.0f;   // half-angle of the emission cone about the object's +Y
    float size_start = 0.2f, size_end = 0.05f;       // metres
    Color color_start = Color::white(), color_end{1, 1, 1, 0};
    float gravity = 0.0f;           // metres per second squared, downward
    float drag = 0.0f;              // fraction of velocity lost per second
    bool world_space = true;        // particles stay where they were emitted
    ParticleBlend blend = ParticleBlend::Alpha;
    int max_particles = 500;
};

struct Particle {
    Vec3 position, velocity;
    float age = 0, lifetime = 1, size = 0.1f;
    Color color;
};

class ParticleSystem : public Behaviour {
    NIMBUS_COMPONENT(ParticleSystem, Behaviour)
public:
    ParticleSettings settings;

    static ParticleSettings preset(ParticlePreset p);
    void apply_preset(ParticlePreset p) { settings = preset(p); }

    void play();
    // Stops emitting; live particles finish their lives (clear() removes them at once).
    void stop();
    void clear() { particles_.clear(); }
    void emit(int count);
    bool is_playing() const { return playing_; }
    bool is_alive() const { return playing_ || !particles_.empty(); }
    int particle_count() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }

    void on_enable() override;
    void on_disable() override;
    void update() override;
    // Advances by `dt` game seconds (update() calls it with the frame's time).
    void simulate(float dt);

private:
    float random01();
    std::vector<Particle> particles_;
    bool playing_ = false;
    float cycle_time_ = 0;
    float emit_carry_ = 0;
    std::uint32_t seed_ = 12345;
};

// A strip through two or more points (beams, tracers), facing the camera.
class LineRenderer : public Behaviour {
    NIMBUS_COMPONENT(LineRenderer, Behaviour)
public:
    std::vector<Vec3> points;   // world space unless use_world_space is false
    bool use_world_space = true;
    float start_width = 0.1f, end_width = 0.1f;  // metres
    Color start_color = Color::white(), end_color = Color::white();
    bool additive = true;

    void set_position_count(int n) { points.resize(static_cast<std::size_t>(std::max(0, n))); }
    int position_count() const { return static_cast<int>(points.size()); }
    void set_position(int index, Vec3 p);
    // Points in world space.
    std::vector<Vec3> world_points() const;

    void on_enable() override;
    void on_disable() override;
};

}  // namespace engine
