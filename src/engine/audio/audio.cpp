/*
 * Keeps one process-wide audio layer that loads clips, hands playback channels to sources and
 * passes the work to a replaceable backend. Loading probes a file, decodes it when the backend
 * makes sound, and records the clip by weak reference, so callers own clips and the layer only
 * finds them again. Decoded data belongs to the backend that made it, so it must be freed there
 * before another takes over. Sources join the shared registry when they take a channel and leave
 * when they release it; pausing, volume changes and backend swaps walk that registry.
 */
#include "engine/audio/audio.h"

#include <algorithm>
#include <system_error>

#include "engine/audio/audio_core.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/scene/world.h"

#ifndef BEXO_ASSET_DIR
#define BEXO_ASSET_DIR "assets"
#endif

namespace bexo {
namespace detail {

AudioCore& Core() {
    static AudioCore core;
    return core;
}

// Starts on the null backend, so `backend` is usable before Audio::Init runs.
AudioCore::AudioCore()
    : backend(MakeNullBackend()), clipFolder(std::filesystem::path(BEXO_ASSET_DIR) / "audio") {
    sources.reserve(64);
    freeChannels.reserve(64);
}

namespace {
// A plain bool has no destructor, so it can still be read after the static AudioCore is destroyed.
bool coreGone = false;  // the layer is torn down at exit: clips still held then free nothing more
}

AudioCore::~AudioCore() {
    // Sources that outlive the layer must not reach back into it.
    for (AudioSource* s : sources) {
        s->channel_ = -1;
        s->registry_ = -1;
    }
    sources.clear();
    // Runs in the destructor body because `backend` is still alive here; members are destroyed
    // only afterwards.
    for (auto& weak : library)
        if (AudioClipRef clip = weak.lock(); clip && clip->data_) {
            backend->Free(clip->data_);
            clip->data_ = nullptr;
        }
    coreGone = true;
}

// On-demand loading cannot report a length, so a caller that asks for one gets a full load
// instead. Streaming takes precedence over both.
bool AudioCore::LoadInto(AudioClip& clip, float* length, std::string* error) const {
    if (clip.streamed_) return backend->LoadStream(clip.file_, &clip.data_, length, error);
    if (clip.onDemand_ && !length) return backend->LoadOnDemand(clip.file_, &clip.data_, error);
    return backend->Load(clip.file_, &clip.data_, length, error);
}

// Called from the clip's destructor, when its weak references have already expired; that is how
// the entries to drop are recognised. The path entry goes only if expired, so a live clip under
// the same path keeps its place.
void AudioCore::Forget(AudioClip& clip) {
    if (clip.data_) backend->Free(clip.data_);
    clip.data_ = nullptr;
    std::erase_if(library, [](const std::weak_ptr<AudioClip>& w) { return w.expired(); });
    if (auto it = byFile.find(clip.file_); it != byFile.end() && it->second.expired()) byFile.erase(it);
}

void WarnUnreadableClip(const std::string& name, const std::string& reason) {
    Debug::LogWarning("audio: clip '" + name + "' cannot be read (" + reason + "); it will play silence");
}

TimeNs AudioCore::Now() {
    World* w = World::current();
    return w ? w->clock.unscaledNs : 0;
}

// Swaps the backend while clips and sources live on. Sources stop and clip data is freed through
// the old backend first, since its handles mean nothing to the next one.
void AudioCore::UseBackend(std::unique_ptr<AudioBackend> next) {
    for (AudioSource* s : sources)
        s->Stop();
    for (auto& weak : library)
        if (AudioClipRef clip = weak.lock(); clip && clip->data_) {
            backend->Free(clip->data_);
            clip->data_ = nullptr;
        }
    backend = std::move(next);
    // Sources and the free list keep their channel numbers across the swap, so the new backend
    // needs the same count.
    backend->SetChannelCount(channelCount);
    if (backend->kind() == AudioBackendKind::Null) return;
    for (auto& weak : library) {
        AudioClipRef clip = weak.lock();
        if (!clip || !clip->readable_) continue;
        std::string error;
        if (!LoadInto(*clip, nullptr, &error)) {
            clip->data_ = nullptr;
            // A clip that fails here is skipped by later swaps too, so it is warned about once.
            clip->readable_ = false;
            WarnUnreadableClip(clip->name_, error);
        }
    }
}

// Clips with the same name share one counter: a/hit.ogg and b/hit.wav both count under "hit". The
// map's nodes don't move on insertion, so the kept pointer stays valid.
void AudioCore::Register(AudioClip& clip) {
    auto it = counts.try_emplace(clip.name_, 0).first;
    clip.playCount_ = &it->second;
}

void AudioCore::CountPlay(AudioClip& clip) {
    if (!clip.playCount_) Register(clip);  // a clip made outside the layer: counted from its first play
    ++*clip.playCount_;
}

// Reuses the most recently freed channel, and grows the backend only when none is free. It sets
// `registry_` but not `channel_`; the caller must store the returned number, or ReleaseChannel
// will ignore the source.
int AudioCore::AcquireChannel(AudioSource* s) {
    int ch;
    if (!freeChannels.empty()) {
        ch = freeChannels.back();
        freeChannels.pop_back();
    } else {
        ch = channelCount++;
        backend->SetChannelCount(channelCount);
    }
    s->registry_ = static_cast<int>(sources.size());
    sources.push_back(s);
    return ch;
}

void AudioCore::ReleaseChannel(AudioSource* s) {
    if (s->channel_ < 0) return;
    backend->Stop(s->channel_);
    freeChannels.push_back(s->channel_);
    const auto idx = static_cast<size_t>(s->registry_);
    // Removes in constant time by moving the last source into the gap: releasing A from [A, B, C]
    // leaves [C, B], with C's index now 0. If `s` is itself last, it is assigned to itself, so its
    // `registry_` must be reset after this.
    sources[idx] = sources.back();
    sources[idx]->registry_ = static_cast<int>(idx);
    sources.pop_back();
    s->channel_ = -1;
    s->registry_ = -1;
    if (music == s) music = nullptr;
}

void AudioCore::SetListenerPaused(bool paused) {
    // Without this check a second pause would add the same stretch of playing time again.
    if (paused == listenerPaused) return;
    const TimeNs now = Now();
    for (AudioSource* s : sources) {
        if (s->state_ != AudioSource::State::Playing) continue;
        if (paused) {
            // Banks the time played so far. A source resumed at 2 s and paused at 5 s gains 3 s;
            // resuming at 9 s restarts the count there, so the 4 s of silence are left out.
            s->elapsedNs_ += now - s->resumedNs_;
            backend->Pause(s->channel_);
        } else {
            s->resumedNs_ = now;
            backend->Resume(s->channel_);
        }
    }
    listenerPaused = paused;
}

void AudioCore::RefreshVolumes() {
    for (AudioSource* s : sources)
        s->ApplyVolume();
}

}  // namespace detail

// ---- Audio --------------------------------------------------------------------------------------------

void Audio::Init(AudioBackendKind kind) {
    auto& core = detail::Core();
    ResetPlayCounts();
    if (kind == AudioBackendKind::Device) {
        std::string error;
        if (auto sdl = detail::MakeDeviceBackend(&error)) {
            core.UseBackend(std::move(sdl));
            return;
        }
        Debug::LogWarning("audio: no sound device (" + error + "); running silent");
    }
    core.UseBackend(detail::MakeNullBackend());
}

// Held clips stay valid but lose their decoded data; a later Init with a device loads the readable
// ones again.
void Audio::Shutdown() {
    detail::Core().UseBackend(detail::MakeNullBackend());
}

void Audio::FinishLoading() {
    detail::Core().backend->FinishLoading();
}

size_t Audio::DecodedBytes() {
    return detail::Core().backend->DecodedBytes();
}

AudioBackendKind Audio::Backend() {
    return detail::Core().backend->kind();
}

const std::filesystem::path& Audio::ClipFolder() {
    return detail::Core().clipFolder;
}

void Audio::SetClipFolder(const std::filesystem::path& folder) {
    detail::Core().clipFolder = folder;
}

AudioClip::~AudioClip() {
    if (file_.empty() || detail::coreGone) return;  // a silent clip holds nothing of the layer's
    detail::Core().Forget(*this);
}

// Never returns null: an unreadable file still yields a registered clip. A path already held
// returns the existing clip, whatever `streamed` and `onDemandFrom` say this time.
AudioClipRef Audio::LoadClip(const std::filesystem::path& file, bool streamed, float onDemandFrom) {
    auto& core = detail::Core();
    // Normalises the text only, so "sfx/../hit.ogg" and "hit.ogg" share a clip, but a relative and
    // an absolute path to one file do not.
    const std::filesystem::path key = file.lexically_normal();
    if (auto it = core.byFile.find(key); it != core.byFile.end())
        if (AudioClipRef held = it->second.lock()) return held;

    auto clip = std::make_shared<AudioClip>(key.stem().string());
    clip->file_ = key;
    clip->streamed_ = streamed;
    std::string error;
    float length = 0.0f;
    const detail::ProbeResult probe = detail::ProbeClip(key, &length, &error);
    const bool probed = probe == detail::ProbeResult::Ok;
    if (probed) {
        clip->readable_ = true;
        clip->length_ = length;
        // With `onDemandFrom` at 10, a 12 s clip is loaded on demand and an 8 s one in full.
        clip->onDemand_ = !streamed && length >= onDemandFrom;
    }
    // A probe that is neither Ok nor Unreadable leaves the decision to the backend, and the decode
    // then supplies the length. The null backend decodes nothing, so there such a clip stays
    // unreadable.
    if (core.backend->kind() != AudioBackendKind::Null && probe != detail::ProbeResult::Unreadable) {
        float decoded = 0.0f;
        std::string decodeError;
        if (core.LoadInto(*clip, probed ? nullptr : &decoded, &decodeError)) {
            if (!probed) clip->length_ = decoded;
            clip->readable_ = true;
        } else {
            clip->data_ = nullptr;
            clip->readable_ = false;
            error = decodeError;
        }
    }
    if (!clip->readable_) detail::WarnUnreadableClip(clip->name_, error);
    core.Register(*clip);
    core.library.push_back(clip);
    core.byFile.insert_or_assign(key, clip);
    return clip;
}

std::vector<AudioClipRef> Audio::LoadClips(const std::filesystem::path& folder,
                                           std::span<const std::string_view> streamed, float onDemandFrom) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string ext = it->path().extension().string();
        // Taking unsigned char matters: std::tolower is undefined for negative values other than
        // EOF.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if ((ext == ".ogg" || ext == ".wav") && it->is_regular_file(ec)) files.push_back(it->path());
    }
    // A listing error discards the files found so far as well.
    if (ec) {
        Debug::LogWarning("audio: cannot list the clip folder " + folder.string() + " (" + ec.message() +
                          "); the game will be silent");
        return {};
    }
    // Directory order is unspecified; sorting fixes the load order, and with it which of two clips
    // with one name FindClip meets first.
    std::sort(files.begin(), files.end());
    std::vector<AudioClipRef> clips;
    clips.reserve(files.size());
    for (const auto& f : files) {
        const std::string stem = f.stem().string();
        clips.push_back(
            LoadClip(f, std::find(streamed.begin(), streamed.end(), stem) != streamed.end(), onDemandFrom));
    }
    return clips;
}

// Searches clips loaded from files, in load order; those from MakeSilentClip are not in the
// library.
AudioClipRef Audio::FindClip(std::string_view name) {
    for (const auto& weak : detail::Core().library)
        if (AudioClipRef clip = weak.lock(); clip && clip->name() == name) return clip;
    return nullptr;
}

size_t Audio::HeldClipCount() {
    const auto& library = detail::Core().library;
    return static_cast<size_t>(
        std::count_if(library.begin(), library.end(), [](const auto& w) { return !w.expired(); }));
}

AudioClipRef Audio::MakeSilentClip(std::string name, float length) {
    auto clip = std::make_shared<AudioClip>(std::move(name), std::max(0.0f, length));
    detail::Core().Register(*clip);
    return clip;
}

const std::map<std::string, uint64_t>& Audio::PlayCounts() {
    return detail::Core().counts;
}

void Audio::ResetPlayCounts() {
    // Clips keep pointers to their entries, so the entries stay and only the numbers go.
    for (auto& [name, count] : detail::Core().counts)
        count = 0;
}

std::string_view Audio::MusicNow() {
    const AudioSource* m = detail::Core().music;
    if (!m || !m->isPlaying()) return {};
    return m->current_->name();
}

// ---- listener and mixer groups -----------------------------------------------------------------------

AudioListener::PauseSwitch& AudioListener::PauseSwitch::operator=(bool paused) {
    detail::Core().SetListenerPaused(paused);
    return *this;
}

AudioListener::PauseSwitch::operator bool() const {
    return detail::Core().listenerPaused;
}

AudioMixerGroup::AudioMixerGroup(std::string name, float volume)
    : name_(std::move(name)), volume_(Mathf::Clamp01(volume)) {}

// Reapplies the volume of every registered source, so sounds already playing follow the change at
// once.
void AudioMixerGroup::SetVolume(float volume) {
    volume_ = Mathf::Clamp01(volume);
    detail::Core().RefreshVolumes();
}

}  // namespace bexo
