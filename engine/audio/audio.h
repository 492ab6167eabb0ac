#pragma once
// Sound: clips of PCM samples, sources on scene objects, and a mixer on SDL's audio device
// (or a null device for headless runs that still advances voices in real time).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"

namespace engine {

// Mono float samples in [-1, 1]. Clips are engine objects (so they can be call arguments and
// Ref fields) owned by the process-wide clip library; they live until the process ends.
class AudioClip : public Object {
public:
    static constexpr int kSampleRate = 44100;

    // Registers a clip; the same name again replaces nothing and returns a new clip.
    static AudioClip* create(const std::string& name, std::vector<float> samples, int sample_rate = kSampleRate);
    static AudioClip* find(const std::string& name);

    const std::string& name() const { return name_; }
    int sample_rate() const { return rate_; }
    std::size_t sample_count() const { return data_->size(); }
    float length_seconds() const { return static_cast<float>(sample_count()) / static_cast<float>(rate_); }
    const std::shared_ptr<const std::vector<float>>& data() const { return data_; }

    AudioClip(std::string name, std::vector<float> samples, int rate);

private:
    std::string name_;
    int rate_;
    std::shared_ptr<const std::vector<float>> data_;
};

class AudioSource : public Behaviour {
    NIMBUS_COMPONENT(AudioSource, Behaviour)
public:
    Ref<AudioClip> clip;
    float volume = 1.0f;  // 0 to 1
    float pitch = 1.0f;   // playback rate; 2 is an octave up
    bool loop = false;
    // Starts `clip` each time the source becomes active and enabled; disabling stops it.
    bool play_on_awake = false;

    // Plays `clip` on this source's main voice (restarting it).
    void play();
    void stop();
    bool is_playing() const;
    // Fire-and-forget: any number overlap on one source; stopped only by disabling it.
    void play_one_shot(AudioClip* clip, float volume_scale = 1.0f);
    void play_one_shot_ref(Ref<AudioClip> c) { play_one_shot(c.get()); }
    int voices_playing() const;

    void on_enable() override;
    void on_disable() override;
};

namespace audio {

// The mixer as a System: each frame after late update it follows source volume and pitch
// changes and drops voices of sources that are gone. With `null_device` no device is opened
// and voices advance by real frame time.
void install(Engine& engine, bool null_device);
// True when a real device is playing.
bool has_device();
// Voices currently playing (all sources).
int active_voices();
// Master volume, 0 to 1.
void set_master_volume(float v);
// Holds the device and every voice where it is (the app in the background); false resumes.
void set_paused(bool paused);
bool paused();

// Renders `frames` mono samples of the current mix (the device callback uses this; tests
// can call it with a null device).
void mix(float* out, int frames);

}  // namespace audio

// Synthesized sounds, so content needs no asset files. Each returns a new registered clip.
namespace synth {
AudioClip* thud(const std::string& name, float seconds = 0.25f, float pitch_hz = 70);
AudioClip* swish(const std::string& name, float seconds = 0.3f);
AudioClip* shot(const std::string& name, float seconds = 0.35f, float brightness = 1);
AudioClip* engine_hum(const std::string& name, float seconds = 1.0f, float base_hz = 55);  // loops cleanly
AudioClip* horn(const std::string& name, float seconds = 0.6f);
AudioClip* siren(const std::string& name, float seconds = 2.0f);  // loops cleanly
AudioClip* footstep(const std::string& name, unsigned seed = 1);
AudioClip* chime(const std::string& name, float seconds = 0.8f, float hz = 880);
AudioClip* click(const std::string& name);
AudioClip* explosion(const std::string& name, float seconds = 1.5f);
}  // namespace synth

}  // namespace engine
