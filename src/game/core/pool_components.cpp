/*
 * Fills pool containers with copies of templates and returns objects to their pool on a timer,
 * with GameManager::ResetObject doing the actual move.
 */
#include "game/core/pool_components.h"

#include "game/core/game_manager.h"

namespace bexo {

void PoolBackAfter::OnEnable() {
    // Enabling again restarts the full delay; a call left from the last outing would send the
    // object home early.
    CancelInvoke();
    Invoke(&PoolBackAfter::PoolBack, poolBackAfter);
}

void PoolBackAfter::PoolBack() {
    GameManager::ResetObject(gameObject(), objectType);
}

void PoolReserve::GenPool() {
    World* w = World::current();
    for (size_t i = 0; i < poolObj.size(); ++i) {
        GameObject* tpl = poolObj[i].get();
        // A template without a matching count gets no copies.
        int n = i < poolNum.size() ? poolNum[i] : 0;
        if (!tpl) continue;
        for (int k = 0; k < n; ++k) {
            GameObject* copy =
                w->Instantiate(tpl, tpl->transform()->position(), tpl->transform()->rotation());
            copy->transform()->SetParent(transform());
            // GameManager looks pooled objects up by name, so a copy named differently would not
            // be found.
            copy->name = tpl->name;
        }
    }
    // Switching off the container puts all the copies under it to sleep at once.
    gameObject()->SetActive(false);
}

void EnableAfterOneFrame::EnableChildComponents() {
    std::vector<Component*> all;
    gameObject()->GetComponentsInChildren(all, true);
    for (Component* c : all)
        if (c != this && c->gameObject() != gameObject()) c->SetEnabled(true);
}

void EnableAfterOneFrame::Start() {
    gameObject()->SetActive(false);
    EnableChildComponents();
    if (PoolReserve* r = callCom.get()) r->GenPool();
}

Routine EnableAfterOneFrame::StartFrSkip() {
    co_await NextFrame();
    gameObject()->SetActive(false);
    Invoke(&EnableAfterOneFrame::StartFrSkipDis, 0.1f);
}

void EnableAfterOneFrame::StartFrSkipDis() {
    EnableChildComponents();
}

}  // namespace bexo
