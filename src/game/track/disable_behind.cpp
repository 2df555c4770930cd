/*
 * Polls a self-driving object from a coroutine and hands it back once it has dropped behind the
 * hero or off the road. OnEnable() starts Check(), which sleeps, looks and repeats, and ends after
 * one hand-over: FakeDestroy() for a car, GameManager::ResetObject() for a boss obstacle.
 */
#include "game/track/disable_behind.h"

#include "game/core/game_manager.h"
#include "game/enemies/enemy_car_engine.h"

namespace bexo {

// ---- DisableBehind -------------------------------------------------------------------------------------

void DisableBehind::Awake() {
    car_ = GetComponent<EnemyCarEngine>();
}

void DisableBehind::OnEnable() {
    myTransform = transform();
    if (EnemyCarEngine* car = car_.get(); car && car->isStatic) {
        SetEnabled(false);
        return;
    }
    StartCoroutine(Check());
}

Routine DisableBehind::Check() {
    for (;;) {
        co_await WaitForSeconds(behind::kCheckPeriod);
        Transform* t = myTransform.get();
        // A missing transform counts as not left behind, so the loop just waits another period.
        // The limits are strict: z = -8.0 stays, z = -8.1 goes.
        if (!t || !behind::IsLeftBehind(t->position())) continue;
        // Going home deactivates the car, which ends this routine: nothing may follow the call.
        if (EnemyCarEngine* car = car_.get()) car->FakeDestroy();
        co_return;
    }
}

// ---- DisableBehindBoss ---------------------------------------------------------------------------------

void DisableBehindBoss::OnEnable() {
    myTransform = transform();
    StartCoroutine(Check());
}

Routine DisableBehindBoss::Check() {
    for (;;) {
        co_await WaitForSeconds(behind::kCheckPeriod);
        Transform* t = myTransform.get();
        if (!t || !behind::IsLeftBehind(t->position())) continue;
        GameManager::ResetObject(gameObject(), ObjectType::OBSTACLE);
        co_return;
    }
}

}  // namespace bexo
