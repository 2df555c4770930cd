// Audio sources, clips, mixer groups and the listener pause, on the null output and on a recording one that
// shows what reaches the device; clip loading from files, good and bad; the device output on the dummy
// driver, and listened to without a device (what it mixes, sample by sample); and the fallback when no
// device opens.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/alloc_counter.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_core.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/scene/scene.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

using namespace bexo;

namespace {

/// An output that keeps what each channel was last told, to see what the device would do.
class RecordingBackend final : public detail::AudioBackend {
public:
    struct Channel {
        void* data = nullptr;
        bool started = false, paused = false, loop = false;
        float volume = -1.0f;
        int starts = 0;
    };
    std::vector<Channel>* channels;
    int* loads = nullptr;  // optional: how many times a clip was loaded, and freed
    int* frees = nullptr;
    explicit RecordingBackend(std::vector<Channel>* out) : channels(out) {}
    AudioBackendKind kind() const override { return AudioBackendKind::Device; }
    bool Load(const std::filesystem::path&, void** data, float*, std::string*) override {
        *data = this;  // any non-null handle
        if (loads) ++*loads;
        return true;
    }
    void Free(void*) override {
        if (frees) ++*frees;
    }
    void SetChannelCount(int count) override {
        if (static_cast<int>(channels->size()) < count) channels->resize(static_cast<size_t>(count));
    }
    void Start(int ch, void* data, bool loop) override {
        auto& c = At(ch);
        c.data = data;
        c.started = true;
        c.paused = false;
        c.loop = loop;
        ++c.starts;
    }
    void Stop(int ch) override { At(ch).started = false; }
    void Pause(int ch) override { At(ch).paused = true; }
    void Resume(int ch) override { At(ch).paused = false; }
    void SetVolume(int ch, float v) override { At(ch).volume = v; }
    Channel& At(int ch) { return (*channels)[static_cast<size_t>(ch)]; }
};

struct LogCapture {
    std::vector<std::string> lines;
    LogCapture() {
        Debug::SetSink([this](LogLevel, std::string_view m) { lines.emplace_back(m); });
    }
    ~LogCapture() { Debug::SetSink({}); }
    int Count(std::string_view part) const {
        int n = 0;
        for (const auto& l : lines)
            n += l.find(part) != std::string::npos;
        return n;
    }
};

/// A mono 16-bit WAV whose samples are all `level` (silence unless given), or `level` then `then` from
/// sample `from` on.
void WriteWav(const std::filesystem::path& file, int rate, int samples, int16_t level = 0, int from = -1,
              int16_t then = 0) {
    std::ofstream f(file, std::ios::binary);
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<uint32_t>(samples * 2);
    f.write("RIFF", 4);
    u32(36 + bytes);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate * 2));
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(bytes);
    std::vector<int16_t> pcm(static_cast<size_t>(samples), level);
    if (from >= 0) std::fill(pcm.begin() + std::min(from, samples), pcm.end(), then);
    f.write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(bytes));
}

struct AudioTest : ::testing::Test {
    std::vector<RecordingBackend::Channel> ch;  // what a recording output was told, channel by channel
    World world;
    GameObject* go = world.CreateObject("speaker");
    std::filesystem::path dir;

    void SetUp() override {
        Audio::Init(AudioBackendKind::Null);
        Audio::ResetPlayCounts();
        dir = std::filesystem::temp_directory_path() /
              ("bexo_audio_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        AudioListener::pause = false;
        Audio::Shutdown();
        std::filesystem::remove_all(dir);
    }
    void Seconds(double s) {
        for (int i = 0, n = static_cast<int>(s * 60.0 + 0.5); i < n; ++i)
            world.Step(1.0 / 60.0);
    }
    AudioSource* Source(AudioClipRef clip, bool loop = false) {
        auto* s = go->AddComponent<AudioSource>();
        s->SetClip(std::move(clip));
        s->loop = loop;
        return s;
    }
    RecordingBackend::Channel& On(const AudioSource* s) { return ch.at(static_cast<size_t>(s->channel())); }
    void Record() { detail::Core().UseBackend(std::make_unique<RecordingBackend>(&ch)); }
    /// The device output, open on the device (the dummy driver) or made without one.
    detail::DeviceOutput& Out() { return dynamic_cast<detail::DeviceOutput&>(*detail::Core().backend); }
    detail::DeviceOutput::ChannelState Voice(int channel) { return Out().Channel(channel); }
    /// The device output without a device: sound reaches it only when Listen mixes it.
    void Detached(int rate = 44100) { detail::Core().UseBackend(detail::MakeDetachedDeviceOutput(rate, 2)); }
    /// The next `frames` frames the output mixes.
    std::vector<int16_t> Listen(int frames) {
        std::vector<int16_t> out(static_cast<size_t>(frames * Out().Channels()));
        Out().Mix(out.data(), frames);
        return out;
    }
    static int Peak(const std::vector<int16_t>& pcm) {
        int peak = 0;
        for (int16_t v : pcm)
            peak = std::max(peak, std::abs(static_cast<int>(v)));
        return peak;
    }
    /// Every sample within one or two steps of `level` (the format conversion rounds).
    static bool AllNear(const std::vector<int16_t>& pcm, int level) {
        return std::all_of(pcm.begin(), pcm.end(), [level](int16_t v) { return std::abs(v - level) <= 2; });
    }
    uint64_t Count(const std::string& name) const {
        auto it = Audio::PlayCounts().find(name);
        return it == Audio::PlayCounts().end() ? 0 : it->second;
    }
};

}  // namespace

TEST_F(AudioTest, OneShotPlaysForItsLengthOnRealTimeEvenAtTimeScaleZero) {
    AudioSource* s = Source(Audio::MakeSilentClip("Beep", 1.0f));
    Time::SetTimeScale(0.0f);
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    Seconds(0.5);
    EXPECT_NEAR(s->time(), 0.5f, 1e-4f);
    Seconds(0.5);
    EXPECT_FALSE(s->isPlaying()) << "a clip ends on real time, not game time";
    EXPECT_EQ(s->time(), 0.0f);
}

TEST_F(AudioTest, EachSessionOfTheOutputCountsOnlyItsOwnPlays) {
    AudioSource* s = Source(Audio::MakeSilentClip("SessionBeep", 1.0f));
    s->Play();
    s->Play();
    ASSERT_EQ(Count("SessionBeep"), 2u);
    Audio::Shutdown();
    Audio::Init(AudioBackendKind::Null);  // the next session of the game
    EXPECT_EQ(Count("SessionBeep"), 0u) << "the previous session's plays are not this one's";
    s->Play();
    EXPECT_EQ(Count("SessionBeep"), 1u);
}

TEST_F(AudioTest, PauseFreezesThePositionAndPlayOrUnPauseCarriesOn) {
    AudioSource* s = Source(Audio::MakeSilentClip("Voice", 2.0f));
    s->Play();
    Seconds(0.5);
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(s->isPaused());
    Seconds(3.0);
    EXPECT_NEAR(s->time(), 0.5f, 1e-4f);
    s->UnPause();
    Seconds(0.5);
    EXPECT_NEAR(s->time(), 1.0f, 1e-4f);
    s->Pause();
    s->Play();  // carries on rather than starting over
    EXPECT_NEAR(s->time(), 1.0f, 1e-4f);
    EXPECT_EQ(Count("Voice"), 1u);
    Seconds(1.0);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, ResetTimeStartsOverAndAnotherClipReplacesTheOld) {
    auto loopClip = Audio::MakeSilentClip("Loop", 1.0f);
    AudioSource* s = Source(loopClip, /*loop=*/true);
    s->Play();
    Seconds(2.25);
    EXPECT_TRUE(s->isPlaying()) << "a looping clip never ends by itself";
    EXPECT_NEAR(s->time(), 0.25f, 1e-4f);
    s->ResetTime();
    EXPECT_NEAR(s->time(), 0.0f, 1e-6f);
    EXPECT_EQ(Count("Loop"), 1u) << "starting over is not another play";

    s->Pause();
    s->ResetTime();
    s->UnPause();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.0f, 1e-6f);
    EXPECT_EQ(Count("Loop"), 2u) << "a paused clip set back to the start plays afresh";

    s->SetClip(Audio::MakeSilentClip("Other", 1.0f));
    EXPECT_FALSE(s->isPlaying()) << "a new clip stops the old one";
    s->SetClip(loopClip);
    s->Play();
    s->Play();
    EXPECT_EQ(Count("Loop"), 4u) << "Play on a playing source starts it again";
}

TEST_F(AudioTest, DisabledSourceIsSilentAndDisablingStopsIt) {
    AudioSource* s = Source(Audio::MakeSilentClip("Hum", 5.0f), true);
    s->Play();
    s->SetEnabled(false);
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(Count("Hum"), 1u);
    s->playOnAwake = true;
    s->SetEnabled(true);
    EXPECT_TRUE(s->isPlaying()) << "play-on-awake starts the clip whenever the source is enabled";
}

TEST_F(AudioTest, ListenerPauseFreezesEverySourceWithoutChangingWhatItDoes) {
    Record();
    AudioSource* a = Source(Audio::MakeSilentClip("A", 10.0f));
    AudioSource* b = Source(Audio::MakeSilentClip("B", 10.0f));
    a->Play();
    b->Play();
    b->Pause();
    Seconds(1.0);
    AudioListener::pause = true;
    EXPECT_TRUE(AudioListener::pause);
    Seconds(1.0);
    EXPECT_TRUE(a->isPlaying());
    EXPECT_NEAR(a->time(), 1.0f, 1e-4f);
    AudioSource* c = Source(Audio::MakeSilentClip("C", 10.0f));
    c->Play();
    EXPECT_TRUE(On(a).paused && On(b).paused && On(c).paused)
        << "nothing sounds while the listener is paused";

    AudioListener::pause = false;
    EXPECT_FALSE(On(a).paused);
    EXPECT_TRUE(On(b).paused) << "a source paused by itself stays paused";
    EXPECT_FALSE(On(c).paused);
    Seconds(0.5);
    EXPECT_NEAR(a->time(), 1.5f, 1e-4f);
    EXPECT_NEAR(c->time(), 0.5f, 1e-4f);
}

TEST_F(AudioTest, VolumeIsSourceTimesGroupAndMuteSilences) {
    Record();
    auto group = std::make_shared<AudioMixerGroup>("Music", 0.5f);
    AudioSource* s = Source(Audio::MakeSilentClip("Tune", 10.0f), true);
    s->SetVolume(0.8f);
    s->SetOutputAudioMixerGroup(group);
    s->Play();
    EXPECT_FLOAT_EQ(On(s).volume, 0.4f);
    EXPECT_TRUE(On(s).loop);
    group->SetVolume(0.25f);
    EXPECT_FLOAT_EQ(On(s).volume, 0.2f) << "a playing source follows its group";
    s->SetMute(true);
    EXPECT_FLOAT_EQ(On(s).volume, 0.0f);
    s->SetMute(false);
    s->SetVolume(7.0f);
    EXPECT_FLOAT_EQ(s->volume(), 1.0f);
    EXPECT_FLOAT_EQ(On(s).volume, 0.25f);
    s->SetOutputAudioMixerGroup(nullptr);
    EXPECT_FLOAT_EQ(On(s).volume, 1.0f);
}

TEST_F(AudioTest, EachSourceHasAChannelOfItsOwnAndCopiesStartStopped) {
    Record();
    AudioSource* a = Source(Audio::MakeSilentClip("A", 10.0f));
    AudioSource* b = Source(Audio::MakeSilentClip("B", 10.0f));
    a->Play();
    b->Play();
    ASSERT_NE(a->channel(), b->channel());
    b->Stop();
    EXPECT_TRUE(On(a).started);
    EXPECT_FALSE(On(b).started);
    const int channels = detail::Core().channelCount;

    GameObject* copy = world.Instantiate(go);
    std::vector<AudioSource*> copies;
    copy->GetComponents(copies);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_FALSE(copies[0]->isPlaying());
    EXPECT_EQ(copies[0]->clip(), a->clip());
    world.DestroyImmediate(copy);
    world.DestroyImmediate(go);
    go = world.CreateObject("again");
    AudioSource* c = Source(Audio::MakeSilentClip("C", 1.0f));
    c->Play();
    EXPECT_EQ(detail::Core().channelCount, channels) << "channels of destroyed sources are used again";
    EXPECT_TRUE(On(c).started);
}

TEST_F(AudioTest, MusicNowFollowsTheMusicSource) {
    auto intro = Audio::MakeSilentClip("IntroLoop", 30.0f);
    auto game = Audio::MakeSilentClip("GameLoop", 30.0f);
    AudioSource* music = Source(intro, true);
    AudioSource* fx = Source(Audio::MakeSilentClip("Coin", 0.2f));
    music->isMusic = true;
    EXPECT_EQ(Audio::MusicNow(), "");
    music->Play();
    fx->Play();
    EXPECT_EQ(Audio::MusicNow(), "IntroLoop");
    music->Pause();
    EXPECT_EQ(Audio::MusicNow(), "");
    music->SetClip(game);
    music->Play();
    EXPECT_EQ(Audio::MusicNow(), "GameLoop");
    AudioListener::pause = true;
    EXPECT_EQ(Audio::MusicNow(), "GameLoop") << "switching the sound off does not change the track";
    AudioListener::pause = false;
    world.DestroyImmediate(go);
    go = world.CreateObject("after");
    EXPECT_EQ(Audio::MusicNow(), "");
}

TEST_F(AudioTest, PlayCountsStartAtZeroAndCountingDoesNotAllocate) {
    WriteWav(dir / "Jump1.wav", 22050, 2205);
    WriteWav(dir / "Jump2.wav", 22050, 2205);
    auto clips = Audio::LoadClips(dir);
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(Audio::PlayCounts().count("Jump1"), 1u);
    EXPECT_EQ(Count("Jump1"), 0u);
    EXPECT_NEAR(clips[0]->length(), 0.1f, 1e-4f);
    AudioSource* s = Source(clips[0]);
    AudioSource* t = Source(clips[1]);
    s->Play();
    t->Play();  // channels are handed out on a source's first play
    const uint64_t before = HeapAllocationCount();
    for (int i = 0; i < 100; ++i) {
        s->Play();
        t->Play();
        (void)Audio::MusicNow();
    }
    EXPECT_EQ(HeapAllocationCount() - before, 0u);
    EXPECT_EQ(Count("Jump1"), 101u);
    EXPECT_EQ(Count("Jump2"), 101u);
}

TEST_F(AudioTest, MissingOrUnreadableClipIsOneLogLineAndSilence) {
    WriteWav(dir / "Good.wav", 8000, 8000);
    { std::ofstream(dir / "Broken.ogg") << "this is not a sound"; }
    { std::ofstream(dir / "notes.txt") << "not a clip at all"; }
    LogCapture log;
    auto clips = Audio::LoadClips(dir);
    ASSERT_EQ(clips.size(), 2u) << "only .ogg and .wav files are clips";
    EXPECT_EQ(clips[0]->name(), "Broken");
    EXPECT_FALSE(clips[0]->loaded());
    EXPECT_TRUE(clips[1]->loaded());
    EXPECT_NEAR(clips[1]->length(), 1.0f, 1e-4f);
    auto missing = Audio::LoadClip(dir / "Gone.ogg");
    EXPECT_EQ(missing->name(), "Gone");
    EXPECT_FALSE(missing->loaded());
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.Count("'Broken'"), 1);
    EXPECT_EQ(log.Count("'Gone'"), 1);

    EXPECT_EQ(Audio::LoadClip(dir / "Gone.ogg"), missing) << "a file is read once";
    Audio::LoadClips(dir / "no such folder");
    EXPECT_EQ(log.lines.size(), 3u) << "one line for the folder, none again for Gone";
    EXPECT_EQ(log.Count("no such folder"), 1);

    AudioSource* s = Source(missing);
    s->Play();
    EXPECT_EQ(Count("Gone"), 1u);
    EXPECT_FALSE(s->isPlaying()) << "a clip of no length is over at once";
    EXPECT_EQ(Audio::FindClip("Good"), clips[1]);
    EXPECT_EQ(Audio::FindClip("Nothing"), nullptr);
}

// A clip's sound stays while anything holds the clip, a scene or a source playing it, and is freed when
// the last holder lets go; the file is then read afresh if asked for again.
TEST_F(AudioTest, AClipIsFreedWhenNothingHoldsIt) {
    int loads = 0, frees = 0;
    auto rec = std::make_unique<RecordingBackend>(&ch);
    rec->loads = &loads;
    rec->frees = &frees;
    detail::Core().UseBackend(std::move(rec));
    WriteWav(dir / "Kept.wav", 8000, 800);
    WriteWav(dir / "Dropped.wav", 8000, 800);
    AudioClipRef kept = Audio::LoadClip(dir / "Kept.wav");
    AudioClipRef dropped = Audio::LoadClip(dir / "Dropped.wav");
    ASSERT_EQ(loads, 2);
    EXPECT_EQ(Audio::HeldClipCount(), 2u);

    AudioSource* s = Source(dropped);
    s->Play();
    dropped.reset();
    EXPECT_EQ(frees, 0) << "the source still holds it";
    EXPECT_NE(Audio::FindClip("Dropped"), nullptr);
    s->SetClip(kept);
    EXPECT_EQ(frees, 1);
    EXPECT_EQ(Audio::HeldClipCount(), 1u);
    EXPECT_EQ(Audio::FindClip("Dropped"), nullptr);
    EXPECT_EQ(Audio::LoadClip(dir / "Kept.wav"), kept) << "a held clip is not read again";
    EXPECT_EQ(loads, 2);
    AudioClipRef again = Audio::LoadClip(dir / "Dropped.wav");
    EXPECT_EQ(loads, 3) << "a freed clip is read afresh";
    EXPECT_TRUE(again->loaded());
    EXPECT_EQ(Audio::PlayCounts().at("Dropped"), 1u) << "its count outlives it";
}

// The length read from an Ogg file's first and last pages is the one a decoder finds (every clip the
// game ships), and files that are not Ogg Vorbis, or cut short before any sound, are refused.
TEST_F(AudioTest, OggLengthFromItsPagesMatchesTheDecoder) {
    const std::filesystem::path folder = std::filesystem::path(BEXO_ASSET_DIR) / "audio";
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".ogg") continue;
        float probed = -1.0f;
        std::string error;
        ASSERT_EQ(detail::ProbeClip(entry.path(), &probed, &error), detail::ProbeResult::Ok) << error;
        int code = 0;
        stb_vorbis* v = stb_vorbis_open_filename(entry.path().string().c_str(), &code, nullptr);
        ASSERT_NE(v, nullptr) << entry.path();
        const double decoded =
            static_cast<double>(stb_vorbis_stream_length_in_samples(v)) / stb_vorbis_get_info(v).sample_rate;
        stb_vorbis_close(v);
        EXPECT_NEAR(probed, decoded, 1e-4) << entry.path();
        ++checked;
    }
    EXPECT_GT(checked, 0) << "the game's clips are in " << folder;

    std::string ogg;
    {
        std::ifstream in(folder / "ButtonPress.ogg", std::ios::binary);
        ogg.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(ogg.size(), 200u);
    const struct {
        const char* what;
        std::string bytes;
    } bad[] = {
        {"text", "this is not a sound"},
        {"empty", ""},
        {"another codec", std::string(ogg).replace(29, 6, "theora")},
        {"headers only", ogg.substr(0, 58)},
    };
    for (const auto& b : bad) {
        const auto file = dir / (std::string(b.what) + ".ogg");
        std::ofstream(file, std::ios::binary) << b.bytes;
        float length = 0.0f;
        std::string error;
        EXPECT_EQ(detail::ProbeClip(file, &length, &error), detail::ProbeResult::Unreadable) << b.what;
        EXPECT_NE(error.find(file.string()), std::string::npos) << b.what << ": " << error;
    }
}

TEST_F(AudioTest, TheDevicePlaysOnTheDummyDriverAndShutsDown) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    WriteWav(dir / "Tone.wav", 22050, 22050);
    auto clip = Audio::LoadClip(dir / "Tone.wav");  // loaded before the device: loaded again for it
    LogCapture log;
    Audio::Init(AudioBackendKind::Device);
    ASSERT_EQ(Audio::Backend(), AudioBackendKind::Device) << (log.lines.empty() ? "" : log.lines.back());
    std::filesystem::path ogg = std::filesystem::path(BEXO_ASSET_DIR) / "audio" / "ButtonPress.ogg";
    AudioClipRef press = std::filesystem::exists(ogg) ? Audio::LoadClip(ogg) : nullptr;
    if (press) {
        EXPECT_TRUE(press->loaded());
        EXPECT_GT(press->length(), 0.0f);
    }
    AudioSource* s = Source(clip, true);
    s->Play();
    Audio::FinishLoading();  // clips are decoded in the background; a play asked for meanwhile starts then
    EXPECT_TRUE(Voice(s->channel()).playing);
    s->Pause();
    EXPECT_TRUE(Voice(s->channel()).paused);
    s->UnPause();
    EXPECT_FALSE(Voice(s->channel()).paused);
    AudioListener::pause = true;
    EXPECT_TRUE(Voice(s->channel()).paused);
    AudioListener::pause = false;
    EXPECT_TRUE(Voice(s->channel()).playing && !Voice(s->channel()).paused);
    EXPECT_EQ(log.Count("'Tone'") + log.Count("'ButtonPress'"), 0);
    Audio::Shutdown();
    EXPECT_EQ(Audio::Backend(), AudioBackendKind::Null);
    EXPECT_TRUE(s->clip()->loaded());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

// What a channel is told while its clip is still being decoded holds once the clip is ready: a play
// starts, a pause made meanwhile stays, a stop wins; a clip let go of before its turn is just dropped.
TEST_F(AudioTest, WhatAChannelIsToldWhileItsClipDecodesHolds) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Audio::Init(AudioBackendKind::Device);
    ASSERT_EQ(Audio::Backend(), AudioBackendKind::Device);
    // The game's music tracks take a good part of a second to decode between them, so the calls below
    // all reach the output while the clips wait their turn.
    std::vector<AudioClipRef> clips;
    for (const char* name : {"GameLoop.ogg", "IntroLoop.ogg", "AMNA_SAMNA.ogg"}) {
        std::filesystem::path file = std::filesystem::path(BEXO_ASSET_DIR) / "audio" / name;
        if (!std::filesystem::exists(file)) GTEST_SKIP() << "no " << file;
        clips.push_back(Audio::LoadClip(file));
    }
    AudioSource* played = Source(clips[2], true);
    AudioSource* paused = Source(clips[1], true);
    AudioSource* stopped = Source(clips[0], true);
    played->Play();
    paused->Play();
    paused->Pause();
    stopped->Play();
    stopped->Stop();
    ASSERT_GE(played->channel(), 0);
    ASSERT_GE(paused->channel(), 0);
    ASSERT_GE(stopped->channel(), 0);
    Audio::FinishLoading();
    EXPECT_TRUE(Voice(played->channel()).playing);
    EXPECT_TRUE(Voice(paused->channel()).playing && Voice(paused->channel()).paused);
    EXPECT_FALSE(Voice(stopped->channel()).playing);
    paused->UnPause();
    EXPECT_FALSE(Voice(paused->channel()).paused);

    // Loaded and let go of at once: nothing is left decoding into freed memory (the sanitizers watch).
    WriteWav(dir / "E.wav", 44100, 44100 * 4);
    Audio::LoadClip(dir / "E.wav");
    Audio::Shutdown();
    EXPECT_EQ(Audio::Backend(), AudioBackendKind::Null);
}

// A long clip loaded on demand holds no sound until it is played; it then plays (a pause asked for
// while it decodes holds), and its sound is freed once no channel has it: stopped, replaced, or found
// finished. A clip played on two channels stays while either has it. Short clips are decoded at once.
TEST_F(AudioTest, LongClipsAreDecodedWhenPlayedAndFreedAfter) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Audio::Init(AudioBackendKind::Device);
    ASSERT_EQ(Audio::Backend(), AudioBackendKind::Device);
    WriteWav(dir / "Short.wav", 44100, 4410);   // 0.1 s
    WriteWav(dir / "Voice.wav", 44100, 44100);  // 1 s
    WriteWav(dir / "Blip.wav", 44100, 13230);   // 0.3 s
    const auto clips = Audio::LoadClips(dir, {}, 0.25f);
    ASSERT_EQ(clips.size(), 3u);
    const AudioClipRef &blip = clips[0], &fx = clips[1], &voice = clips[2];
    ASSERT_EQ(voice->name(), "Voice");
    EXPECT_TRUE(voice->onDemand() && blip->onDemand());
    EXPECT_FALSE(fx->onDemand());
    EXPECT_TRUE(voice->loaded());
    EXPECT_NEAR(voice->length(), 1.0f, 1e-3f);
    Audio::FinishLoading();
    // Kept at the output's 44.1 kHz in 16 bits, in the one channel the files have.
    constexpr size_t kShort = 4410 * 2, kVoice = 44100 * 2, kBlip = 13230 * 2;
    EXPECT_EQ(Audio::DecodedBytes(), kShort) << "only the short clip is decoded up front";

    AudioSource* a = Source(voice);
    AudioSource* b = Source(voice);
    AudioSource* c = Source(fx);
    a->Play();
    a->Pause();
    Audio::FinishLoading();
    EXPECT_TRUE(Voice(a->channel()).playing && Voice(a->channel()).paused)
        << "decoded, started, and held paused";
    EXPECT_EQ(Audio::DecodedBytes(), kShort + kVoice);
    a->UnPause();
    EXPECT_TRUE(Voice(a->channel()).playing);
    b->Play();
    EXPECT_TRUE(Voice(b->channel()).playing) << "already decoded: starts at once";
    a->Stop();
    EXPECT_EQ(Audio::DecodedBytes(), kShort + kVoice) << "the other channel still plays it";
    EXPECT_TRUE(Voice(b->channel()).playing);
    b->SetClip(fx);
    b->Play();
    EXPECT_EQ(Audio::DecodedBytes(), kShort) << "no channel has it: freed";

    a->Play();  // decoded afresh
    Audio::FinishLoading();
    EXPECT_TRUE(Voice(a->channel()).playing);
    EXPECT_EQ(Audio::DecodedBytes(), kShort + kVoice);
    a->Stop();

    AudioSource* d = Source(blip);
    d->Play();
    Audio::FinishLoading();
    EXPECT_EQ(Audio::DecodedBytes(), kShort + kBlip);
    SDL_Delay(700);  // the device plays in real time: the 0.3 s clip has ended
    c->Play();
    EXPECT_EQ(Audio::DecodedBytes(), kShort) << "found finished at the next start: freed";

    d->Play();  // started and let go of before it is decoded: nothing left behind
    d->Stop();
    Audio::FinishLoading();
    EXPECT_EQ(Audio::DecodedBytes(), kShort);
    Audio::Shutdown();
}

// Music plays on the device's one music stream, opened from the file when played rather than decoded
// whole, and closed once no channel has it: a streamed clip starts, pauses, resumes and stops there, follows
// its channel's volume, and an effect on another channel leaves it alone; a second streamed clip takes the
// stream over.
TEST_F(AudioTest, MusicStreamsOnOneChannelAtATime) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Audio::Init(AudioBackendKind::Device);
    ASSERT_EQ(Audio::Backend(), AudioBackendKind::Device);
    const auto folder = std::filesystem::path(BEXO_ASSET_DIR) / "audio";
    if (!std::filesystem::exists(folder / "IntroLoop.ogg")) GTEST_SKIP() << "no music in " << folder;
    AudioClipRef intro = Audio::LoadClip(folder / "IntroLoop.ogg", true);
    AudioClipRef game = Audio::LoadClip(folder / "GameLoop.ogg", true);
    WriteWav(dir / "Fx.wav", 22050, 22050);
    AudioClipRef fx = Audio::LoadClip(dir / "Fx.wav");
    ASSERT_TRUE(intro->streamed() && intro->loaded());
    EXPECT_NEAR(intro->length(), 19.59f, 0.05f);
    AudioSource* music = Source(intro, true);
    AudioSource* other = Source(game, true);
    AudioSource* effect = Source(fx);
    music->SetVolume(0.5f);
    Audio::FinishLoading();
    const size_t effectBytes = Audio::DecodedBytes();
    EXPECT_EQ(Out().OpenStreams(), 0) << "opened when played";
    music->Play();
    Audio::FinishLoading();
    EXPECT_TRUE(Voice(music->channel()).streaming);
    EXPECT_EQ(Out().OpenStreams(), 1);
    EXPECT_EQ(Audio::DecodedBytes(), effectBytes) << "not decoded whole";
    EXPECT_FLOAT_EQ(Voice(music->channel()).volume, 0.5f);
    music->SetVolume(0.25f);
    EXPECT_FLOAT_EQ(Voice(music->channel()).volume, 0.25f);
    effect->Play();
    Audio::FinishLoading();
    EXPECT_TRUE(Voice(effect->channel()).playing && !Voice(effect->channel()).streaming);
    effect->Stop();
    EXPECT_TRUE(Voice(music->channel()).streaming) << "an effect's stop leaves the music";
    music->Pause();
    EXPECT_TRUE(Voice(music->channel()).paused);
    music->UnPause();
    EXPECT_FALSE(Voice(music->channel()).paused);
    AudioListener::pause = true;
    EXPECT_TRUE(Voice(music->channel()).paused) << "the listener pause reaches the stream";
    AudioListener::pause = false;
    EXPECT_FALSE(Voice(music->channel()).paused);
    other->Play();
    Audio::FinishLoading();
    EXPECT_TRUE(Voice(other->channel()).streaming);
    EXPECT_FALSE(Voice(music->channel()).playing) << "one stream at a time: the new track takes it over";
    music->Stop();
    EXPECT_TRUE(Voice(other->channel()).streaming) << "the track that took the stream over plays on";
    EXPECT_EQ(Out().OpenStreams(), 1) << "the track stopped is closed";
    other->Stop();
    EXPECT_FALSE(Voice(other->channel()).playing);
    EXPECT_EQ(Out().OpenStreams(), 0);
    other->Play();
    Audio::FinishLoading();
    other->SetClip(nullptr);
    game.reset();
    EXPECT_FALSE(Voice(other->channel()).playing);
    EXPECT_EQ(Audio::FindClip("GameLoop"), nullptr) << "let go of by everything: freed";
    Audio::Shutdown();
}

// What the device hears: every playing channel at its volume, summed and clamped; a paused channel, or
// every channel under the listener pause, is silent and carries on where it stopped; a channel that ends
// falls silent.
TEST_F(AudioTest, TheOutputMixesChannelsAtTheirVolumeAndPauseHoldsThePosition) {
    Detached();
    WriteWav(dir / "Low.wav", 44100, 44100, 1000, 22050, 2000);  // 0.5 s at 1000, then 0.5 s at 2000
    WriteWav(dir / "Loud.wav", 44100, 4410, 30000);              // 0.1 s
    AudioClipRef low = Audio::LoadClip(dir / "Low.wav"), loud = Audio::LoadClip(dir / "Loud.wav");
    Audio::FinishLoading();
    AudioSource* a = Source(low);
    AudioSource* b = Source(loud);
    a->Play();
    EXPECT_TRUE(AllNear(Listen(4410), 1000)) << "both channels of the frame, at full volume";
    a->SetVolume(0.5f);
    EXPECT_TRUE(AllNear(Listen(4410), 500));
    a->SetVolume(1.0f);
    b->Play();
    EXPECT_TRUE(AllNear(Listen(2205), 31000)) << "the two summed";
    auto group = std::make_shared<AudioMixerGroup>("Fx", 1.0f);
    b->SetOutputAudioMixerGroup(group);
    group->SetVolume(0.25f);
    EXPECT_TRUE(AllNear(Listen(1102), 8500)) << "1000 + 30000 x 0.25";
    group->SetVolume(1.0f);
    WriteWav(dir / "Louder.wav", 44100, 4410, 20000);
    AudioSource* c = Source(Audio::LoadClip(dir / "Louder.wav"));
    Audio::FinishLoading();
    c->Play();
    EXPECT_TRUE(AllNear(Listen(1000), 32767)) << "a sum past full scale is clamped";
    Listen(3410);  // the rest of the last one
    EXPECT_TRUE(AllNear(Listen(4410), 1000)) << "the short ones are over: only the long clip sounds";
    EXPECT_FALSE(Voice(b->channel()).playing);
    EXPECT_FALSE(Voice(c->channel()).playing);
    // Paused, the long clip is silent, and it carries on from where it was, 1103 frames before it turns
    // to 2000.
    constexpr size_t kToTurn = 22050 - (4410 + 4410 + 2205 + 1102 + 1000 + 3410 + 4410);
    a->Pause();
    EXPECT_TRUE(AllNear(Listen(44100), 0));
    a->UnPause();
    const auto carried = Listen(4410);
    EXPECT_TRUE(AllNear({carried.begin(), carried.begin() + kToTurn * 2}, 1000));
    EXPECT_TRUE(AllNear({carried.begin() + kToTurn * 2, carried.end()}, 2000)) << "not started over";
    AudioListener::pause = true;
    EXPECT_TRUE(AllNear(Listen(4410), 0));
    AudioListener::pause = false;
    EXPECT_TRUE(AllNear(Listen(4410), 2000));
    a->Stop();
    EXPECT_TRUE(AllNear(Listen(100), 0));

    // Playing decoded effects and mixing them allocates nothing, on the game's side or the device's.
    std::vector<int16_t> buffer(1024 * 2);
    const uint64_t before = HeapAllocationCount();
    for (int i = 0; i < 100; ++i) {
        a->Play();
        b->Play();
        b->SetVolume(i % 2 ? 0.5f : 1.0f);
        Out().Mix(buffer.data(), 1024);
        if (i % 10 == 0) b->Stop();
    }
    EXPECT_EQ(HeapAllocationCount() - before, 0u);
}

// A long clip is decoded only when played; it is heard from its start once decoded, or, paused while it
// decoded, only when unpaused; a looping one plays round again.
TEST_F(AudioTest, AClipDecodedWhenPlayedIsHeardFromItsStart) {
    Detached();
    WriteWav(dir / "Speech.wav", 44100, 44100, 3000, 4410, 6000);  // 0.1 s at 3000, then 6000
    AudioClipRef speech = Audio::LoadClip(dir / "Speech.wav", false, 0.5f);
    ASSERT_TRUE(speech->onDemand());
    Audio::FinishLoading();
    EXPECT_EQ(Audio::DecodedBytes(), 0u);
    AudioSource* s = Source(speech, /*loop=*/true);
    s->Play();
    Audio::FinishLoading();
    EXPECT_TRUE(AllNear(Listen(4410), 3000)) << "from the first frame";
    EXPECT_TRUE(AllNear(Listen(44100 - 4410), 6000));
    EXPECT_TRUE(AllNear(Listen(4410), 3000)) << "round again";
    s->Stop();
    EXPECT_EQ(Audio::DecodedBytes(), 0u) << "no channel has it: freed";
    s->Play();
    s->Pause();
    Audio::FinishLoading();
    EXPECT_TRUE(AllNear(Listen(4410), 0)) << "decoded, and held paused";
    s->UnPause();
    EXPECT_TRUE(AllNear(Listen(4410), 3000));
}

// Music is decoded from its file as it plays, the same sound a whole decode gives, and round again when it
// loops; at another device rate it is converted as it goes and lasts as long; without loop it ends.
TEST_F(AudioTest, MusicIsDecodedAsItPlaysAndLoops) {
    const auto file = std::filesystem::path(BEXO_ASSET_DIR) / "audio" / "IntroLoop.ogg";
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "no " << file;
    int channels = 0, rate = 0;
    short* whole = nullptr;
    const int frames = stb_vorbis_decode_filename(file.string().c_str(), &channels, &rate, &whole);
    ASSERT_GT(frames, 0);
    ASSERT_EQ(channels, 2);
    ASSERT_EQ(rate, 44100);
    const std::vector<int16_t> reference(whole, whole + static_cast<size_t>(frames) * 2);
    free(whole);

    Detached();
    AudioClipRef intro = Audio::LoadClip(file, /*streamed=*/true);
    AudioSource* music = Source(intro, /*loop=*/true);
    music->Play();
    Audio::FinishLoading();
    EXPECT_EQ(Audio::DecodedBytes(), 0u);
    // The whole track and a second of the next time round, in device buffers as the device asks.
    std::vector<int16_t> heard;
    while (heard.size() < reference.size() + 44100 * 2) {
        const auto block = Listen(1024);
        heard.insert(heard.end(), block.begin(), block.end());
    }
    EXPECT_TRUE(std::equal(reference.begin(), reference.end(), heard.begin()))
        << "the track as decoded whole";
    EXPECT_TRUE(std::equal(heard.begin() + static_cast<std::ptrdiff_t>(reference.size()), heard.end(),
                           reference.begin()))
        << "round again from its start";

    // At 48 kHz: converted as it goes, the same length.
    Audio::Shutdown();
    Detached(48000);
    intro = Audio::LoadClip(file, true);
    music->SetClip(intro);
    music->loop = false;
    music->Play();
    Audio::FinishLoading();
    int played = 0, peak = 0;
    while (Voice(music->channel()).playing && played < 48000 * 30) {
        peak = std::max(peak, Peak(Listen(1024)));
        played += 1024;
    }
    EXPECT_GT(peak, 1000);
    EXPECT_NEAR(played, intro->length() * 48000.0f, 2048.0f) << "ends after its length";
    EXPECT_TRUE(AllNear(Listen(1024), 0));
}

// Every clip the game ships decodes to the length its header gives, and is not silent.
TEST_F(AudioTest, EveryShippedClipDecodesToItsLengthAndSounds) {
    Detached();
    const std::filesystem::path folder = std::filesystem::path(BEXO_ASSET_DIR) / "audio";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".ogg") files.push_back(entry.path());
    ASSERT_FALSE(files.empty()) << "the game's clips are in " << folder;
    for (const auto& file : files) {
        AudioClipRef clip = Audio::LoadClip(file);
        Audio::FinishLoading();
        ASSERT_TRUE(clip->loaded()) << file;
        AudioSource* s = Source(clip);
        s->Play();
        int frames = 0, peak = 0;
        while (Voice(s->channel()).playing && frames < 44100 * 60) {
            peak = std::max(peak, Peak(Listen(1024)));
            frames += 1024;
        }
        EXPECT_NEAR(frames, clip->length() * 44100.0f, 1024.0f + 64.0f) << file;
        EXPECT_GT(peak, 1000) << file << " is silent";
        s->SetClip(nullptr);
        clip.reset();
    }
    EXPECT_EQ(Audio::DecodedBytes(), 0u) << "each freed once nothing holds it";
}

TEST_F(AudioTest, NoDeviceMeansTheNullOutputAndOneLine) {
    const char* was = std::getenv("SDL_AUDIODRIVER");
    const std::string saved = was ? was : "";
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    LogCapture log;
    Audio::Init(AudioBackendKind::Device);
    if (was)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(Audio::Backend(), AudioBackendKind::Null);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].rfind("audio: no sound device (", 0), 0u) << log.lines[0];
    EXPECT_NE(log.lines[0].find("); running silent"), std::string::npos) << log.lines[0];
    AudioSource* s = Source(Audio::MakeSilentClip("Still", 1.0f));
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(Count("Still"), 1u);
}
