#include "engine/anim/animator.h"
#include "game/player/player_control.h"

namespace bexo {

void PlayerControl::SetShipModel(const GameObject* shipTemplate) {
    if (!shipTemplate) return;
    if (GameObject* old = shipModel.get()) World::current()->Destroy(old);
    GameObject* copy =
        World::current()->Instantiate(shipTemplate, transform()->position(), transform()->rotation());
    copy->transform()->SetParent(transform());
    shipModel = copy;
    anim = copy->GetComponentInChildren<Animator>(true);
}

void PlayerControl::SetPlayerModel(const GameObject* playerTemplate, const GameObject* vehicleTemplate) {
    if (!playerTemplate) return;
    SetShipModel(playerTemplate);
    if (!vehicleTemplate) return;
    GameObject* hero = shipModel.get();
    Transform* pivot = hero->transform()->Find("VehiclePivot");
    GameObject* vehicle = World::current()->Instantiate(vehicleTemplate);
    vehicle->transform()->SetParent(pivot ? pivot : hero->transform(), false);
    vehicle->transform()->SetLocalPosition({});
    vehicle->transform()->SetLocalRotation(Quaternion::identity());
}

void PlayerControl::SetForGiantRobot() {
    transform()->SetLocalScale(Vector3::one() * 0.001f);
}
void PlayerControl::UnsetForGiantRobot() {
    transform()->SetLocalScale(Vector3::one());
}

static float Yaw(const Transform* t) {
    return t->eulerAngles().y;
}

void PlayerControl::FaceObstacles() {
    StopCoroutine(playerEnum);
    playerEnum = StartCoroutine(FaceObstaclesRoutine());
}

Routine PlayerControl::FaceObstaclesRoutine() {
    while (Mathf::Abs(Mathf::DeltaAngle(Yaw(transform()), 0.0f)) > 0.01f) {
        Quaternion target =
            Quaternion::Euler(transform()->eulerAngles().x, 0.0f, transform()->eulerAngles().z);
        transform()->SetRotation(
            Quaternion::Slerp(transform()->rotation(), target, Time::deltaTime() * 10.0f));
        co_await NextFrame();
    }
}

void PlayerControl::RotateTowardsvillain() {
    StopCoroutine(playerEnum);
    playerEnum = StartCoroutine(RotateTowardsVillainRoutine());
}

Routine PlayerControl::RotateTowardsVillainRoutine() {
    transform()->SetPosition(initPosition);
    co_await WaitForSeconds(0.5f);
    while (Mathf::Abs(Mathf::DeltaAngle(Yaw(transform()), 180.0f)) > 0.5f) {
        Quaternion target = Quaternion::Euler(0.0f, 180.0f, 0.0f);
        transform()->SetRotation(
            Quaternion::Slerp(transform()->rotation(), target, Time::deltaTime() * 20.0f));
        co_await NextFrame();
    }
    co_await WaitForSeconds(2.0f);
    FaceObstacles();
}

}  // namespace bexo
