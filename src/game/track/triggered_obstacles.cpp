/*
 * Runs a trigger-driven obstacle. Enabling the link arms the activator two frames later; from then
 * on the activator follows the moving part until Activate starts the drive and turns the collider
 * off. The link's Reset returns the moving part to its starting z, ready for the next arming.
 */
#include "game/track/triggered_obstacles.h"

#include <cmath>

#include "engine/physics/collider.h"

namespace bexo {

void ObstacleAnimator::Awake() {
    myTransform = transform();
    initZ = transform()->localPosition().z;
}

void ObstacleAnimator::Animate() {
    if (!gameObject()->activeInHierarchy()) return;
    // An earlier drive is stopped first, otherwise two coroutines would write the same position
    // each frame.
    StopCoroutine(drive_);
    drive_ = StartCoroutine(Drive());
}

Routine ObstacleAnimator::Drive() {
    Transform* t = transform();
    for (;;) {
        Vector3 p = t->localPosition();
        Vector3 target{p.x, p.y, destinationPosition};
        // Covers a share of the remaining way: at 60 frames a second about 0.117, so from z 10
        // towards 0 the first step lands near 8.83.
        Vector3 next = Vector3::Lerp(p, target, 7.0f * Time::deltaTime());
        // The easing never lands exactly; the last thousandth is taken in one step so the drive ends.
        if (std::fabs(next.z - destinationPosition) < 1e-3f) next.z = destinationPosition;
        t->SetLocalPosition(next);
        if (next.z == destinationPosition) break;
        co_await NextFrame();
    }
}

void ObstacleAnimator::Reset() {
    StopCoroutine(drive_);
    Transform* t = transform();
    Vector3 p = t->localPosition();
    t->SetLocalPosition({p.x, p.y, initZ});
}

void ObstacleActivator::Awake() {
    collider_ = GetComponent<Collider>();
}

void ObstacleActivator::Update() {
    if (ObstacleAnimator* a = obstacleAnimator.get()) transform()->SetPosition(a->transform()->position());
}

void ObstacleActivator::Started() {
    // Hangs the trigger one level above the moving part's parent; Activate later hangs it directly
    // under that parent.
    if (ObstacleAnimator* a = obstacleAnimator.get())
        if (Transform* p = a->transform()->parent()) transform()->SetParent(p->parent());
    if (Collider* c = collider_.get()) c->SetEnabled(true);
}

void ObstacleActivator::Activate() {
    ObstacleAnimator* a = obstacleAnimator.get();
    if (a) a->Animate();
    if (Collider* c = collider_.get()) c->SetEnabled(false);
    if (a) transform()->SetParent(a->transform()->parent());
}

void ActivatorLink::OnEnable() {
    arm_ = StartCoroutine(ArmLater());
}

Routine ActivatorLink::ArmLater() {
    co_await NextFrame();
    co_await NextFrame();
    if (ObstacleActivator* a = activator.get()) a->Started();
}

void ActivatorLink::Reset() {
    if (ObstacleActivator* a = activator.get())
        if (ObstacleAnimator* anim = a->obstacleAnimator.get()) anim->Reset();
}

}  // namespace bexo
