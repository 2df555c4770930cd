#include <algorithm>
#include <vector>

#include "engine/anim/animator.h"
#include "game/player/accessory_control.h"
#include "game/player/invincible_looks.h"
#include "game/player/player_control.h"
#include "game/player/thruster_control.h"
#include "game/player/vehicle_parent.h"

namespace bexo {

void PlayerControl::SetShipModel(const GameObject* shipTemplate) {
    if (!shipTemplate) return;
    World* w = World::current();
    GameObject* old = shipModel.get();
    GameObject* copy = w->Instantiate(shipTemplate, transform()->position(), transform()->rotation());
    copy->transform()->SetParent(transform());
    // Templates wait inactive; the worn copy is seen and animated.
    copy->SetActive(true);
    shipModel = copy;
    anim = copy->GetComponentInChildren<Animator>(true);

    // The boost helmet, when it rode on the old model, moves to the new one as it is (on or off), and
    // the new model's own headgear takes the hat's place, hidden while the helmet is worn.
    const AccessoryControl* parts = copy->GetComponent<AccessoryControl>();
    GameObject* boostHelmet = helmet.get();
    if (boostHelmet && old && boostHelmet->transform()->IsChildOf(old->transform())) {
        Transform* mount = parts ? parts->helmetMount.get() : nullptr;
        boostHelmet->transform()->SetParent(mount ? mount : copy->transform(), false);
    }
    if (GameObject* oldHat = hat.get(); oldHat && old && oldHat->transform()->IsChildOf(old->transform()))
        hat = nullptr;
    if (GameObject* ownHat = parts ? parts->hat.get() : nullptr) {
        hat = ownHat;
        if (boostHelmet && boostHelmet->activeSelf()) ownHat->SetActive(false);
    }

    // Its flames, kept for the speed boost; a model put on during a boost burns red like the one it
    // replaces.
    std::vector<ThrusterControl*> flames;
    copy->GetComponentsInChildren(flames, true);
    modelThrusters.assign(flames.begin(), flames.end());
    if (old) {
        std::vector<ThrusterControl*> oldFlames;
        old->GetComponentsInChildren(oldFlames, true);
        if (std::any_of(oldFlames.begin(), oldFlames.end(), [](ThrusterControl* t) { return t->isRed; }))
            for (ThrusterControl* t : flames)
                t->ChangeToRed();
    }

    if (old) {
        // Out of the hero at once, so that nothing gathering his parts this frame finds the old ones.
        old->SetActive(false);
        old->transform()->SetParent(nullptr, false);
        w->Destroy(old);
    }
    if (InvincibleLooks* looks = gameObject()->GetComponent<InvincibleLooks>()) looks->Collect();
}

void PlayerControl::SetPlayerModel(const GameObject* playerTemplate, const GameObject* vehicleTemplate) {
    if (!playerTemplate) return;
    SetShipModel(playerTemplate);
    if (!vehicleTemplate) return;
    GameObject* hero = shipModel.get();
    const VehicleParent* parent = hero->GetComponent<VehicleParent>();
    Transform* pivot = parent ? parent->VehiclePivot() : nullptr;
    GameObject* vehicle = World::current()->Instantiate(vehicleTemplate);
    vehicle->transform()->SetParent(pivot ? pivot : hero->transform(), false);
    vehicle->transform()->SetLocalPosition({});
    vehicle->transform()->SetLocalRotation(Quaternion::identity());
    vehicle->SetActive(true);
    if (InvincibleLooks* looks = gameObject()->GetComponent<InvincibleLooks>()) looks->Collect();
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
