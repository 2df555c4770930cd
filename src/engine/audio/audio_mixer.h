// A volume bus: sources routed through a group play at their own volume times the group's.
#pragma once

#include <memory>
#include <string>

namespace bexo {

class AudioMixerGroup {
public:
    explicit AudioMixerGroup(std::string name, float volume = 1.0f);

    const std::string& name() const { return name_; }
    float volume() const { return volume_; }
    /// Linear, clamped to [0, 1]; sources playing through the group follow at once.
    void SetVolume(float volume);

private:
    std::string name_;
    float volume_ = 1.0f;
};

using AudioMixerGroupRef = std::shared_ptr<AudioMixerGroup>;

}  // namespace bexo
