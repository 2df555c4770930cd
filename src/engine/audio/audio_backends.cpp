// The two outputs: nothing at all, and the sound device through SDL_mixer (one mixer channel per source;
// every effect a chunk decoded in the background, or when first played, music played from its file as it
// goes).
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/audio/audio_core.h"

namespace bexo::detail {
namespace {

class NullBackend final : public AudioBackend {
public:
    AudioBackendKind kind() const override { return AudioBackendKind::Null; }
    bool Load(const std::filesystem::path&, void** data, float*, std::string*) override {
        *data = nullptr;
        return true;
    }
    void Free(void*) override {}
    void SetChannelCount(int) override {}
    void Start(int, void*, bool) override {}
    void Stop(int) override {}
    void Pause(int) override {}
    void Resume(int) override {}
    void SetVolume(int, float) override {}
};

// Decoding every clip takes a few hundred milliseconds, so it is done on a thread of its own while the
// game starts: Load only queues the file. A channel asked to play a clip still being decoded starts it
// the moment the clip is ready (that clip is decoded next), keeping any pause asked for meanwhile.
// A streamed clip is only opened there; it plays on SDL_mixer's one music stream, so starting a streamed
// clip on any channel takes the stream from the channel that had it.
// A clip loaded on demand waits, undecoded, until a channel starts it; it is then decoded next and played
// as above. Each channel remembers the clip it was last started with; once no channel has a clip loaded
// on demand (stopped, given another clip, or found finished at the next start or stop of any channel),
// its sound is freed and the clip waits again.
class SdlMixerBackend final : public AudioBackend {
public:
    // An SDL thread: SDL keeps per-thread state for the threads that call it, and frees it only for its own.
    SdlMixerBackend()
        : worker_(SDL_CreateThread(
              [](void* self) {
                  static_cast<SdlMixerBackend*>(self)->DecodeQueued();
                  return 0;
              },
              "bexo-audio-decode", this)) {}
    ~SdlMixerBackend() override {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        if (worker_) SDL_WaitThread(worker_, nullptr);
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        for (auto& c : clips_) {
            if (c->chunk) Mix_FreeChunk(c->chunk);
            if (c->music) Mix_FreeMusic(c->music);
        }
        clips_.clear();
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    AudioBackendKind kind() const override { return AudioBackendKind::SdlMixer; }

    bool Load(const std::filesystem::path& file, void** data, float* length, std::string* error) override {
        return Add(file, false, false, data, length, error);
    }
    bool LoadStream(const std::filesystem::path& file, void** data, float* length,
                    std::string* error) override {
        return Add(file, true, false, data, length, error);
    }
    bool LoadOnDemand(const std::filesystem::path& file, void** data, std::string* error) override {
        return Add(file, false, true, data, nullptr, error);
    }
    bool Add(const std::filesystem::path& file, bool stream, bool onDemand, void** data, float* length,
             std::string* error) {
        auto clip = std::make_unique<Clip>();
        clip->file = file.string();
        clip->stream = stream;
        clip->onDemand = onDemand && worker_;
        if (clip->onDemand) {
            clip->state = Clip::State::Waiting;
        } else if (length || !worker_) {
            // The caller needs the length now (only the opened sound can tell it), or there is no thread
            // to decode on.
            if (!Open(*clip)) {
                *error = Mix_GetError();
                return false;
            }
            clip->state = Clip::State::Ready;
            int freq = 0, channels = 0;
            Uint16 format = 0;
            if (length && clip->music) {
                *length = static_cast<float>(std::max(0.0, Mix_MusicDuration(clip->music)));
            } else if (length && Mix_QuerySpec(&freq, &format, &channels) && freq > 0 && channels > 0) {
                const double frameBytes = static_cast<double>(channels) * (SDL_AUDIO_BITSIZE(format) / 8);
                *length = static_cast<float>(clip->chunk->alen / frameBytes / freq);
            }
        }
        std::lock_guard lock(mutex_);
        *data = clip.get();
        if (clip->state == Clip::State::Queued) queue_.push_back(clip.get());
        clips_.push_back(std::move(clip));
        wake_.notify_all();
        return true;
    }
    void Free(void* data) override {
        auto* clip = static_cast<Clip*>(data);
        std::lock_guard lock(mutex_);
        for (const Pending& p : pending_)
            if (p.clip == clip) Mix_HaltChannel(p.channel);
        DropPendingOf(clip);
        std::replace(held_.begin(), held_.end(), clip, static_cast<Clip*>(nullptr));
        if (clip->state == Clip::State::Decoding) {
            clip->freed = true;  // the decoder lets it go when it is done
            return;
        }
        std::erase(queue_, clip);
        if (clip->chunk) Mix_FreeChunk(clip->chunk);  // stops the channels playing it
        if (clip->music) {
            if (streaming_ == clip) StopStream();
            Mix_FreeMusic(clip->music);
        }
        Forget(clip);
    }
    void SetChannelCount(int count) override {
        // Grow in steps so a scene full of sources does not reallocate the mixer once per source.
        std::lock_guard lock(mutex_);
        if (count <= allocated_) return;
        int n = allocated_ > 0 ? allocated_ : 16;
        while (n < count)
            n *= 2;
        allocated_ = Mix_AllocateChannels(n);
        held_.resize(static_cast<size_t>(std::max(allocated_, 0)), nullptr);
    }
    void Start(int channel, void* data, bool loop) override {
        std::unique_lock lock(mutex_);
        DropPending(channel);
        auto* clip = static_cast<Clip*>(data);
        Hold(channel, clip);
        if (!clip || clip->state == Clip::State::Failed) {
            Mix_HaltChannel(channel);
            if (streamChannel_ == channel) StopStream();
            if (clip && !clip->warned) {
                clip->warned = true;
                const std::string name = std::filesystem::path(clip->file).stem().string(), why = clip->error;
                lock.unlock();
                WarnUnreadableClip(name, why);
            }
            return;
        }
        if (clip->state == Clip::State::Ready) {
            Play(channel, *clip, loop);
            return;
        }
        Mix_HaltChannel(channel);
        if (streamChannel_ == channel) StopStream();
        pending_.push_back({channel, clip, loop, false});
        // Wanted now: decoded next.
        if (clip->state == Clip::State::Queued) {
            std::erase(queue_, clip);
            queue_.push_front(clip);
        } else if (clip->state == Clip::State::Waiting) {
            clip->state = Clip::State::Queued;
            queue_.push_front(clip);
            wake_.notify_all();
        }
    }
    void Stop(int channel) override {
        std::lock_guard lock(mutex_);
        DropPending(channel);
        Mix_HaltChannel(channel);
        if (streamChannel_ == channel) StopStream();
        Hold(channel, nullptr);
    }
    void Pause(int channel) override {
        std::lock_guard lock(mutex_);
        if (Pending* p = PendingOn(channel))
            p->paused = true;
        else if (streamChannel_ == channel)
            Mix_PauseMusic();
        else
            Mix_Pause(channel);
    }
    void Resume(int channel) override {
        std::lock_guard lock(mutex_);
        if (Pending* p = PendingOn(channel))
            p->paused = false;
        else if (streamChannel_ == channel)
            Mix_ResumeMusic();
        else
            Mix_Resume(channel);
    }
    void SetVolume(int channel, float volume) override {
        std::lock_guard lock(mutex_);
        // The channel keeps the volume even while it streams, so a stream started on it later finds it.
        const int v = static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
        Mix_Volume(channel, v);
        if (streamChannel_ == channel) Mix_VolumeMusic(v);
    }
    void FinishLoading() override {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return queue_.empty() && !busy_; });
    }
    size_t DecodedBytes() override {
        std::lock_guard lock(mutex_);
        size_t bytes = 0;
        for (const auto& c : clips_)
            if (c->chunk) bytes += c->chunk->alen;
        return bytes;
    }

private:
    struct Clip {
        enum class State { Waiting, Queued, Decoding, Ready, Failed };  // Waiting: on demand, not asked for
        std::string file;
        bool stream = false;    // opened as music: decoded from the file as it plays
        bool onDemand = false;  // decoded when a channel starts it, freed when none has it
        Mix_Chunk* chunk = nullptr;
        Mix_Music* music = nullptr;
        State state = State::Queued;
        bool freed = false;   // let go of while it was being decoded
        bool warned = false;  // its failure has been said
        std::string error;
    };
    struct Pending {
        int channel;
        Clip* clip;
        bool loop, paused;
    };

    void DecodeQueued() {
        std::unique_lock lock(mutex_);
        while (true) {
            wake_.wait(lock, [this] { return quit_ || !queue_.empty(); });
            if (quit_) return;
            Clip* clip = queue_.front();
            queue_.pop_front();
            clip->state = Clip::State::Decoding;
            busy_ = true;
            Clip opened;
            opened.file = clip->file;
            opened.stream = clip->stream;
            lock.unlock();
            const bool ok = Open(opened);
            std::string error = ok ? std::string() : std::string(Mix_GetError());
            lock.lock();
            busy_ = false;
            if (clip->freed) {
                if (opened.chunk) Mix_FreeChunk(opened.chunk);
                if (opened.music) Mix_FreeMusic(opened.music);
                Forget(clip);
            } else {
                clip->chunk = opened.chunk;
                clip->music = opened.music;
                clip->state = ok ? Clip::State::Ready : Clip::State::Failed;
                clip->error = std::move(error);
                for (const Pending& p : pending_) {
                    if (p.clip != clip || !ok) continue;
                    Play(p.channel, *clip, p.loop);
                    if (!p.paused) continue;
                    if (streamChannel_ == p.channel)
                        Mix_PauseMusic();
                    else
                        Mix_Pause(p.channel);
                }
                DropPendingOf(clip);
                Unload(clip);  // stopped or given another clip while it was decoded
            }
            done_.notify_all();
        }
    }
    // Decodes an effect whole, or opens a stream; false with SDL_mixer's error set.
    static bool Open(Clip& clip) {
        if (clip.stream)
            clip.music = Mix_LoadMUS(clip.file.c_str());
        else
            clip.chunk = Mix_LoadWAV(clip.file.c_str());
        return clip.music || clip.chunk;
    }
    // Called with the lock held, for a clip that is ready.
    void Play(int channel, Clip& clip, bool loop) {
        if (!clip.music) {
            if (streamChannel_ == channel) StopStream();
            Mix_PlayChannel(channel, clip.chunk, loop ? -1 : 0);
            return;
        }
        Mix_HaltChannel(channel);
        Mix_HaltMusic();  // also ends a fade, which Mix_PlayMusic would wait for
        Mix_VolumeMusic(Mix_Volume(channel, -1));
        Mix_PlayMusic(clip.music, loop ? -1 : 0);
        streamChannel_ = channel;
        streaming_ = &clip;
    }
    // Called with the lock held. The channel is now given `clip` (null: nothing); a clip loaded on demand
    // that no channel has any more, its own or another found finished, is freed.
    void Hold(int channel, Clip* clip) {
        const auto ch = static_cast<size_t>(channel);
        Clip* before = ch < held_.size() ? std::exchange(held_[ch], clip) : nullptr;
        for (size_t other = 0; other < held_.size(); ++other) {
            Clip* c = held_[other];
            if (other == ch || !c || !c->onDemand || c->state != Clip::State::Ready) continue;
            const int n = static_cast<int>(other);
            if (PendingOn(n) || Mix_Playing(n)) continue;
            held_[other] = nullptr;  // finished
            Unload(c);
        }
        if (before != clip) Unload(before);
    }
    // Called with the lock held: frees a clip loaded on demand that no channel has, so that it waits again.
    void Unload(Clip* clip) {
        if (!clip || !clip->onDemand || std::find(held_.begin(), held_.end(), clip) != held_.end()) return;
        if (clip->state == Clip::State::Queued) {
            std::erase(queue_, clip);
        } else if (clip->state == Clip::State::Ready) {
            Mix_FreeChunk(clip->chunk);
            clip->chunk = nullptr;
        } else {
            return;  // waiting already, failed (said once), or being decoded (looked at again when done)
        }
        clip->state = Clip::State::Waiting;
    }
    void StopStream() {
        Mix_HaltMusic();
        streamChannel_ = -1;
        streaming_ = nullptr;
    }
    // Called with the lock held.
    void DropPending(int channel) {
        std::erase_if(pending_, [channel](const Pending& p) { return p.channel == channel; });
    }
    void DropPendingOf(const Clip* clip) {
        std::erase_if(pending_, [clip](const Pending& p) { return p.clip == clip; });
    }
    Pending* PendingOn(int channel) {
        for (Pending& p : pending_)
            if (p.channel == channel) return &p;
        return nullptr;
    }
    void Forget(Clip* clip) {
        std::erase_if(clips_, [clip](const std::unique_ptr<Clip>& c) { return c.get() == clip; });
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::vector<std::unique_ptr<Clip>> clips_;
    std::deque<Clip*> queue_;
    std::vector<Pending> pending_;
    std::vector<Clip*> held_;  // by channel: the clip it was last started with, until stopped
    bool quit_ = false, busy_ = false;
    int allocated_ = 0;
    int streamChannel_ = -1;           // the channel that has the music stream
    const Clip* streaming_ = nullptr;  // ... and the clip it plays there
    SDL_Thread* worker_;               // last: it starts once everything it uses is in place
};

}  // namespace

std::unique_ptr<AudioBackend> MakeNullBackend() {
    return std::make_unique<NullBackend>();
}

std::unique_ptr<AudioBackend> MakeSdlMixerBackend(std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        *error = SDL_GetError();
        return nullptr;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        *error = Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return std::make_unique<SdlMixerBackend>();
}

}  // namespace bexo::detail
