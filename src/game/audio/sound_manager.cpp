/*
 * Plays music and effects through the channels of one claimed manager, and pauses or resumes them
 * on the game's events. Static calls look a clip up by name, or take it directly, and play it on a
 * channel; with no manager they do nothing. Music commands first stop a running fade, and event
 * handlers first cancel a delayed pause or resume, so in both cases the latest one decides.
 * LoadGameClips has to fill the clip lists before a name can be found.
 */
#include "game/audio/sound_manager.h"

#include <algorithm>
#include <iterator>

#include "engine/ui/toggle.h"

#include "engine/audio/audio.h"
#include "engine/storage/settings_store.h"
#include "game/core/game_manager.h"
#include "game/ui/menu_system.h"

namespace bexo {

namespace {

bool MainMenuIsCurrent() {
    MenuSystem* menus = MenuSystem::instance;
    MenuScreen* current = menus ? menus->CurrentScreen() : nullptr;
    if (!current) return false;
    // The screen's name is compared only when the game manager cannot supply its main menu.
    if (GameManager::instance && GameManager::instance->mainMenu)
        return current == GameManager::instance->mainMenu;
    return current->gameObject()->name == "mainMenu";
}

double RealNow() {
    // The unscaled clock keeps the fades in real seconds, whatever the game's time scale is. A
    // current world is required.
    return NsToSeconds(World::current()->clock.unscaledNs);
}

}  // namespace

void SoundManager::Awake() {
    active_ = false;  // a copy of the manager is a later one too
    // A manager that fails to claim the role gets no channels, and active_ staying false makes
    // OnEnable and OnDisable skip the event wiring too.
    if (!ClaimIfFree(this)) return;
    active_ = true;
    sfxAudio = gameObject()->AddComponent<AudioSource>();
    musicAudio = gameObject()->AddComponent<AudioSource>();
    musicAudio->loop = true;
    musicAudio->isMusic = true;
    musicAudio->SetVolume(1.0f);
    musicAudio->SetOutputAudioMixerGroup(introMix);
    jumpFxAudio = gameObject()->AddComponent<AudioSource>();
    powerUpFxAudio = gameObject()->AddComponent<AudioSource>();
    dialogueAudio = gameObject()->AddComponent<AudioSource>();
}

void SoundManager::OnEnable() {
    if (!active_) return;
    // These four subscriptions must match the removals in OnDisable, or a disabled manager would
    // still be called.
    GameManager::OnGamePaused += {this, &SoundManager::OnPaused};
    GameManager::OnGameOut += {this, &SoundManager::OnOut};
    GameManager::OnGameResumed += {this, &SoundManager::OnResumed};
    GameManager::OnGameMenus += {this, &SoundManager::OnMenus};
}

void SoundManager::OnDisable() {
    if (!active_) return;
    GameManager::OnGamePaused -= {this, &SoundManager::OnPaused};
    GameManager::OnGameOut -= {this, &SoundManager::OnOut};
    GameManager::OnGameResumed -= {this, &SoundManager::OnResumed};
    GameManager::OnGameMenus -= {this, &SoundManager::OnMenus};
}

void SoundManager::OnDestroy() {
    Release(this);
}

// ---- lookup and channels -------------------------------------------------------------------------------

const AudioClipRef* SoundManager::Lookup(const std::vector<AudioClipRef>& list, std::string_view name) {
    // Empty entries are skipped and the first match wins. The result points into the list, so it
    // must not be kept across a change to that list.
    for (const AudioClipRef& c : list)
        if (c && c->name() == name) return &c;
    return nullptr;
}

AudioClip* SoundManager::FindSound(std::string_view name) const {
    const AudioClipRef* c = Lookup(sounds, name);
    return c ? c->get() : nullptr;
}

AudioClip* SoundManager::FindMusic(std::string_view name) const {
    const AudioClipRef* c = Lookup(music, name);
    return c ? c->get() : nullptr;
}

void SoundManager::PlayOn(AudioSource* channel, const AudioClipRef& clip) {
    // An empty clip leaves the sound already on the channel playing.
    if (!channel || !clip) return;
    // A fresh start even on a paused channel: a button pressed in the pause menu must be heard.
    channel->Stop();
    channel->SetClip(clip);
    channel->Play();
}

void SoundManager::PlayNamed(Channel channel, std::string_view name) {
    if (!soundMan) return;
    // The channel is a pointer to member, so callers can name it without having a manager; it is
    // read only after the check above. An unknown name leaves the channel alone.
    if (const AudioClipRef* c = Lookup(soundMan->sounds, name)) PlayOn(soundMan->*channel, *c);
}

void SoundManager::PlayClip(Channel channel, const AudioClipRef& clip) {
    if (soundMan) PlayOn(soundMan->*channel, clip);
}

void SoundManager::PlaySfx(std::string_view sfxName) {
    PlayNamed(&SoundManager::sfxAudio, sfxName);
}
void SoundManager::PlaySfx(const AudioClipRef& clip) {
    PlayClip(&SoundManager::sfxAudio, clip);
}
void SoundManager::PlayDialogue(std::string_view dialogueName) {
    PlayNamed(&SoundManager::dialogueAudio, dialogueName);
}
void SoundManager::StopDialogue() {
    if (soundMan && soundMan->dialogueAudio) soundMan->dialogueAudio->Stop();
}
void SoundManager::PlayPowerUpFx(const AudioClipRef& clip) {
    PlayClip(&SoundManager::powerUpFxAudio, clip);
}
void SoundManager::PlayPowerUpFx(std::string_view name) {
    PlayNamed(&SoundManager::powerUpFxAudio, name);
}
void SoundManager::PlayJumpFx(const AudioClipRef& clip) {
    PlayClip(&SoundManager::jumpFxAudio, clip);
}
void SoundManager::PlayJumpFx(std::string_view name) {
    PlayNamed(&SoundManager::jumpFxAudio, name);
}

// ---- music -----------------------------------------------------------------------------------------------

void SoundManager::PlayMusic(std::string_view trackName) {
    if (!soundMan) return;
    SoundManager& sm = *soundMan;
    AudioSource* channel = sm.musicAudio;
    const AudioClipRef* track = Lookup(sm.music, trackName);
    if (!channel || !track) return;
    sm.StopFade();
    // Read before the volume is reset to 1, because it is the level the intro's fade aims for.
    // After SetMusicVolume(0.4), IntroLoop rises from 0 to 0.4, while another track starts at 1.
    const float before = channel->volume();
    const bool intro = trackName == "IntroLoop";
    // A track that is neither GameLoop nor IntroLoop keeps the mixer group the channel already
    // has.
    if (trackName == "GameLoop") channel->SetOutputAudioMixerGroup(sm.gameMix);
    if (intro) channel->SetOutputAudioMixerGroup(sm.introMix);
    channel->SetClip(*track);
    channel->ResetTime();
    channel->SetVolume(1.0f);
    channel->Play();
    // Started after the play so that its first step, at once, brings the volume down to 0.
    if (intro && sm.isActiveAndEnabled()) sm.fade_ = sm.StartCoroutine(sm.FadeIn(kIntroFadeIn, before));
}

void SoundManager::PauseMusic(float fadeTime) {
    if (!soundMan || !soundMan->musicAudio) return;
    SoundManager& sm = *soundMan;
    sm.StopFade();
    // With no fade time, or when the manager is not active and enabled, the music pauses at once
    // and its volume is left unchanged.
    if (fadeTime > 0.0f && sm.isActiveAndEnabled())
        sm.fade_ = sm.StartCoroutine(sm.FadeOut(fadeTime, sm.musicAudio->volume()));
    else
        sm.musicAudio->Pause();
}

void SoundManager::UnpauseMusic() {
    if (!soundMan || !soundMan->musicAudio) return;
    soundMan->StopFade();
    // A finished fade-out leaves the volume at 0, so it has to be raised before the music plays
    // again.
    soundMan->musicAudio->SetVolume(1.0f);
    soundMan->musicAudio->Play();
}

void SoundManager::SetMusicVolume(float volumeLevel) {
    if (!soundMan || !soundMan->musicAudio) return;
    soundMan->StopFade();
    soundMan->musicAudio->SetVolume(volumeLevel);
}

void SoundManager::StopFade() {
    // The latest music command wins: a fade left running would undo it (or pause the music it started).
    StopCoroutine(fade_);
}

Routine SoundManager::FadeIn(float duration, float target) {
    const double start = RealNow();
    for (;;) {
        const double elapsed = RealNow() - start;
        // Fetched anew on each step, since the channel may have gone while the routine waited for
        // the next frame.
        AudioSource* m = musicAudio;
        if (!m) co_return;
        // The small margin lets a frame that lands a rounding error short of the end count as
        // finished. It also ends a fade of zero length here, before the division below.
        if (elapsed + 1e-6 >= duration) {
            m->SetVolume(target);
            co_return;
        }
        // With a target of 0.8 and a duration of 2 seconds, the volume is 0.4 after 1 second.
        m->SetVolume(static_cast<float>(target * elapsed / duration));
        co_await NextFrame();
    }
}

Routine SoundManager::FadeOut(float duration, float from) {
    const double start = RealNow();
    for (;;) {
        const double elapsed = RealNow() - start;
        AudioSource* m = musicAudio;
        if (!m) co_return;
        if (elapsed + 1e-6 >= duration) {
            m->SetVolume(0.0f);
            m->Pause();
            co_return;
        }
        // Starting from 0.8 with a duration of 2 seconds, the volume is 0.6 after half a second.
        m->SetVolume(static_cast<float>(from * (1.0 - elapsed / duration)));
        co_await NextFrame();
    }
}

// ---- pause and resume -------------------------------------------------------------------------------

void SoundManager::PauseSound() {
    // Checked when the pause actually runs, so if the main menu has come up during the delay set
    // by OnOut, its sound is left playing.
    if (MainMenuIsCurrent()) return;
    for (AudioSource* ch : {powerUpFxAudio.get(), sfxAudio.get(), musicAudio.get(), dialogueAudio.get()})
        if (ch) ch->Pause();
}

void SoundManager::ResumeSound() {
    // A power-up effect cut off by the pause is dropped for good, while the channels below carry
    // on from where they were paused.
    if (powerUpFxAudio) powerUpFxAudio->Stop();
    for (AudioSource* ch : {sfxAudio.get(), musicAudio.get(), dialogueAudio.get()})
        if (ch) ch->UnPause();
}

void SoundManager::CancelDelayedSound() {
    // A delayed pause or resume still waiting belongs to an earlier event; the newest one decides.
    CancelInvoke(&SoundManager::PauseSound);
    CancelInvoke(&SoundManager::ResumeSound);
}

void SoundManager::OnPaused() {
    CancelDelayedSound();
    PauseSound();
}

void SoundManager::OnOut() {
    CancelDelayedSound();
    // The power-up effect ends at once; the other channels play on until the delayed pause.
    if (powerUpFxAudio) powerUpFxAudio->Stop();
    Invoke(&SoundManager::PauseSound, kPauseAfterGameOut);
}

void SoundManager::OnResumed() {
    CancelDelayedSound();
    // A new pause during this delay cancels the waiting resume, so the sound stays paused.
    Invoke(&SoundManager::ResumeSound, kResumeAfterResumed);
}

void SoundManager::OnMenus() {
    CancelDelayedSound();
    ResumeSound();
}

// ---- content and the master switch ----------------------------------------------------------------------

void LoadGameClips(SoundManager& manager) {
    // Clearing first keeps a second call from listing each clip twice.
    manager.sounds.clear();
    manager.music.clear();
    // The tracks play from their files as they go; only the short effects are kept decoded.
    static constexpr std::string_view kTracks[] = {"IntroLoop", "GameLoop", "AMNA_SAMNA"};
    for (AudioClipRef& clip : Audio::LoadClips(kTracks, kDecodeOnDemandFrom)) {
        // A clip counts as music only if its name is in kTracks. A new track missing from that
        // list would land among the sounds, where PlayMusic does not look.
        const bool isMusic =
            std::find(std::begin(kTracks), std::end(kTracks), clip->name()) != std::end(kTracks);
        (isMusic ? manager.music : manager.sounds).push_back(std::move(clip));
    }
    // Existing groups are kept, so a repeated call does not part the manager from the group its
    // music channel already uses.
    if (!manager.introMix) manager.introMix = std::make_shared<AudioMixerGroup>("IntroMix");
    if (!manager.gameMix) manager.gameMix = std::make_shared<AudioMixerGroup>("GameMix");
    // The manager may have woken before its groups existed: music starts out on the menus' group.
    if (AudioSource* m = manager.musicAudio; m && !m->outputAudioMixerGroup())
        m->SetOutputAudioMixerGroup(manager.introMix);
}

void SoundFxManager::OnEnable() {
    // The setting is read only on enabling, so a later change reaches this source the next time it
    // is enabled. With nothing stored, the sound is on.
    if (AudioSource* source = GetComponent<AudioSource>())
        source->SetEnabled(PlayerPrefs::GetInt("Sound", 1) == 1);
}

void InitSoundToggle::OnEnable() {
    // A missing setting shows as on, the same default that SoundFxManager uses.
    if (Toggle* t = toggle.get()) t->SetIsOnWithoutNotify(PlayerPrefs::GetInt("Sound", 1) != 0);
}

}  // namespace bexo
