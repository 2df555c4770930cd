// A sound read from a file and shared by every source that plays it; its sound data goes when the last
// holder lets go of it. A clip whose file was missing or unreadable keeps its name and plays silence.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace bexo {

namespace detail {
struct AudioCore;
}

class AudioClip {
public:
    /// A clip with no sound data: it "plays" for `length` seconds of silence.
    explicit AudioClip(std::string name, float length = 0.0f) : name_(std::move(name)), length_(length) {}
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;
    ~AudioClip();

    const std::string& name() const { return name_; }
    /// Seconds.
    float length() const { return length_; }
    /// False for a silent placeholder and for a clip whose file could not be read.
    bool loaded() const { return readable_; }
    /// Played from its file as it goes (music) rather than decoded whole into memory.
    bool streamed() const { return streamed_; }
    /// Decoded only when a source plays it, and its sound freed again once no channel plays it.
    bool onDemand() const { return onDemand_; }
    const std::filesystem::path& file() const { return file_; }

private:
    friend struct detail::AudioCore;
    friend class Audio;
    friend class AudioSource;
    std::string name_;
    float length_ = 0.0f;
    std::filesystem::path file_;
    bool readable_ = false;
    bool streamed_ = false;
    bool onDemand_ = false;
    void* data_ = nullptr;           // the output's decoded sound; owned by the audio layer
    uint64_t* playCount_ = nullptr;  // this clip's entry in Audio::PlayCounts()
};

using AudioClipRef = std::shared_ptr<AudioClip>;

}  // namespace bexo
