/*
 * Simulates particles on the CPU and holds the point lists of line renderers; drawing happens
 * elsewhere, from the live lists that enabled components join. A particle system emits through
 * play(), which may release a burst, and through simulate(), which update() runs with the frame's
 * game time. Each step emits first, then ages, moves and recolours the particles, and finally
 * removes the expired ones. Particle positions are in world space or in the object's own space
 * depending on settings.world_space, and whoever reads them must apply the transform in the second
 * case.
 */
#include "engine/render/effects.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/registry.h"

namespace engine {

NIMBUS_REGISTER(ParticleSystem) {
    t.method("play", &ParticleSystem::play).method("stop", &ParticleSystem::stop).method("emit", &ParticleSystem::emit);
}

// Starts from the default settings and overrides only what differs, so apply_preset also resets
// fields not named in a case, such as max_particles. One-shot presets use rate 0 with a burst;
// looping ones use a steady rate and no burst. Fire, at 40 per second with a mean life of 0.65 s,
// settles near 26 live particles, far below the limit of 500.
ParticleSettings ParticleSystem::preset(ParticlePreset p) {
    ParticleSettings s;
    switch (p) {
        case ParticlePreset::Blood:
            s.looping = false; s.duration = 0.3f; s.rate = 0; s.burst = 30;
            s.lifetime_min = 0.4f; s.lifetime_max = 0.8f; s.speed_min = 1.5f; s.speed_max = 4.0f;
            s.spread_degrees = 60; s.size_start = 0.08f; s.size_end = 0.03f;
            s.color_start = {0.6f, 0.02f, 0.02f, 1}; s.color_end = {0.35f, 0, 0, 0.6f};
            s.gravity = 9.81f;
            break;
        case ParticlePreset::Sparks:
            s.looping = false; s.duration = 0.2f; s.rate = 0; s.burst = 40;
            s.lifetime_min = 0.2f; s.lifetime_max = 0.5f; s.speed_min = 4; s.speed_max = 9;
            s.spread_degrees = 70; s.size_start = 0.05f; s.size_end = 0.01f;
            s.color_start = {1, 0.85f, 0.4f, 1}; s.color_end = {1, 0.3f, 0, 0};
            s.gravity = 6; s.blend = ParticleBlend::Additive;
            break;
        case ParticlePreset::Smoke:
            s.looping = true; s.duration = 2; s.rate = 12; s.lifetime_min = 2; s.lifetime_max = 3.5f;
            s.speed_min = 0.5f; s.speed_max = 1.2f; s.spread_degrees = 15; s.size_start = 0.5f;
            s.size_end = 2.0f; s.color_start = {0.3f, 0.3f, 0.3f, 0.6f}; s.color_end = {0.5f, 0.5f, 0.5f, 0};
            // Negative gravity makes the particles accelerate upward.
            s.gravity = -0.3f; s.drag = 0.3f;
            break;
        case ParticlePreset::Fire:
            s.looping = true; s.duration = 1; s.rate = 40; s.lifetime_min = 0.4f; s.lifetime_max = 0.9f;
            s.speed_min = 1; s.speed_max = 2.5f; s.spread_degrees = 12; s.size_start = 0.6f;
            s.size_end = 0.1f; s.color_start = {1, 0.6f, 0.1f, 1}; s.color_end = {0.8f, 0.1f, 0, 0};
            s.gravity = -1; s.blend = ParticleBlend::Additive;
            break;
        case ParticlePreset::MuzzleFlash:
            s.looping = false; s.duration = 0.05f; s.rate = 0; s.burst = 6;
            s.lifetime_min = 0.04f; s.lifetime_max = 0.08f; s.speed_min = 0.5f; s.speed_max = 2;
            s.spread_degrees = 20; s.size_start = 0.25f; s.size_end = 0.1f;
            s.color_start = {1, 0.9f, 0.5f, 1}; s.color_end = {1, 0.5f, 0.1f, 0};
            // Local space keeps the flash attached to the object while it moves.
            s.blend = ParticleBlend::Additive; s.world_space = false;
            break;
        case ParticlePreset::Trail:
            s.looping = true; s.duration = 1; s.rate = 60; s.lifetime_min = 0.25f; s.lifetime_max = 0.4f;
            // A half-angle of 180 degrees covers every direction. With speeds this low, the
            // particles stay close to where the moving object left them.
            s.speed_min = 0; s.speed_max = 0.2f; s.spread_degrees = 180; s.size_start = 0.15f;
            s.size_end = 0.0f; s.color_start = {0.5f, 0.8f, 1, 0.9f}; s.color_end = {0.2f, 0.4f, 1, 0};
            s.blend = ParticleBlend::Additive;
            break;
    }
    return s;
}

// Steps a linear congruential generator that wraps at 32 bits. The low 8 bits are dropped because
// they repeat with short periods; the remaining 24 fit a float exactly and are scaled to 0..1,
// both ends included. The seed is not reset by play(), so repeated bursts differ.
float ParticleSystem::random01() {
    seed_ = seed_ * 1664525u + 1013904223u;
    return static_cast<float>(seed_ >> 8) / 16777215.0f;
}

void ParticleSystem::play() {
    bool was = playing_;
    playing_ = true;
    cycle_time_ = 0;
    emit_carry_ = 0;
    // Calling play() on a looping system that is already playing restarts its cycle without
    // another burst. A one-shot system bursts on every call.
    if (!was || !settings.looping) emit(settings.burst);
}

void ParticleSystem::stop() { playing_ = false; }

// Adds up to count particles and stops quietly at max_particles; the rest are dropped, not
// postponed. It works whether or not the system is playing.
void ParticleSystem::emit(int count) {
    const Transform& tr = transform();
    Vec3 origin = settings.world_space ? tr.position() : Vec3{};
    Quat rot = settings.world_space ? tr.rotation() : Quat::identity();
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < settings.max_particles; ++i) {
        Particle p;
        p.position = origin;
        // Random direction within the cone about +Y.
        float cos_max = std::cos(std::clamp(settings.spread_degrees, 0.0f, 180.0f) * kDeg2Rad);
        // Choosing the cosine evenly, not the angle, spreads directions evenly over the cap of the
        // sphere instead of crowding them round the axis. For a 60 degree spread cos_max is 0.5,
        // so cz runs from 1 down to 0.5.
        float cz = 1.0f - random01() * (1.0f - cos_max);
        float sz = std::sqrt(std::max(0.0f, 1.0f - cz * cz));
        float phi = random01() * 2.0f * kPi;
        Vec3 dir{sz * std::cos(phi), cz, sz * std::sin(phi)};
        float speed = settings.speed_min + (settings.speed_max - settings.speed_min) * random01();
        p.velocity = rot * dir * speed;
        p.lifetime = settings.lifetime_min + (settings.lifetime_max - settings.lifetime_min) * random01();
        // simulate() divides age by lifetime, so a lifetime of zero must not get through.
        p.lifetime = std::max(p.lifetime, 1e-3f);
        p.size = settings.size_start;
        p.color = settings.color_start;
        particles_.push_back(p);
    }
}

void ParticleSystem::on_enable() {
    render::detail::live_particle_systems().add(this);
    if (settings.play_on_awake) play();
}

void ParticleSystem::on_disable() {
    render::detail::live_particle_systems().remove(this);
    // Clearing the flag and the particles makes the next on_enable start afresh: play() then sees
    // a stopped system and emits its burst.
    playing_ = false;
    particles_.clear();
}

void ParticleSystem::update() { simulate(time::delta_time()); }

void ParticleSystem::simulate(float dt) {
    // With game time paused the step is zero, and nothing is emitted or aged.
    if (dt <= 0) return;
    if (playing_) {
        cycle_time_ += dt;
        // The fraction of a particle left over is carried to the next step, so low rates still
        // emit. At rate 10 and dt 0.016 each step adds 0.16; the seventh reaches 1.12, emits one
        // and keeps 0.12.
        emit_carry_ += settings.rate * dt;
        int n = static_cast<int>(emit_carry_);
        emit_carry_ -= static_cast<float>(n);
        if (n > 0) emit(n);
        if (cycle_time_ >= settings.duration) {
            if (settings.looping) {
                // Keeping the overshoot stops the cycle from drifting: 1.03 s into a 1 s cycle
                // becomes 0.03. A step longer than several cycles still gives one burst. The floor
                // avoids fmod by zero.
                cycle_time_ = std::fmod(cycle_time_, std::max(settings.duration, 1e-3f));
                emit(settings.burst);
            } else {
                // Only emission ends here; live particles go on being simulated until their
                // lifetime runs out.
                playing_ = false;
            }
        }
    }
    // Without the lower limit, a large drag or a long step would make the factor negative and
    // reverse the velocity.
    float keep = std::max(0.0f, 1.0f - settings.drag * dt);
    auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
    for (Particle& p : particles_) {
        p.age += dt;
        // Velocity is updated before position, so each move already includes this step's gravity
        // and drag. Particles emitted in this same step are moved and aged by the full dt too.
        p.velocity.y -= settings.gravity * dt;
        p.velocity *= keep;
        p.position += p.velocity * dt;
        float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        p.size = lerp(settings.size_start, settings.size_end, t);
        const Color& a = settings.color_start;
        const Color& b = settings.color_end;
        p.color = {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());
}

NIMBUS_REGISTER(LineRenderer) {
    t.field("use_world_space", &LineRenderer::use_world_space)
        .field("start_width", &LineRenderer::start_width)
        .field("end_width", &LineRenderer::end_width)
        .field("start_color", &LineRenderer::start_color)
        .field("end_color", &LineRenderer::end_color);
}

void LineRenderer::set_position(int index, Vec3 p) {
    if (index < 0) return;
    // Writing past the end grows the list, so points may be set in any order; a negative index is
    // ignored.
    if (index >= position_count()) set_position_count(index + 1);
    points[static_cast<std::size_t>(index)] = p;
}

std::vector<Vec3> LineRenderer::world_points() const {
    if (use_world_space) return points;
    std::vector<Vec3> out;
    out.reserve(points.size());
    for (Vec3 p : points) out.push_back(transform().transform_point(p));
    return out;
}

void LineRenderer::on_enable() { render::detail::live_line_renderers().add(this); }
void LineRenderer::on_disable() { render::detail::live_line_renderers().remove(this); }

}  // namespace engine
