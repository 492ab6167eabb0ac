/*
 * Plays mono clips through a software mixer shared by the game thread and SDL's audio thread. An
 * AudioSource turns its clip into a Voice, the voices sit in the one Mixer under its mutex, and
 * mix sums them into each block the device asks for. Once a frame AudioSystem copies volume and
 * pitch from the sources to their voices and drops those whose source is gone or disabled; with no
 * device open it also moves the voices on by frame time. A voice with null data is finished and
 * gets erased at the end of the pass.
 */
#include "engine/audio/audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

namespace {

// A multimap, so clips with the same name live side by side and a pointer to the older one stays
// valid.
std::multimap<std::string, std::unique_ptr<AudioClip>>& library() {
    static std::multimap<std::string, std::unique_ptr<AudioClip>> l;
    return l;
}

// A playing sound. The sample data is shared so a voice never reads freed memory on the
// device thread.
struct Voice {
    ObjectId source;
    bool main = false;  // the source's play() voice (one-shots are not)
    std::shared_ptr<const std::vector<float>> data;
    double position = 0;  // in samples of the clip
    double step = 1;      // clip samples per output sample
    double base = 1;      // the same at pitch 1
    float volume = 1;     // source volume (followed each frame)
    float scale = 1;      // one-shot volume scale
    bool loop = false;
};

struct Mixer {
    std::mutex mutex;
    std::vector<Voice> voices;
    float master = 1.0f;
    bool paused = false;
    SDL_AudioDeviceID device = 0;
    int device_rate = AudioClip::kSampleRate;
};

Mixer& mixer() {
    static Mixer m;
    return m;
}

// Moves every voice on by `frames` output samples as mixing them would, without reading a
// sample; a voice past its end (not looping) is dropped.
void advance(Mixer& m, double frames) {
    std::lock_guard<std::mutex> lock(m.mutex);
    for (Voice& v : m.voices) {
        if (!v.data) continue;
        const double n = static_cast<double>(v.data->size());
        if (v.position >= n && !v.loop) {
            v.data.reset();
            continue;
        }
        // With n = 100, position 90 and a move of 30 give 120: a looping voice wraps to 20, a
        // plain one is dropped. The n > 0 test below keeps fmod from dividing by zero.
        v.position += v.step * frames;
        if (v.position < n) continue;
        if (v.loop && n > 0) v.position = std::fmod(v.position, n);
        else v.data.reset();
    }
    m.voices.erase(std::remove_if(m.voices.begin(), m.voices.end(), [](const Voice& v) { return !v.data; }), m.voices.end());
}

void device_callback(void*, Uint8* stream, int len) {
    // len counts bytes; with one float channel, 4096 bytes are 1024 frames.
    audio::mix(reinterpret_cast<float*>(stream), len / static_cast<int>(sizeof(float)));
}

// Takes the lock itself, and std::mutex is not recursive, so the caller must not already hold it.
void add_voice(Voice v) {
    std::lock_guard<std::mutex> lock(mixer().mutex);
    mixer().voices.push_back(std::move(v));
}

void remove_voices(ObjectId source, bool main_only) {
    std::lock_guard<std::mutex> lock(mixer().mutex);
    auto& vs = mixer().voices;
    vs.erase(std::remove_if(vs.begin(), vs.end(), [&](const Voice& v) { return v.source == source && (!main_only || v.main); }), vs.end());
}

double step_for(const AudioClip& c, float pitch) {
    // A 22050 Hz clip on a 44100 Hz device at pitch 2 gives 0.5 * 2 = 1 clip sample per output
    // sample. The floor of 0.01 keeps a zero or negative pitch moving forward, so a voice that
    // does not loop still ends.
    return static_cast<double>(c.sample_rate()) / mixer().device_rate * std::max(0.01f, pitch);
}

// A voice playing `c` for `source` from its start, at the source's pitch and volume.
Voice voice_for(ObjectId source, const AudioClip& c, float pitch, float volume) {
    Voice v;
    v.source = source;
    v.data = c.data();
    v.step = step_for(c, pitch);
    v.base = step_for(c, 1.0f);
    v.volume = volume;
    return v;
}

class AudioSystem : public System {
public:
    explicit AudioSystem(bool null_device) {
        if (null_device) return;
        if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            log::warning(std::string("audio: no device, running silent: ") + SDL_GetError());
            return;
        }
        SDL_AudioSpec want{}, have{};
        want.freq = AudioClip::kSampleRate;
        want.format = AUDIO_F32SYS;
        want.channels = 1;
        want.samples = 1024;
        want.callback = device_callback;
        Mixer& m = mixer();
        m.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (!m.device) {
            log::warning(std::string("audio: cannot open device, running silent: ") + SDL_GetError());
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return;
        }
        // SDL opens the device paused, so the rate is in place before the callback first runs. The
        // next call starts playback unless set_paused(true) came earlier.
        m.device_rate = have.freq;
        SDL_PauseAudioDevice(m.device, m.paused ? 1 : 0);
    }
    ~AudioSystem() override {
        Mixer& m = mixer();
        if (m.device) {
            // Closed before taking the lock: SDL waits for a running callback to end, and that
            // callback needs the same mutex in mix, so closing under the lock could deadlock.
            SDL_CloseAudioDevice(m.device);
            m.device = 0;
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        std::lock_guard<std::mutex> lock(m.mutex);
        m.voices.clear();
        m.device_rate = AudioClip::kSampleRate;
    }
    void after_late_update() override {
        Mixer& m = mixer();
        {
            // The inner scope releases the mutex before advance locks it again.
            std::lock_guard<std::mutex> lock(m.mutex);
            // Follow the sources: volume and pitch changes apply to sounds already playing.
            for (Voice& v : m.voices) {
                auto* src = dynamic_cast<AudioSource*>(Object::resolve(v.source));
                if (!src || !src->is_active_and_enabled()) {
                    v.data.reset();
                    continue;
                }
                v.volume = src->volume;
                // Computed from base and not from the current step, so the pitch does not compound
                // from frame to frame.
                v.step = v.base * std::max(0.01f, src->pitch);
            }
            m.voices.erase(std::remove_if(m.voices.begin(), m.voices.end(), [](const Voice& v) { return !v.data; }), m.voices.end());
        }
        // At 44100 Hz a frame of 0.016 s is 705.6 samples, rounded to 706.
        if (!m.device && !m.paused) {
            // No device: consume the frame's real time so voices end when they would have. Nobody
            // hears the samples, so the voices only move on; nothing is mixed.
            const long frames = std::lround(time::unscaled_delta_time() * m.device_rate);
            if (frames > 0) advance(m, static_cast<double>(frames));
        }
    }
    int order() const override { return 900; }
};

}  // namespace

AudioClip::AudioClip(std::string name, std::vector<float> samples, int rate)
    : name_(std::move(name)), rate_(std::max(1, rate)), data_(std::make_shared<const std::vector<float>>(std::move(samples))) {}

AudioClip* AudioClip::create(const std::string& name, std::vector<float> samples, int rate) {
    auto c = std::make_unique<AudioClip>(name, std::move(samples), rate);
    AudioClip* raw = c.get();
    library().emplace(name, std::move(c));
    return raw;
}

// When several clips share a name, which one comes back is unspecified; keep the pointer from
// create to be sure of a particular clip.
AudioClip* AudioClip::find(const std::string& name) {
    auto it = library().find(name);
    return it == library().end() ? nullptr : it->second.get();
}

NIMBUS_REGISTER(AudioSource) {
    t.field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("loop", &AudioSource::loop)
        .field("play_on_awake", &AudioSource::play_on_awake);
    t.method("play", &AudioSource::play).method("stop", &AudioSource::stop);
    t.method("play_one_shot", &AudioSource::play_one_shot_ref);
}

void AudioSource::play() {
    AudioClip* c = clip.get();
    // Comes before the checks, so play with a missing or empty clip still silences the old sound.
    // One-shots carry on.
    remove_voices(object_id(), true);
    if (!c || !is_active_and_enabled() || c->sample_count() == 0) return;
    Voice v = voice_for(object_id(), *c, pitch, volume);
    v.main = true;
    // Copied once: the frame update follows volume and pitch but not loop, so a change to loop
    // takes effect at the next play.
    v.loop = loop;
    add_voice(std::move(v));
}

void AudioSource::stop() { remove_voices(object_id(), true); }

bool AudioSource::is_playing() const {
    std::lock_guard<std::mutex> lock(mixer().mutex);
    for (const Voice& v : mixer().voices)
        if (v.source == object_id() && v.main) return true;
    return false;
}

int AudioSource::voices_playing() const {
    std::lock_guard<std::mutex> lock(mixer().mutex);
    int n = 0;
    for (const Voice& v : mixer().voices) n += v.source == object_id();
    return n;
}

void AudioSource::play_one_shot(AudioClip* c, float volume_scale) {
    if (!c || !is_active_and_enabled() || c->sample_count() == 0) return;
    Voice v = voice_for(object_id(), *c, pitch, volume);
    v.scale = volume_scale;
    add_voice(std::move(v));
}

void AudioSource::on_enable() {
    if (play_on_awake && clip) play();
}

// Passing false takes the one-shots too, which stop leaves playing.
void AudioSource::on_disable() { remove_voices(object_id(), false); }

namespace audio {

void install(Engine& engine, bool null_device) { engine.system<AudioSystem>(null_device); }

bool has_device() { return mixer().device != 0; }

void set_paused(bool paused) {
    Mixer& m = mixer();
    // Stored even with no device: after_late_update checks it before advancing voices, and a
    // device opened later starts out paused.
    m.paused = paused;
    if (m.device) SDL_PauseAudioDevice(m.device, paused ? 1 : 0);
}

bool paused() { return mixer().paused; }

int active_voices() {
    std::lock_guard<std::mutex> lock(mixer().mutex);
    return static_cast<int>(mixer().voices.size());
}

void set_master_volume(float v) {
    std::lock_guard<std::mutex> lock(mixer().mutex);
    mixer().master = std::clamp(v, 0.0f, 1.0f);
}

void mix(float* out, int frames) {
    std::fill(out, out + frames, 0.0f);
    Mixer& m = mixer();
    std::lock_guard<std::mutex> lock(m.mutex);
    for (Voice& v : m.voices) {
        if (!v.data) continue;
        const std::vector<float>& d = *v.data;
        const double n = static_cast<double>(d.size());
        float gain = v.volume * v.scale * m.master;
        for (int i = 0; i < frames; ++i) {
            // Checked before each read, so i0 stays inside the data. The wrap needs n > 0, which
            // holds because play and play_one_shot refuse empty clips.
            if (v.position >= n) {
                if (!v.loop) break;
                v.position = std::fmod(v.position, n);
            }
            // Linear interpolation keeps pitched sounds smooth.
            auto i0 = static_cast<std::size_t>(v.position);
            // Position 2.25 reads d[2] + (d[3] - d[2]) * 0.25. Past the last sample a loop blends
            // into sample 0, while a plain clip holds its final value.
            std::size_t i1 = i0 + 1 < d.size() ? i0 + 1 : (v.loop ? 0 : i0);
            float f = static_cast<float>(v.position - static_cast<double>(i0));
            out[i] += (d[i0] + (d[i1] - d[i0]) * f) * gain;
            v.position += v.step;
        }
        if (!v.loop && v.position >= n) v.data.reset();
    }
    m.voices.erase(std::remove_if(m.voices.begin(), m.voices.end(), [](const Voice& v) { return !v.data; }), m.voices.end());
    // Overlapping voices can sum past full scale, so the clamp comes after all of them are added.
    for (int i = 0; i < frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace audio

}  // namespace engine
