/*
 * Warms up the scenery at start-up by having it active for a short time, then opens the game. The
 * theme component waits for its second tick and runs a coroutine that shows one group per frame.
 * The object named "Themes" then enables the same component on /ThemesAdv and goes on through
 * StartPost1 and StartPost2, which free the start objects, turn on camera follow and drop the
 * cover. The pattern component switches all its pieces on together and finishes by a timer.
 */
#include "game/track/theme_merges.h"

#include <string>

#include "engine/storage/settings_store.h"
#include "game/camera/cam_follow.h"
#include "game/core/game_manager.h"

namespace bexo {

namespace {
World& W() {
    return *World::current();
}

void EnableCamFollow() {
    if (GameObject* cam = W().Find("/GvrMainX/Head/Main Camera"))
        if (auto* follow = cam->GetComponent<CamFollow>()) follow->SetEnabled(true);
}

void DestroyCover() {
    if (GameObject* cover = W().Find("/HideCanvas")) {
        cover->SetActive(false);
        W().Destroy(cover);
    }
}
}  // namespace

void ThemeMerges::Update() {
    if (!willUpdate) return;
    timeleft -= Time::deltaTime();
    if (timeleft <= 0.0f) {
        timeleft = updateInterval;
        countSteps += 1;
        if (countSteps == 2) {
            // Cleared before the coroutine starts, so later updates return at once and the warm-up
            // is started a single time.
            willUpdate = false;
            renAsyncEnum = StartCoroutine(RenderAsync());
        }
    }
}

Routine ThemeMerges::RenderAsync() {
    bool isThemes = gameObject()->name == "Themes";
    if (isThemes && PlayerPrefs::GetInt("ShowTutorial", 0) != 0) {
        if (GameObject* tutorial = W().Find("/Themes/Tutorial")) {
            // Switched off as well as destroyed: the walk below skips inactive groups, so the
            // tutorial is passed over even if it is still in the child list.
            tutorial->SetActive(false);
            W().Destroy(tutorial);
        }
        if (GameObject* patterns = W().Find("/Patterns"))
            if (Transform* t = patterns->transform()->Find("Tutorial")) W().Destroy(t->gameObject());
    }
    Transform* self = transform();
    for (int i = 0; i < self->childCount(); ++i) {
        GameObject* group = self->GetChild(i)->gameObject();
        if (!group->activeSelf()) continue;
        for (Transform* piece : group->transform()->children())
            piece->gameObject()->SetActive(true);
        // The group stays on across this one frame so that its pieces get drawn, and goes off
        // before the next group comes on.
        co_await NextFrame();
        group->SetActive(false);
    }
    co_await NextFrame();
    if (isThemes) {
        if (GameObject* adv = W().Find("/ThemesAdv"))
            if (auto* merges = adv->GetComponent<ThemeMerges>()) merges->SetEnabled(true);
        StartPost1();
    } else {
        StopCoroutine(renAsyncEnum);
        gameObject()->SetActive(false);
    }
}

void ThemeMerges::StartPost1() {
    GameObject* start = W().Find("/GameStart");
    if (!start) return;
    Transform* gs = start->transform()->Find("GS");
    if (!gs) return;
    // Unparenting shortens the child list, so index 0 is the next child each time. Moved to the
    // top level, the children outlive the destruction of their old root.
    while (gs->childCount() > 0)
        gs->GetChild(0)->SetParent(nullptr);
    W().Destroy(start);
    EnableCamFollow();
    Invoke(&ThemeMerges::StartPost2, 0.2f);
}

void ThemeMerges::StartPost2() {
    if (GameManager::instance) GameManager::instance->ShowCountdown("", 0.1f, 0.0f);
    DestroyCover();
    StopCoroutine(renAsyncEnum);
    gameObject()->SetActive(false);
}

void PatternsMerges::Start() {
    for (Transform* group : transform()->children()) {
        if (!group->gameObject()->activeSelf()) continue;
        for (Transform* p : group->children()) {
            p->gameObject()->SetActive(true);
            Debug::Log("PatternsMerges: " + p->gameObject()->name);
        }
    }
    Invoke(&PatternsMerges::StartPost1, 2.0f);
}

void PatternsMerges::StartPost1() {
    gameObject()->SetActive(false);
    EnableCamFollow();
    if (GameObject* start = W().Find("/GameStart"))
        for (Transform* c : start->transform()->children())
            c->gameObject()->SetActive(true);
    DestroyCover();
}

}  // namespace bexo
