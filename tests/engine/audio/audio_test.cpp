// Sources and the mixer on the null device (voices advance with real frame time).
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"

using namespace engine;

namespace {

// Every test starts with a fresh engine and one source on an active object; no test deletes go or
// src.
class Audio : public ::testing::Test {
protected:
    void SetUp() override {
        audio::install(eng, true);
        go = GameObject::create("Speaker");
        src = go->add_component<AudioSource>();
    }
    Engine eng;
    GameObject* go = nullptr;
    AudioSource* src = nullptr;
};

TEST_F(Audio, OneShotsOverlapOnOneSourceAndEndOnTheirOwn) {
    AudioClip* c = synth::thud("test_thud", 0.25f);
    src->play_one_shot(c);
    src->play_one_shot(c, 0.5f);
    src->play_one_shot(c);
    EXPECT_EQ(src->voices_playing(), 3);
    // The clip lasts 0.25 s, or 15 frames of 1/60 s, so all three voices are alive after 10 frames
    // and gone after 20.
    eng.run_frames(10);  // 1/6 s
    EXPECT_EQ(src->voices_playing(), 3);
    eng.run_frames(10);
    EXPECT_EQ(src->voices_playing(), 0);
    EXPECT_FALSE(src->is_playing()) << "one-shots are not the main voice";
}

TEST_F(Audio, LoopingClipStartsOnEnableAndStopsOnDisable) {
    src->clip = synth::engine_hum("test_hum", 0.2f);
    src->loop = true;
    src->play_on_awake = true;
    // The source has been enabled since SetUp(), before it had a clip, so play_on_awake has to be
    // tried through a disable and a new enable.
    src->set_enabled(false);
    EXPECT_FALSE(src->is_playing());
    src->set_enabled(true);
    EXPECT_TRUE(src->is_playing());
    eng.run_frames(60);  // far past the clip's length
    EXPECT_TRUE(src->is_playing());
    src->play_one_shot(synth::click("test_click"));
    go->set_active(false);
    EXPECT_EQ(src->voices_playing(), 0) << "deactivation silences loop and one-shots";
    go->set_active(true);
    EXPECT_TRUE(src->is_playing());
    src->stop();
    EXPECT_FALSE(src->is_playing());
}

TEST_F(Audio, VolumeAndPitchShapeTheMix) {
    // Every sample is 0.5, so a mixed value shows the gain alone: at volume 0.5 each sample comes
    // out as 0.25.
    std::vector<float> square(4410, 0.5f);
    src->clip = AudioClip::create("test_flat", square);
    src->volume = 0.5f;
    src->play();
    std::vector<float> out(100);
    audio::mix(out.data(), 100);
    EXPECT_NEAR(out[50], 0.25f, 1e-5f);
    src->volume = 1.0f;
    src->pitch = 2.0f;
    // A frame of zero length passes the new volume and pitch on without moving the voice forward
    // in time.
    eng.frame(0.0f);  // the mixer follows the source after the late update
    // At double pitch the remaining 4310 samples last half as long.
    std::vector<float> rest(2200);
    // 4310 samples at pitch 2 fill 2155 outputs: index 2150 still holds sound, while 2170 is past
    // the end and must be silent.
    audio::mix(rest.data(), 2200);
    EXPECT_NEAR(rest[0], 0.5f, 1e-5f);
    EXPECT_NEAR(rest[2150], 0.5f, 1e-5f);
    EXPECT_EQ(rest[2170], 0.0f);
    EXPECT_FALSE(src->is_playing());
}

TEST_F(Audio, WithoutADeviceVoicesEndByTheirPitchAndLoopsKeepGoing) {
    // 0.25 s at double pitch lasts 0.125 s: 7.5 frames of 1/60 s.
    src->clip = AudioClip::create("test_quarter", std::vector<float>(AudioClip::kSampleRate / 4, 0.5f));
    src->pitch = 2.0f;
    src->play();
    auto* looper = GameObject::create("Looper")->add_component<AudioSource>();
    looper->clip = src->clip;
    looper->loop = true;
    // At pitch 3 one pass takes about 0.083 s, or 5 frames, so the 128 frames below wrap the loop
    // some 25 times.
    looper->pitch = 3.0f;
    looper->play();
    // Seven frames are 0.117 s, just short of 0.125 s; the eighth reaches 0.133 s and ends the
    // voice.
    eng.run_frames(7);
    EXPECT_TRUE(src->is_playing());
    eng.run_frames(1);
    EXPECT_FALSE(src->is_playing());
    eng.run_frames(120);
    EXPECT_TRUE(looper->is_playing()) << "a loop wraps round however far a frame moves it";
}

TEST(Synth, ClipsAreAudibleBoundedAndLoopsAreSeamless) {
    for (AudioClip* c : {synth::thud("s1"), synth::swish("s2"), synth::shot("s3"), synth::engine_hum("s4"),
                         synth::horn("s5"), synth::siren("s6"), synth::footstep("s7"), synth::chime("s8"),
                         synth::click("s9"), synth::explosion("s10")}) {
        ASSERT_GT(c->sample_count(), 100u) << c->name();
        float peak = 0;
        for (float v : *c->data()) peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.5f) << c->name();
        EXPECT_LE(peak, 1.0f) << c->name();
        EXPECT_EQ(AudioClip::find(c->name()), c);
    }
    // The hum loops: the last sample leads smoothly into the first.
    const auto& hum = *synth::engine_hum("hum_loop", 1.0f, 55)->data();
    // A large step here would be heard as a click at each pass.
    EXPECT_LT(std::fabs(hum.back() - hum.front()), 0.1f);
}

}  // namespace
