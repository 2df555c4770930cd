/*
 * Runs one source's playback as a small state machine whose play position comes from the clock,
 * not from the output. Play() and ResetTime() go through StartClip(), which takes a channel, notes
 * the start time and starts the clip on the backend. No end-of-clip signal is used: Play(),
 * Pause(), isPlaying() and time() run Refresh() first, which compares the position with the clip's
 * length and marks the source stopped.
 */
#include "engine/audio/audio_source.h"

#include "engine/audio/audio_core.h"
#include "engine/core/math.h"

namespace bexo {

using detail::Core;

// Channel, play state and position stay at their defaults, so the copy does not share a channel
// that both would release.
AudioSource::AudioSource(const AudioSource& o)
    : Component(o),
      playOnAwake(o.playOnAwake),
      loop(o.loop),
      pitch(o.pitch),
      isMusic(o.isMusic),
      clip_(o.clip_),
      group_(o.group_),
      volume_(o.volume_),
      mute_(o.mute_) {}

AudioSource::~AudioSource() {
    // The core keeps raw pointers to the sources that hold a channel, so this one must be
    // withdrawn before it goes.
    Core().ReleaseChannel(this);
}

void AudioSource::SetClip(AudioClipRef clip) {
    if (clip == clip_) return;
    Stop();
    // Stop() returns early once a clip has run out, leaving current_ set, hence this separate
    // reset.
    current_.reset();  // a clip this source no longer plays is not kept alive by it
    clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
    volume_ = Mathf::Clamp01(volume);
    ApplyVolume();
}

void AudioSource::SetMute(bool mute) {
    mute_ = mute;
    ApplyVolume();
}

void AudioSource::SetOutputAudioMixerGroup(AudioMixerGroupRef group) {
    group_ = std::move(group);
    ApplyVolume();
}

void AudioSource::ApplyVolume() const {
    if (channel_ < 0) return;
    const float v = mute_ ? 0.0f : volume_ * (group_ ? group_->volume() : 1.0f);
    Core().backend->SetVolume(channel_, v);
}

void AudioSource::EnsureChannel() {
    if (channel_ < 0) channel_ = Core().AcquireChannel(this);
}

bool AudioSource::Running() const {
    return state_ == State::Playing && !Core().listenerPaused;
}

TimeNs AudioSource::PositionNs() const {
    return elapsedNs_ + (Running() ? detail::AudioCore::Now() - resumedNs_ : 0);
}

void AudioSource::Refresh() const {
    if (state_ != State::Playing || looping_ || !current_) return;
    // A 2 s clip counts as ended once its position is within kWaitToleranceNs of 2 s.
    if (PositionNs() + kWaitToleranceNs >= SecondsToNs(current_->length())) {
        state_ = State::Stopped;
        elapsedNs_ = 0;
    }
}

void AudioSource::StartClip() {
    EnsureChannel();
    auto& core = Core();
    current_ = clip_;
    looping_ = loop;
    restartOnResume_ = false;
    state_ = State::Playing;
    elapsedNs_ = 0;
    resumedNs_ = detail::AudioCore::Now();
    ApplyVolume();
    core.backend->Start(channel_, current_->data_, looping_);
    if (core.listenerPaused) core.backend->Pause(channel_);
    if (isMusic) core.music = this;
}

void AudioSource::Play() {
    if (!isActiveAndEnabled() || !clip_) return;
    Refresh();
    // Carrying on from a pause is not counted as a new play.
    if (state_ == State::Paused && current_ == clip_) {
        UnPause();
        return;
    }
    Core().CountPlay(*clip_);
    StartClip();
}

void AudioSource::Stop() {
    if (state_ == State::Stopped) return;
    state_ = State::Stopped;
    elapsedNs_ = 0;
    restartOnResume_ = false;
    if (channel_ >= 0) Core().backend->Stop(channel_);
    current_.reset();
}

void AudioSource::Pause() {
    Refresh();
    if (state_ != State::Playing) return;
    // Read before the state changes: once paused, PositionNs() leaves out the time since
    // resumedNs_.
    elapsedNs_ = PositionNs();
    state_ = State::Paused;
    Core().backend->Pause(channel_);
}

void AudioSource::UnPause() {
    if (state_ != State::Paused || !isActiveAndEnabled()) return;
    auto& core = Core();
    if (restartOnResume_) {
        // The position was set back while paused: the clip starts over, as a fresh play.
        core.CountPlay(*current_);
        StartClip();
        return;
    }
    state_ = State::Playing;
    resumedNs_ = detail::AudioCore::Now();
    // Under a listener pause the channel is not resumed, although the source already counts as
    // playing.
    if (!core.listenerPaused) core.backend->Resume(channel_);
}

bool AudioSource::isPlaying() const {
    Refresh();
    return state_ == State::Playing;
}

float AudioSource::time() const {
    Refresh();
    if (state_ == State::Stopped || !current_) return 0.0f;
    TimeNs pos = PositionNs();
    const TimeNs length = SecondsToNs(current_->length());
    // A 2 s loop at 5 s reads 1 s; the length test avoids a modulo by zero.
    if (looping_ && length > 0) pos %= length;
    return static_cast<float>(NsToSeconds(pos));
}

void AudioSource::ResetTime() {
    Refresh();
    if (state_ == State::Playing) {
        StartClip();
    } else if (state_ == State::Paused) {
        elapsedNs_ = 0;
        restartOnResume_ = true;
        Core().backend->Stop(channel_);
    }
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip_) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

}  // namespace bexo
