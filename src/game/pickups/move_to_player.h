// The fly-in of every pickup: once touched it leaves the road, flies to the hero (or to the companion
// while he is out), shrinking on the way, and is collected on arrival.
#pragma once

#include "engine/scene/scene.h"

namespace bexo {

class PowerupCollectable;
class CoinCollectable;

/// A pickup that is neither a powerup nor a coin (the friend's cage) hears its arrival through this.
class ArrivalReceiver {
public:
    virtual ~ArrivalReceiver() = default;
    virtual void OnCollected() = 0;
};

class MoveToPlayer : public Component {
public:
    Ref<Transform> player;
    Ref<Transform> myTransform;
    bool willGo = false;

    static constexpr float kFlySpeed = 10.0f;
    static constexpr float kArrivedScale = 0.25f;
    static constexpr float kArriveDistance = 0.01f;

    void OnEnable() override;
    void Start() override;
    void Update() override;

    /// Starts the fly-in: called when the hero's trigger touches the pickup.
    void ComeToPapa();

private:
    void FindReceivers();
    void FindPlayer();
    void Arrive();

    Ref<PowerupCollectable> powerup_;
    Ref<CoinCollectable> coin_;
    Ref<Component> other_;
    ArrivalReceiver* otherReceiver_ = nullptr;  // the interface of other_, read only while other_ lives
    bool receiversFound_ = false;
};

}  // namespace bexo
