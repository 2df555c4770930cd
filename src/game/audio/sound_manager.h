// Everything the game sounds: effects, music, jump and powerup sounds and spoken lines, each on a channel
// of its own so that none cuts another off; music routed through the menus' or the runs' mixer group and
// faded on real time; channels paused and resumed with the game's pause, crash and menu events.
#pragma once

#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_singleton.h"

namespace bexo {

class SoundManager : public Component, public SceneSingleton<SoundManager> {
public:
    /// The first manager that wakes; any later one does nothing at all.
    static inline SoundManager*& soundMan = SceneSingleton<SoundManager>::instance;

    /// Effects and spoken lines, and music tracks, looked up by clip name (set by content).
    std::vector<AudioClipRef> sounds;
    std::vector<AudioClipRef> music;
    /// Music routing for the menus and for runs (set by content).
    AudioMixerGroupRef introMix, gameMix;

    // The channels, added to this object when it wakes.
    Ref<AudioSource> sfxAudio, musicAudio, jumpFxAudio, powerUpFxAudio, dialogueAudio;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Every static operation does nothing when there is no manager. Playing a clip on a channel replaces
    // whatever that channel was playing; a name no clip has plays nothing.
    static void PlaySfx(std::string_view sfxName);
    static void PlaySfx(const AudioClipRef& clip);
    static void PlayDialogue(std::string_view dialogueName);
    static void StopDialogue();
    static void PlayPowerUpFx(const AudioClipRef& clip);
    static void PlayPowerUpFx(std::string_view name);
    static void PlayJumpFx(const AudioClipRef& clip);
    static void PlayJumpFx(std::string_view name);
    /// "GameLoop" plays through gameMix; "IntroLoop" through introMix, fading in over 2 s of real time up
    /// to the music volume it had before the call.
    static void PlayMusic(std::string_view trackName);
    /// Fades out over fadeTime seconds of real time, then pauses; at once when fadeTime <= 0.
    static void PauseMusic(float fadeTime);
    static void UnpauseMusic();
    /// Clamped to [0, 1].
    static void SetMusicVolume(float volumeLevel);

    // Event handlers (subscribed while enabled).
    /// Pauses the powerup, effects, music and dialogue channels, unless the main menu is the current screen.
    void PauseSound();
    /// Stops the powerup channel and unpauses the effects, music and dialogue channels.
    void ResumeSound();
    void OnPaused();   // pause sound at once
    void OnOut();      // stop the powerup channel, pause sound 2 s later
    void OnResumed();  // resume sound 4 s later (scaled), so the countdown runs without the music
    void OnMenus();    // resume sound at once

    /// The clip of that name in `sounds` / `music`, or null.
    AudioClip* FindSound(std::string_view name) const;
    AudioClip* FindMusic(std::string_view name) const;

    static constexpr float kIntroFadeIn = 2.0f;
    static constexpr float kPauseAfterGameOut = 2.0f;
    static constexpr float kResumeAfterResumed = 4.0f;

private:
    static const AudioClipRef* Lookup(const std::vector<AudioClipRef>& list, std::string_view name);
    static void PlayOn(AudioSource* channel, const AudioClipRef& clip);
    using Channel = Ref<AudioSource> SoundManager::*;
    /// The manager's clip called `name` from `sounds`, on that channel of the manager.
    static void PlayNamed(Channel channel, std::string_view name);
    static void PlayClip(Channel channel, const AudioClipRef& clip);
    void StopFade();
    void CancelDelayedSound();
    Routine FadeIn(float duration, float target);
    Routine FadeOut(float duration, float from);

    bool active_ = false;  // this is the manager, not a later one
    RoutineHandle fade_;
};

/// Loads every clip in the audio asset folder into the manager: the music tracks ("IntroLoop", "GameLoop",
/// "AMNA_SAMNA"), streamed, into `music`, the rest into `sounds`; makes the two music groups if content
/// gave none. Effects shorter than kDecodeOnDemandFrom (coins, jumps, buttons, the countdown) are decoded
/// up front so they start the moment they are played; the spoken lines and long effects are decoded when
/// played and freed once played.
void LoadGameClips(SoundManager& manager);
/// Seconds.
inline constexpr float kDecodeOnDemandFrom = 1.0f;

/// Keeps its object's audio source enabled exactly when the "Sound" setting is on.
class SoundFxManager : public Component {
public:
    void OnEnable() override;
};

class Toggle;

/// Shows the stored sound setting on the settings screen's switch whenever the screen opens.
class InitSoundToggle : public Component {
public:
    Ref<Toggle> toggle;
    void OnEnable() override;
};

}  // namespace bexo
