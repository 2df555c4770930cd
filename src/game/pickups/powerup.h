// The contract of every pickup effect: applied when its pickup reaches the hero, cancelled when the run
// ends. A newer timed powerup takes the active one's place without cancelling it: the earlier one runs out
// on its own timer.
#pragma once

#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/scene/scene.h"

namespace bexo {

class Powerup : public Component {
public:
    /// Played when collected: on the powerup channel for a timed powerup, on the effects channel else.
    AudioClipRef collectedSfx;
    /// Clip name to take `collectedSfx` from when content gives no clip; resolved once.
    std::string collectedSfxName;
    /// Shown when the powerup starts.
    std::string infoText;

    virtual void ApplyPowerup() = 0;
    virtual void Cancel() = 0;
    /// The kind's class name, for the run's counters.
    virtual const char* Kind() const = 0;

    /// `collectedSfx`, looked up by `collectedSfxName` the first time it is needed.
    const AudioClipRef& CollectedSfx();

    /// Slot of this kind in the session's pickup counters, found on the first collection.
    int kindSlot = -1;
};

}  // namespace bexo
