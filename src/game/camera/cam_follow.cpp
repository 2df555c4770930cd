#include "game/camera/cam_follow.h"

namespace bexo {

void CamFollow::LateUpdate() {
    Transform* t = target.get();
    if (!t) return;
    Vector3 hero = t->position();
    transform()->SetPosition({hero.x * followX + offset.x, offset.y, offset.z});
    transform()->SetRotation(Quaternion::Euler(pitch, 0.0f, 0.0f));
}

}  // namespace bexo
