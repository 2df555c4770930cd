// The sound manager on the null output: its channels play independently, the menu music fades in on real
// time, music fades out and pauses, the game's pause, crash and menu events pause and resume the channels
// (not while the main menu is up), only the first manager counts, and the clip folder is sorted into
// music and sounds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/alloc_counter.h"
#include "engine/audio/audio.h"
#include "engine/storage/settings_store.h"
#include "engine/ui/toggle.h"
#include "game/audio/sound_manager.h"
#include "game/core/game_manager.h"
#include "game/ui/menu_system.h"

using namespace bexo;

namespace {

// Fixture for the sound manager tests. A test starts with the null output, cleared play counts and
// one manager in an empty world, and the time moves only when the test calls Frames. The clips are
// silent but long, 10 s for sounds and 20 s for music, so a channel that reads "stopped" inside
// the few seconds a test steps was stopped by the manager and did not run out.
struct SoundTest : ::testing::Test {
    World world;
    GameObject* go = nullptr;
    SoundManager* sm = nullptr;

    // The clips and mixer groups are added after AddComponent, so the manager has to look names up
    // in its lists when something is played, not when it is created. The order of the sounds
    // matters too: tests use sounds[0], sounds[2] and sounds[3] for ButtonPress, Explosion and
    // Coin.
    void SetUp() override {
        Audio::Init(AudioBackendKind::Null);
        // The counts belong to Audio and not to the manager, so they outlive a test. Without the
        // reset the exact counts below would depend on which tests ran earlier.
        Audio::ResetPlayCounts();
        go = world.CreateObject("SoundManager");
        sm = go->AddComponent<SoundManager>();
        for (const char* n : {"ButtonPress", "Pause", "Explosion", "Coin"})
            sm->sounds.push_back(Audio::MakeSilentClip(n, 10.0f));
        sm->sounds.push_back(Audio::MakeSilentClip("Vorkan inform_1", 10.0f));
        for (const char* n : {"IntroLoop", "GameLoop", "AMNA_SAMNA"})
            sm->music.push_back(Audio::MakeSilentClip(n, 20.0f));
        sm->introMix = std::make_shared<AudioMixerGroup>("intro");
        sm->gameMix = std::make_shared<AudioMixerGroup>("game");
    }
    // The time scale is global, and the fade tests set it to 0. GoogleTest runs TearDown after a
    // failed assertion as well, so a frozen clock does not leak into the next test.
    void TearDown() override { Time::SetTimeScale(1.0f); }

    // A frame is a fixed 1/60 s, so delays can be checked to the frame: 60 frames are one second
    // and 240 are four.
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world.Step(1.0 / 60.0);
    }
    // Uses find, so a name that was never played reads as 0 without an entry being added to the
    // counts.
    uint64_t Count(const std::string& name) const {
        auto it = Audio::PlayCounts().find(name);
        return it == Audio::PlayCounts().end() ? 0 : it->second;
    }
    // Describes a channel as one string, so a failed comparison prints both state and clip. The
    // clip is read only when the channel is playing or paused, because a channel that was never
    // used may have none.
    std::string On(const Ref<AudioSource>& ch) const {
        if (ch->isPlaying()) return "playing " + ch->clip()->name();
        if (ch->isPaused()) return "paused " + ch->clip()->name();
        return "stopped";
    }
    /// Music, an effect, a spoken line and a powerup sound, all going.
    void PlayAll() {
        // Gives the state in kAllPlaying. The last call passes a clip instead of a name: sounds[2]
        // is Explosion.
        SoundManager::PlayMusic("GameLoop");
        SoundManager::PlaySfx("Coin");
        SoundManager::PlayDialogue("Vorkan inform_1");
        SoundManager::PlayPowerUpFx(sm->sounds[2]);
    }
    // The order here is the order of the expected lists below: music, effect, dialogue, powerup.
    // The jump channel is left out, and PlayAll does not start it.
    std::vector<std::string> Channels() const {
        return {On(sm->musicAudio), On(sm->sfxAudio), On(sm->dialogueAudio), On(sm->powerUpFxAudio)};
    }
};

const std::vector<std::string> kAllPlaying = {"playing GameLoop", "playing Coin", "playing Vorkan inform_1",
                                              "playing Explosion"};
const std::vector<std::string> kAllPaused = {"paused GameLoop", "paused Coin", "paused Vorkan inform_1",
                                             "paused Explosion"};
// What is left after a pause and a resume. Three channels carry on, but the powerup sound is ended
// instead of resumed, so tests call PlayAll again before they need it.
const std::vector<std::string> kResumed = {"playing GameLoop", "playing Coin", "playing Vorkan inform_1",
                                           "stopped"};

// Writes the smallest useful WAV file: a 44-byte header and 200 zero bytes, which is 100 samples
// of 16-bit mono at 8000 Hz, or 12.5 ms of silence. The integers go out in the host's byte order,
// which must be little-endian to match the format.
void WriteWav(const std::filesystem::path& file) {
    std::ofstream f(file, std::ios::binary);
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4);
    // The RIFF size counts what follows its own field: 4 bytes for "WAVE", 24 for the format
    // chunk, 8 for the data chunk's header and then the 200 data bytes.
    u32(36 + 200);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    // Bytes per second, which must agree with the fields around it: 8000 samples of one channel at
    // 2 bytes each. The 2 that follows is the size of one such sample frame.
    u32(16000);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(200);
    f.write(std::string(200, '\0').data(), 200);
}

}  // namespace

// Starts sounds on five channels within a single frame and then checks that each channel still
// holds its own clip. Only two effects share a channel, and there the later one wins.
TEST_F(SoundTest, ChannelsNeverCutEachOther) {
    SoundManager::PlayMusic("GameLoop");
    SoundManager::PlayDialogue("Vorkan inform_1");
    SoundManager::PlaySfx("ButtonPress");
    SoundManager::PlaySfx("Explosion");
    SoundManager::PlayJumpFx(sm->sounds[3]);
    SoundManager::PlayPowerUpFx("Coin");
    EXPECT_EQ(On(sm->musicAudio), "playing GameLoop");
    EXPECT_EQ(On(sm->dialogueAudio), "playing Vorkan inform_1");
    EXPECT_EQ(On(sm->sfxAudio), "playing Explosion") << "an effect replaces the effect before it";
    EXPECT_EQ(On(sm->jumpFxAudio), "playing Coin");
    EXPECT_EQ(On(sm->powerUpFxAudio), "playing Coin");
    EXPECT_EQ(Audio::MusicNow(), "GameLoop");
    EXPECT_EQ(sm->musicAudio->outputAudioMixerGroup(), sm->gameMix);
    // Counts are taken when a clip starts: ButtonPress was replaced at once and still counts. Coin
    // was started twice, by clip on the jump channel and by name on the powerup channel.
    EXPECT_EQ(Count("ButtonPress"), 1u);
    EXPECT_EQ(Count("Coin"), 2u);

    SoundManager::StopDialogue();
    EXPECT_EQ(On(sm->dialogueAudio), "stopped");
    EXPECT_EQ(On(sm->musicAudio), "playing GameLoop");
}

TEST_F(SoundTest, EffectsDuringARunAllocateNothing) {
    SoundManager::PlayMusic("GameLoop");
    SoundManager::PlaySfx("Coin");
    SoundManager::PlayJumpFx(sm->sounds[0]);
    SoundManager::PlayPowerUpFx("Explosion");
    SoundManager::PlayDialogue("Vorkan inform_1");
    // The baseline is taken after one play on each channel, so set-up work done by a first play is
    // not counted. The loop steps frames as well, so an allocation in the world's update would
    // also fail the test.
    const uint64_t before = HeapAllocationCount();
    for (int i = 0; i < 50; ++i) {
        SoundManager::PlaySfx("Coin");
        SoundManager::PlayJumpFx(sm->sounds[0]);
        SoundManager::PlayPowerUpFx("Explosion");
        SoundManager::PlayDialogue("Vorkan inform_1");
        Frames(1);
    }
    EXPECT_EQ(HeapAllocationCount() - before, 0u);
    // One play before the baseline and 50 in the loop, which shows that the loop really started
    // the clip and was not quiet for lack of work.
    EXPECT_EQ(Count("Coin"), 51u);
}

TEST_F(SoundTest, UnknownNamesAndNoManagerAreSilentAndHarmless) {
    SoundManager::PlaySfx("Explosion");
    SoundManager::PlaySfx("NoSuchSound");
    SoundManager::PlayDialogue("NoSuchLine");
    SoundManager::PlayMusic("NoSuchTrack");
    SoundManager::PlaySfx(AudioClipRef());
    EXPECT_EQ(On(sm->sfxAudio), "playing Explosion") << "an unknown name leaves the channel as it was";
    EXPECT_EQ(On(sm->musicAudio), "stopped");
    // Looks for the key itself instead of using Count, which would give 0 for an entry holding
    // zero as well.
    EXPECT_EQ(Audio::PlayCounts().count("NoSuchSound"), 0u);

    // From here on there is no manager, so the static calls have to cope with a null soundMan. The
    // two events check that the destroyed manager has unsubscribed, since a listener left behind
    // would run on a dead object. The frames give delayed work a chance to show up.
    world.DestroyImmediate(go);
    EXPECT_EQ(SoundManager::soundMan, nullptr);
    SoundManager::PlaySfx("ButtonPress");
    SoundManager::PlaySfx(AudioClipRef());
    SoundManager::PlayDialogue("Vorkan inform_1");
    SoundManager::StopDialogue();
    SoundManager::PlayJumpFx("Coin");
    SoundManager::PlayPowerUpFx(AudioClipRef());
    SoundManager::PlayMusic("IntroLoop");
    SoundManager::PauseMusic(1.0f);
    SoundManager::UnpauseMusic();
    SoundManager::SetMusicVolume(0.5f);
    GameManager::OnGamePaused();
    GameManager::OnGameMenus();
    Frames(10);
    EXPECT_EQ(Count("ButtonPress"), 0u);
}

TEST_F(SoundTest, IntroLoopFadesInOnRealTimeToTheVolumeSetBefore) {
    SoundManager::PlayMusic("GameLoop");
    // With the scale at 0 scaled time stands still, so the fade can advance only if it uses real
    // time.
    Time::SetTimeScale(0.0f);
    SoundManager::SetMusicVolume(0.8f);
    SoundManager::PlayMusic("IntroLoop");
    EXPECT_EQ(sm->musicAudio->volume(), 0.0f) << "the fade starts from silence";
    EXPECT_EQ(sm->musicAudio->outputAudioMixerGroup(), sm->introMix);
    EXPECT_EQ(Audio::MusicNow(), "IntroLoop");
    EXPECT_NEAR(sm->musicAudio->time(), 0.0f, 1e-6f) << "from the start of the track";
    // The fade takes two seconds, or 120 frames, and rises evenly to the volume set before: 60
    // frames give 0.8 * 60 / 120 = 0.4. After 119 frames it is still just below 0.8, the 120th
    // reaches it, and 30 more must not push it further.
    Frames(60);
    EXPECT_NEAR(sm->musicAudio->volume(), 0.4f, 1e-4f);
    Frames(59);
    EXPECT_LT(sm->musicAudio->volume(), 0.8f);
    Frames(1);
    EXPECT_FLOAT_EQ(sm->musicAudio->volume(), 0.8f);
    Frames(30);
    EXPECT_FLOAT_EQ(sm->musicAudio->volume(), 0.8f);

    // A later music command ends the fade: it does not creep back up over a volume set afterwards.
    SoundManager::SetMusicVolume(1.0f);
    SoundManager::PlayMusic("IntroLoop");
    // A quarter of the fade has run here, so the volume is about 0.25. If the fade outlived
    // SetMusicVolume, it would stand at about 0.75 after the next 60 frames instead of 0.3.
    Frames(30);
    SoundManager::SetMusicVolume(0.3f);
    Frames(60);
    EXPECT_FLOAT_EQ(sm->musicAudio->volume(), 0.3f);
}

TEST_F(SoundTest, PauseMusicFadesOutOnRealTimeThenPausesAndUnpauseComesBackFull) {
    SoundManager::PlayMusic("GameLoop");
    Time::SetTimeScale(0.0f);
    SoundManager::PauseMusic(0.5f);
    // Half of the 30-frame fade. The track must keep playing while it gets quieter and pause only
    // when the volume reaches 0.
    Frames(15);
    EXPECT_NEAR(sm->musicAudio->volume(), 0.5f, 1e-4f);
    EXPECT_EQ(On(sm->musicAudio), "playing GameLoop");
    Frames(15);
    EXPECT_EQ(sm->musicAudio->volume(), 0.0f);
    EXPECT_EQ(On(sm->musicAudio), "paused GameLoop");
    EXPECT_EQ(Audio::MusicNow(), "");
    Frames(60);
    // Read after a second spent paused, so the check below catches an unpause that starts the
    // track from the beginning.
    const float at = sm->musicAudio->time();
    SoundManager::UnpauseMusic();
    EXPECT_EQ(sm->musicAudio->volume(), 1.0f);
    EXPECT_EQ(On(sm->musicAudio), "playing GameLoop");
    EXPECT_NEAR(sm->musicAudio->time(), at, 1e-6f) << "the track carries on where it was paused";

    // A fade-out overtaken by UnpauseMusic must not pause the music when its time is up.
    SoundManager::PauseMusic(0.5f);
    // Ten of the fade's 30 frames. The 60 frames after the unpause run well past the moment when
    // the old fade would have paused the track.
    Frames(10);
    SoundManager::UnpauseMusic();
    Frames(60);
    EXPECT_EQ(On(sm->musicAudio), "playing GameLoop");
    EXPECT_EQ(sm->musicAudio->volume(), 1.0f);

    // A fade of 0 pauses inside the call, with no frame in between.
    SoundManager::PauseMusic(0.0f);
    EXPECT_EQ(On(sm->musicAudio), "paused GameLoop");
    // The volume is clamped to 0..1, so 3.0 becomes 1.0 and -1.0 becomes 0.0. It can be set while
    // the music is paused.
    SoundManager::SetMusicVolume(3.0f);
    EXPECT_EQ(sm->musicAudio->volume(), 1.0f);
    SoundManager::SetMusicVolume(-1.0f);
    EXPECT_EQ(sm->musicAudio->volume(), 0.0f);
}

TEST_F(SoundTest, GameEventsPauseAndResumeTheChannels) {
    PlayAll();
    GameManager::OnGamePaused();
    EXPECT_EQ(Channels(), kAllPaused);
    GameManager::OnGamePaused();  // a pause can be announced twice
    EXPECT_EQ(Channels(), kAllPaused);
    GameManager::OnGameResumed();
    // The resume is delayed by four seconds, or 240 frames: nothing changes after 239 and the
    // channels come back on the next one.
    Frames(239);
    EXPECT_EQ(Channels(), kAllPaused) << "the resume countdown runs without the sound";
    Frames(1);
    EXPECT_EQ(Channels(), kResumed);

    // Needed again because the powerup sound did not survive the first pause, and the crash has to
    // have one to stop.
    PlayAll();
    GameManager::OnGameOut();
    EXPECT_EQ(On(sm->powerUpFxAudio), "stopped") << "the powerup sound ends with the crash";
    EXPECT_EQ(On(sm->musicAudio), "playing GameLoop");
    // A crash ends the powerup sound at once but pauses the other channels only after two seconds,
    // or 120 frames. OnGameMenus then resumes them with no delay.
    Frames(119);
    EXPECT_EQ(On(sm->sfxAudio), "playing Coin");
    Frames(1);
    EXPECT_EQ(Channels(), (std::vector<std::string>{"paused GameLoop", "paused Coin",
                                                    "paused Vorkan inform_1", "stopped"}));
    GameManager::OnGameMenus();
    EXPECT_EQ(Channels(), kResumed);
}

TEST_F(SoundTest, TheNewestEventDecidesOverADelayedOne) {
    PlayAll();
    GameManager::OnGamePaused();
    GameManager::OnGameResumed();
    Frames(60);
    GameManager::OnGamePaused();  // paused again inside the countdown
    // The first resume had 180 of its 240 frames left, so waiting 300 would expose it if the
    // second pause had not cancelled it.
    Frames(300);
    EXPECT_EQ(Channels(), kAllPaused);

    GameManager::OnGameMenus();
    PlayAll();
    GameManager::OnGameOut();
    Frames(30);
    GameManager::OnGameMenus();  // home before the crash's delayed pause
    // The crash's pause was due 90 frames after OnGameMenus, so 120 frames pass it. The powerup
    // channel stays stopped because the crash had already ended it.
    Frames(120);
    EXPECT_EQ(Channels(), kResumed);
}

// Builds a small menu tree so that the manager has a current screen to ask about. The same pause
// event is raised with two different screens showing, and only the screen decides the outcome.
TEST_F(SoundTest, PausingOnTheMainMenuLeavesTheChannelsPlaying) {
    GameObject* menus = world.CreateObject("MenuSystem");
    GameObject* home = world.CreateObject("mainMenu", menus->transform());
    GameObject* pause = world.CreateObject("pauseMenu", menus->transform());
    MenuScreen* homeScreen = home->AddComponent<MenuScreen>();
    MenuScreen* pauseScreen = pause->AddComponent<MenuScreen>();
    menus->AddComponent<MenuSystem>();
    MenuSystem::instance->ShowScreen(homeScreen, 0.0f);
    ASSERT_EQ(MenuSystem::instance->CurrentScreen(), homeScreen);

    PlayAll();
    GameManager::OnGamePaused();
    EXPECT_EQ(Channels(), kAllPlaying);
    GameManager::OnGameOut();
    // Longer than the crash's 120-frame delay, so a pause that was merely late would be seen.
    Frames(150);
    EXPECT_EQ(On(sm->musicAudio), "playing GameLoop");

    MenuSystem::instance->ShowScreen(pauseScreen, 0.0f);
    GameManager::OnGamePaused();
    EXPECT_EQ(On(sm->musicAudio), "paused GameLoop");
}

// The second manager must stay inert: no audio sources on its object, no subscription to the pause
// event and no claim on soundMan. Its own ButtonPress clip does not matter, because the static
// calls go to the first manager.
TEST_F(SoundTest, ASecondManagerNeitherAddsChannelsNorReplacesTheFirst) {
    const size_t channels = go->components().size();
    const size_t listeners = GameManager::OnGamePaused.count();
    GameObject* other = world.CreateObject("SoundManager2");
    auto* second = other->AddComponent<SoundManager>();
    second->sounds.push_back(Audio::MakeSilentClip("ButtonPress", 1.0f));
    EXPECT_EQ(SoundManager::soundMan, sm);
    EXPECT_EQ(other->components().size(), 1u);
    EXPECT_FALSE(second->sfxAudio);
    EXPECT_EQ(go->components().size(), channels);
    EXPECT_EQ(GameManager::OnGamePaused.count(), listeners);
    SoundManager::PlaySfx("ButtonPress");
    EXPECT_EQ(On(sm->sfxAudio), "playing ButtonPress");

    world.DestroyImmediate(other);
    EXPECT_EQ(SoundManager::soundMan, sm) << "a later manager going does not take the first with it";
    sm->SetEnabled(false);
    // Subscriptions follow the enabled state: disabling the manager removes exactly one pause
    // listener.
    EXPECT_EQ(GameManager::OnGamePaused.count(), listeners - 1);
    sm->SetEnabled(true);
}

TEST_F(SoundTest, LoadGameClipsSortsTheFolderIntoMusicAndSounds) {
    const auto dir = std::filesystem::temp_directory_path() / "bexo_sound_clips";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (const char* n : {"IntroLoop", "GameLoop", "AMNA_SAMNA", "ButtonPress", "Vorkan inform_1"})
        WriteWav(dir / (std::string(n) + ".wav"));
    // The clip folder is a global setting, so it is saved here and put back before the assertions,
    // where a failed ASSERT could otherwise skip the restore.
    const auto folder = Audio::ClipFolder();
    Audio::SetClipFolder(dir);
    GameObject* fresh = world.CreateObject("Other");
    // The fixture's manager has to go first. While it exists a new one is ignored and gets no
    // channels, and m->musicAudio below would be empty.
    world.DestroyImmediate(go);
    auto* m = fresh->AddComponent<SoundManager>();
    LoadGameClips(*m);
    Audio::SetClipFolder(folder);
    std::filesystem::remove_all(dir);

    std::vector<std::string> music, sounds;
    for (auto& c : m->music)
        music.push_back(c->name());
    for (auto& c : m->sounds)
        sounds.push_back(c->name());
    // The files were written with IntroLoop first, but the lists are expected in name order, so
    // the order in which the system lists the folder cannot show through.
    EXPECT_EQ(music, (std::vector<std::string>{"AMNA_SAMNA", "GameLoop", "IntroLoop"}));
    EXPECT_EQ(sounds, (std::vector<std::string>{"ButtonPress", "Vorkan inform_1"}));
    for (auto& c : m->music)
        EXPECT_TRUE(c->streamed()) << c->name() << ": music plays from its file";
    for (auto& c : m->sounds)
        EXPECT_FALSE(c->streamed()) << c->name() << ": effects stay decoded";
    ASSERT_TRUE(m->introMix && m->gameMix);
    // The music channel is on the intro group as soon as the clips are loaded, before any track is
    // played.
    EXPECT_EQ(m->musicAudio->outputAudioMixerGroup(), m->introMix);
    // The folder has been deleted by now, and the play still counts.
    SoundManager::PlayDialogue("Vorkan inform_1");
    EXPECT_EQ(Count("Vorkan inform_1"), 1u);
}

TEST_F(SoundTest, TheShippedClipsAllLoad) {
    if (!std::filesystem::exists(Audio::ClipFolder() / "IntroLoop.ogg")) GTEST_SKIP() << "no clips yet";
    LoadGameClips(*sm);
    // The fixture had already put three tracks in the list, so a size of 3 also shows that loading
    // replaces the lists instead of adding to them, which would give 6.
    EXPECT_EQ(sm->music.size(), 3u);
    for (const char* n : {"ButtonPress", "ButtonInvalid", "Pause", "Explosion", "Skarn_can_never_defeated",
                          "Vorkan inform_1"})
        EXPECT_NE(sm->FindSound(n), nullptr) << n;
    for (auto* list : {&sm->music, &sm->sounds})
        for (auto& c : *list) {
            EXPECT_TRUE(c->loaded()) << c->name();
            EXPECT_GT(c->length(), 0.0f) << c->name();
        }
    // The effects a run plays all the time start the moment they are played; the spoken lines wait to be
    // decoded when they are said.
    for (const char* n : {"Coin", "CoinBag", "Jump1", "Jump2", "ButtonPress", "Count1", "CountGo", "PowerUp"})
        EXPECT_FALSE(sm->FindSound(n)->onDemand()) << n;
    for (const char* n : {"Skarn_intro", "Brakko_1", "Vorkan inform_1", "VillainIntro"})
        EXPECT_TRUE(sm->FindSound(n)->onDemand()) << n;
    for (auto& c : sm->music)
        EXPECT_FALSE(c->onDemand()) << c->name() << " streams";
}

TEST_F(SoundTest, SoundFxManagerFollowsTheSoundSetting) {
    PlayerPrefs::Bind(nullptr);
    PlayerPrefs::SetInt("Sound", 0);
    GameObject* engine = world.CreateObject("VillainEngine");
    // The object is inactive while it is put together, so the setting is first read when both
    // components are in place. It is read again on activation, which is why the object is switched
    // off and on after the setting changes.
    engine->SetActive(false);
    auto* hum = engine->AddComponent<AudioSource>();
    engine->AddComponent<SoundFxManager>();
    engine->SetActive(true);
    EXPECT_FALSE(hum->enabled());
    engine->SetActive(false);
    PlayerPrefs::SetInt("Sound", 1);
    engine->SetActive(true);
    EXPECT_TRUE(hum->enabled());
    PlayerPrefs::Bind(nullptr);
}

TEST_F(SoundTest, InitSoundToggleShowsTheStoredSettingWithoutFiringTheSwitch) {
    PlayerPrefs::Bind(nullptr);
    GameObject* screen = world.CreateObject("Settings");
    // Kept inactive until the toggle field is assigned, because the stored setting is applied when
    // the object becomes active.
    screen->SetActive(false);
    auto* toggle = screen->AddComponent<Toggle>();
    int fired = 0;
    toggle->onValueChanged.push_back([&](bool) { ++fired; });
    screen->AddComponent<InitSoundToggle>()->toggle = toggle;
    // Zero is off and any other number is on, hence the 7. The values also make the toggle change
    // state between rounds, so a callback fired by such a change would be counted.
    for (int stored : {0, 1, 7}) {
        PlayerPrefs::SetInt("Sound", stored);
        screen->SetActive(true);
        EXPECT_EQ(toggle->isOn(), stored != 0) << stored;
        screen->SetActive(false);
    }
    EXPECT_EQ(fired, 0) << "showing the setting must not switch the sound";
    PlayerPrefs::Bind(nullptr);
}
