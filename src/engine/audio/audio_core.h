// Inside the audio layer: the output interface, its two implementations, and the state the layer keeps
// whatever the output (clip library, play counts, channels, the listener pause).
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/audio_clip.h"
#include "engine/time/time.h"

namespace bexo {

class AudioSource;

namespace detail {

/// Where the sound goes. Channels are numbered from 0; the layer hands them out.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual AudioBackendKind kind() const = 0;
    /// Makes *data the file's sound, or returns false with a reason. With `length` the file is decoded at
    /// once and its length in seconds written there; without, the output may decode it later (a clip
    /// that then fails plays silence and is named in one log line when first played).
    virtual bool Load(const std::filesystem::path& file, void** data, float* length, std::string* error) = 0;
    /// As Load, for a clip played from its file as it goes (music) rather than decoded whole; the output
    /// may open the file only when a channel starts it. An output with nothing to gain from that loads it
    /// as any other clip.
    virtual bool LoadStream(const std::filesystem::path& file, void** data, float* length,
                            std::string* error) {
        return Load(file, data, length, error);
    }
    /// As Load, for a clip whose length is known: the output may decode it only when a channel starts
    /// it, and free that sound again once no channel plays it.
    virtual bool LoadOnDemand(const std::filesystem::path& file, void** data, std::string* error) {
        return Load(file, data, nullptr, error);
    }
    /// Returns once every clip loaded so far is decoded (clips decoded on demand: those asked for).
    virtual void FinishLoading() {}
    /// Bytes of decoded sound the output holds now.
    virtual size_t DecodedBytes() { return 0; }
    virtual void Free(void* data) = 0;
    virtual void SetChannelCount(int count) = 0;
    /// `data` may be null: the channel then plays nothing.
    virtual void Start(int channel, void* data, bool loop) = 0;
    virtual void Stop(int channel) = 0;
    virtual void Pause(int channel) = 0;
    virtual void Resume(int channel) = 0;
    virtual void SetVolume(int channel, float volume) = 0;
};

/// The sound device's output, mixed by the game: one voice per channel, summed and clamped. Made without
/// a device, it mixes only when Mix is called, so what it plays can be listened to.
class DeviceOutput : public AudioBackend {
public:
    struct ChannelState {
        bool playing = false;    // started and not yet at its end (a paused channel counts)
        bool paused = false;     // also a pause asked for while its clip is still being decoded
        bool streaming = false;  // plays the music stream
        float volume = 0.0f;
    };
    virtual ChannelState Channel(int channel) = 0;
    /// Music files open for decoding now.
    virtual int OpenStreams() = 0;
    /// The device's frames per second and samples per frame (16-bit, interleaved).
    virtual int Rate() const = 0;
    virtual int Channels() const = 0;
    /// Mixes the next `frames` frames into `out`. Only an output made without a device mixes here.
    virtual void Mix(int16_t* out, int frames) = 0;
};

std::unique_ptr<AudioBackend> MakeNullBackend();
/// The default sound device at 44.1 kHz, stereo, 16-bit. Null when no device opens; `error` says why.
std::unique_ptr<AudioBackend> MakeDeviceBackend(std::string* error);
/// The device's output with no device behind it, at the given format.
std::unique_ptr<DeviceOutput> MakeDetachedDeviceOutput(int rate, int channels);

/// The one line said of a clip that cannot be read (it plays silence).
void WarnUnreadableClip(const std::string& name, const std::string& reason);

enum class ProbeResult { Ok, Unreadable, UnknownFormat };
/// Reads a clip's header for its length without decoding the sound (Ogg Vorbis and WAV).
ProbeResult ProbeClip(const std::filesystem::path& file, float* length, std::string* error);

struct AudioCore {
    AudioCore();
    ~AudioCore();

    std::unique_ptr<AudioBackend> backend;
    std::map<std::string, uint64_t> counts;
    // Clips loaded from files, while something (a scene, a source playing it) holds them: the last
    // holder to let go frees the clip's sound.
    std::vector<std::weak_ptr<AudioClip>> library;
    std::map<std::filesystem::path, std::weak_ptr<AudioClip>> byFile;
    std::filesystem::path clipFolder;
    std::vector<AudioSource*> sources;  // every source that holds a channel
    std::vector<int> freeChannels;
    int channelCount = 0;
    const AudioSource* music = nullptr;
    bool listenerPaused = false;

    void UseBackend(std::unique_ptr<AudioBackend> next);
    bool LoadInto(AudioClip& clip, float* length, std::string* error) const;
    void Forget(AudioClip& clip);
    void Register(AudioClip& clip);
    void CountPlay(AudioClip& clip);
    int AcquireChannel(AudioSource* s);
    void ReleaseChannel(AudioSource* s);
    void SetListenerPaused(bool paused);
    void RefreshVolumes();
    void StartOnChannel(AudioSource& s);

    static TimeNs Now();
};

AudioCore& Core();

}  // namespace detail
}  // namespace bexo
