// A component that plays one clip at a time on a mixer channel of its own: volume, mute, loop, an optional
// mixer group, and Play / Stop / Pause / UnPause. A disabled source is silent and does not play.
#pragma once

#include <cstdint>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/scene/component.h"
#include "engine/time/time.h"

namespace bexo {

namespace detail {
struct AudioCore;
}

class AudioSource : public Component {
public:
    AudioSource() = default;
    /// A copy has the original's settings and clip, and is stopped.
    AudioSource(const AudioSource& o);
    ~AudioSource() override;

    /// Play the clip whenever the source becomes enabled.
    bool playOnAwake = false;
    /// Read when a clip starts.
    bool loop = false;
    /// Kept for content; the mixer plays every clip at its own rate.
    float pitch = 1.0f;
    /// The source of the game's music: Audio::MusicNow() reports its clip.
    bool isMusic = false;

    const AudioClipRef& clip() const { return clip_; }
    /// Another clip stops whatever was playing.
    void SetClip(AudioClipRef clip);
    float volume() const { return volume_; }
    /// Clamped to [0, 1].
    void SetVolume(float volume);
    bool mute() const { return mute_; }
    void SetMute(bool mute);
    const AudioMixerGroupRef& outputAudioMixerGroup() const { return group_; }
    void SetOutputAudioMixerGroup(AudioMixerGroupRef group);

    /// Starts the clip from its position (the start, unless paused: then it carries on). Replaces whatever
    /// the source was playing.
    void Play();
    void Stop();
    void Pause();
    void UnPause();
    /// Started, not stopped, not paused, and (unless looping) not yet at its end.
    bool isPlaying() const;
    bool isPaused() const { return state_ == State::Paused; }
    /// Play position in seconds.
    float time() const;
    /// Back to the start: a playing clip starts over, a paused one will start over when it carries on.
    void ResetTime();
    /// The mixer channel the source plays on, from its first play; -1 before.
    int channel() const { return channel_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend struct detail::AudioCore;
    friend class Audio;
    enum class State : uint8_t { Stopped, Playing, Paused };

    void StartClip();
    void ApplyVolume() const;
    bool Running() const;
    TimeNs PositionNs() const;
    void Refresh() const;
    void EnsureChannel();

    AudioClipRef clip_;
    AudioClipRef current_;  // what the channel plays; the clip it started with
    AudioMixerGroupRef group_;
    float volume_ = 1.0f;
    bool mute_ = false;
    bool looping_ = false;
    bool restartOnResume_ = false;
    mutable State state_ = State::Stopped;
    int channel_ = -1;
    int registry_ = -1;
    mutable TimeNs elapsedNs_ = 0;  // play position up to resumedNs_
    TimeNs resumedNs_ = 0;
};

}  // namespace bexo
