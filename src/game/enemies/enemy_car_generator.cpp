/*
 * Draws traffic from the difficulty step in force and lays it in one row that grows toward lower
 * z. GenerateEnemy copies a template for each table entry that passes its draws, measures the
 * copy's box, and turns heading, box and gap into a position. lastZ carries the row's reach from
 * car to car and from call to call, until Start sets it back to 0.
 */
#include "game/enemies/enemy_car_generator.h"

#include <cmath>

#include "engine/physics/collider.h"
#include "game/core/game_manager.h"
#include "game/enemies/enemy_car_engine.h"
#include "game/player/player_control.h"
#include "game/track/difficulty_data.h"

namespace bexo {

void EnemyCarReady::Awake() {
    if (!GameManager::instance) return;
    if (auto* engine = GetComponent<EnemyCarEngine>()) engine->SetEnabled(true);
}

void EnemyCarGenerator::Start() {
    lastZ = 0.0f;
    roadWidth = isNarrowLane ? 1.0f : 2.5f;
}

void EnemyCarGenerator::GenerateEnemy(Transform* myTransform) {
    DifficultyData* data = difficultyData.get();
    if (!data || !myTransform || data->difficulty.empty()) return;
    const Difficulty& step = data->GetDifficulty();
    const float p = PlayerControl::instance ? PlayerControl::instance->playerHalfWidth : 0.0f;
    for (const Ref<GameObject>& ref : obstacles) {
        GameObject* tpl = ref.get();
        if (!tpl) continue;
        for (const ObstacleData& entry : step.obstacles) {
            if (entry.obstacle.get() != tpl) continue;
            // An entry of probability 0 stays out even when the draw is 0.
            if (!(entry.probability > 0 && entry.probability >= Random::Range(0, 100))) continue;
            if (Random::Range(entry.count.minimumCount, entry.count.maximumCount) <= 0) continue;

            GameObject* car = gameObject()->world()->Instantiate(tpl, Vector3{0.0f, 100.0f, 0.0f},
                                                                 tpl->transform()->rotation(), nullptr);
            if (!car) continue;
            car->name = tpl->name;
            float w = 0.0f, h = 0.0f;
            if (auto* engine = car->GetComponent<EnemyCarEngine>())
                if (BoxCollider* box = engine->hitBox.get()) {
                    Bounds b = box->bounds();
                    w = b.extents().x;
                    h = b.size().y;
                }
            // The table's distances are multiples of the hero's half width; without a hero the gap
            // is 0.
            const float gap = Random::Range(step.gapBetweenObstacles.minimumDistance * p,
                                            step.gapBetweenObstacles.maximumDistance * p);
            const float z0 = myTransform->position().z;
            const float yaw = car->transform()->rotation().eulerAngles().y;
            float x;
            // Yaw 0 may also read as nearly 360. With w 0.5 and roadWidth 2.5 such a car gets x
            // from -2 to -0.5, wholly in the left half.
            if (std::fabs(yaw) < 0.01f || std::fabs(yaw - 360.0f) < 0.01f)
                x = Random::Range(w - roadWidth, -w);
            else if (std::fabs(yaw - 180.0f) < 0.01f)
                x = Random::Range(w, roadWidth - w);
            else
                x = Random::Range(w - roadWidth, roadWidth - w);
            // With h 1 and gap 2 the first car stands 4.5 behind the point and lastZ becomes 5.5;
            // a second one like it stands 10 behind.
            const float z = z0 - lastZ - 1.5f * h - 1.0f - gap;
            // How far behind the point the row now reaches: the next car goes behind this one.
            lastZ = z0 - z + h;
            car->transform()->SetPosition({x, 0.0f, z});
        }
    }
}

}  // namespace bexo
