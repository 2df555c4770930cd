// Reading a clip's length from its header, so the null output knows as much about a clip as the device
// does, and a broken file is found whichever output runs.
#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <system_error>

#include "engine/audio/audio_core.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace bexo::detail {

ProbeResult ProbeClip(const std::filesystem::path& file, float* length, std::string* error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        *error = "no such file: " + file.string();
        return ProbeResult::Unreadable;
    }
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".ogg") {
        int code = 0;
        stb_vorbis* v = stb_vorbis_open_filename(file.string().c_str(), &code, nullptr);
        if (!v) {
            *error = "not a readable Ogg Vorbis file (decoder error " + std::to_string(code) +
                     "): " + file.string();
            return ProbeResult::Unreadable;
        }
        const unsigned samples = stb_vorbis_stream_length_in_samples(v);
        const stb_vorbis_info info = stb_vorbis_get_info(v);
        stb_vorbis_close(v);
        if (samples == 0 || info.sample_rate == 0) {
            *error = "an Ogg Vorbis file with no sound in it: " + file.string();
            return ProbeResult::Unreadable;
        }
        *length = static_cast<float>(static_cast<double>(samples) / info.sample_rate);
        return ProbeResult::Ok;
    }
    if (ext == ".wav") {
        SDL_AudioSpec spec;
        Uint8* buf = nullptr;
        Uint32 len = 0;
        if (!SDL_LoadWAV(file.string().c_str(), &spec, &buf, &len)) {
            *error = std::string("not a readable WAV file (") + SDL_GetError() + "): " + file.string();
            return ProbeResult::Unreadable;
        }
        SDL_FreeWAV(buf);
        const double frameBytes = static_cast<double>(spec.channels) * (SDL_AUDIO_BITSIZE(spec.format) / 8);
        if (frameBytes <= 0 || spec.freq <= 0) {
            *error = "a WAV file with no sound format: " + file.string();
            return ProbeResult::Unreadable;
        }
        *length = static_cast<float>(len / frameBytes / spec.freq);
        return ProbeResult::Ok;
    }
    *error = "not an Ogg Vorbis or WAV file: " + file.string();
    return ProbeResult::UnknownFormat;
}

}  // namespace bexo::detail
