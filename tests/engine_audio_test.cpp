// Audio sources, clips, mixer groups and the listener pause, on the null output and on a recording one that
// shows what reaches the device; clip loading from files, good and bad; the SDL_mixer output on the dummy
// driver; and the fallback when no device opens.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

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
    AudioBackendKind kind() const override { return AudioBackendKind::SdlMixer; }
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

/// A mono 16-bit WAV of silence.
void WriteWav(const std::filesystem::path& file, int rate, int samples) {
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
    std::vector<char> zeros(bytes, 0);
    f.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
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

TEST_F(AudioTest, SdlMixerPlaysOnTheDeviceAndShutsDown) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    WriteWav(dir / "Tone.wav", 22050, 22050);
    auto clip = Audio::LoadClip(dir / "Tone.wav");  // loaded before the device: loaded again for it
    LogCapture log;
    Audio::Init(AudioBackendKind::SdlMixer);
    ASSERT_EQ(Audio::Backend(), AudioBackendKind::SdlMixer) << (log.lines.empty() ? "" : log.lines.back());
    std::filesystem::path ogg = std::filesystem::path(BEXO_ASSET_DIR) / "audio" / "ButtonPress.ogg";
    AudioClipRef press = std::filesystem::exists(ogg) ? Audio::LoadClip(ogg) : nullptr;
    if (press) {
        EXPECT_TRUE(press->loaded());
        EXPECT_GT(press->length(), 0.0f);
    }
    AudioSource* s = Source(clip, true);
    s->Play();
    Audio::FinishLoading();  // clips are decoded in the background; a play asked for meanwhile starts then
    EXPECT_GE(Mix_Playing(-1), 1);
    s->Pause();
    EXPECT_GE(Mix_Paused(-1), 1);
    s->UnPause();
    AudioListener::pause = true;
    EXPECT_GE(Mix_Paused(-1), 1);
    AudioListener::pause = false;
    EXPECT_EQ(log.Count("'Tone'") + log.Count("'ButtonPress'"), 0);
    Audio::Shutdown();
    EXPECT_EQ(Audio::Backend(), AudioBackendKind::Null);
    EXPECT_TRUE(s->clip()->loaded());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

// What a channel is told while its clip is still being decoded holds once the clip is ready: a play
// starts, a pause made meanwhile stays, a stop wins; a clip let go of before its turn is just dropped.
TEST_F(AudioTest, SdlMixerKeepsWhatWasAskedWhileAClipDecodes) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Audio::Init(AudioBackendKind::SdlMixer);
    ASSERT_EQ(Audio::Backend(), AudioBackendKind::SdlMixer);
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
    EXPECT_EQ(Mix_Playing(played->channel()), 1);
    EXPECT_EQ(Mix_Paused(paused->channel()), 1);
    EXPECT_EQ(Mix_Playing(stopped->channel()), 0);
    paused->UnPause();
    EXPECT_EQ(Mix_Paused(paused->channel()), 0);

    // Loaded and let go of at once: nothing is left decoding into freed memory (the sanitizers watch).
    WriteWav(dir / "E.wav", 44100, 44100 * 4);
    Audio::LoadClip(dir / "E.wav");
    Audio::Shutdown();
    EXPECT_EQ(Audio::Backend(), AudioBackendKind::Null);
}

// A long clip loaded on demand holds no sound until it is played; it then plays (a pause asked for
// while it decodes holds), and its sound is freed once no channel has it: stopped, replaced, or found
// finished. A clip played on two channels stays while either has it. Short clips are decoded at once.
TEST_F(AudioTest, SdlMixerDecodesLongClipsWhenPlayedAndFreesThemAfter) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Audio::Init(AudioBackendKind::SdlMixer);
    ASSERT_EQ(Audio::Backend(), AudioBackendKind::SdlMixer);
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
    // The output's frames: 44.1 kHz, 16-bit stereo.
    constexpr size_t kShort = 4410 * 4, kVoice = 44100 * 4, kBlip = 13230 * 4;
    EXPECT_EQ(Audio::DecodedBytes(), kShort) << "only the short clip is decoded up front";

    AudioSource* a = Source(voice);
    AudioSource* b = Source(voice);
    AudioSource* c = Source(fx);
    a->Play();
    a->Pause();
    Audio::FinishLoading();
    EXPECT_EQ(Mix_Paused(a->channel()), 1) << "decoded, started, and held paused";
    EXPECT_EQ(Audio::DecodedBytes(), kShort + kVoice);
    a->UnPause();
    EXPECT_EQ(Mix_Playing(a->channel()), 1);
    b->Play();
    EXPECT_EQ(Mix_Playing(b->channel()), 1) << "already decoded: starts at once";
    a->Stop();
    EXPECT_EQ(Audio::DecodedBytes(), kShort + kVoice) << "the other channel still plays it";
    EXPECT_EQ(Mix_Playing(b->channel()), 1);
    b->SetClip(fx);
    b->Play();
    EXPECT_EQ(Audio::DecodedBytes(), kShort) << "no channel has it: freed";

    a->Play();  // decoded afresh
    Audio::FinishLoading();
    EXPECT_EQ(Mix_Playing(a->channel()), 1);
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

// Music plays on the device's music stream, opened from the file rather than decoded whole: a streamed
// clip starts, pauses, resumes and stops there, follows its channel's volume, and an effect on another
// channel leaves it alone; a second streamed clip takes the stream over.
TEST_F(AudioTest, SdlMixerStreamsMusic) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Audio::Init(AudioBackendKind::SdlMixer);
    ASSERT_EQ(Audio::Backend(), AudioBackendKind::SdlMixer);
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
    music->Play();
    Audio::FinishLoading();
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(Mix_Playing(music->channel()), 0) << "not decoded into a chunk on its channel";
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2);
    music->SetVolume(0.25f);
    EXPECT_EQ(Mix_VolumeMusic(-1), 32);
    effect->Play();
    Audio::FinishLoading();
    EXPECT_EQ(Mix_Playing(effect->channel()), 1);
    effect->Stop();
    EXPECT_EQ(Mix_PlayingMusic(), 1) << "an effect's stop leaves the music";
    music->Pause();
    EXPECT_EQ(Mix_PausedMusic(), 1);
    music->UnPause();
    EXPECT_EQ(Mix_PausedMusic(), 0);
    AudioListener::pause = true;
    EXPECT_EQ(Mix_PausedMusic(), 1) << "the listener pause reaches the stream";
    AudioListener::pause = false;
    EXPECT_EQ(Mix_PausedMusic(), 0);
    other->Play();
    Audio::FinishLoading();
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    music->Stop();
    EXPECT_EQ(Mix_PlayingMusic(), 1) << "the track that took the stream over plays on";
    other->Stop();
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    other->Play();
    Audio::FinishLoading();
    other->SetClip(nullptr);
    game.reset();
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    EXPECT_EQ(Audio::FindClip("GameLoop"), nullptr) << "let go of by everything: freed";
    Audio::Shutdown();
}

TEST_F(AudioTest, NoDeviceMeansTheNullOutputAndOneLine) {
    const char* was = std::getenv("SDL_AUDIODRIVER");
    const std::string saved = was ? was : "";
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    LogCapture log;
    Audio::Init(AudioBackendKind::SdlMixer);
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
