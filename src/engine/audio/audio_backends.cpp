// The two outputs: nothing at all, and the sound device through SDL_mixer (one mixer channel per source,
// every clip a decoded chunk).
#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>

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

class SdlMixerBackend final : public AudioBackend {
public:
    ~SdlMixerBackend() override {
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    AudioBackendKind kind() const override { return AudioBackendKind::SdlMixer; }

    bool Load(const std::filesystem::path& file, void** data, float* length, std::string* error) override {
        Mix_Chunk* chunk = Mix_LoadWAV(file.string().c_str());
        if (!chunk) {
            *error = Mix_GetError();
            return false;
        }
        int freq = 0, channels = 0;
        Uint16 format = 0;
        if (Mix_QuerySpec(&freq, &format, &channels) && freq > 0 && channels > 0) {
            const double frameBytes = static_cast<double>(channels) * (SDL_AUDIO_BITSIZE(format) / 8);
            *length = static_cast<float>(chunk->alen / frameBytes / freq);
        }
        *data = chunk;
        return true;
    }
    void Free(void* data) override { Mix_FreeChunk(static_cast<Mix_Chunk*>(data)); }
    void SetChannelCount(int count) override {
        // Grow in steps so a scene full of sources does not reallocate the mixer once per source.
        if (count <= allocated_) return;
        int n = allocated_ > 0 ? allocated_ : 16;
        while (n < count)
            n *= 2;
        allocated_ = Mix_AllocateChannels(n);
    }
    void Start(int channel, void* data, bool loop) override {
        if (!data) {
            Mix_HaltChannel(channel);
            return;
        }
        Mix_PlayChannel(channel, static_cast<Mix_Chunk*>(data), loop ? -1 : 0);
    }
    void Stop(int channel) override { Mix_HaltChannel(channel); }
    void Pause(int channel) override { Mix_Pause(channel); }
    void Resume(int channel) override { Mix_Resume(channel); }
    void SetVolume(int channel, float volume) override {
        Mix_Volume(channel, static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)));
    }

private:
    int allocated_ = 0;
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
