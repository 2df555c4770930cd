// The two outputs: nothing at all, and the sound device through SDL's audio callback, mixed here (one voice
// per channel). Every effect is decoded whole, in the background or when first played, and converted once
// to the device's rate (and channel count, unless it has one channel: that is spread over the device's as
// it is mixed); music is decoded from its file a little at a time, as the device asks for it.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/audio/audio_core.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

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

// The device's format: 16-bit samples, interleaved; the rate and channel count SDL opened it with.
struct Format {
    int rate = 44100;
    int channels = 2;
    int bufferFrames = 1024;  // the most the device asks for at once
};

bool IsOgg(const std::filesystem::path& file) {
    char magic[4] = {};
    std::ifstream in(file, std::ios::binary);
    in.read(magic, sizeof(magic));
    return in && std::memcmp(magic, "OggS", 4) == 0;
}

// Converts a whole sound to the rate and channel count of `to`; false with SDL's error when SDL cannot.
bool Convert(SDL_AudioFormat format, int channels, int rate, const void* data, size_t bytes, const Format& to,
             std::vector<int16_t>* out, std::string* error) {
    SDL_AudioStream* s = SDL_NewAudioStream(format, static_cast<Uint8>(channels), rate, AUDIO_S16SYS,
                                            static_cast<Uint8>(to.channels), to.rate);
    if (!s || SDL_AudioStreamPut(s, data, static_cast<int>(bytes)) != 0 || SDL_AudioStreamFlush(s) != 0) {
        *error = SDL_GetError();
        if (s) SDL_FreeAudioStream(s);
        return false;
    }
    const int available = SDL_AudioStreamAvailable(s);
    out->resize(static_cast<size_t>(available) / sizeof(int16_t));
    const int got = SDL_AudioStreamGet(s, out->data(), available);
    SDL_FreeAudioStream(s);
    if (got < 0) {
        *error = SDL_GetError();
        return false;
    }
    // Whole frames only.
    const size_t frame = static_cast<size_t>(to.channels);
    out->resize(static_cast<size_t>(got) / sizeof(int16_t) / frame * frame);
    out->shrink_to_fit();
    return true;
}

// The format a decoded sound is kept in: the device's rate, and one channel when the file has one (the
// mixer spreads it over the device's channels), else the device's channel count.
Format KeptFormat(int fileChannels, const Format& device) {
    Format f = device;
    if (fileChannels == 1) f.channels = 1;
    return f;
}

// Decodes an Ogg Vorbis or WAV file whole at the device's rate; `channels` is what it is kept in.
bool DecodeWhole(const std::filesystem::path& file, const Format& to, std::vector<int16_t>* out,
                 int* channels, std::string* error) {
    const std::string name = file.string();
    if (IsOgg(file)) {
        int fileChannels = 0, rate = 0;
        short* samples = nullptr;
        const int frames = stb_vorbis_decode_filename(name.c_str(), &fileChannels, &rate, &samples);
        if (frames < 0 || !samples || fileChannels <= 0 || rate <= 0) {
            free(samples);
            *error = "not a readable Ogg Vorbis file: " + name;
            return false;
        }
        const Format kept = KeptFormat(fileChannels, to);
        *channels = kept.channels;
        const bool ok =
            Convert(AUDIO_S16SYS, fileChannels, rate, samples,
                    static_cast<size_t>(frames) * static_cast<size_t>(fileChannels) * sizeof(short), kept,
                    out, error);
        free(samples);
        return ok;
    }
    SDL_AudioSpec spec;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV(name.c_str(), &spec, &buf, &len)) {
        *error = std::string("neither Ogg Vorbis nor a readable WAV file (") + SDL_GetError() + "): " + name;
        return false;
    }
    const Format kept = KeptFormat(spec.channels, to);
    *channels = kept.channels;
    const bool ok = Convert(spec.format, spec.channels, spec.freq, buf, len, kept, out, error);
    SDL_FreeWAV(buf);
    return ok;
}

// A music file opened for decoding as it plays: the decoder reads the file a page at a time, and a
// converter changes its rate and channel count when they differ from the device's. Everything the
// device's callback needs is allocated here, when the file is opened.
struct Music {
    stb_vorbis* vorbis = nullptr;
    SDL_AudioStream* convert = nullptr;  // null when the file is in the device's format already
    int channels = 0;                    // the file's
    int deviceChannels = 0;              // the device's
    float length = 0.0f;
    bool ended = false;            // decoded to its end (and the converter flushed) on a play without loop
    std::vector<int16_t> decoded;  // the file's frames, a block at a time
    std::vector<int16_t> frames;   // the device's frames, a device buffer at a time

    static constexpr int kBlock = 1024;

    ~Music() {
        if (convert) SDL_FreeAudioStream(convert);
        if (vorbis) stb_vorbis_close(vorbis);
    }
    bool Open(const std::filesystem::path& file, const Format& to, std::string* error) {
        deviceChannels = to.channels;
        int code = 0;
        vorbis = stb_vorbis_open_filename(file.string().c_str(), &code, nullptr);
        if (!vorbis) {
            *error = "not a readable Ogg Vorbis file (decoder error " + std::to_string(code) +
                     "): " + file.string();
            return false;
        }
        const stb_vorbis_info info = stb_vorbis_get_info(vorbis);
        channels = info.channels;
        length = stb_vorbis_stream_length_in_seconds(vorbis);
        if (channels <= 0 || info.sample_rate == 0) {
            *error = "an Ogg Vorbis file with no sound format: " + file.string();
            return false;
        }
        if (channels != to.channels || static_cast<int>(info.sample_rate) != to.rate) {
            convert = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(channels),
                                         static_cast<int>(info.sample_rate), AUDIO_S16SYS,
                                         static_cast<Uint8>(to.channels), to.rate);
            if (!convert) {
                *error = SDL_GetError();
                return false;
            }
        }
        decoded.resize(static_cast<size_t>(kBlock * channels));
        frames.resize(static_cast<size_t>(std::max(to.bufferFrames, kBlock) * to.channels));
        return true;
    }
    // Back to the start of the file.
    void Rewind() {
        stb_vorbis_seek_start(vorbis);
        if (convert) SDL_AudioStreamClear(convert);
        ended = false;
    }
    // Up to `want` of the device's frames into `frames`; fewer only at the end of a play without loop.
    int Read(int want, bool loop) {
        want = std::min(want, static_cast<int>(frames.size()) / deviceChannels);
        int got = 0;
        bool rewound = false;  // a file with no sound at all is not read round and round
        while (got < want) {
            int16_t* at = frames.data() + got * deviceChannels;
            if (!convert) {
                const int n =
                    stb_vorbis_get_samples_short_interleaved(vorbis, channels, at, (want - got) * channels);
                if (n > 0) {
                    got += n;
                    rewound = false;
                    continue;
                }
            } else {
                const int frameBytes = deviceChannels * static_cast<int>(sizeof(int16_t));
                const int available = SDL_AudioStreamAvailable(convert) / frameBytes;
                if (available > 0) {
                    const int n = std::min(available, want - got);
                    const int bytes = SDL_AudioStreamGet(convert, at, n * frameBytes);
                    if (bytes <= 0) break;  // the converter failed: silence rather than a spin
                    got += bytes / frameBytes;
                    continue;
                }
                if (ended) break;
                const int n = stb_vorbis_get_samples_short_interleaved(vorbis, channels, decoded.data(),
                                                                       kBlock * channels);
                if (n > 0) {
                    SDL_AudioStreamPut(convert, decoded.data(),
                                       n * channels * static_cast<int>(sizeof(int16_t)));
                    rewound = false;
                    continue;
                }
            }
            // The end of the file.
            if (loop && !rewound) {
                stb_vorbis_seek_start(vorbis);
                rewound = true;
                continue;
            }
            if (convert && !ended) {
                ended = true;
                SDL_AudioStreamFlush(convert);
                continue;
            }
            break;
        }
        return got;
    }
};

// Decoding every clip takes a few hundred milliseconds, so it is done on a thread of its own while the
// game starts: Load only queues the file. A channel asked to play a clip still being decoded starts it
// the moment the clip is ready (that clip is decoded next), keeping any pause asked for meanwhile.
// A clip loaded on demand waits, undecoded, until a channel starts it; it is then decoded next and played
// as above. Each channel remembers the clip it was last started with; once no channel has a clip loaded
// on demand (stopped, given another clip, or found finished at the next start or stop of any channel),
// its sound is freed and the clip waits again.
// A streamed clip is loaded on demand too: its file is opened for decoding there when a channel starts it
// (an open decoder holds some 190 KB) and closed again as above. One streamed clip plays at a time, so
// starting a streamed clip on any channel takes the stream from the channel that had it.
// The device's callback reads only the voices; every change to them is made under the device's lock, and
// a sound is freed only once no voice plays it.
class DeviceBackend final : public DeviceOutput {
public:
    // Without a device the output mixes only when Mix is called.
    explicit DeviceBackend(const Format& format) : format_(format) {
        mix_.resize(static_cast<size_t>(format_.bufferFrames * format_.channels));
        voices_.reserve(64);
        finished_.reserve(64);
    }
    ~DeviceBackend() override {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        if (worker_) SDL_WaitThread(worker_, nullptr);
        if (device_) {
            SDL_CloseAudioDevice(device_);
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        clips_.clear();
    }
    // Opens the default device; false with SDL's error.
    bool OpenDevice(std::string* error) {
        SDL_AudioSpec want{}, have{};
        want.freq = format_.rate;
        want.format = AUDIO_S16SYS;
        want.channels = static_cast<Uint8>(format_.channels);
        want.samples = static_cast<Uint16>(format_.bufferFrames);
        want.callback = [](void* self, Uint8* out, int bytes) {
            auto* b = static_cast<DeviceBackend*>(self);
            b->MixLocked(reinterpret_cast<int16_t*>(out), bytes / (b->format_.channels * 2));
        };
        want.userdata = this;
        // No changes allowed: SDL converts to whatever the hardware takes.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (!device_) {
            *error = SDL_GetError();
            return false;
        }
        format_.bufferFrames = std::max<int>(format_.bufferFrames, have.samples);
        mix_.resize(static_cast<size_t>(format_.bufferFrames * format_.channels));
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }
    // An SDL thread: SDL keeps per-thread state for the threads that call it, and frees it only for its own.
    void StartWorker() {
        worker_ = SDL_CreateThread(
            [](void* self) {
                static_cast<DeviceBackend*>(self)->DecodeQueued();
                return 0;
            },
            "bexo-audio-decode", this);
    }

    AudioBackendKind kind() const override { return AudioBackendKind::Device; }

    bool Load(const std::filesystem::path& file, void** data, float* length, std::string* error) override {
        return Add(file, false, false, data, length, error);
    }
    bool LoadStream(const std::filesystem::path& file, void** data, float* length,
                    std::string* error) override {
        return Add(file, true, true, data, length, error);
    }
    bool LoadOnDemand(const std::filesystem::path& file, void** data, std::string* error) override {
        return Add(file, false, true, data, nullptr, error);
    }
    bool Add(const std::filesystem::path& file, bool stream, bool onDemand, void** data, float* length,
             std::string* error) {
        auto clip = std::make_unique<Clip>();
        clip->file = file;
        clip->stream = stream;
        clip->onDemand = onDemand && worker_;
        if (clip->onDemand && !length) {
            clip->state = Clip::State::Waiting;
        } else if (length || !worker_) {
            // The caller needs the length now (only the opened sound can tell it), or there is no thread
            // to decode on.
            if (!Open(*clip, error)) return false;
            clip->state = Clip::State::Ready;
            if (length)
                *length = clip->music ? clip->music->length
                                      : static_cast<float>(static_cast<double>(clip->pcm.size()) /
                                                           std::max(clip->pcmChannels, 1) / format_.rate);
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
        DropPendingOf(clip);
        std::replace(held_.begin(), held_.end(), clip, static_cast<Clip*>(nullptr));
        if (clip->state == Clip::State::Decoding) {
            clip->freed = true;  // the decoder lets it go when it is done
            return;
        }
        std::erase(queue_, clip);
        HaltVoicesOf(clip);
        Forget(clip);
    }
    void SetChannelCount(int count) override {
        // Grow in steps so a scene full of sources does not reallocate the voices once per source.
        std::lock_guard lock(mutex_);
        if (count <= static_cast<int>(held_.size())) return;
        size_t n = held_.empty() ? 16 : held_.size();
        while (n < static_cast<size_t>(count))
            n *= 2;
        held_.resize(n, nullptr);
        VoiceLock voices(*this);
        voices_.resize(n);
    }
    void Start(int channel, void* data, bool loop) override {
        std::unique_lock lock(mutex_);
        DropPending(channel);
        auto* clip = static_cast<Clip*>(data);
        Hold(channel, clip);
        if (!clip || clip->state == Clip::State::Failed) {
            Halt(channel);
            if (clip && !clip->warned) {
                clip->warned = true;
                const std::string name = clip->file.stem().string(), why = clip->error;
                lock.unlock();
                WarnUnreadableClip(name, why);
            }
            return;
        }
        if (clip->state == Clip::State::Ready) {
            Play(channel, *clip, loop, false);
            return;
        }
        Halt(channel);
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
        Halt(channel);
        Hold(channel, nullptr);
    }
    void Pause(int channel) override { SetPaused(channel, true); }
    void Resume(int channel) override { SetPaused(channel, false); }
    void SetVolume(int channel, float volume) override {
        std::lock_guard lock(mutex_);
        VoiceLock voices(*this);
        if (Voice* v = VoiceAt(channel)) v->gain = static_cast<int>(std::lround(Clamp01(volume) * kUnity));
    }
    void FinishLoading() override {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return queue_.empty() && !busy_; });
    }
    size_t DecodedBytes() override {
        std::lock_guard lock(mutex_);
        size_t bytes = 0;
        for (const auto& c : clips_)
            bytes += c->pcm.size() * sizeof(int16_t);
        return bytes;
    }

    ChannelState Channel(int channel) override {
        std::lock_guard lock(mutex_);
        VoiceLock voices(*this);
        ChannelState s;
        if (const Voice* v = VoiceAt(channel)) {
            s.playing = v->active;
            s.paused = v->active && v->paused;
            s.streaming = v->active && v->music;
            s.volume = static_cast<float>(v->gain) / kUnity;
        }
        if (const Pending* p = PendingOn(channel)) s.paused = p->paused;
        return s;
    }
    int OpenStreams() override {
        std::lock_guard lock(mutex_);
        return static_cast<int>(
            std::count_if(clips_.begin(), clips_.end(), [](const auto& c) { return !!c->music; }));
    }
    int Rate() const override { return format_.rate; }
    int Channels() const override { return format_.channels; }
    void Mix(int16_t* out, int frames) override {
        // Only without a device: the device's own callback mixes otherwise.
        if (!device_) MixLocked(out, frames);
    }

private:
    static constexpr int kUnityShift = 12;
    static constexpr int kUnity = 1 << kUnityShift;  // the gain of a voice at full volume

    struct Clip {
        enum class State { Waiting, Queued, Decoding, Ready, Failed };  // Waiting: on demand, not asked for
        std::filesystem::path file;
        bool stream = false;       // opened as music: decoded from the file as it plays
        bool onDemand = false;     // decoded (or opened) when a channel starts it, freed when none has it
        std::vector<int16_t> pcm;  // an effect, decoded: frames at the device's rate ...
        int pcmChannels = 0;       // ... of one channel, or of the device's
        std::unique_ptr<Music> music;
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
    // What the device's callback plays on one channel.
    struct Voice {
        const Clip* clip = nullptr;
        const int16_t* pcm = nullptr;  // an effect's frames ...
        size_t frames = 0, position = 0;
        int pcmChannels = 0;     // one: spread over every channel of the device
        Music* music = nullptr;  // ... or the music stream
        int gain = kUnity;
        bool active = false, paused = false, loop = false;
    };
    // Holds off the device's callback while the voices change; the output made without a device has a
    // lock of its own for the same.
    struct VoiceLock {
        explicit VoiceLock(DeviceBackend& b) : b_(b) {
            if (b_.device_)
                SDL_LockAudioDevice(b_.device_);
            else
                b_.detachedLock_.lock();
        }
        ~VoiceLock() {
            if (b_.device_)
                SDL_UnlockAudioDevice(b_.device_);
            else
                b_.detachedLock_.unlock();
        }
        VoiceLock(const VoiceLock&) = delete;
        VoiceLock& operator=(const VoiceLock&) = delete;
        DeviceBackend& b_;
    };

    static float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
    // The voice plays nothing; the channel keeps its volume for what it plays next.
    static void Silence(Voice& v) {
        const int gain = v.gain;
        v = Voice{};
        v.gain = gain;
    }

    // Runs with the voices locked: by SDL around the device's callback, by detachedLock_ without a device.
    void MixLocked(int16_t* out, int frames) {
        if (!device_) detachedLock_.lock();
        const int channels = format_.channels;
        while (frames > 0) {
            const int n = std::min(frames, format_.bufferFrames);
            const size_t samples = static_cast<size_t>(n * channels);
            std::fill_n(mix_.begin(), samples, 0);
            for (Voice& v : voices_) {
                if (!v.active || v.paused) continue;
                if (v.music)
                    MixMusic(v, n);
                else
                    MixEffect(v, n);
            }
            for (size_t i = 0; i < samples; ++i)
                out[i] = static_cast<int16_t>(std::clamp(mix_[i] >> kUnityShift, -32768, 32767));
            out += samples;
            frames -= n;
        }
        if (!device_) detachedLock_.unlock();
    }
    void Accumulate(const int16_t* from, int gain, size_t at, size_t samples) {
        int* to = mix_.data() + at;
        for (size_t i = 0; i < samples; ++i)
            to[i] += from[i] * gain;
    }
    // One channel's frames into every channel of the device's.
    void AccumulateSpread(const int16_t* from, int gain, size_t atFrame, size_t frames) {
        const size_t channels = static_cast<size_t>(format_.channels);
        int* to = mix_.data() + atFrame * channels;
        for (size_t i = 0; i < frames; ++i)
            for (size_t c = 0; c < channels; ++c)
                to[i * channels + c] += from[i] * gain;
    }
    void MixEffect(Voice& v, int frames) {
        const size_t channels = static_cast<size_t>(format_.channels);
        size_t done = 0;
        while (done < static_cast<size_t>(frames)) {
            if (v.position >= v.frames) {
                if (!v.loop || v.frames == 0) {
                    v.active = false;
                    return;
                }
                v.position = 0;
            }
            const size_t n = std::min(v.frames - v.position, static_cast<size_t>(frames) - done);
            if (v.pcmChannels == 1 && channels != 1)
                AccumulateSpread(v.pcm + v.position, v.gain, done, n);
            else
                Accumulate(v.pcm + v.position * channels, v.gain, done * channels, n * channels);
            v.position += n;
            done += n;
        }
        if (v.position >= v.frames && !v.loop) v.active = false;
    }
    void MixMusic(Voice& v, int frames) {
        const int got = v.music->Read(frames, v.loop);
        Accumulate(v.music->frames.data(), v.gain, 0, static_cast<size_t>(got * format_.channels));
        if (got < frames) v.active = false;
    }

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
            std::string error;
            const bool ok = Open(opened, &error);
            lock.lock();
            busy_ = false;
            if (clip->freed) {
                Forget(clip);
            } else {
                clip->pcm = std::move(opened.pcm);
                clip->pcmChannels = opened.pcmChannels;
                clip->music = std::move(opened.music);
                clip->state = ok ? Clip::State::Ready : Clip::State::Failed;
                clip->error = std::move(error);
                for (const Pending& p : pending_)
                    if (p.clip == clip && ok) Play(p.channel, *clip, p.loop, p.paused);
                DropPendingOf(clip);
                Unload(clip);  // stopped or given another clip while it was decoded
            }
            done_.notify_all();
        }
    }
    // Decodes an effect whole, or opens a stream; false with the reason.
    bool Open(Clip& clip, std::string* error) const {
        if (!clip.stream) return DecodeWhole(clip.file, format_, &clip.pcm, &clip.pcmChannels, error);
        auto music = std::make_unique<Music>();
        if (!music->Open(clip.file, format_, error)) return false;
        clip.music = std::move(music);
        return true;
    }
    // Called with the lock held, for a clip that is ready: the channel plays it from the start.
    void Play(int channel, Clip& clip, bool loop, bool paused) {
        if (clip.music && streamChannel_ >= 0 && streamChannel_ != channel) Halt(streamChannel_);
        VoiceLock voices(*this);
        Voice* v = VoiceAt(channel);
        if (!v) return;
        if (streamChannel_ == channel) streamChannel_ = -1;
        v->clip = &clip;
        v->music = clip.music.get();
        v->pcm = clip.pcm.data();
        v->pcmChannels = std::max(clip.pcmChannels, 1);
        v->frames = clip.pcm.size() / static_cast<size_t>(v->pcmChannels);
        v->position = 0;
        v->loop = loop;
        v->paused = paused;
        v->active = true;
        if (v->music) {
            v->music->Rewind();
            streamChannel_ = channel;
        }
    }
    // Called with the lock held: the channel plays nothing.
    void Halt(int channel) {
        VoiceLock voices(*this);
        if (Voice* v = VoiceAt(channel)) Silence(*v);
        if (streamChannel_ == channel) streamChannel_ = -1;
    }
    void SetPaused(int channel, bool paused) {
        std::lock_guard lock(mutex_);
        if (Pending* p = PendingOn(channel)) {
            p->paused = paused;
            return;
        }
        VoiceLock voices(*this);
        if (Voice* v = VoiceAt(channel)) v->paused = paused;
    }
    // Called with the lock held, before a clip's sound is freed.
    void HaltVoicesOf(const Clip* clip) {
        VoiceLock voices(*this);
        for (size_t ch = 0; ch < voices_.size(); ++ch)
            if (voices_[ch].clip == clip) {
                Silence(voices_[ch]);
                if (streamChannel_ == static_cast<int>(ch)) streamChannel_ = -1;
            }
    }
    // Called with the lock held. The channel is now given `clip` (null: nothing); a clip loaded on demand
    // that no channel has any more, its own or another found finished, is freed.
    void Hold(int channel, Clip* clip) {
        const auto ch = static_cast<size_t>(channel);
        Clip* before = ch < held_.size() ? std::exchange(held_[ch], clip) : nullptr;
        std::vector<Clip*>& finished = finished_;
        finished.clear();
        {
            VoiceLock voices(*this);
            for (size_t other = 0; other < held_.size(); ++other) {
                Clip* c = held_[other];
                if (other == ch || !c || !c->onDemand || c->state != Clip::State::Ready) continue;
                if (PendingOn(static_cast<int>(other)) || (other < voices_.size() && voices_[other].active))
                    continue;
                held_[other] = nullptr;  // finished
                finished.push_back(c);
            }
        }
        for (Clip* c : finished)
            Unload(c);
        if (before != clip) Unload(before);
    }
    // Called with the lock held: frees a clip loaded on demand that no channel has, so that it waits again.
    void Unload(Clip* clip) {
        if (!clip || !clip->onDemand || std::find(held_.begin(), held_.end(), clip) != held_.end()) return;
        if (clip->state == Clip::State::Queued) {
            std::erase(queue_, clip);
        } else if (clip->state == Clip::State::Ready) {
            HaltVoicesOf(clip);
            std::vector<int16_t>().swap(clip->pcm);
            clip->music.reset();
        } else {
            return;  // waiting already, failed (said once), or being decoded (looked at again when done)
        }
        clip->state = Clip::State::Waiting;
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
    Voice* VoiceAt(int channel) {
        return channel >= 0 && static_cast<size_t>(channel) < voices_.size()
                   ? &voices_[static_cast<size_t>(channel)]
                   : nullptr;
    }
    void Forget(Clip* clip) {
        std::erase_if(clips_, [clip](const std::unique_ptr<Clip>& c) { return c.get() == clip; });
    }

    Format format_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::vector<std::unique_ptr<Clip>> clips_;
    std::deque<Clip*> queue_;
    std::vector<Pending> pending_;
    std::vector<Clip*> held_;  // by channel: the clip it was last started with, until stopped
    std::vector<Clip*> finished_;
    bool quit_ = false, busy_ = false;
    int streamChannel_ = -1;  // the channel that plays the music stream
    // Read by the device's callback.
    std::vector<Voice> voices_;
    std::vector<int> mix_;  // one device buffer of sums, before clamping
    std::mutex detachedLock_;
    SDL_AudioDeviceID device_ = 0;
    SDL_Thread* worker_ = nullptr;
};

}  // namespace

std::unique_ptr<AudioBackend> MakeNullBackend() {
    return std::make_unique<NullBackend>();
}

std::unique_ptr<AudioBackend> MakeDeviceBackend(std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        *error = SDL_GetError();
        return nullptr;
    }
    auto backend = std::make_unique<DeviceBackend>(Format{});
    if (!backend->OpenDevice(error)) {
        backend.reset();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    backend->StartWorker();
    return backend;
}

std::unique_ptr<DeviceOutput> MakeDetachedDeviceOutput(int rate, int channels) {
    auto backend = std::make_unique<DeviceBackend>(Format{rate, channels, 1024});
    backend->StartWorker();
    return backend;
}

}  // namespace bexo::detail
