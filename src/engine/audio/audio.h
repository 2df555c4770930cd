// The audio layer: which output plays the sound, the clips loaded from the asset folder, and what the game
// has played (every clip's play count and the music track now playing), kept the same whatever the output,
// so a headless run reports what a windowed one would.
//
//     Audio::Init(AudioBackendKind::Device);          // once, before loading clips
//     auto clips = Audio::LoadClips({"Music"});       // every clip in the asset folder; "Music" streams
//     ...
//     Audio::Shutdown();                              // before SDL_Quit
#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace bexo {

enum class AudioBackendKind {
    /// The sound device through SDL, mixed by the game itself; the null output, with one log line, when no
    /// device opens.
    Device,
    /// No output at all: sources keep their state and positions, and plays are counted.
    Null,
};

class Audio {
public:
    /// Opens the output for one session of the game. Clips already loaded are loaded again for the new
    /// output, and every clip's play count starts again from zero, so a session counts only its own plays.
    static void Init(AudioBackendKind kind);
    /// Stops everything, frees the sound data and closes the device; the layer carries on as the null output.
    static void Shutdown();
    /// Returns once the output has decoded every clip loaded so far (it decodes them in the background),
    /// and every clip decoded on demand that a source has asked for.
    static void FinishLoading();
    /// Bytes of decoded sound the output holds now (0 for the null output).
    static size_t DecodedBytes();
    /// The output actually in use (Null when the device would not open, and before Init).
    static AudioBackendKind Backend();

    /// Where LoadClips() looks: the build's asset folder + "/audio" unless set.
    static const std::filesystem::path& ClipFolder();
    static void SetClipFolder(const std::filesystem::path& folder);

    /// The clip of a file, named by the file's stem. While anything holds the clip, later calls return the
    /// same clip without reading the file again; once nothing does, its sound is freed and a later call
    /// reads the file afresh. A `streamed` clip is played from its file as it goes rather than decoded
    /// whole (music: one streamed clip plays at a time). A clip at least `onDemandFrom` seconds long is
    /// decoded only when a source plays it (it starts the moment it is decoded) and its sound is freed
    /// once no channel plays it; shorter ones are decoded at once, ready to start without a wait. A
    /// missing or unreadable file gives a silent clip and one log line naming it.
    static AudioClipRef LoadClip(const std::filesystem::path& file, bool streamed = false,
                                 float onDemandFrom = kAlwaysDecoded);
    /// Every .ogg and .wav file of the folder, in name order, the clips named in `streamed` streamed, the
    /// others at least `onDemandFrom` seconds long decoded on demand; one log line if the folder cannot be
    /// listed.
    static std::vector<AudioClipRef> LoadClips(const std::filesystem::path& folder,
                                               std::span<const std::string_view> streamed = {},
                                               float onDemandFrom = kAlwaysDecoded);
    static std::vector<AudioClipRef> LoadClips(std::span<const std::string_view> streamed = {},
                                               float onDemandFrom = kAlwaysDecoded) {
        return LoadClips(ClipFolder(), streamed, onDemandFrom);
    }
    /// No clip is long enough to be decoded on demand.
    static constexpr float kAlwaysDecoded = std::numeric_limits<float>::infinity();
    /// A clip loaded from a file and still held, by name; null if none.
    static AudioClipRef FindClip(std::string_view name);
    /// Clips loaded from files that something still holds.
    static size_t HeldClipCount();
    /// A silent clip of the given length, counted like any other (placeholders and tests).
    static AudioClipRef MakeSilentClip(std::string name, float length);

    /// Clip name → times a source started it since Init. Every loaded clip has an entry from the start.
    static const std::map<std::string, uint64_t>& PlayCounts();
    static void ResetPlayCounts();
    /// The clip on the music source while it plays (not paused, not finished), else "".
    static std::string_view MusicNow();
};

}  // namespace bexo
