// The boss villain's vehicle: swoops in from far ahead, taunts the hero, then hovers and darts about a few
// units in front of him, facing him, while the fight lasts; beaten, it flees ahead along a wavy path and
// goes back to the powerup pool.
#pragma once

#include <array>
#include <string>

#include "engine/scene/scene.h"

namespace bexo {

class Animator;
class AudioSource;

class VillainEngine : public Component {
public:
    /// Full width of the vehicle across the road; keeps it on the road as it darts about.
    float width = 1.0f;
    /// Lerp rate of the darting moves; grows by 1 % with every target reached, for the object's life (it
    /// is pooled, so each fight of the same vehicle starts where the last left it).
    float speed = 10.0f;
    float nearest = 3.0f, farthest = 5.0f;
    Ref<Transform> myTransform;
    /// x min, x max, z min, z max of the darting targets.
    std::array<float, 4> bounds{};
    float initY = 0.82f;
    Vector3 destinationPosition{0.0f, 1.5f, 15.0f};
    Vector3 initPosition{0.0f, 0.0f, 100.0f};
    RoutineHandle moveEnum;
    /// Lines: the taunt, and the retreat lines of which one is said at random.
    std::string tauntLine = "Skarn_can_never_defeated";
    std::array<std::string, 4> retreatLines{"Skarn_1", "Skarn_2", "Skarn_3", "Skarn_4"};
    /// The animator on a child that plays "TAUNT".
    Ref<Animator> anim;
    /// The hum of his engine, looped on his own audio source while he is out; found among the sound
    /// manager's clips the first time he comes.
    std::string engineClip = "VillainEngine";

    static inline Ref<VillainEngine> instance;
    /// The latest villain's transform (the camera looks at it), or null.
    static Transform* villainTransform() {
        VillainEngine* v = instance.get();
        return v ? v->transform() : nullptr;
    }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void SetInitY(float y) { initY = y; }
    /// Back to the powerup pool.
    void DestroyMe();

    /// Where the retreat goes, filled by SendSkarrnBack.
    std::array<Vector3, 10> waypoints{};

private:
    void SendSkarrnBack();
    Routine MoveToDestination();
    Routine MoveVillain();
    Routine MoveToStartPosition();
    RoutineHandle flight_;
    bool clipLookedUp_ = false;
};

}  // namespace bexo
