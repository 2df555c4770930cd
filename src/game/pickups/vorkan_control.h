// Vorkan, the friendly giant the traffic-clear powerup summons: he strides in, smashes every traffic car
// that comes within his reach, stays a while (longer for every resume of the game while he has been
// about) and leaves by himself back to the pool.
#pragma once

#include "engine/scene/scene.h"
#include "engine/scene/scene_singleton.h"

namespace bexo {

class Animator;

class VorkanControl : public Component, public SceneSingleton<VorkanControl> {
public:
    Ref<Animator> anim;
    float stayDuration = 10.0f;
    float destructionDelay = 3.0f;
    bool didResume = false;
    int pauseCount = 0;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    /// A traffic car in his reach (the trigger volume on his own object) is wrecked, until he is sent away.
    void OnTriggerEnter(Collider* other) override;

    /// Tells the present Vorkan to come in.
    static void ComeVorkanCome();
    /// Sends him away; he is back in the pool `destructionDelay` seconds later.
    static void GoVorkanGo();
    void ResetAndPoolVorkan();

private:
    Routine GoVorkan();
    void OnGameResumedHandler();
    RoutineHandle goVorkan_;
    bool leaving_ = false;
};

}  // namespace bexo
