// Reading a clip's length from its header, so the null output knows as much about a clip as the device
// does, and a broken file is found whichever output runs.
#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

#include "engine/audio/audio_core.h"

namespace bexo::detail {

namespace {

uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// An Ogg Vorbis file's length from its pages alone: the sample rate from the identification header at
// the start, the sample count from the granule position of the last page. Decoding the setup header as
// a decoder does costs a millisecond or two a file; this reads a few bytes at each end. A file whose
// sound is damaged past its headers is found when it is decoded.
bool ProbeOgg(const std::filesystem::path& file, float* length, std::string* why) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    if (size < 0) {
        *why = "cannot be read";
        return false;
    }
    uint8_t head[64] = {};
    const std::streamoff headSize = std::min<std::streamoff>(size, sizeof(head));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(head), headSize);
    // The first page carries the identification packet alone: 27 header bytes, one lacing value, then
    // "\x01vorbis", the version (4 bytes), channels (1) and the sample rate (4).
    if (!in || headSize < 28 + 16 || std::memcmp(head, "OggS", 4) != 0 || head[26] != 1 ||
        std::memcmp(head + 28, "\x01vorbis", 7) != 0) {
        *why = "not an Ogg Vorbis file";
        return false;
    }
    const uint8_t channels = head[28 + 11];
    const uint32_t rate = U32(head + 28 + 12);
    if (channels == 0 || rate == 0) {
        *why = "an Ogg Vorbis file with no sound format";
        return false;
    }
    // The last page starts within its largest possible size (27 + 255 lacing values + 255 * 255) of the end.
    const std::streamoff tailSize = std::min<std::streamoff>(size, 27 + 255 + 255 * 255);
    std::vector<uint8_t> tail(static_cast<size_t>(tailSize));
    in.seekg(size - tailSize);
    in.read(reinterpret_cast<char*>(tail.data()), tailSize);
    if (!in) {
        *why = "cannot be read";
        return false;
    }
    int64_t granule = -1;
    for (size_t i = tail.size() >= 27 ? tail.size() - 27 + 1 : 0; i-- > 0;) {
        if (std::memcmp(&tail[i], "OggS", 4) != 0 || tail[i + 4] != 0) continue;
        // Only a whole page: the same four letters may turn up inside a packet.
        const size_t segments = tail[i + 26];
        if (i + 27 + segments > tail.size()) continue;
        size_t end = i + 27 + segments;
        for (size_t k = 0; k < segments; ++k)
            end += tail[i + 27 + k];
        if (end > tail.size()) continue;
        const uint64_t g = U32(&tail[i + 6]) | static_cast<uint64_t>(U32(&tail[i + 10])) << 32;
        if (g == ~0ull) continue;  // a page on which no packet ends
        granule = static_cast<int64_t>(g);
        break;
    }
    if (granule <= 0) {
        *why = "an Ogg Vorbis file with no sound in it";
        return false;
    }
    *length = static_cast<float>(static_cast<double>(granule) / rate);
    return true;
}

}  // namespace

ProbeResult ProbeClip(const std::filesystem::path& file, float* length, std::string* error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        *error = "no such file: " + file.string();
        return ProbeResult::Unreadable;
    }
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".ogg") {
        std::string why;
        if (!ProbeOgg(file, length, &why)) {
            *error = why + ": " + file.string();
            return ProbeResult::Unreadable;
        }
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
