// A pickup lying on the road with one powerup inside: flies to the hero when touched, applies its
// powerup on arrival and goes back to its pool.
#pragma once

#include "engine/scene/scene.h"

namespace bexo {

class Powerup;
class ChildCoinPosition;

class PowerupCollectable : public Component {
public:
    /// A timed powerup: becomes the active one, and is swept off the road when another power starts.
    bool isPowerUp = false;
    /// Found among the pickup's descendants when it first starts.
    Ref<Powerup> powerup;
    /// Set for a pickup that rides in a coin placement (the coin bag): it waits with the collected
    /// coins and goes back with its placement instead of to the powerup pool.
    Ref<ChildCoinPosition> homePlacement;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    /// The fly-in reached the hero.
    void OnCollected();

    /// The pickup layer of the current world; a lookup by name, for wake-up time.
    static int PickupLayer();

private:
    void SweepOff();
};

}  // namespace bexo
